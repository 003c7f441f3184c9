#!/usr/bin/env python3
"""Writes a realistic benchmark deck of about N grid nodes.

The model: an unconfined aquifer 10 km by 8 km and 100 m thick on a
rectilinear grid (uniform in x and y, layered in z), three media layers with
a low-permeability lens and a list-valued porosity over one element layer,
a water table (or linear initial heads), LINEAR chemistry mixes, specified
heads on the west and east sides, a recharge flux on the top, a leaky
bottom, tens of wells with several screens each, a meandering river of a
few hundred points, print-location sampling, and three simulation periods.

Usage: gen_deck.py NODES DIR [--prefix NAME] [--wells N] [--river-points N]
                   [--river-jitter M] [--linear-heads]

Writes DIR/NAME.trans.dat, DIR/NAME.chem.dat and DIR/kalvo.dat (the last
two are only tested for existence by the program). The same arguments give
the same deck, byte for byte.
"""

import argparse
import math
import os
import random

X_LEN = 10000.0
Y_LEN = 8000.0
Z_LEN = 100.0


def axis_counts(nodes):
    """nx, ny, nz with nx * ny * nz close to nodes; nz a little smaller."""
    n = round(nodes ** (1.0 / 3.0))
    nz = max(2, round(n * 0.8))
    rest = nodes / nz
    nx = max(2, round(math.sqrt(rest * X_LEN / Y_LEN)))
    ny = max(2, round(rest / nx))
    return nx, ny, nz


def z_coordinates(nz):
    """Layered z nodes: finer near the top, where the water table lies."""
    coords = []
    for k in range(nz):
        t = k / (nz - 1)
        coords.append(Z_LEN * (1.0 - (1.0 - t) ** 1.3))
    coords[0] = 0.0
    coords[-1] = Z_LEN
    return coords


def fmt(v):
    """A short, exact text of a value (the program reads it back)."""
    return repr(round(v, 6))


def wrap(values, per_line=10, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + " ".join(values[i:i + per_line]))
    return lines


def river_points(count, jitter, rng):
    """A meandering river from west to east through the middle of the domain,
    each point moved by up to `jitter` metres in y."""
    pts = []
    for i in range(count):
        t = i / (count - 1)
        x = 150.0 + t * (X_LEN - 300.0)
        y = (0.5 * Y_LEN + 1500.0 * math.sin(6.0 * math.pi * t)
             + 400.0 * math.sin(17.0 * math.pi * t) + rng.uniform(-jitter, jitter))
        pts.append((round(x, 3), round(y, 3)))
    return pts


def well_sites(count, rng):
    sites = []
    for _ in range(count):
        sites.append((round(rng.uniform(300.0, X_LEN - 300.0), 2),
                      round(rng.uniform(300.0, Y_LEN - 300.0), 2)))
    return sites


def write_deck(nodes, out_dir, prefix, n_wells, n_river, jitter, linear_heads):
    rng = random.Random(20240611 + nodes)
    nx, ny, nz = axis_counts(nodes)
    zc = z_coordinates(nz)
    dx = X_LEN / (nx - 1)
    dy = Y_LEN / (ny - 1)
    L = []
    add = L.append

    add("# Benchmark deck: %d x %d x %d = %d nodes." % (nx, ny, nz, nx * ny * nz))
    add("TITLE")
    add(" Benchmark aquifer, %d nodes." % (nx * ny * nz))
    add(" Layered unconfined aquifer with wells, a river and three periods.")
    add("UNITS")
    add("    -time                      days")
    add("    -horizontal_grid           m")
    add("    -vertical_grid             m")
    add("    -head                      m")
    add("    -hydraulic_conductivity    m/d")
    add("    -specific_storage          1/m")
    add("    -dispersivity              m")
    add("    -leaky_k                   m/d")
    add("    -leaky_thickness           m")
    add("    -flux                      m/d")
    add("    -well_diameter             in")
    add("    -well_flow_rate            m^3/d")
    add("    -river_bed_k               m/d")
    add("    -river_bed_thickness       m")
    add("GRID")
    add("    -uniform x 0 %s %d" % (fmt(X_LEN), nx))
    add("    -uniform y 0 %s %d" % (fmt(Y_LEN), ny))
    zs = [fmt(z) for z in zc]
    add("    -nonuniform z " + " ".join(zs[:8]))
    L.extend(wrap(zs[8:], 8, "        "))
    add("    -chemistry_dimensions XYZ")
    add("    -print_orientation xy")
    add("FREE_SURFACE_BC true")

    # Media: three layers, a lens, and a list-valued porosity over the
    # element layer just below the top.
    add("MEDIA")
    layers = [(0.0, 30.0, 5.0, 0.5, 0.18, 5e-6),
              (30.0, 60.0, 0.2, 0.02, 0.30, 2e-5),
              (60.0, Z_LEN, 25.0, 2.5, 0.25, 1e-4)]
    for z1, z2, kh, kv, por, ss in layers:
        add("    -zone 0 0 %s %s %s %s" % (fmt(z1), fmt(X_LEN), fmt(Y_LEN), fmt(z2)))
        add("        -Kx %s" % fmt(kh))
        add("        -Ky %s" % fmt(kh * 0.8))
        add("        -Kz %s" % fmt(kv))
        add("        -porosity %s" % fmt(por))
        add("        -specific_storage %s" % repr(ss))
        add("        -longitudinal_dispersivity 20")
        add("        -horizontal_dispersivity 2")
        add("        -vertical_dispersivity 0.2")
    add("    -zone 3000 2000 40 6500 5000 75")
    add("        -Kx X 0.5 3000 2 6500")
    add("        -Ky 0.4;  -Kz 0.05")
    add("        -storage 3e-5")
    # One element layer (between the two top node planes), one porosity per
    # element, in element order, with repeats.
    zt1, zt2 = zc[-2], zc[-1]
    add("    -zone 0 0 %s %s %s %s" % (fmt(zt1 + 1e-3), fmt(X_LEN), fmt(Y_LEN), fmt(zt2 - 1e-3)))
    vals = []
    for j in range(ny - 1):
        i = 0
        while i < nx - 1:
            run = min(rng.randint(1, 4), nx - 1 - i)
            v = fmt(0.2 + 0.1 * rng.random())
            vals.append(v if run == 1 else "%d*%s" % (run, v))
            i += run
    add("        -porosity by_element " + " ".join(vals[:8]))
    L.extend(wrap(vals[8:], 12, "            "))

    add("HEAD_IC")
    if linear_heads:
        add("    -zone 0 0 0 %s %s %s" % (fmt(X_LEN), fmt(Y_LEN), fmt(Z_LEN)))
        add("        -head X 95 0 88 %s" % fmt(X_LEN))
    else:
        heads = []
        for j in range(ny):
            for i in range(nx):
                x = i * dx
                y = j * dy
                h = 95.0 - 7.0 * x / X_LEN + 1.5 * math.sin(math.pi * y / Y_LEN)
                heads.append("%.3f" % h)
        add("    -water_table " + " ".join(heads[:10]))
        L.extend(wrap(heads[10:], 12, "        "))

    add("CHEMISTRY_IC")
    add("    -zone 0 0 0 %s %s %s" % (fmt(X_LEN), fmt(Y_LEN), fmt(Z_LEN)))
    add("        -solution X 1 0 2 %s" % fmt(X_LEN))
    add("        -equilibrium_phases Z 1 0 2 %s" % fmt(Z_LEN))
    add("        -exchange 1")
    add("        -surface Y 1 0 3 %s" % fmt(Y_LEN))
    add("        -kinetics 1")
    add("    -zone 3000 2000 40 6500 5000 75")
    add("        -solution 3")
    add("        -exchange 2")

    # Flux on the top, leaky at the bottom; the specified sides come last so
    # that they win on the shared edge nodes.
    add("FLUX_BC")
    add("    -zone 0 0 %s %s %s %s" % (fmt(Z_LEN), fmt(X_LEN), fmt(Y_LEN), fmt(Z_LEN)))
    add("        -flux X -0.0004 0 -0.0008 %s" % fmt(X_LEN))
    add("        -associated_solution 3")
    add("LEAKY_BC")
    add("    -zone 0 0 0 %s %s 0" % (fmt(X_LEN), fmt(Y_LEN)))
    add("        -head 80")
    add("        -hydraulic_conductivity 0.001")
    add("        -thickness 5")
    add("        -associated_solution 4")
    add("SPECIFIED_VALUE_BC")
    add("    -zone 0 0 0 0 %s %s" % (fmt(Y_LEN), fmt(Z_LEN)))
    add("        -head Y 95 0 96 %s" % fmt(Y_LEN))
    add("        -associated_solution 1")
    add("    -zone %s 0 0 %s %s %s" % (fmt(X_LEN), fmt(X_LEN), fmt(Y_LEN), fmt(Z_LEN)))
    add("        -head 88")
    add("        -fixed_solution 2")

    sites = well_sites(n_wells, rng)
    for w, (x, y) in enumerate(sites, start=1):
        add("WELL %d Production well %d" % (w, w))
        add("    %s %s" % (fmt(x), fmt(y)))
        add("    -diameter %s" % fmt(8 + 2 * (w % 3)))
        if w % 5 == 0:
            add("    -injection %s" % fmt(200 + 10 * w))
            add("    -solution 5")
        else:
            add("    -pumpage %s" % fmt(300 + 25 * w))
        if w % 2 == 0:
            add("    -lsd 100")
            add("    -depth 5 15")
            add("    -depth 20 32")
            add("    -elevation 20 10")
        else:
            add("    -elevation 92 80")
            add("    -elevation 70 62")
            add("    -elevation 45 38")
        if w % 4 == 0:
            add("    -allocate_by_pressure_and_mobility true")

    pts = river_points(n_river, jitter, rng)
    add("RIVER 1 Meandering river")
    add("    -default_width 40")
    add("    -default_bed_k 0.5")
    add("    -default_bed_thickness 1")
    add("    -default_depth 3")
    add("    -default_solution 6")
    last = len(pts) - 1
    for p, (x, y) in enumerate(pts):
        add("    %s %s" % (fmt(x), fmt(y)))
        if p == 0 or p == last or p % 25 == 0:
            add("        -head %s" % fmt(96.0 - 8.0 * p / last))
        if p % 40 == 7:
            add("        -width 60")

    add("PRINT_LOCATIONS")
    add("    -sample_grid x 5")
    add("    -sample_grid y 5")
    add("    -sample_grid z 4")
    add("    -zone 0 0 0 %s %s 20" % (fmt(X_LEN), fmt(Y_LEN)))
    add("        -print 0")
    add("    -chemistry")
    add("    -zone 2000 2000 0 8000 6000 %s" % fmt(Z_LEN))
    add("        -print 0")
    add("    -zone 4000 3000 0 6000 5000 %s" % fmt(Z_LEN))
    add("        -print 1")

    add("SOLUTION_METHOD")
    add("    -iterative_solver")
    add("    -cross_dispersion true")
    add("    -tolerance 1e-10")
    add("    -space_differencing 0.5")
    add("    -time_differencing 0.5")
    add("PRINT_FREQUENCY")
    add("    -heads 10 days")
    add("    -velocities 30 days")
    add("    -xyz_chemistry 30 days")
    add("    -wells 5 days")
    add("TIME_CONTROL")
    add("    -time_step 1 day")
    add("    -time_end 30 days")
    add("END")

    # Period 2: new rates, a new side head, new river heads, more recharge.
    add("WELL 1")
    add("    -pumpage 900")
    add("WELL 5")
    add("    -injection 450")
    add("    -solution 7")
    add("SPECIFIED_VALUE_BC")
    add("    -zone 0 0 0 0 %s %s" % (fmt(Y_LEN), fmt(Z_LEN)))
    add("        -head 97")
    add("        -associated_solution 1")
    add("FLUX_BC")
    add("    -zone 0 0 %s %s %s %s" % (fmt(Z_LEN), fmt(X_LEN), fmt(Y_LEN), fmt(Z_LEN)))
    add("        -flux -0.001")
    add("        -associated_solution 3")
    add("RIVER 1")
    for p in (0, last // 2, last):
        add("    %s %s" % (fmt(pts[p][0]), fmt(pts[p][1])))
        add("        -head %s" % fmt(97.0 - 8.0 * p / last))
    add("TIME_CONTROL")
    add("    -time_step 2 day")
    add("    -time_end 90 days")
    add("END")

    # Period 3: a lower leaky head and a longer step.
    add("LEAKY_BC")
    add("    -zone 0 0 0 %s %s 0" % (fmt(X_LEN), fmt(Y_LEN)))
    add("        -head 78")
    add("        -associated_solution 4")
    add("PRINT_FREQUENCY")
    add("    -heads 30 days")
    add("TIME_CONTROL")
    add("    -time_step 5 day")
    add("    -time_end 365 days")
    add("END")

    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, prefix + ".trans.dat"), "w") as f:
        f.write("\n".join(L) + "\n")
    for name in (prefix + ".chem.dat", "kalvo.dat"):
        with open(os.path.join(out_dir, name), "w") as f:
            f.write("# exists only; not read by the preprocessor\n")
    return nx, ny, nz


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("nodes", type=int, help="approximate number of grid nodes")
    ap.add_argument("dir", help="output directory")
    ap.add_argument("--prefix", default="bench")
    ap.add_argument("--wells", type=int, default=40)
    ap.add_argument("--river-points", type=int, default=300)
    ap.add_argument("--river-jitter", type=float, default=30.0,
                    help="largest random offset of a river point in y, metres")
    ap.add_argument("--linear-heads", action="store_true",
                    help="linear initial heads instead of a water table")
    a = ap.parse_args()
    if a.nodes < 8 or a.wells < 0 or a.river_points < 2 or not a.river_jitter >= 0:
        ap.error("need nodes >= 8, wells >= 0, river points >= 2, river jitter >= 0")
    nx, ny, nz = write_deck(a.nodes, a.dir, a.prefix, a.wells, a.river_points,
                            a.river_jitter, a.linear_heads)
    print("%s: %d x %d x %d = %d nodes" % (a.dir, nx, ny, nz, nx * ny * nz))


if __name__ == "__main__":
    main()
