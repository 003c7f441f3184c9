"""The steps of the preview guide, run with ParaView's own Python.

    pvbatch check_paraview.py PREVIEW_BINARY EXAMPLES_DIR GUIDE

Runs the preview on examples/multi_period in a scratch directory, opens
the collections with ParaView's readers and carries out each step of the
section "Looking at a model in ParaView" of GUIDE (docs/preview.md): the
Threshold filters, the point queries with Extract Selection, the ranges as
the time steps, the well, screened-node and river-piece counts. Every
number the guide states for them is read from the guide itself (its tables
and sentences) and must be what ParaView gives.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from paraview import servermanager
from paraview.simple import ExtractSelection, PVDReader, SelectionQuerySource, Threshold

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def table(text, header):
    """The rows of the Markdown table whose header row is `header`, as
    lists of cell texts without backquotes."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.strip() == header:
            rows = []
            for row in lines[i + 2:]:
                if not row.strip().startswith("|"):
                    break
                rows.append([c.strip().replace("`", "") for c in row.strip().strip("|").split("|")])
            return rows
    failures.append(f"the guide has no table {header}")
    return []


def stated(text, pattern):
    """The groups of the one match of `pattern` in the guide (whitespace in
    the guide may be a line break)."""
    found = re.findall(pattern.replace(" ", r"\s+"), text)
    check(len(found) == 1, f"the guide states {pattern!r} {len(found)} times")
    return found[0] if found else None


def cells(source, time):
    source.UpdatePipeline(time)
    return source.GetDataInformation().GetNumberOfCells()


def fetch(source, time):
    source.UpdatePipeline(time)
    return servermanager.Fetch(source)


def value_range(source, association, name, time):
    """The range ParaView shows for an array (NaN left out)."""
    source.UpdatePipeline(time)
    attributes = source.PointData if association == "points" else source.CellData
    if name not in attributes.keys():
        failures.append(f"{name}: no such array at time {time}")
        return None
    return attributes[name].GetRange()


def main():
    binary, examples, guide_path = (os.path.abspath(a) for a in sys.argv[1:4])
    guide = open(guide_path).read()
    section = guide[guide.index("## Looking at a model in ParaView"):
                    guide.index("## Pictures without ParaView")]
    scratch = tempfile.mkdtemp()
    try:
        for f in os.listdir(os.path.join(examples, "multi_period")):
            shutil.copy(os.path.join(examples, "multi_period", f), scratch)
        # Step 1.
        status = subprocess.call([binary, "multi_period"], cwd=scratch,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(status == 0, f"diruderero-preview multi_period: exit status {status}")
        for n in (1, 2, 3):
            for suffix in (".vtr", ".rivers.vtp", ".wells.vtp", ".well_nodes.vtp"):
                check(os.path.exists(os.path.join(scratch, f"multi_period_{n}{suffix}")),
                      f"multi_period_{n}{suffix} not written")
        path = lambda name: os.path.join(scratch, name)  # noqa: E731
        grid = PVDReader(FileName=path("multi_period.pvd"))
        sources = {"multi_period.pvd": grid}
        for kind in ("rivers", "wells", "well_nodes"):
            name = f"multi_period.{kind}.pvd"
            sources[name] = PVDReader(FileName=path(name))

        # Step 2: the times and the size of the grid.
        times = [float(t) for t in stated(section, r"show the times (\d+), (\d+) and (\d+)")]
        for name, source in sources.items():
            check(list(source.TimestepValues) == times,
                  f"{name}: times {list(source.TimestepValues)}, the guide says {times}")
        n_cells, n_points = (int(v) for v in stated(section, r"shows (\d+) cells and (\d+) points"))
        grid.UpdatePipeline(times[0])
        info = grid.GetDataInformation()
        check(info.GetNumberOfCells() == n_cells and info.GetNumberOfPoints() == n_points,
              f"grid: {info.GetNumberOfCells()} cells and {info.GetNumberOfPoints()} points")

        # Step 3: the names of the categories in the field data.
        data = fetch(grid, times[0])
        names = data.GetFieldData().GetAbstractArray("boundary_kind_names")
        check(names is not None, "no boundary_kind_names in the field data")
        if names is not None:
            listed = [names.GetValue(i) for i in range(names.GetNumberOfValues())]
            described = re.search(r"`boundary_kind` \| the node's boundaries as one category: "
                                  r"([^|]*)\|", guide)
            check(described is not None, "the guide does not list the boundary kinds")
            if described:
                pairs = re.findall(r"(\d+) ([a-z+]+)", described.group(1))
                check([name for _, name in pairs] == listed and
                      [int(v) for v, _ in pairs] == list(range(len(listed))),
                      f"field data names {listed}, the guide lists {pairs}")

        # Step 4: Threshold.
        rows = table(section, "| Array | All Scalars | Cells |")
        check(len(rows) >= 5, "the Threshold table is short")
        for array, all_scalars, count in rows:
            name, association = re.match(r"(\w+) \((cells|points)\)", array).groups()
            t = Threshold(Input=grid, Scalars=["CELLS" if association == "cells" else "POINTS", name],
                          LowerThreshold=1, UpperThreshold=1,
                          AllScalars=1 if all_scalars == "ticked" else 0)
            got = cells(t, times[0])
            check(got == int(count), f"Threshold {array} 1 to 1, All Scalars {all_scalars}: "
                                     f"{got} cells, the guide says {count}")
        same = int(stated(section, r"`boundary_kind` from 6 to 6 \(flux\+river\), All Scalars "
                                   r"unticked, keeps the same (\d+)"))
        t = Threshold(Input=grid, Scalars=["POINTS", "boundary_kind"], LowerThreshold=6,
                      UpperThreshold=6, AllScalars=0)
        got = cells(t, times[0])
        check(got == same, f"Threshold boundary_kind 6 to 6: {got} cells, the guide says {same}")

        # Step 5: point queries and Extract Selection.
        rows = table(section, "| Query | Points |")
        check(len(rows) >= 4, "the query table is short")
        for query, count in rows:
            name, value = re.match(r"(\w+) is (\d+)", query).groups()
            selection = SelectionQuerySource(ElementType=0,  # points
                                             QueryString=f"({name} == {value})")
            extracted = ExtractSelection(Input=grid, Selection=selection)
            extracted.UpdatePipeline(times[0])
            got = extracted.GetDataInformation().GetNumberOfPoints()
            check(got == int(count), f"query {query}: {got} points, the guide says {count}")

        # Step 6: the ranges as the time steps.
        header = "| Source | Array | " + " | ".join(f"{t:g}" for t in times) + " |"
        rows = table(section, header)
        check(len(rows) >= 4, "the range table is short")
        for row in rows:
            source, array = sources[row[0]], row[1]
            association = "points" if row[0] == "multi_period.pvd" else "cells"
            for time, text in zip(times, row[2:]):
                low, high = (float(v) for v in text.split(" to "))
                got = value_range(source, association, array, time)
                check(got is not None and abs(got[0] - low) < 1e-9 and abs(got[1] - high) < 1e-9,
                      f"{row[0]} {array} at {time:g}: range {got}, the guide says {text}")

        # Step 7: wells, screened nodes, river pieces.
        for name, pattern in (("multi_period.wells.pvd", r"`multi_period.wells.pvd` \((\d+) lines\)"),
                              ("multi_period.well_nodes.pvd",
                               r"`multi_period.well_nodes.pvd` \((\d+) vertices"),
                              ("multi_period.rivers.pvd",
                               r"`multi_period.rivers.pvd` \((\d+) polygons\)")):
            count = int(stated(section, pattern))
            for time in times:
                got = cells(sources[name], time)
                check(got == count, f"{name} at {time:g}: {got} cells, the guide says {count}")
    finally:
        shutil.rmtree(scratch)
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("every step of the guide gives what it states")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
