"""read_data_file(): the data file read back agrees with load() of the
deck that made it, converted to the file's units, within the printed
precision of each record; a malformed file names its line and record."""
import math

import numpy as np
import pytest

import diruderero
from conftest import EXAMPLES, SOURCE

GRAVITY = 9.80665


def _clean_decks():
    """Every test deck and example whose run is clean, with its expected
    Kalvo.tmp."""
    cases = []
    for d in sorted((SOURCE / "tests" / "decks").iterdir()):
        expected = d / "expected"
        if (expected / "status").read_text().strip() != "0" or (d / "args").exists():
            continue
        decks = list(d.glob("*.trans.dat"))
        if len(decks) == 1 and (expected / "Kalvo.tmp").exists():
            cases.append((d, decks[0].name[:-len(".trans.dat")], expected / "Kalvo.tmp"))
    for d in sorted(EXAMPLES.iterdir()):
        expected = SOURCE / "tests" / "examples" / d.name / "expected" / "Kalvo.tmp"
        if (d / f"{d.name}.trans.dat").exists() and expected.exists():
            cases.append((d, d.name, expected))
    return cases


CASES = _clean_decks()


def close(a, b, rtol):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    scale = max(float(np.nanmax(np.abs(b))) if b.size else 0.0, 1e-300)
    return np.allclose(a, b, rtol=rtol, atol=rtol * scale, equal_nan=True)


@pytest.mark.parametrize("directory, prefix, kalvo", CASES, ids=[c[1] for c in CASES])
def test_the_data_file_agrees_with_load(directory, prefix, kalvo):
    model = diruderero.load(prefix, directory=directory)
    f = diruderero.read_data_file(kalvo)
    assert model.status == 0 and f.complete
    if not f.has_model:  # a deck without keywords: the end record alone
        assert model.grid is None and f.periods == []
        return
    assert f.prefix == prefix
    assert f.read1.title_1.strip() == model.title.split("\n")[0].strip()
    if model.grid is None:
        return
    units = model.grid.units
    h = units["horizontal_grid"].input_to_si
    v = units["vertical_grid"].input_to_si
    # The grid (nodes printed with six or more significant digits).
    assert f.grid.shape == model.grid.shape
    assert (f.read1.nx, f.read1.ny, f.read1.nz) == tuple(reversed(model.grid.shape))
    for axis, ours, theirs, factor in ((0, f.grid.x, model.grid.x, h),
                                       (1, f.grid.y, model.grid.y, h),
                                       (2, f.grid.z, model.grid.z, v)):
        # An axis the deck leaves undefined is written as 0 and 1, as they are.
        if f.axes[axis].form == "undefined":
            factor = 1.0
        assert close(ours, theirs * factor, 1e-5)
    # The media of every active element: permeabilities from the
    # conductivities, porosity, dispersivities.
    active = model.active
    viscosity = model.settings["fluid_viscosity"]
    density = model.settings["fluid_density"]
    k_si = units["hydraulic_conductivity"].input_to_si
    assert f.read1.elements == int(np.prod(model.grid.element_shape))
    assert len(f.media.zones) == int(active.sum())
    for name in ("kx", "ky", "kz"):
        expected = viscosity * getattr(model, name) * k_si / (density * GRAVITY)
        assert close(f.element(name)[active], expected[active], 1e-6), name
    assert close(f.element("porosity")[active], model.porosity[active], 1e-6)
    if f.read1.solute:
        d = units["dispersivity"].input_to_si
        for ours, theirs in (("alpha_longitudinal", model.longitudinal_dispersivity),
                             ("alpha_horizontal", model.horizontal_dispersivity),
                             ("alpha_vertical", model.vertical_dispersivity)):
            assert close(f.element(ours)[active], theirs[active] * d, 1e-6), ours
    # The initial pressure of every active node from its head.
    nodes = model.node_active
    head = model.initial_head * units["head"].input_to_si
    zz = np.broadcast_to((model.grid.z * v)[:, None, None], model.grid.shape)
    pressure = density * GRAVITY * (head - zz)
    assert close(f.ic.pressure[nodes], pressure[nodes], 1e-6)
    # The initial chemistry of every active node, each kind in the data
    # file's order; a kind the deck never gives is -1 there.
    if f.read1.solute:
        kinds = ("solution", "equilibrium_phases", "exchange", "surface", "gas_phase",
                 "solid_solutions", "kinetics")
        assert len(f.ic.chemistry) == len(kinds)
        for kind, record in zip(kinds, f.ic.chemistry):
            mix = model.initial_chemistry.get(kind)
            if mix is None:
                assert (record["i1"][nodes] == -1).all(), kind
                continue
            assert np.array_equal(record["i1"][nodes], mix.i1[nodes]), kind
            assert np.array_equal(record["i2"][nodes], mix.i2[nodes]), kind
            # A node the kind is never given to: no fraction in load(),
            # 0 in the file.
            given = nodes & ~np.isnan(mix.f1)
            assert close(record["f1"][given], mix.f1[given], 1e-9), kind
            assert (record["f1"][nodes & ~given] == 0).all(), kind
    # Wells and periods.
    assert f.read1.nwel == len(f.wells) == len(model.wells)
    for ours, theirs in zip(f.wells, model.wells):
        assert ours.number == theirs.number
        assert math.isclose(ours.x, theirs.x * h, rel_tol=1e-5, abs_tol=1e-9)
        assert math.isclose(ours.y, theirs.y * h, rel_tol=1e-5, abs_tol=1e-9)
    assert len(f.periods) == len(model.periods)
    for ours, theirs in zip(f.periods, model.periods):
        assert math.isclose(ours.deltim, theirs.time_step, rel_tol=1e-5)
        assert len(ours.well_rates) == (len(model.wells) if ours.rdwtd else 0)


@pytest.mark.parametrize("cut", [0.1, 0.5, 0.9])
def test_a_data_file_cut_short_names_its_line_and_record(tmp_path, cut):
    text = (SOURCE / "tests" / "examples" / "confined" / "expected" / "Kalvo.tmp").read_text()
    lines = text.splitlines(keepends=True)
    keep = int(len(lines) * cut)
    path = tmp_path / "Kalvo.tmp"
    path.write_text("".join(lines[:keep]))
    with pytest.raises(diruderero.DataFileError) as e:
        diruderero.read_data_file(path)
    message, line, record = e.value.args
    assert line == keep + 1 and record
    assert message.startswith(f"{path}:{keep + 1}: record {record}")


def test_a_missing_data_file_is_an_os_error(tmp_path):
    with pytest.raises(OSError):
        diruderero.read_data_file(tmp_path / "none")
