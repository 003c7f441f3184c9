#!/usr/bin/env python3
"""Reads the preview files back and checks them against the decks.

    check_preview.py PREVIEW_BINARY SMALL_DECK_DIR EXAMPLES_DIR [PROGRAM]

1. The small deck (tests/preview/decks/small) is run through the preview;
   its three files must parse as XML and hold the grid, values, river
   pieces and well screens of the deck (worked out from tiny.trans.dat).
2. Every example of EXAMPLES_DIR is run through the preview; its files
   must parse and be consistent: array lengths match the grid and the
   pieces, every river piece's area is the area of its polygon, every
   screen is vertical and inside the grid.

3. With PROGRAM (the diruderero binary), each of these decks is also run
   through the program: the preview's prefix.log, without its last line
   "DIRUDERERO done.", must be the start of the program's, since both read,
   accumulate and check the first period with the same code.

The files are checked with Python's XML parser and, when VTK's Python module
is there (Debian: python3-vtk9), once more through VTK's own readers.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def close(a, b, tol=1e-9):
    return len(a) == len(b) and all(abs(x - y) <= tol * max(1.0, abs(y)) for x, y in zip(a, b))


def program_log_starts_with_preview_log(program, deck_dir, base):
    """The program's log of the deck begins with the preview's."""
    with tempfile.TemporaryDirectory() as scratch:
        prefix = run_files(program, deck_dir, scratch)
        program_log = open(os.path.join(scratch, prefix + ".log")).read()
    preview_log = open(base + ".log").read()
    done = "\nDIRUDERERO done.\n\n"
    check(preview_log.endswith(done), f"{deck_dir}: preview log does not end with done")
    check(program_log.startswith(preview_log[: -len(done)]),
          f"{deck_dir}: the program's log does not begin with the preview's")


def copy_deck(deck_dir, scratch):
    decks = [f for f in os.listdir(deck_dir) if f.endswith(".trans.dat")]
    assert len(decks) == 1, deck_dir
    for f in os.listdir(deck_dir):
        src = os.path.join(deck_dir, f)
        if os.path.isfile(src):
            shutil.copy(src, scratch)
    return decks[0][: -len(".trans.dat")]


def run_files(binary, deck_dir, scratch):
    prefix = copy_deck(deck_dir, scratch)
    status = subprocess.call([binary, prefix], cwd=scratch,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(status == 0, f"{deck_dir}: {os.path.basename(binary)} exit status {status}")
    return prefix


def run(binary, deck_dir, scratch):
    """Runs the preview; the base name of its files. An earlier Kalvo.tmp in
    the deck must be left as it was, and none written."""
    data_file = os.path.join(scratch, "Kalvo.tmp")
    src = os.path.join(deck_dir, "Kalvo.tmp")
    before = open(src, "rb").read() if os.path.exists(src) else None
    prefix = run_files(binary, deck_dir, scratch)
    after = open(data_file, "rb").read() if os.path.exists(data_file) else None
    check(before == after, f"{deck_dir}: Kalvo.tmp written")
    return os.path.join(scratch, prefix)


def values(array):
    return [float(v) for v in (array.text or "").split()]


def arrays(parent):
    return {a.get("Name"): values(a) for a in parent.findall("DataArray")} if parent is not None else {}


def read_xml(base):
    """The three files through xml.etree: a dict of what they hold."""
    out = {}
    root = ET.parse(base + ".vtr").getroot()
    check(root.tag == "VTKFile" and root.get("type") == "RectilinearGrid", "vtr: root")
    piece = root.find("RectilinearGrid/Piece")
    ext = [int(v) for v in piece.get("Extent").split()]
    check(root.find("RectilinearGrid").get("WholeExtent") == piece.get("Extent"), "vtr: extents")
    out["dims"] = (ext[1] + 1, ext[3] + 1, ext[5] + 1)
    coords = arrays(piece.find("Coordinates"))
    out["coords"] = (coords["x"], coords["y"], coords["z"])
    out["points"] = arrays(piece.find("PointData"))
    out["cells"] = arrays(piece.find("CellData"))

    for kind in ("rivers", "wells"):
        root = ET.parse(f"{base}.{kind}.vtp").getroot()
        check(root.tag == "VTKFile" and root.get("type") == "PolyData", f"{kind}: root")
        piece = root.find("PolyData/Piece")
        xyz = values(piece.find("Points/DataArray"))
        check(piece.find("Points/DataArray").get("NumberOfComponents") == "3", f"{kind}: components")
        topo = arrays(piece.find("Polys" if kind == "rivers" else "Lines"))
        offsets = [int(v) for v in topo["offsets"]]
        conn = [int(v) for v in topo["connectivity"]]
        n_points = int(piece.get("NumberOfPoints"))
        n_cells = int(piece.get("NumberOfPolys" if kind == "rivers" else "NumberOfLines"))
        check(len(xyz) == 3 * n_points, f"{kind}: point count")
        check(len(offsets) == n_cells, f"{kind}: offsets count")
        check(offsets == sorted(offsets) and (not offsets or offsets[-1] == len(conn)),
              f"{kind}: offsets")
        check(all(0 <= c < n_points for c in conn), f"{kind}: connectivity in range")
        shapes, start = [], 0
        for end in offsets:
            shapes.append([tuple(xyz[3 * c: 3 * c + 3]) for c in conn[start:end]])
            start = end
        data = arrays(piece.find("CellData"))
        for name, v in data.items():
            check(len(v) == n_cells, f"{kind}: {name} has {len(v)} values for {n_cells} cells")
        out[kind] = (shapes, data)
    return out


def read_vtk(vtk, base):
    """The same through VTK's readers."""
    out = {}
    r = vtk.vtkXMLRectilinearGridReader()
    r.SetFileName(base + ".vtr")
    r.Update()
    g = r.GetOutput()
    out["dims"] = tuple(g.GetDimensions())
    axes = (g.GetXCoordinates(), g.GetYCoordinates(), g.GetZCoordinates())
    out["coords"] = tuple([a.GetValue(i) for i in range(a.GetNumberOfTuples())] for a in axes)

    def vtk_arrays(data):
        return {data.GetArrayName(i): [data.GetArray(i).GetValue(j)
                                       for j in range(data.GetArray(i).GetNumberOfTuples())]
                for i in range(data.GetNumberOfArrays())}

    out["points"] = vtk_arrays(g.GetPointData())
    out["cells"] = vtk_arrays(g.GetCellData())
    check(g.GetNumberOfPoints() == math.prod(out["dims"]), "vtk: point count")
    for kind in ("rivers", "wells"):
        r = vtk.vtkXMLPolyDataReader()
        r.SetFileName(f"{base}.{kind}.vtp")
        r.Update()
        p = r.GetOutput()
        check(r.GetErrorCode() == 0, f"vtk {kind}: read error")
        shapes = []
        for c in range(p.GetNumberOfCells()):
            ids = p.GetCell(c).GetPointIds()
            shapes.append([tuple(p.GetPoint(ids.GetId(k))) for k in range(ids.GetNumberOfIds())])
        if kind == "rivers":
            check(p.GetNumberOfPolys() == p.GetNumberOfCells(), "vtk rivers: polygons only")
        else:
            check(p.GetNumberOfLines() == p.GetNumberOfCells(), "vtk wells: lines only")
        out[kind] = (shapes, vtk_arrays(p.GetCellData()))
    return out


def shoelace(shape):
    n = len(shape)
    return abs(sum(shape[i][0] * shape[(i + 1) % n][1] - shape[(i + 1) % n][0] * shape[i][1]
                   for i in range(n))) / 2


def check_small(d, how):
    """tiny.trans.dat: x 0 10 20, y 0 10 20, z 0 5 (ft); four elements."""
    check(d["dims"] == (3, 3, 2), f"{how}: dims {d['dims']}")
    check(d["coords"] == ([0, 10, 20], [0, 10, 20], [0, 5]), f"{how}: coordinates")
    c = d["cells"]
    # Elements in VTK order (x fastest): (0,0) (1,0) (0,1) (1,1). The second
    # MEDIA block (x > 10) changes kx and porosity, the third makes the
    # element at x > 10, y > 10 inactive.
    check(c["active"] == [1, 1, 1, 0], f"{how}: active {c['active']}")
    check(c["kx"] == [2, 8.5, 2, 8.5], f"{how}: kx")
    check(c["ky"] == [2] * 4 and c["kz"] == [0.2] * 4, f"{how}: ky kz")
    check(c["porosity"] == [0.2, 0.25, 0.2, 0.25], f"{how}: porosity")
    check(close(c["specific_storage"], [1e-4] * 4), f"{how}: storage")
    check(c["longitudinal_dispersivity"] == [2] * 4 and c["horizontal_dispersivity"] == [1] * 4
          and c["vertical_dispersivity"] == [0.5] * 4, f"{how}: dispersivities")
    p = d["points"]
    node = lambda i, j, k: i + 3 * j + 9 * k  # noqa: E731
    nodes = range(18)
    ix = [n % 3 for n in nodes]
    iy = [n // 3 % 3 for n in nodes]
    iz = [n // 9 for n in nodes]
    check(p["node_active"] == [0 if n in (node(2, 2, 0), node(2, 2, 1)) else 1 for n in nodes],
          f"{how}: node_active")
    check(p["initial_head"] == [4.5 if ix[n] == 2 else 4 for n in nodes], f"{how}: head")
    check(p["solution_i1"] == [2 if iy[n] == 2 else 1 for n in nodes], f"{how}: i1")
    check(p["solution_i2"] == [-1] * 18 and p["solution_f1"] == [1] * 18, f"{how}: i2 f1")
    flux = [ix[n] >= 1 and iy[n] <= 1 and iz[n] == 1 for n in nodes]
    check(p["bc_type"] == [8 if ix[n] == 0 else 9 if flux[n] else 2 for n in nodes],
          f"{how}: bc_type")
    check(p["bc_type_x_face"] == [8 if ix[n] == 0 else 2 for n in nodes], f"{how}: x face")
    check(p["bc_type_y_face"] == [2] * 18, f"{how}: y face")
    check(p["bc_type_z_face"] == [9 if flux[n] else 2 for n in nodes], f"{how}: z face")
    check(p["print_chemistry"] == [0 if iz[n] == 0 else 1 for n in nodes], f"{how}: print")
    check(p["print_xyz_chemistry"] == [1] * 18, f"{how}: print xyz")

    # The river: (0,15) (10,15) (20,15), 4 m wide, cut at y = 15 between
    # the cells of the top nodes at y 10 and y 20, and at x = 5 and 15.
    shapes, r = d["rivers"]
    check(r["node"] == [12, 13, 13, 14, 15, 16, 16, 17], f"{how}: river nodes {r['node']}")
    check(r["segment"] == [0, 0, 1, 1] * 2, f"{how}: segments")
    check(r["river"] == [0] * 8 and r["river_number"] == [7] * 8, f"{how}: river")
    check(r["area"] == [10] * 8, f"{how}: areas")
    check(r["weight"] == [0.75, 0.25] * 4, f"{how}: weights")
    check(all(pt[2] == 5 for s in shapes for pt in s), f"{how}: rivers at the top")
    check(close([shoelace(s) for s in shapes], [10] * 8), f"{how}: polygon areas")
    xs = [(min(pt[0] for pt in s), max(pt[0] for pt in s)) for s in shapes]
    ys = [(min(pt[1] for pt in s), max(pt[1] for pt in s)) for s in shapes]
    check(xs == [(0, 5), (5, 10), (10, 15), (15, 20)] * 2, f"{how}: piece x ranges {xs}")
    check(ys == [(13, 15)] * 4 + [(15, 17)] * 4, f"{how}: piece y ranges {ys}")

    shapes, w = d["wells"]
    check(w["well"] == [1, 1, 2], f"{how}: wells")
    check(w["rate"] == [-2, -2, 1.5], f"{how}: rates")
    check(shapes == [[(5, 5, 0.5), (5, 5, 1.5)], [(5, 5, 3), (5, 5, 4.5)],
                     [(15, 5, 0), (15, 5, 5)]], f"{how}: screens {shapes}")


def check_consistent(d, how):
    nx, ny, nz = d["dims"]
    check(tuple(len(a) for a in d["coords"]) == (nx, ny, nz), f"{how}: coordinates")
    for name, v in d["points"].items():
        check(len(v) == nx * ny * nz, f"{how}: point array {name}")
    for name, v in d["cells"].items():
        check(len(v) == (nx - 1) * (ny - 1) * (nz - 1), f"{how}: cell array {name}")
    check(len(d["cells"]) == 9 and len(d["points"]) == 11, f"{how}: array count")
    x, y, z = d["coords"]
    shapes, r = d["rivers"]
    # A piece may have several contours (rows with the same node, river and
    # segment): their areas add up to the piece's.
    pieces = {}
    for s, key in zip(shapes, zip(r["node"], r["river"], r["segment"], r["area"])):
        pieces[key] = pieces.get(key, 0) + shoelace(s)
    for (node_id, _, _, area), total in pieces.items():
        check(abs(total - area) <= 1e-6 * max(1, area), f"{how}: piece area at node {node_id}")
        check(int(node_id) // (nx * ny) == nz - 1, f"{how}: piece on node {node_id} not on top")
    check(all(pt[2] == z[-1] for s in shapes for pt in s), f"{how}: rivers at the top")
    shapes, _ = d["wells"]
    for s in shapes:
        check(len(s) == 2 and s[0][:2] == s[1][:2] and s[0][2] <= s[1][2], f"{how}: screen {s}")
        check(x[0] <= s[0][0] <= x[-1] and y[0] <= s[0][1] <= y[-1], f"{how}: screen location")


def main():
    binary, small, examples = (os.path.abspath(a) for a in sys.argv[1:4])
    program = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    try:
        import vtk
    except ImportError:
        vtk = None
        print("VTK's Python module is not installed: checked with the XML parser only")
    cases = [(small, check_small)]
    for name in sorted(os.listdir(examples)):
        if os.path.isdir(os.path.join(examples, name)):
            cases.append((os.path.join(examples, name), check_consistent))
    for deck_dir, checker in cases:
        with tempfile.TemporaryDirectory() as scratch:
            base = run(binary, deck_dir, scratch)
            name = os.path.basename(deck_dir)
            if program is not None:
                program_log_starts_with_preview_log(program, deck_dir, base)
            try:
                checker(read_xml(base), f"{name} (xml)")
            except (ET.ParseError, OSError, KeyError, AttributeError, ValueError) as e:
                failures.append(f"{name}: {type(e).__name__}: {e}")
                continue
            if vtk is not None:
                checker(read_vtk(vtk, base), f"{name} (vtk)")
            print(f"{name}: checked")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
