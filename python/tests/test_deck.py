"""Deck: a deck built in Python, written and loaded, gives back what it was given."""
import os
import shutil

import numpy as np
import pytest

import diruderero
from diruderero import Deck, linear, uniform
from conftest import EXAMPLES, listing

DOMAIN = (0, 0, 0, 100, 60, 20)


def base(flow_only=False, units=()):
    """A 11 x 4 x 3 node deck with every needed value, to add blocks to."""
    d = Deck()
    d.title("Round trip\nof one block")
    if flow_only:
        d.flow_only()
    u = dict(time="days", horizontal_grid="m", vertical_grid="m", head="m",
             hydraulic_conductivity="m/d", specific_storage="1/m", dispersivity="m")
    u.update(units)
    d.units(**u)
    d.grid(x=uniform(0, 100, 11), y=[0, 20, 40, 60], z=[0, 10, 20])
    d.media(DOMAIN, kx=1, ky=1, kz=0.1, porosity=0.3, specific_storage=1e-5,
            longitudinal_dispersivity=1, horizontal_dispersivity=1, vertical_dispersivity=1)
    d.head_ic(DOMAIN, head=10)
    d.chemistry_ic(DOMAIN, solution=1)
    return d


def load(deck, tmp_path, prefix="rt"):
    deck.write(tmp_path, prefix)
    shutil.copy(EXAMPLES / "confined" / "kalvo.dat", tmp_path)
    shutil.copy(EXAMPLES / "confined" / "confined.chem.dat", tmp_path / f"{prefix}.chem.dat")
    m = diruderero.load(prefix, directory=tmp_path)
    assert m.ok, [str(x) for x in m.diagnostics]
    return m


def finish(d):
    d.time_control("1 day", 10)
    return d


def test_media_from_arrays_lists_files_and_linear(tmp_path, monkeypatch):
    rng = np.random.default_rng(1)
    kx = rng.uniform(0.1, 50, (2, 3, 10))
    d = base()
    # An array of the whole grid (a list), then a zone of the upper layer
    # with a larger array (a property file), and a linear definition.
    d.media(DOMAIN, kx=kx, porosity=linear("z", 0.2, 0, 0.4, 20), active=np.ones((2, 3, 10)))
    big = np.arange(2 * 3 * 10, dtype=float).reshape(2, 3, 10) + 0.125
    # Arrays above 20 values go to property files, which the load reads.
    monkeypatch.setattr(diruderero._deck, "FILE_THRESHOLD", 20)
    d.media((0, 0, 10, 100, 60, 20), ky=big[1:])
    written = finish(d).write(tmp_path, "rt")
    assert any(w.endswith(".dat") and "media" in w for w in written)
    m = load(d, tmp_path)
    np.testing.assert_array_equal(m.kx, kx)
    np.testing.assert_array_equal(m.ky[0], np.ones((3, 10)))
    np.testing.assert_array_equal(m.ky[1], big[1])
    np.testing.assert_allclose(m.porosity[:, 0, 0], [0.25, 0.35])


def test_inactive_elements_and_masks(tmp_path):
    d = base()
    active = np.ones((2, 3, 10))
    active[1, 2, 5:] = 0
    mask = np.zeros((2, 3, 10))
    mask[0] = 1
    d.media(DOMAIN, active=active)
    d.media(DOMAIN, kz=5, mask=mask)
    m = load(finish(d), tmp_path)
    np.testing.assert_array_equal(m.active, active == 1)
    np.testing.assert_array_equal(m.kz, np.where(mask == 1, 5, 0.1))


def test_heads_chemistry_and_print_locations(tmp_path):
    d = base()
    head = np.linspace(5, 15, 3 * 4 * 11).reshape(3, 4, 11)
    d.head_ic(DOMAIN, head=head)
    d.chemistry_ic(DOMAIN, solution=linear("x", 1, 0, 2, 100), exchange=3, kinetics=2)
    flags = np.zeros((3, 4, 11))
    flags[:, :, 3] = 1
    d.print_locations((0, 0, 0, 100, 60, 20), print_flag=flags, output="chemistry")
    m = load(finish(d), tmp_path)
    np.testing.assert_array_equal(m.initial_head, head)
    sol = m.initial_chemistry["solution"]
    assert np.all(sol.i1 == 1) and np.all(sol.i2 == 2)
    np.testing.assert_allclose(sol.f1[0, 0], 1 - np.arange(11) / 10)
    assert np.all(m.initial_chemistry["exchange"].i1 == 3)
    assert np.all(m.initial_chemistry["kinetics"].i1 == 2)
    np.testing.assert_array_equal(m.print_chemistry, flags == 1)


def test_water_table(tmp_path):
    d = base()
    d.periods[0] = [b for b in d.periods[0] if b[0] != "HEAD_IC"]
    d.free_surface()
    table = np.arange(44, dtype=float).reshape(4, 11) / 4
    d.head_ic(water_table=table)
    m = load(finish(d), tmp_path)
    np.testing.assert_array_equal(m.initial_head, np.broadcast_to(table, (3, 4, 11)))
    assert m.settings["free_surface"]


def test_boundaries_of_the_three_kinds(tmp_path):
    d = base(units={"flux": "mm/d", "leaky_hydraulic_conductivity": "m/d",
                    "leaky_thickness": "m"})
    west = np.arange(12, dtype=float).reshape(3, 4, 1) + 20
    d.specified_value_bc((0, 0, 0, 0, 60, 20), head=west, fixed_solution=2)
    d.flux_bc((0, 0, 20, 100, 60, 20), flux=-0.5, associated_solution=1)
    d.leaky_bc((100, 0, 0, 100, 60, 10), head=7, hydraulic_conductivity=0.02, thickness=3,
               associated_solution=1)
    m = load(finish(d), tmp_path)
    p = m.periods[0]
    # The top row of the west face is given the flux after its head: the
    # last definition decides.
    np.testing.assert_array_equal(p.specified.on_grid("head")[:2, :, :1], west[:2])
    assert len(p.specified) == 8
    assert np.all(p.specified.solution_type == 12) and np.all(p.specified.solution.i1 == 2)
    assert len(p.flux) == 44 and np.all(p.flux.face == 2) and np.all(p.flux.flux == -0.5)
    assert len(p.leaky) == 8 and np.all(p.leaky.face == 0)
    assert np.all(p.leaky.k == 0.02) and np.all(p.leaky.thickness == 3)
    assert np.all(p.leaky.on_grid("head")[:2, :, 10] == 7)


def test_flux_on_the_grid_one_face_at_a_time(tmp_path):
    # The top plane through its z faces, the east plane below it through
    # its x faces (a node holds one flux face at most).
    d = base(units={"flux": "mm/d"})
    d.flux_bc((0, 0, 20, 100, 60, 20), flux=-0.5, associated_solution=1)
    d.flux_bc((100, 0, 0, 100, 60, 10), flux=2, associated_solution=1)
    m = load(finish(d), tmp_path)
    f = m.periods[0].flux
    top = np.full((3, 4, 11), np.nan)
    top[2] = -0.5
    east = np.full((3, 4, 11), np.nan)
    east[:2, :, 10] = 2
    np.testing.assert_array_equal(f.on_grid("flux", face=2), top)
    np.testing.assert_array_equal(f.on_grid("flux", face=0), east)
    assert np.isnan(f.on_grid("flux", face=1)).all()


def test_wells_rivers_and_periods(tmp_path):
    d = base(units={"well_diameter": "in", "well_flow_rate": "m^3/d", "river_bed_k": "m/d",
                    "river_bed_thickness": "m"})
    d.free_surface()
    d.river([[5, 55], [50, 30], [95, 5]], 1, "Creek", width=4, bed_k=0.5, bed_thickness=1,
            depth=1, solution=2, head=[9.5, None, 8.5])
    d.well(1, 30, 20, "Supply", diameter=6, elevations=[(2, 8)], pumping=40)
    d.well(2, 70, 40, "Injector", radius=0.1, elevations=[(12, 18), (2, 6)], injection=5,
           solution=2)
    finish(d)
    d.next_period()
    d.well(1, pumping=60)
    d.river([[5, 55], [95, 5]], 1, head=[9.0, 8.0])
    d.time_control(2, 20)
    m = load(d, tmp_path)
    assert [w.rates for w in m.wells] == [[-40, -60], [5, 5]]
    assert m.wells[0].diameter == 6 and m.wells[1].radius == 0.1
    np.testing.assert_array_equal(m.wells[1].screens, [[6, 2], [18, 12]])
    r = m.rivers[0]
    assert (r.number, r.description) == (1, "Creek")
    np.testing.assert_array_equal(r.points, [[5, 55], [50, 30], [95, 5]])
    assert r.heads[0][0] == 9.5 and r.heads[0][2] == 8.5 and 8.5 < r.heads[0][1] < 9.5
    np.testing.assert_array_equal(r.heads[1][[0, 2]], [9.0, 8.0])
    assert [p.time_end for p in m.periods] == [10, 20]
    assert m.river_pieces


def test_settings_blocks(tmp_path):
    d = base()
    d.steady_flow(head_tolerance=1e-6, flow_balance_tolerance=0.01)
    d.fluid(density=1010, viscosity=0.001, compressibility=4e-10, diffusivity=2e-9)
    d.solver("direct", space_differencing=0.5, time_differencing=0.5, cross_dispersion=True)
    d.print_initial(media_properties=True, boundary_conditions=True)
    d.print_frequency(heads="5 days", flow_balance="2 steps", wells=1, bc=True)
    d.print_locations(sample_grid={"x": 2})
    m = load(finish(d), tmp_path)
    s = m.settings
    assert s["steady_flow"] and s["head_tolerance"] == 1e-6
    assert s["flow_balance_tolerance"] == 0.01
    assert (s["fluid_density"], s["fluid_viscosity"]) == (1010, 0.001)
    assert (s["fluid_compressibility"], s["fluid_diffusivity"]) == (4e-10, 2e-9)
    assert s["solver"] == "direct" and s["cross_dispersion"]
    assert (s["space_differencing"], s["time_differencing"]) == (0.5, 0.5)
    assert m.title == " Round trip\n of one block"
    np.testing.assert_array_equal(m.print_xyz_chemistry[0, 0], np.arange(11) % 2 == 0)


def test_written_file_is_commented_text(tmp_path):
    text, files = finish(base()).text("rt")
    assert text.startswith("# rt.trans.dat")
    assert "MEDIA\n    -zone  0 0 0 100 60 20\n" in text
    assert text.rstrip().endswith("END") and files == {}


def deck_text(block):
    """The text of a fresh deck with one block added by block(deck)."""
    d = Deck()
    block(d)
    return d.text()


@pytest.mark.parametrize("make, message", [
    (lambda: deck_text(lambda d: d.media((0, 0, 0, 1, 1), kx=1)), "a zone is six numbers"),
    (lambda: deck_text(lambda d: d.media((0, 0, 0, 1, 1, 1), kx=float("nan"))),
     "a deck value must be finite"),
    (lambda: linear("w", 0, 0, 1, 1), "the axis of a linear definition"),
    (lambda: uniform(0, 10, 1), "at least two nodes"),
])
def test_bad_values_are_refused(make, message):
    with pytest.raises(ValueError, match=message):
        make()


def test_deck_with_errors_gives_diagnostics_and_writes_nothing(tmp_path):
    d = base()
    d.media((0, 0, 0, 100, 60, 20), porosity=np.ones(7))   # 60 elements in the zone
    d.time_control(1, 0)                                     # end time not after 0
    d.write(tmp_path, "bad")
    shutil.copy(EXAMPLES / "confined" / "kalvo.dat", tmp_path)
    shutil.copy(EXAMPLES / "confined" / "confined.chem.dat", tmp_path / "bad.chem.dat")
    before = listing(tmp_path)
    m = diruderero.load("bad", directory=tmp_path)
    assert listing(tmp_path) == before
    assert not m.ok and m.status == 1 and m.grid is None and m.periods == []
    # The zone's count stops the run at the end of its accumulation, before
    # the checks would see the end time.
    assert [(x.severity, x.stage, x.message) for x in m.diagnostics] == [
        ("error", "accumulate", "Zone has 60 elements, property has 7 values."),
        ("error", "accumulate", "Bad definition of porosity in MEDIA, definition 2.\n"),
        ("error", "accumulate", "Stopping because of input errors."),
    ]
    assert all(x.file == "bad.trans.dat" for x in m.diagnostics)


# Every Deck argument that becomes deck text or a number, with a value that
# would change the deck's lines or be written as something else; each must
# be refused with a ValueError that names the argument.
INJECTIONS = [
    # (call on a deck, the argument named in the message)
    (lambda d: d.title("Model\nEND"), "text"),
    (lambda d: d.title("Units in metres"), "text"),
    (lambda d: d.title("a title # not a comment"), "text"),
    (lambda d: d.title("ends in a backslash\\"), "text"),
    (lambda d: d.title("one; two"), "text"),
    (lambda d: d.units(flux="mm/d\nFREE_SURFACE_BC"), "flux"),
    (lambda d: d.units(flux="mm/d;FREE_SURFACE_BC"), "flux"),
    (lambda d: d.units(flux="mm/d\\"), "flux"),
    (lambda d: d.units(flux="mm/d\r"), "flux"),
    (lambda d: d.units(**{"time\nEND": "days"}), "unit option"),
    (lambda d: d.units(time=5), "time"),
    (lambda d: d.grid(x=[0, 1], chemistry_dimensions="xy\nEND"), "chemistry_dimensions"),
    (lambda d: d.grid(x=[0, 1], print_orientation="xy#"), "print_orientation"),
    (lambda d: d.grid(x=["0", "1"]), "x"),
    (lambda d: d.media(DOMAIN, kx=True), "kx"),
    (lambda d: d.media(DOMAIN, kx="1"), "kx"),
    (lambda d: d.media(DOMAIN, porosity=np.array([True, False])), "porosity"),
    (lambda d: d.media(DOMAIN, ky=["1", "2"]), "ky"),
    (lambda d: d.media((0, 0, 0, 1, 1, "1\nEND"), kx=1), "zone"),
    (lambda d: d.media((0, 0, 0, 1, 1, True), kx=1), "zone"),
    (lambda d: d.head_ic(DOMAIN, head=False), "head"),
    (lambda d: d.chemistry_ic(DOMAIN, solution=linear("x", True, 0, 1, 1)), "value1"),
    (lambda d: d.specified_value_bc(DOMAIN, head="10"), "head"),
    (lambda d: d.flux_bc(DOMAIN, flux=1, face="z\nEND"), "face"),
    (lambda d: d.leaky_bc(DOMAIN, head=1, face="z;"), "face"),
    (lambda d: d.leaky_bc(DOMAIN, thickness=True), "thickness"),
    (lambda d: d.well(1, 50, 50, "Well one\nEND\nWELL 2 injected"), "description"),
    (lambda d: d.well(1, 50, 50, "Well one\\"), "description"),
    (lambda d: d.well(1, 50, 50, "Well # one"), "description"),
    (lambda d: d.well(1, 50, 50, "Well; one"), "description"),
    (lambda d: d.well(None, 50, 50, "2 wells"), "description"),
    (lambda d: d.well("x", 50, 50), "number"),
    (lambda d: d.well(1.5, 50, 50), "number"),
    (lambda d: d.well(True, 50, 50), "number"),
    (lambda d: d.well(1, "50", 50), "x"),
    (lambda d: d.well(1, 50, 50, pumping=True), "pumping"),
    (lambda d: d.well(1, 50, 50, solution=1.5), "solution"),
    (lambda d: d.well(1, 50, 50, elevations=[(0, "5")]), "elevations"),
    (lambda d: d.well(1, 50, 50, allocate_by_pressure_and_mobility="yes"),
     "allocate_by_pressure_and_mobility"),
    (lambda d: d.river([(0, 0), (10, 0)], 1, "River\nEND"), "description"),
    (lambda d: d.river([(0, 0), (10, 0)], "1"), "number"),
    (lambda d: d.river([(0, 0), (10, 0)], 2.0), "number"),
    (lambda d: d.river([(0, 0), (10, 0)], 1, width=True), "width"),
    (lambda d: d.river([(0, 0), (10, 0)], 1, solution=[1, 2.5]), "solution"),
    (lambda d: d.river([(0, 0), (10, 0)], 1, head=[1, "2"]), "head"),
    (lambda d: d.river([("0", 0), (10, 0)], 1), "points"),
    (lambda d: d.free_surface("no"), "on"),
    (lambda d: d.steady_flow(head_tolerance=True), "head_tolerance"),
    (lambda d: d.fluid(density="1000"), "density"),
    (lambda d: d.solver(maximum_iterations=2.5), "maximum_iterations"),
    (lambda d: d.solver(cross_dispersion=1), "cross_dispersion"),
    (lambda d: d.time_control("1 day; -time_end 99 days", 10), "step"),
    (lambda d: d.time_control(1, "10 days\nEND"), "end"),
    (lambda d: d.time_control(True, 10), "step"),
    (lambda d: d.print_frequency(heads="10 days\\"), "heads"),
    (lambda d: d.print_frequency(**{"heads 1\nEND": 1}), "print_frequency option"),
    (lambda d: d.print_initial(heads="no"), "heads"),
    (lambda d: d.print_locations(sample_grid={"x": 2.5}), "x"),
    (lambda d: d.print_locations(sample_grid={"x\nEND": 2}), "sample_grid axis"),
    (lambda d: uniform(0, 10, 2.5), "count"),
    (lambda d: uniform(0, "10", 3), "last"),
    (lambda d: d.text("p;q"), "prefix"),
    (lambda d: d.text("p#q"), "prefix"),
]


@pytest.mark.parametrize("call, argument", INJECTIONS)
def test_values_that_would_change_the_deck_are_refused(call, argument):
    d = Deck()
    with pytest.raises(ValueError, match=f"^{argument}[ :]"):
        call(d)
    # Nothing of the refused call was added.
    assert d.text()[0] == Deck().text()[0]


def test_the_values_a_user_means_are_still_written(tmp_path):
    """The forms the checks let through: numpy numbers and integers, switches
    as bools, a description with blanks and text a keyword begins after the
    first word, unit words with a slash."""
    d = base(units={"well_diameter": "in", "well_flow_rate": "L/s"})
    d.title("Round trip\nwith a UNITS word inside a line")
    d.media(DOMAIN, active=np.ones((2, 3, 10), dtype=bool))
    d.specified_value_bc((0, 0, 0, 0, 60, 20), head=np.float32(10), fixed_solution=np.int64(1))
    d.well(np.int32(1), 50.0, 30, "Pumping well, north", diameter=6, elevations=[(1, 9)],
           pumping=np.float64(0.5), solution=np.int64(1))
    m = load(finish(d), tmp_path)
    assert [line.strip() for line in m.title.splitlines()] == [
        "Round trip", "with a UNITS word inside a line"]
    assert [(w.number, w.description) for w in m.wells] == [(1, "Pumping well, north")]
    assert m.active.all() and m.periods[0].well_rates[1] == -0.5
