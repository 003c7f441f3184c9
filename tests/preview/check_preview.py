#!/usr/bin/env python3
"""Reads the preview files back and checks them against the decks.

    check_preview.py PREVIEW_BINARY DECKS_DIR EXAMPLES_DIR [PROGRAM]

1. The small deck (DECKS_DIR/small) is run through the preview; the files
   of both its periods must parse as XML and hold the grid, values, river
   pieces, well screens and screened nodes of the deck (worked out from
   tiny.trans.dat).
2. The deck of three periods (DECKS_DIR/periods) is run through the
   preview: the collections must list the three periods with their end
   times, and each period's files hold that period's boundary values,
   river heads and well rates (worked out from periods.trans.dat). The same
   deck with an error in its third period must stop with status 1 after
   writing the files of the first two, which the collections list.
3. Every example of EXAMPLES_DIR is run through the preview; the files of
   every period must parse and be consistent: array lengths match the grid
   and the pieces, every river piece's area is the area of its polygon,
   every screen is vertical and inside the grid, every screened node lies
   in the well's column.
4. With PROGRAM (the diruderero binary), each of these decks is also run
   through the program: the program's prefix.log must be the preview's
   with only warnings added (those of the writer of Kalvo.tmp), since both
   read, accumulate and check every period with the same code.
5. A benchmark deck of 100,000 nodes (bench/gen_deck.py), whose arrays
   span many compressed blocks cut into parts for the run's threads, is
   checked for consistency.

Every deck is run twice: with the binary arrays (the default) and with
--ascii. The files are checked with Python's XML parser (the binary
arrays decoded here: the 64-bit block header, zlib blocks) and, when VTK's
Python module is there (Debian: python3-vtk9), once more through VTK's own
readers; the binary files must give exactly the values of the text ones,
both ways.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import struct
import xml.etree.ElementTree as ET
import zlib

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def close(a, b, tol=1e-9):
    return len(a) == len(b) and all(abs(x - y) <= tol * max(1.0, abs(y)) for x, y in zip(a, b))


def program_log_is_preview_log_with_warnings(program, deck_dir, base):
    """The program's log of the deck is the preview's with warnings added."""
    with tempfile.TemporaryDirectory() as scratch:
        prefix = run_files(program, deck_dir, scratch)
        program_log = open(os.path.join(scratch, prefix + ".log")).read().split("\n")
    preview_log = open(base + ".log").read()
    check(preview_log.endswith("\nDIRUDERERO done.\n\n"),
          f"{deck_dir}: preview log does not end with done")
    preview_lines = preview_log.split("\n")
    i = 0
    for line in program_log:
        if i < len(preview_lines) and line == preview_lines[i]:
            i += 1
        elif not line.startswith("WARNING: "):
            failures.append(f"{deck_dir}: the program's log has {line!r} where the preview's "
                            f"has {preview_lines[i] if i < len(preview_lines) else 'nothing'!r}")
            return
    check(i == len(preview_lines), f"{deck_dir}: the program's log ends early")


def copy_deck(deck_dir, scratch):
    decks = [f for f in os.listdir(deck_dir) if f.endswith(".trans.dat")]
    assert len(decks) == 1, deck_dir
    for f in os.listdir(deck_dir):
        src = os.path.join(deck_dir, f)
        if os.path.isfile(src):
            shutil.copy(src, scratch)
    return decks[0][: -len(".trans.dat")]


def run_files(binary, deck_dir, scratch, edit=None, expected_status=0, options=()):
    prefix = copy_deck(deck_dir, scratch)
    if edit is not None:
        deck = os.path.join(scratch, prefix + ".trans.dat")
        text = open(deck).read()
        open(deck, "w").write(edit(text))
    status = subprocess.call([binary, *options, prefix], cwd=scratch,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(status == expected_status,
          f"{deck_dir}: {os.path.basename(binary)} exit status {status}")
    return prefix


def run(binary, deck_dir, scratch, edit=None, expected_status=0, options=()):
    """Runs the preview; the base name of its files. An earlier Kalvo.tmp in
    the deck must be left as it was, and none written."""
    data_file = os.path.join(scratch, "Kalvo.tmp")
    src = os.path.join(deck_dir, "Kalvo.tmp")
    before = open(src, "rb").read() if os.path.exists(src) else None
    prefix = run_files(binary, deck_dir, scratch, edit, expected_status, options)
    after = open(data_file, "rb").read() if os.path.exists(data_file) else None
    check(before == after, f"{deck_dir}: Kalvo.tmp written")
    return os.path.join(scratch, prefix)


def values(array):
    return [float(v) for v in (array.text or "").split()]


def same(a, b):
    """Equal lists, NaN where NaN is expected."""
    return len(a) == len(b) and all(
        (math.isnan(y) and math.isnan(x)) if isinstance(y, float) and math.isnan(y) else x == y
        for x, y in zip(a, b))


NaN = float("nan")
KINDS = ("rivers", "wells", "well_nodes")
TOPOLOGY = {"rivers": "Polys", "wells": "Lines", "well_nodes": "Verts"}


def collection(base_dir, prefix, kind=None):
    """The (time, file) pairs of a collection."""
    name = prefix + ("." + kind if kind else "") + ".pvd"
    root = ET.parse(os.path.join(base_dir, name)).getroot()
    check(root.tag == "VTKFile" and root.get("type") == "Collection", f"{name}: root")
    return [(float(d.get("timestep")), d.get("file")) for d in root.findall("Collection/DataSet")]


def periods_of(base_dir, prefix):
    """The period file bases the collections list, with their times; every
    collection must list the same periods, numbered from 1."""
    grid = collection(base_dir, prefix)
    for n, (_, f) in enumerate(grid, 1):
        check(f == f"{prefix}_{n}.vtr", f"{prefix}.pvd: file {f} for period {n}")
    for kind in KINDS:
        other = collection(base_dir, prefix, kind)
        check([t for t, _ in other] == [t for t, _ in grid], f"{prefix}.{kind}.pvd: times")
        check([f for _, f in other] == [f"{prefix}_{n}.{kind}.vtp" for n in range(1, len(grid) + 1)],
              f"{prefix}.{kind}.pvd: files")
    times = [t for t, _ in grid]
    check(times == sorted(times) and len(set(times)) == len(times), f"{prefix}: times increase")
    return [(t, os.path.join(base_dir, f"{prefix}_{n}")) for n, (t, _) in enumerate(grid, 1)]


def arrays(parent):
    return {a.get("Name"): values(a) for a in parent.findall("DataArray")} if parent is not None else {}


VALUE_FORMATS = {"Float64": "d", "Int32": "i", "Int64": "q"}


def parse(path):
    """The root element of a preview file. The arrays of a binary file (raw
    appended data) are decoded and put in their elements as text, so that a
    binary file reads as the text one does."""
    raw = open(path, "rb").read()
    tag = b'<AppendedData encoding="raw">'
    if tag not in raw:
        root = ET.fromstring(raw)
        check(root.get("version") == "0.1" and root.get("header_type") is None,
              f"{path}: text file version")
        return root
    start = raw.index(tag)
    data_start = raw.index(b"_", start) + 1
    end = raw.rindex(b"\n  </AppendedData>")
    data = raw[data_start:end]
    root = ET.fromstring(raw[:start] + raw[end + len(b"\n  </AppendedData>"):])
    check(root.get("version") == "1.0" and root.get("header_type") == "UInt64" and
          root.get("compressor") == "vtkZLibDataCompressor" and
          root.get("byte_order") == ("LittleEndian" if sys.byteorder == "little" else "BigEndian"),
          f"{path}: binary file attributes {root.attrib}")
    order = "<" if sys.byteorder == "little" else ">"
    arrays = [a for a in root.iter("DataArray")]
    check(all(a.get("format") == "appended" for a in arrays), f"{path}: arrays not appended")
    # The arrays follow each other in the appended data, without gaps.
    at = 0
    for a in sorted(arrays, key=lambda a: int(a.get("offset"))):
        check(int(a.get("offset")) == at, f"{path}: {a.get('Name')} at {a.get('offset')}, not {at}")
        blocks, block_size, last_size = struct.unpack_from(order + "3Q", data, at)
        sizes = struct.unpack_from(order + f"{blocks}Q", data, at + 24)
        at += 24 + 8 * blocks
        plain = b""
        for k, size in enumerate(sizes):
            block = zlib.decompress(data[at:at + size])
            at += size
            expected = last_size if k == blocks - 1 and last_size else block_size
            check(len(block) == expected, f"{path}: {a.get('Name')} block {k} of {len(block)} bytes")
            plain += block
        fmt = VALUE_FORMATS[a.get("type")]
        count = len(plain) // struct.calcsize(fmt)
        check(count * struct.calcsize(fmt) == len(plain), f"{path}: {a.get('Name')} length")
        a.text = " ".join(repr(v) for v in struct.unpack(order + f"{count}{fmt}", plain))
    check(at == len(data), f"{path}: {len(data) - at} bytes after the last array")
    return root


def read_xml(base):
    """The three files through xml.etree: a dict of what they hold."""
    out = {}
    root = parse(base + ".vtr")
    check(root.tag == "VTKFile" and root.get("type") == "RectilinearGrid", "vtr: root")
    piece = root.find("RectilinearGrid/Piece")
    ext = [int(v) for v in piece.get("Extent").split()]
    check(root.find("RectilinearGrid").get("WholeExtent") == piece.get("Extent"), "vtr: extents")
    out["dims"] = (ext[1] + 1, ext[3] + 1, ext[5] + 1)
    coords = arrays(piece.find("Coordinates"))
    out["coords"] = (coords["x"], coords["y"], coords["z"])
    out["points"] = arrays(piece.find("PointData"))
    out["cells"] = arrays(piece.find("CellData"))
    out["names"] = {}
    for a in root.findall("RectilinearGrid/FieldData/Array"):
        check(a.get("type") == "String", "vtr: field data of strings")
        codes = [int(v) for v in a.text.split()]
        text = "".join(chr(c) if c else "|" for c in codes)
        out["names"][a.get("Name")] = text.split("|")[:-1]

    for kind in KINDS:
        root = parse(f"{base}.{kind}.vtp")
        check(root.tag == "VTKFile" and root.get("type") == "PolyData", f"{kind}: root")
        piece = root.find("PolyData/Piece")
        xyz = values(piece.find("Points/DataArray"))
        check(piece.find("Points/DataArray").get("NumberOfComponents") == "3", f"{kind}: components")
        topo = arrays(piece.find(TOPOLOGY[kind]))
        offsets = [int(v) for v in topo["offsets"]]
        conn = [int(v) for v in topo["connectivity"]]
        n_points = int(piece.get("NumberOfPoints"))
        n_cells = int(piece.get("NumberOf" + TOPOLOGY[kind]))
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
    check(r.GetErrorCode() == 0, "vtk vtr: read error")
    g = r.GetOutput()
    out["dims"] = tuple(g.GetDimensions())
    axes = (g.GetXCoordinates(), g.GetYCoordinates(), g.GetZCoordinates())
    out["coords"] = tuple([a.GetValue(i) for i in range(a.GetNumberOfTuples())] for a in axes)

    from vtk.util.numpy_support import vtk_to_numpy

    def vtk_arrays(data):
        return {data.GetArrayName(i): vtk_to_numpy(data.GetArray(i)).tolist()
                for i in range(data.GetNumberOfArrays())}

    out["points"] = vtk_arrays(g.GetPointData())
    out["cells"] = vtk_arrays(g.GetCellData())
    field = g.GetFieldData()
    out["names"] = {}
    for i in range(field.GetNumberOfArrays()):
        a = field.GetAbstractArray(i)
        out["names"][a.GetName()] = [a.GetValue(j) for j in range(a.GetNumberOfValues())]
    check(g.GetNumberOfPoints() == math.prod(out["dims"]), "vtk: point count")
    for kind in KINDS:
        r = vtk.vtkXMLPolyDataReader()
        r.SetFileName(f"{base}.{kind}.vtp")
        r.Update()
        p = r.GetOutput()
        check(r.GetErrorCode() == 0, f"vtk {kind}: read error")
        shapes = []
        for c in range(p.GetNumberOfCells()):
            ids = p.GetCell(c).GetPointIds()
            shapes.append([tuple(p.GetPoint(ids.GetId(k))) for k in range(ids.GetNumberOfIds())])
        count = {"rivers": p.GetNumberOfPolys, "wells": p.GetNumberOfLines,
                 "well_nodes": p.GetNumberOfVerts}[kind]
        check(count() == p.GetNumberOfCells(), f"vtk {kind}: one kind of cell")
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
    # Specified heads on the west face, x = 0 (its inactive node too: the
    # specified value is given there, but only active nodes are boundaries);
    # recharge through the top at x >= 10, y <= 10; the river in the cells
    # of the top nodes at y 10 and 20, a leakage boundary where the node is
    # active and not a specified-value node.
    active = p["node_active"]
    specified = [ix[n] == 0 for n in nodes]
    flux = [ix[n] >= 1 and iy[n] <= 1 and iz[n] == 1 for n in nodes]
    river = [iz[n] == 1 and iy[n] >= 1 and ix[n] >= 1 and active[n] == 1 for n in nodes]
    check(p["specified_mask"] == [1 if specified[n] else 0 for n in nodes], f"{how}: specified")
    check(p["flux_mask"] == [1 if flux[n] else 0 for n in nodes], f"{how}: flux")
    check(p["leaky_mask"] == [0] * 18, f"{how}: leaky")
    check(p["river_mask"] == [1 if river[n] else 0 for n in nodes], f"{how}: river {p['river_mask']}")
    # 1 specified, 2 flux, 4 river, 6 flux and river.
    kinds = [1 if specified[n] else 6 if flux[n] and river[n] else 2 if flux[n] else
             4 if river[n] else 0 for n in nodes]
    check(p["boundary_kind"] == kinds, f"{how}: boundary_kind {p['boundary_kind']}")
    check(d["names"]["boundary_kind_names"][:7] ==
          ["none", "specified", "flux", "leaky", "river", "flux+leaky", "flux+river"],
          f"{how}: boundary kind names {d['names']}")
    check(d["names"]["bc_kind_names"] == ["none", "specified", "flux", "leaky"], f"{how}: names")
    check(p["bc_kind_x_face"] == [1 if specified[n] else 0 for n in nodes], f"{how}: x face")
    check(p["bc_kind_y_face"] == [0] * 18, f"{how}: y face")
    check(p["bc_kind_z_face"] == [2 if flux[n] else 0 for n in nodes], f"{how}: z face")
    check(same(p["specified_head"], [4 if specified[n] else NaN for n in nodes]), f"{how}: heads")
    check(same(p["flux_z_face"], [-0.001 if flux[n] else NaN for n in nodes]), f"{how}: fluxes")
    check(same(p["flux_x_face"], [NaN] * 18), f"{how}: x fluxes")
    check(same(p["leaky_k_z_face"], [NaN] * 18), f"{how}: no leaky values")
    # The associated solution 1 of both kinds, in the face slot of each.
    check(p["bc_solution_i1_x_face"] == [1 if specified[n] else -1 for n in nodes],
          f"{how}: x face solutions")
    check(p["bc_solution_i1_z_face"] == [1 if flux[n] else -1 for n in nodes],
          f"{how}: z face solutions")
    check(same(p["bc_solution_f1_z_face"], [1 if flux[n] else NaN for n in nodes]),
          f"{how}: z face fractions")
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

    # Heads 4 at x = 0 and 3.5 at x = 20, 3.75 between; a piece's value is
    # its weight times the value at the segment's first point plus the rest
    # times the value at its second. The bottom is the head less the depth,
    # 1; the bed conductance K A / b = 1 m/d * 10 m2 / 1 m. Pieces on the
    # nodes at x = 0 (specified values) and on the inactive node 17 are no
    # leakage boundary.
    heads = [3.9375, 3.8125, 3.6875, 3.5625] * 2
    check(close(r["head"], heads), f"{how}: river heads {r['head']}")
    check(close(r["bottom"], [h - 1 for h in heads]), f"{how}: river bottoms")
    check(r["bed_k"] == [1] * 8 and r["bed_thickness"] == [1] * 8, f"{how}: bed")
    check(close(r["bed_conductance"], [10] * 8), f"{how}: bed conductance")
    check(r["leakage"] == [0, 1, 1, 1, 0, 1, 1, 0], f"{how}: leakage {r['leakage']}")

    shapes, w = d["wells"]
    check(w["well"] == [1, 1, 2], f"{how}: wells")
    check(w["rate"] == [-2, -2, 1.5], f"{how}: rates")
    check(w["solution"] == [-1, -1, 2], f"{how}: well solutions")
    check(shapes == [[(5, 5, 0.5), (5, 5, 1.5)], [(5, 5, 3), (5, 5, 4.5)],
                     [(15, 5, 0), (15, 5, 5)]], f"{how}: screens {shapes}")
    # Well 1 in the column of node 0 (cells 0 to 2.5 and 2.5 to 5 ft):
    # 0.5 to 1.5 is 0.4 of the lower cell, all above its node at 0; 3 to 4.5
    # is 0.6 of the upper, all below its node at 5. Well 2, in the column of
    # node 1, fills both cells.
    shapes, wn = d["well_nodes"]
    check(wn["well"] == [1, 1, 2, 2] and wn["node"] == [0, 9, 1, 10], f"{how}: screened nodes")
    check(close(wn["fraction"], [0.4, 0.6, 1, 1]), f"{how}: fractions {wn['fraction']}")
    check(close(wn["upper_length"], [1, 0, 2.5, 0]), f"{how}: upper lengths")
    check(close(wn["lower_length"], [0, 1.5, 0, 2.5]), f"{how}: lower lengths")
    check(shapes == [[(0, 0, 0)], [(0, 0, 5)], [(10, 0, 0)], [(10, 0, 5)]], f"{how}: node points")


def check_periods(d, how, period):
    """periods.trans.dat: x 0 10 20, y 0 10, z 0 4 8 (m); node i + 3j + 6k.

    Period 1 (to day 10): a head of 7 on the west face (x = 0, solution 2
    fixed); recharge of -0.001 m/d through the top (z = 8) at x >= 10;
    a leaky east face (x = 20, z <= 4) with a head of 6 behind a layer of
    K 0.01 and 2 m; a creek at x = 17.5, 1 m wide, from y 0 (head 6.5,
    bottom 5) to y 10 (head 6, bottom 4); a well at (12, 3) screened from
    1 to 5 pumping 10 m3/d. Period 2 (to day 25): head 6.5 on the west face,
    5.5 behind the leaky face, the creek at 6.9 and 6.4, the well pumping 20.
    Period 3 (to day 40): no recharge (a flux of 0, which is a value).
    """
    check(d["dims"] == (3, 2, 3), f"{how}: dims")
    p = d["points"]
    nodes = range(18)
    ix = [n % 3 for n in nodes]
    iz = [n // 6 for n in nodes]
    specified = [ix[n] == 0 for n in nodes]
    flux = [ix[n] >= 1 and iz[n] == 2 for n in nodes]
    leaky = [ix[n] == 2 and iz[n] <= 1 for n in nodes]
    river = [n in (14, 17) for n in nodes]
    kinds = [1 if specified[n] else 3 if leaky[n] else 6 if river[n] else 2 if flux[n] else 0
             for n in nodes]
    check(p["boundary_kind"] == kinds, f"{how}: boundary_kind {p['boundary_kind']}")
    for name, mask in (("specified", specified), ("flux", flux), ("leaky", leaky),
                       ("river", river)):
        check(p[name + "_mask"] == [1 if mask[n] else 0 for n in nodes], f"{how}: {name} mask")
    check(p["bc_kind_x_face"] == [1 if specified[n] else 3 if leaky[n] else 0 for n in nodes],
          f"{how}: x faces")
    check(p["bc_kind_z_face"] == [2 if flux[n] else 0 for n in nodes], f"{how}: z faces")
    west = [7, 6.5, 6.5][period - 1]
    check(same(p["specified_head"], [west if specified[n] else NaN for n in nodes]),
          f"{how}: specified heads {p['specified_head']}")
    recharge = [-0.001, -0.001, 0][period - 1]
    check(same(p["flux_z_face"], [recharge if flux[n] else NaN for n in nodes]),
          f"{how}: fluxes {p['flux_z_face']}")
    behind = [6, 5.5, 5.5][period - 1]
    check(same(p["leaky_head_x_face"], [behind if leaky[n] else NaN for n in nodes]),
          f"{how}: leaky heads")
    check(same(p["leaky_k_x_face"], [0.01 if leaky[n] else NaN for n in nodes]), f"{how}: leaky K")
    check(same(p["leaky_thickness_x_face"], [2 if leaky[n] else NaN for n in nodes]),
          f"{how}: leaky thickness")
    # On an x face, the layer's elevation is the node's.
    check(same(p["leaky_elevation_x_face"], [4 * iz[n] if leaky[n] else NaN for n in nodes]),
          f"{how}: leaky elevations")
    check(same(p["leaky_head_z_face"], [NaN] * 18), f"{how}: no leaky z face")
    check(p["bc_solution_i1_x_face"] == [2 if specified[n] else 3 if leaky[n] else -1
                                         for n in nodes], f"{how}: x face solutions")
    check(p["bc_solution_i1_z_face"] == [1 if flux[n] else -1 for n in nodes],
          f"{how}: z face solutions")
    check(p["initial_head"] == [7] * 18, f"{how}: initial heads")

    # The creek lies in the cells of nodes 14 (y 0 to 5, weight 0.75 on its
    # first point) and 17 (y 5 to 10, weight 0.25); each piece 1 m by 5 m.
    shapes, r = d["rivers"]
    check(r["node"] == [14, 17] and r["segment"] == [0, 0] and r["river_number"] == [1, 1],
          f"{how}: creek pieces {r['node']}")
    check(r["weight"] == [0.75, 0.25] and r["area"] == [5, 5], f"{how}: creek weights")
    up, down = [(6.5, 6), (6.9, 6.4), (6.9, 6.4)][period - 1]
    check(close(r["head"], [0.75 * up + 0.25 * down, 0.25 * up + 0.75 * down]),
          f"{how}: creek heads {r['head']}")
    check(close(r["bottom"], [4.75, 4.25]), f"{how}: creek bottoms")
    # K A / b = 0.5 m/d * 5 m2 / 0.25 m.
    check(close(r["bed_conductance"], [10, 10]), f"{how}: bed conductance")
    check(r["leakage"] == [1, 1], f"{how}: leakage")
    check(sorted(shapes[0]) == [(17, 0, 8), (17, 5, 8), (18, 0, 8), (18, 5, 8)],
          f"{how}: creek piece {shapes[0]}")

    shapes, w = d["wells"]
    check(w["well"] == [1] and w["rate"] == [[-10, -20, -20][period - 1]], f"{how}: well rate")
    check(shapes == [[(12, 3, 1), (12, 3, 5)]], f"{how}: screen")
    # Column of node 1 (x cell 5 to 15, y cell 0 to 5): the cell of node 1
    # (z 0 to 2) is screened from 1 to 2, half of it, all above the node;
    # that of node 7 (z 2 to 6) from 2 to 5, three quarters, 2 below the
    # node at 4 and 1 above it.
    shapes, wn = d["well_nodes"]
    check(wn["node"] == [1, 7] and wn["well"] == [1, 1], f"{how}: screened nodes")
    check(wn["fraction"] == [0.5, 0.75], f"{how}: fractions")
    check(wn["upper_length"] == [1, 1] and wn["lower_length"] == [0, 2], f"{how}: lengths")
    check(shapes == [[(10, 0, 0)], [(10, 0, 4)]], f"{how}: screened node points")


def check_consistent(d, how):
    nx, ny, nz = d["dims"]
    check(tuple(len(a) for a in d["coords"]) == (nx, ny, nz), f"{how}: coordinates")
    for name, v in d["points"].items():
        check(len(v) == nx * ny * nz, f"{how}: point array {name}")
    for name, v in d["cells"].items():
        check(len(v) == (nx - 1) * (ny - 1) * (nz - 1), f"{how}: cell array {name}")
    check(len(d["cells"]) == 9 and len(d["points"]) == 40, f"{how}: array count")
    for name in ("bc_kind_x_face", "bc_kind_y_face", "bc_kind_z_face"):
        check(set(d["points"][name]) <= {0, 1, 2, 3}, f"{how}: {name} values")
    check(set(d["points"]["boundary_kind"]) <= set(range(9)), f"{how}: boundary_kind values")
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
    shapes, wn = d["well_nodes"]
    for s, node in zip(shapes, wn["node"]):
        node = int(node)
        i, j, k = node % nx, node // nx % ny, node // (nx * ny)
        check(s == [(x[i], y[j], z[k])], f"{how}: screened node {node} at {s}")
    check(all(0 < f <= 1 + 1e-12 for f in wn["fraction"]), f"{how}: fractions")


def identical(a, b):
    """The same read-back values (NaN equal to NaN)."""
    if isinstance(a, dict):
        return isinstance(b, dict) and a.keys() == b.keys() and all(identical(a[k], b[k]) for k in a)
    if isinstance(a, (list, tuple)):
        return (isinstance(b, (list, tuple)) and len(a) == len(b) and
                all(identical(x, y) for x, y in zip(a, b)))
    if isinstance(a, float) and math.isnan(a):
        return isinstance(b, float) and math.isnan(b)
    return a == b


def check_files(vtk, bases, checker, how):
    """Reads one period's files, binary and text (`bases`), both ways and
    checks them; the binary ones must read as the text ones."""
    read = {}
    for form, base in zip(("binary", "text"), bases):
        try:
            read[form, "xml"] = read_xml(base)
        except (ET.ParseError, OSError, KeyError, AttributeError, ValueError, struct.error,
                zlib.error) as e:
            failures.append(f"{how} ({form}): {type(e).__name__}: {e}")
            return
        checker(read[form, "xml"], f"{how} ({form}, xml)")
        if vtk is not None:
            try:
                read[form, "vtk"] = read_vtk(vtk, base)
            except (AttributeError, KeyError) as e:  # VTK read nothing
                failures.append(f"{how} ({form}, vtk): {type(e).__name__}: {e}")
                return
            checker(read[form, "vtk"], f"{how} ({form}, vtk)")
    for way in ("xml", "vtk") if vtk is not None else ("xml",):
        check(identical(read["binary", way], read["text", way]),
              f"{how}: the binary files read ({way}) unlike the text ones")


def main():
    binary, decks, examples = (os.path.abspath(a) for a in sys.argv[1:4])
    program = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    try:
        import vtk
    except ImportError:
        vtk = None
        print("VTK's Python module is not installed: checked with the XML parser only")
    periods_deck = os.path.join(decks, "periods")
    consistent = lambda d, how, n: check_consistent(d, how)  # noqa: E731
    cases = [(os.path.join(decks, "small"), lambda d, how, n: check_small(d, how), [10, 20]),
             (periods_deck, check_periods, [10, 25, 40])]
    for name in sorted(os.listdir(examples)):
        if os.path.isdir(os.path.join(examples, name)):
            cases.append((os.path.join(examples, name), consistent, None))
    generated = tempfile.TemporaryDirectory()
    bench_deck = os.path.join(generated.name, "bench")
    gen_deck = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench",
                            "gen_deck.py")
    subprocess.run([sys.executable, gen_deck, "100000", bench_deck], check=True,
                   stdout=subprocess.DEVNULL)
    cases.append((bench_deck, consistent, None))
    for deck_dir, checker, times in cases:
        with tempfile.TemporaryDirectory() as scratch, tempfile.TemporaryDirectory() as text:
            base = run(binary, deck_dir, scratch)
            run(binary, deck_dir, text, options=["--ascii"])
            name = os.path.basename(deck_dir)
            prefix = os.path.basename(base)
            if program is not None:
                program_log_is_preview_log_with_warnings(program, deck_dir, base)
            try:
                periods = periods_of(scratch, prefix)
                check(periods_of(text, prefix) == [(t, b.replace(scratch, text)) for t, b in periods],
                      f"{name}: the text run's periods")
            except (ET.ParseError, OSError) as e:
                failures.append(f"{name}: {type(e).__name__}: {e}")
                continue
            check(times is None or [t for t, _ in periods] == times,
                  f"{name}: period times {[t for t, _ in periods]}")
            check(len(periods) > 0, f"{name}: no period")
            for n, (_, period_base) in enumerate(periods, 1):
                check_files(vtk, (period_base, period_base.replace(scratch, text)),
                            lambda d, how: checker(d, how, n), f"{name} {n}")
            print(f"{name}: {len(periods)} periods checked")
    generated.cleanup()

    # An error in the third period: the run stops with status 1; the files
    # of the first two periods stay, and the collections list them.
    def unknown_well(text):
        last = text.rindex("TIME_CONTROL")
        return text[:last] + "WELL 9\n -pumpage 1\n" + text[last:]
    with tempfile.TemporaryDirectory() as scratch, tempfile.TemporaryDirectory() as text:
        run(binary, periods_deck, scratch, unknown_well, expected_status=1)
        run(binary, periods_deck, text, unknown_well, expected_status=1, options=["--ascii"])
        periods = periods_of(scratch, "periods")
        check([t for t, _ in periods] == [10, 25], f"stopped run: periods {periods}")
        check(not os.path.exists(os.path.join(scratch, "periods_3.vtr")),
              "stopped run: files of the third period")
        for n, (_, period_base) in enumerate(periods, 1):
            check_files(vtk, (period_base, period_base.replace(scratch, text)),
                        lambda d, how: check_periods(d, how, n), f"stopped run {n}")
        log = open(os.path.join(scratch, "periods.log")).read()
        check("Well number 9 not found for transient data." in log, "stopped run: the message")
        print("periods with an error in the third period: checked")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
