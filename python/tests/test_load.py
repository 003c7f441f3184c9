"""load(): the bundled examples, read as the program reads them, give the
values their decks define (derived by hand from the decks)."""
import os
import subprocess

import numpy as np
import pytest

import diruderero
from conftest import EXAMPLES, listing


@pytest.mark.parametrize("name", sorted(p.name for p in EXAMPLES.iterdir() if p.is_dir()))
def test_every_example_loads_and_writes_nothing(name, example):
    d = example(name)
    before = listing(d)
    m = diruderero.load(name, directory=d)
    assert m.ok, [str(x) for x in m.diagnostics]
    assert m.status == 0
    assert listing(d) == before
    nz, ny, nx = m.grid.shape
    for a in ("active", "kx", "ky", "kz", "porosity", "specific_storage",
              "longitudinal_dispersivity", "horizontal_dispersivity", "vertical_dispersivity"):
        assert getattr(m, a).shape == (nz - 1, ny - 1, nx - 1), a
    assert m.grid.element_shape == m.kx.shape
    for a in ("node_active", "initial_head", "bc_type", "print_chemistry",
              "print_xyz_chemistry"):
        assert getattr(m, a).shape == (nz, ny, nx), a
    assert m.bc_face_type.shape == (3, nz, ny, nx)
    assert len(m.periods) >= 1


def test_confined(example):
    m = diruderero.load("confined", directory=example("confined"))
    assert m.title.split("\n")[0].strip() == "Example confined model."
    np.testing.assert_array_equal(m.grid.x, np.arange(0, 2001, 200))
    np.testing.assert_array_equal(m.grid.z, [0, 10, 20])
    assert m.grid.units["time"].input == "days"
    assert m.grid.units["hydraulic_conductivity"].input == "m/d"
    # The lens: elements with centres 900 and 1100 in x, lower layer only.
    lens = np.zeros(m.kx.shape, bool)
    lens[0, :, 4:6] = True
    np.testing.assert_array_equal(m.kx, np.where(lens, 0.5, 10.0))
    np.testing.assert_array_equal(m.kz, np.where(lens, 0.05, 1.0))
    assert np.all(m.porosity == 0.25) and np.all(m.specific_storage == 1e-5)
    assert np.all(m.vertical_dispersivity == 0.1) and m.active.all()
    # Heads: 30 at x = 0 to 25 at x = 2000, 0.5 m per 200 m node.
    np.testing.assert_allclose(m.initial_head, np.broadcast_to(30 - 0.5 * np.arange(11),
                                                               (3, 6, 11)))
    # Solution 1 everywhere; the phases are cleared where the west face
    # holds a fixed solution.
    sol = m.initial_chemistry["solution"]
    assert np.all(sol.i1 == 1) and np.all(sol.i2 == -1) and np.all(sol.f1 == 1)
    phases = m.initial_chemistry["equilibrium_phases"].i1
    assert np.all(phases[:, :, 0] == -1) and np.all(phases[:, :, 1:] == 1)
    # West and east faces: specified values in the x slot.
    expected = np.full((3, 6, 11), 2)
    expected[:, :, [0, 10]] = 8
    np.testing.assert_array_equal(m.bc_type, expected)
    np.testing.assert_array_equal(m.bc_face_type[0], expected)
    assert np.all(m.bc_face_type[1:] == 2)
    p = m.periods[0]
    assert (p.time_step, p.time_end) == (1, 30)
    assert len(p.specified) == 36 and len(p.flux) == 0 and len(p.leaky) == 0
    head = p.specified.on_grid("head")
    assert np.all(head[:, :, 0] == 30) and np.all(head[:, :, 10] == 25)
    assert np.isnan(head[:, :, 1:10]).all()
    k, j, i = m.grid.node_index(p.specified.node)
    np.testing.assert_array_equal(p.specified.solution_type, np.where(i == 0, 12, 13))
    np.testing.assert_array_equal(p.specified.solution.i1, np.where(i == 0, 2, 1))
    # Chemistry printed at every second node along x.
    np.testing.assert_array_equal(m.print_xyz_chemistry[0, 0], np.arange(11) % 2 == 0)
    assert m.print_chemistry.all()


def test_steady_river(example):
    m = diruderero.load("steady_river", directory=example("steady_river"))
    assert m.settings["free_surface"] and m.settings["steady_flow"]
    np.testing.assert_array_equal(m.grid.z, [0, 5, 10, 20, 30])
    # The water table: 28 to 26 along x in the first five rows, 26 in the last.
    table = np.vstack([np.tile(28 - 0.2 * np.arange(11), (5, 1)), np.full((1, 11), 26.0)])
    np.testing.assert_allclose(m.initial_head, np.broadcast_to(table, (5, 6, 11)))
    # Well 1 at (300, 350): column i = 3, j = 3 (halfway goes to the lower
    # node); the screen 2..12 reaches the nodes at z = 0, 5 and 10, whose
    # cells are 0..2.5, 2.5..7.5 and 7.5..15.
    w = m.wells[0]
    assert (w.number, w.description, w.x, w.y, w.diameter) == (1, "North supply well", 300,
                                                               350, 8)
    np.testing.assert_array_equal(w.screens, [[12, 2]])
    np.testing.assert_array_equal(w.nodes, [3 + 3 * 11, 3 + 3 * 11 + 66, 3 + 3 * 11 + 132])
    np.testing.assert_allclose(w.fraction, [0.5 / 2.5, 1, 4.5 / 7.5])
    assert w.rates == [-150] and m.wells[1].rates == [-100]
    # Recharge through the top plane: the z face of the 66 top nodes.
    f = m.periods[0].flux
    assert len(f) == 66 and np.all(f.face == 2) and np.all(f.flux == -0.0005)
    assert np.all(m.grid.node_index(f.node)[0] == 4)
    # The river: heads at the ends, the middle point interpolated halfway
    # (both segments have the same length).
    r = m.rivers[0]
    np.testing.assert_array_equal(r.points, [[50, 450], [500, 250], [950, 50]])
    assert np.all(r.width == 20) and np.all(r.bed_k == 0.5) and np.all(r.solution == 2)
    np.testing.assert_allclose(r.heads[0], [27.5, 26.5, 25.5])
    # The pieces lie in top-layer cells and cover the strip of the river.
    length = 2 * np.hypot(450, 200)
    area = sum(p.area for p in m.river_pieces)
    assert all(m.grid.node_index(p.node)[0] == 4 for p in m.river_pieces)
    assert length * 20 < area < length * 20 * 1.1
    for p in m.river_pieces:
        x, y = p.polygon[:, 0], p.polygon[:, 1]
        shoelace = 0.5 * abs(np.dot(x, np.roll(y, -1)) - np.dot(y, np.roll(x, -1)))
        assert p.polygon.shape[1] == 2
        if len(p.contours) == 1:
            assert shoelace == pytest.approx(p.area)


def test_multi_period(example):
    m = diruderero.load("multi_period", directory=example("multi_period"))
    assert [p.time_end for p in m.periods] == [30, 60, 90]
    assert [p.time_step for p in m.periods] == [1, 2, 1]
    assert m.wells[0].rates == [-100, -250, -250]
    assert m.wells[1].rates == [0, 0, 80] and m.wells[1].solutions == [3, 3, 3]
    # The west face: 18 m, then 17.5 m from the second period on; its top
    # row is given the recharge after it, and the last definition decides.
    for p, h in zip(m.periods, [18, 17.5, 17.5]):
        assert np.all(p.specified.head == h) and len(p.specified) == 20
        assert np.all(m.grid.node_index(p.specified.node)[0] < 4)
    assert np.all(m.bc_type[4, :, 0] == 9) and np.all(m.bc_type[:4, :, 0] == 8)
    # The flux stays in the deck's units (mm/d): -1, then 0.
    assert np.all(m.periods[0].flux.flux == -1) and np.all(m.periods[2].flux.flux == 0)
    heads = m.rivers[0].heads
    np.testing.assert_array_equal(heads[0], [17.2, 17])
    np.testing.assert_array_equal(heads[1], [17.8, 17.6])
    np.testing.assert_array_equal(heads[2], [17.8, 17.6])
    np.testing.assert_array_equal(m.rivers[0].bottom, [15, 14.8])


def test_flow_only(example):
    m = diruderero.load("flow_only", directory=example("flow_only"))
    assert m.settings["flow_only"] and m.initial_chemistry == {}
    np.testing.assert_array_equal(m.grid.x, [0, 200, 400, 450, 500, 550, 600, 800, 1000])
    # kx from the property file: 24*15, then 8*0.5 and 16*5.
    np.testing.assert_array_equal(m.kx[0], np.full((3, 8), 15.0))
    np.testing.assert_array_equal(m.kx[1], [[0.5] * 8, [5] * 8, [5] * 8])
    np.testing.assert_array_equal(m.porosity[1], np.full((3, 8), 0.25))
    # The inactive corner: the element with centre (900, 250), both layers.
    inactive = np.argwhere(~m.active)
    np.testing.assert_array_equal(inactive, [[0, 2, 7], [1, 2, 7]])
    assert np.isnan(m.longitudinal_dispersivity).all()
    leaky = m.periods[0].leaky
    assert len(leaky) == 27 and np.all(leaky.face == 1)
    assert np.all(leaky.head == 12) and np.all(leaky.k == 0.01) and np.all(leaky.thickness == 2)
    assert m.grid.units["well_flow_rate"].input == "gpm" and m.wells[0].rates == [-50]
    assert m.periods[0].time_step == 0.5 and m.periods[0].time_step_unit == "hours"


def test_missing_data_file_raises(tmp_path):
    with pytest.raises(FileNotFoundError):
        diruderero.load("nothing", directory=tmp_path)
    with pytest.raises(ValueError):
        diruderero.load("two words", directory=tmp_path)
    assert os.listdir(tmp_path) == []


def test_working_directory_is_restored(example):
    here = os.getcwd()
    diruderero.load("confined", directory=example("confined"))
    assert os.getcwd() == here


def test_write_preview_matches_the_preview_program(example, bin_dir, tmp_path):
    import subprocess
    d = example("multi_period")
    m = diruderero.load("multi_period", directory=d)
    names = m.write_preview(tmp_path / "mine")
    subprocess.run([str(bin_dir / "diruderero-preview"), "multi_period"], cwd=d, check=True,
                   capture_output=True)
    kinds = ["", ".rivers", ".wells", ".well_nodes"]
    expected = [f"mine_{n}{k}{e}" for n in (1, 2, 3)
                for k, e in zip(kinds, [".vtr", ".vtp", ".vtp", ".vtp"])]
    expected[4:4] = [f"mine{k}.pvd" for k in kinds]
    assert [os.path.basename(n) for n in names] == expected
    for mine in names:
        theirs = os.path.basename(mine).replace("mine", "multi_period", 1)
        with open(mine, "rb") as a, open(d / theirs, "rb") as b:
            # The collections name their files after their own prefix.
            assert a.read().replace(b"mine_", b"multi_period_") == b.read(), theirs


def test_write_report_writes_the_report_programs_page(example, bin_dir, tmp_path):
    d = example("confined")
    model = diruderero.load("confined", directory=d)
    mine = model.write_report(tmp_path / "pages" / "confined.html")
    program = subprocess.run([str(bin_dir / "diruderero-report"), "confined", "-o",
                              str(tmp_path / "program.html")], cwd=d, capture_output=True)
    assert program.returncode == 0, program.stderr
    # The same page but for the line that names the program that made it.
    def body(path):
        return [line for line in open(path, encoding="utf-8").read().splitlines()
                if '<meta name="generator"' not in line]
    assert len(body(mine)) > 100
    assert body(mine) == body(tmp_path / "program.html")
    with pytest.raises(OSError):
        model.write_report("/proc/no/such/report.html")
