"""diruderero-import: the example catchment end to end, a small model file
computed by hand, and faulty inputs reported without a traceback."""
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest
import shapely.geometry as sg
import shapely.ops

import diruderero
from conftest import EXAMPLES, SOURCE
from gislayers import write_layer, write_raster
from test_gis_rivers_wells import strips

E0, N0 = 385000.0, 6672000.0


def run_import(model, bin_dir):
    env = dict(os.environ, DIRUDERERO_BIN_DIR=str(bin_dir))
    program = bin_dir / "diruderero-import"
    if not program.exists():       # the source tree's script, over the module on the path
        program = SOURCE / "python" / "bin" / "diruderero-import"
    return subprocess.run([sys.executable, str(program), str(model)], capture_output=True,
                          text=True, env=env)


def test_the_example_catchment_end_to_end(tmp_path, bin_dir):
    work = tmp_path / "gis"
    shutil.copytree(EXAMPLES / "gis", work)
    committed = {p: (work / p).read_bytes() for p in os.listdir(work) if p.startswith("gis.")}
    for p in committed:
        os.remove(work / p)
    r = run_import(work / "model.toml", bin_dir)
    assert r.returncode == 0, r.stdout + r.stderr
    assert "0 errors" in r.stdout and "Summary of gis.trans.dat" in r.stdout
    # The committed deck is the one the layers give.
    written = {p for p in os.listdir(work) if p.startswith("gis.")}
    assert written == set(committed)
    for p in written:
        assert (work / p).read_bytes() == committed[p], f"{p} differs from examples/gis"
    m = diruderero.load("gis", directory=work)
    assert m.ok, [str(d) for d in m.diagnostics]
    assert m.georeference.origin == (384000, 6671000) and m.georeference.crs == "EPSG:3067"
    # The wells where the table has them on the map.
    assert [m.georeference.to_map(w.x, w.y) for w in m.wells] == [
        (385620, 6672480), (386500, 6672300), (384700, 6671400)]
    assert [w.rates for w in m.wells][0] == [-350, -600]
    # The river pieces cover the rivers' strips within the grid, to 1e-9.
    from diruderero.gis._rivers import RiverLine
    lines = [RiverLine(r.number, r.description, r.points, r.width, r.bed_k, r.bed_thickness,
                       r.depth, r.heads[0], None) for r in m.rivers]
    river = shapely.ops.unary_union([strips(r) for r in lines]).intersection(
        sg.box(0, 0, m.grid.x[-1], m.grid.y[-1]))
    assert sum(p.area for p in m.river_pieces) == pytest.approx(river.area, rel=1e-9)
    # The esker's sand under the supply well, the clay's conductivity in the valley's west.
    xc, yc, zc = m.grid.element_centres()
    i, j = np.searchsorted(m.grid.x, 1620) - 1, np.searchsorted(m.grid.y, 1480) - 1
    assert m.kx[-1, j, i] == 25
    i, j = np.searchsorted(m.grid.x, 650) - 1, np.searchsorted(m.grid.y, 880) - 1
    assert m.kx[-1, j, i] == 0.001
    # The lake's stage in each period at its nodes.
    assert set(np.unique(m.periods[0].specified.head)) == {44.0}
    assert set(np.unique(m.periods[1].specified.head)) == {43.7}


MODEL = """
prefix = "small"
[model]
crs = "EPSG:3067"
[grid]
area = "area.gpkg"
cell = 100
z = [0, 5, 10, 15]
[aquifer]
top = "top.tif"
[geology]
layer = "geology.gpkg"
attribute = "unit"
[geology.units.1]
kx = 2
porosity = 0.25
[geology.units.2]
kx = 40
anisotropy = 4
porosity = 0.3
[initial_head]
head = 8
[recharge]
raster = "recharge.tif"
unit = "mm/d"
[[periods]]
time_step = 1
time_end = 10
"""


@pytest.fixture
def small(tmp_path):
    """A 3 x 2 element model: a flat ground at 10 m (the top element layer,
    centred at 12.5, inactive), unit 2 in the east third, recharge 1 mm/d."""
    write_layer(tmp_path / "area.gpkg", [sg.box(E0, N0, E0 + 300, N0 + 200)])
    write_layer(tmp_path / "geology.gpkg", [sg.box(E0, N0, E0 + 200, N0 + 200),
                                            sg.box(E0 + 200, N0, E0 + 300, N0 + 200)],
                [{"unit": 1}, {"unit": 2}])
    write_raster(tmp_path / "top.tif", np.full((4, 6), 10.0), E0, N0 + 200, 50)
    write_raster(tmp_path / "recharge.tif", np.full((2, 3), 1.0), E0, N0 + 200, 100)
    (tmp_path / "model.toml").write_text(MODEL)
    return tmp_path


def test_a_small_model_by_hand(small, bin_dir):
    r = run_import(small / "model.toml", bin_dir)
    assert r.returncode == 0, r.stdout + r.stderr
    m = diruderero.load("small", directory=small)
    assert m.ok, [str(d) for d in m.diagnostics]
    assert m.grid.shape == (4, 3, 4)
    expected_active = np.ones((3, 2, 3), bool)
    expected_active[2] = False                  # above the ground
    assert np.array_equal(m.active, expected_active)
    assert np.array_equal(m.kx[0], [[2, 2, 40], [2, 2, 40]])
    assert np.array_equal(m.kz[0], [[2, 2, 10], [2, 2, 10]])
    assert m.grid.units["flux"].input == "mm/d"
    # Recharge on the top active nodes (z = 10): all 12, downwards.
    flux = m.periods[0].flux
    k, j, i = m.grid.node_index(flux.node)
    assert len(flux) == 12 and set(k) == {2} and np.allclose(flux.flux, -1)


@pytest.mark.parametrize("change, message", [
    (("area.gpkg", "nothere.gpkg"), r"nothere\.gpkg: area layer not found"),
    (('attribute = "unit"', 'attribute = "code"'),
     r"geology\.gpkg: no attribute 'code'; the layer's attributes are unit"),
    (("[initial_head]", "[initial_heads]"), r"unknown key initial_heads"),
    (('unit = "mm/d"', 'unit = "mm/d"\nsolutoin = 1'), r"\[recharge\]: unknown key solutoin"),
    (('crs = "EPSG:3067"', 'crs = "EPSG:4326"'), r"geographic"),
    (("top.tif", "far.tif"), r"far\.tif: the raster lies entirely outside the model area"),
    (("top.tif", "nocrs.tif"), r"nocrs\.tif: the raster has no reference system"),
    (("kx = 40\n", ""), r"\[geology\.units\.2\] needs kx"),
])
def test_faulty_inputs_are_named_and_nothing_is_written(small, bin_dir, change, message):
    write_raster(small / "far.tif", np.full((2, 2), 1.0), E0 + 1e5, N0, 50)
    write_raster(small / "nocrs.tif", np.full((2, 2), 1.0), E0, N0 + 100, 50, epsg=None)
    text = MODEL.replace(*change)
    assert text != MODEL
    (small / "model.toml").write_text(text)
    r = run_import(small / "model.toml", bin_dir)
    assert r.returncode == 1
    assert "Traceback" not in r.stderr
    import re
    assert re.search(message, r.stderr), r.stderr
    assert r.stderr.startswith("diruderero-import: error: ") or "warning" in r.stderr
    assert not (small / "small.trans.dat").exists()


def test_command_line(bin_dir, tmp_path):
    r = run_import("--version", bin_dir)
    assert r.returncode == 0 and r.stdout == f"diruderero-import {diruderero.__version__}\n"
    env = dict(os.environ, DIRUDERERO_BIN_DIR=str(bin_dir))
    program = bin_dir / "diruderero-import"
    r = subprocess.run([sys.executable, str(program)], capture_output=True, text=True, env=env)
    assert r.returncode == 2 and "Usage: diruderero-import model.toml" in r.stderr
    r = run_import(tmp_path / "none.toml", bin_dir)
    assert r.returncode == 1 and "none.toml: model file not found" in r.stderr
