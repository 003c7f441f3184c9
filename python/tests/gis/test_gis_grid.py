"""The grid of a model area: reference systems, refinement, the active mask,
and the origin and reference system written into the deck and read back."""
import numpy as np
import pyproj
import pytest
import shapely.geometry as sg

import diruderero
from diruderero import Deck, gis
from gislayers import write_layer

E0, N0 = 385000.0, 6672000.0          # a corner in EPSG:3067 (TM35FIN)
L_SHAPE = sg.Polygon([(E0, N0), (E0 + 400, N0), (E0 + 400, N0 + 200), (E0 + 200, N0 + 200),
                      (E0 + 200, N0 + 400), (E0, N0 + 400)])


def test_area_layer_in_its_own_system_is_transformed_into_the_models(tmp_path):
    # The area drawn in geographic coordinates (EPSG:4326); the model in
    # TM35FIN: the grid covers the transformed area.
    to_geo = pyproj.Transformer.from_crs(3067, 4326, always_xy=True)
    ring = [to_geo.transform(x, y) for x, y in L_SHAPE.exterior.coords]
    area = write_layer(tmp_path / "area.geojson", [sg.Polygon(ring)], epsg=4326)
    with pytest.raises(gis.GisError, match=r"area\.geojson.*geographic.*projected"):
        gis.grid_from_area(area, 50)
    grid = gis.grid_from_area(area, 50, crs="EPSG:3067")
    assert grid.crs.to_epsg() == 3067
    assert grid.origin == (E0, N0)
    xmin, ymin, xmax, ymax = grid.area.bounds
    assert np.allclose([xmin, ymin, xmax, ymax], [E0, N0, E0 + 400, N0 + 400], atol=1e-6)
    assert grid.x[0] == 0 and grid.x[-1] >= 400 - 1e-6 and np.allclose(np.diff(grid.x), 50)
    # The crs may also be the path of a layer whose system to take.
    other = write_layer(tmp_path / "other.gpkg", [L_SHAPE], epsg=3067)
    assert gis.grid_from_area(area, 50, crs=other).crs.to_epsg() == 3067


def test_a_layer_without_reference_system_needs_model_coordinates(tmp_path):
    area = write_layer(tmp_path / "area.shp", [L_SHAPE], epsg=None)
    with pytest.raises(gis.GisError, match=r"area\.shp.*no reference system"):
        gis.grid_from_area(area, 50, crs="EPSG:3067")
    grid = gis.grid_from_area(area, 50, crs="EPSG:3067", model_coordinates=True)
    assert grid.origin == (E0, N0)


@pytest.mark.parametrize("bad, message", [
    ("missing.gpkg", r"missing\.gpkg: area layer not found"),
    ("EPSG:4326", r"geographic"),
])
def test_bad_area_or_system(tmp_path, bad, message):
    area = write_layer(tmp_path / "area.gpkg", [L_SHAPE])
    with pytest.raises(gis.GisError, match=message):
        if bad.endswith(".gpkg"):
            gis.grid_from_area(tmp_path / bad, 50)
        else:
            gis.grid_from_area(area, 50, crs=bad)


def test_active_mask_of_an_l_shaped_area():
    grid = gis.grid_from_area(L_SHAPE, 100, crs=3067)
    assert grid.plan_shape == (4, 4)
    # The upper right quarter (x > 200, y > 200) is outside.
    expected = np.ones((4, 4), bool)
    expected[2:, 2:] = False
    assert np.array_equal(grid.active, expected)


def test_refinement_around_a_well_and_a_river_with_bounded_growth(tmp_path):
    wells = write_layer(tmp_path / "wells.gpkg", [sg.Point(E0 + 130, N0 + 310)])
    river = sg.LineString([(E0 + 320, N0), (E0 + 340, N0 + 400)])
    grid = gis.grid_from_area(L_SHAPE, 50, crs=3067, growth=1.2,
                              refine=[(wells, 2.0), (river, 5.0)])
    for axis, at, spacing in ((grid.x, 130, 2.0), (grid.y, 310, 2.0), (grid.x, 330, 5.0)):
        d = np.diff(axis)
        k = np.searchsorted(axis, at) - 1
        assert d[k] <= spacing + 1e-9
        assert np.all(np.maximum(d[1:] / d[:-1], d[:-1] / d[1:]) <= 1.2 + 1e-9)
        assert d.max() <= 50 + 1e-9
    # Along the river's whole y range the spacing is 5 where x is 320..340.
    inside = (grid.x[:-1] >= 320) & (grid.x[1:] <= 340)
    assert np.allclose(np.diff(grid.x)[inside], 5.0)
    assert grid.x[-1] >= 400 - 1e-9 and grid.y[-1] >= 400 - 1e-9


def test_origin_and_system_written_into_the_deck_and_read_back(tmp_path):
    grid = gis.grid_from_area(L_SHAPE, 100, crs="EPSG:3067", z=[0, 10])
    d = Deck()
    d.flow_only()
    d.units(time="days", horizontal_grid="m", vertical_grid="m", head="m",
            hydraulic_conductivity="m/d", specific_storage="1/m")
    d.grid(x=grid.x, y=grid.y, z=grid.z)
    everything = (0, 0, 0, grid.x[-1], grid.y[-1], 10)
    d.media(everything, kx=1, ky=1, kz=1, porosity=0.2, specific_storage=1e-5,
            active=grid.active.astype(float)[None])
    d.head_ic(everything, head=5)
    d.time_control(1, 1)
    gis.write_deck(d, grid, tmp_path, "placed")
    m = diruderero.load("placed", directory=tmp_path)
    assert m.ok, [str(x) for x in m.diagnostics]
    assert m.georeference.origin == (E0, N0)
    assert pyproj.CRS.from_user_input(m.georeference.crs).to_epsg() == 3067
    assert np.array_equal(m.active[0], grid.active)
    x, y = m.georeference.to_map(m.grid.x[1], m.grid.y[2])
    assert (x, y) == (E0 + 100, N0 + 200)
    # A deck without the lines has none.
    d.write(tmp_path, "plain")
    assert diruderero.load("plain", directory=tmp_path).georeference is None
