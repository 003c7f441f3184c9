"""Rasters onto the grid: exact area-weighted means, nodata, the other
methods, rasters in another reference system, and bad rasters."""
import warnings

import numpy as np
import pyproj
import pytest
import shapely.geometry as sg

from diruderero import gis
from gislayers import write_raster

E0, N0 = 385000.0, 6672000.0


def grid_of(x, y, crs=3067):
    """A grid of given local node coordinates at origin E0, N0."""
    area = sg.box(E0 + x[0], N0 + y[0], E0 + x[-1], N0 + y[-1])
    g = gis.grid_from_area(area, x[1] - x[0], crs=crs, origin=(E0, N0))
    g.x, g.y = np.asarray(x, float), np.asarray(y, float)
    g.active = np.ones((len(y) - 1, len(x) - 1), bool)
    return g


# One row of raster cells 50 m wide: 10, 20, 30, 40 (x 0..200), and a
# second row (y 0..50, the southern one) of 1, 2, nodata, 4.
VALUES = [[10, 20, 30, 40], [1, 2, -9999, 4]]


@pytest.fixture
def raster(tmp_path):
    return write_raster(tmp_path / "r.tif", VALUES, E0, N0 + 100, 50, nodata=-9999)


@pytest.mark.parametrize("method, expected", [
    # Elements x 0..100 and 100..200, y 50..100 (the northern row).
    ("mean", [[15, 35]]),
    ("min", [[10, 30]]),
    ("max", [[20, 40]]),
    ("nearest", [[10, 30]]),      # the centre x = 50 is on an edge: the cell east of it
])
def test_an_element_half_on_10_and_half_on_20_has_15(raster, method, expected):
    g = grid_of([0, 100, 200], [50, 100])
    out = gis.sample_raster(raster, g, method=method)
    if method == "nearest":
        expected = [[20, 40]]
    assert np.allclose(out, expected)


def test_nodata_is_left_out_and_an_element_without_data_reported(raster):
    # The southern row: 1, 2, nodata, 4. An element of x 100..150 has no data.
    g = grid_of([0, 100, 150, 200], [0, 50])
    with pytest.warns(gis._raster.NoDataWarning, match=r"r\.tif: no data for 1 active "
                                                       r"element.*\(1, 0\)"):
        out, cover = gis.sample_raster(raster, g, return_coverage=True)
    assert np.allclose(out[0, [0, 2]], [1.5, 4]) and np.isnan(out[0, 1])
    assert np.allclose(cover, [[1, 0, 1]])
    # An element over a nodata cell and a valid one takes the valid one only.
    g = grid_of([100, 200], [0, 50])
    assert np.allclose(gis.sample_raster(raster, g), 4)


def test_exact_overlap_against_polygon_areas(tmp_path):
    # An irregular grid over a random raster: the mean of each element is
    # the sum of value times the shared area of each cell, computed with
    # shapely polygons, over the element's area.
    rng = np.random.default_rng(3)
    values = rng.uniform(0, 100, (7, 9))
    path = write_raster(tmp_path / "r.tif", values, E0 + 3, N0 + 3 + 7 * 11, 13, 11)
    x = np.array([5, 17, 40, 41.5, 77, 100])
    y = np.array([6, 30, 31, 55, 70])
    g = grid_of(x, y)
    out = gis.sample_raster(path, g)
    for j in range(len(y) - 1):
        for i in range(len(x) - 1):
            e = sg.box(x[i], y[j], x[i + 1], y[j + 1])
            total = 0.0
            for r in range(7):
                for c in range(9):
                    cell = sg.box(3 + 13 * c, 3 + 11 * (6 - r), 3 + 13 * (c + 1),
                                  3 + 11 * (7 - r))
                    total += values[r, c] * e.intersection(cell).area
            assert out[j, i] == pytest.approx(total / e.area, rel=1e-12)


def test_nodes_take_their_cells_and_majority_the_largest_share(tmp_path):
    # Classes 1 (x 0..30) and 2 (x 30..100) in one row 0..100 of y.
    path = write_raster(tmp_path / "c.tif", [[1, 1, 1, 2, 2, 2, 2, 2, 2, 2]], E0, N0 + 100, 10,
                        100)
    g = grid_of([0, 40, 100], [0, 100])
    # Node cells: x 0..20, 20..70 (10 m of 1, 40 m of 2: 1.8), 70..100.
    assert np.allclose(gis.sample_raster(path, g, at="nodes"), [[1, 1.8, 2]] * 2)
    assert np.allclose(gis.sample_raster(path, g, method="majority"), [[1, 2]])
    assert np.allclose(gis.sample_raster(path, g, at="nodes", method="majority"), [[1, 2, 2]] * 2)
    # Bilinear between the cell centres (x = 5, 15, ...): x = 20 is halfway
    # between 15 (1) and 25 (1), 30 between 25 (1) and 35 (2).
    out = gis.sample_points(path, g, [20, 30, 95, 100], [50, 50, 50, 50])
    assert np.allclose(out, [1, 1.5, 2, 2])


def test_a_raster_in_another_system_is_warped_first(tmp_path):
    # A constant raster in geographic coordinates covering the model.
    to_geo = pyproj.Transformer.from_crs(3067, 4326, always_xy=True)
    lon0, lat0 = to_geo.transform(E0 - 500, N0 - 500)
    lon1, lat1 = to_geo.transform(E0 + 1500, N0 + 1500)
    n = 40
    path = write_raster(tmp_path / "geo.tif", np.full((n, n), 7.5), lon0, lat1,
                        (lon1 - lon0) / n, (lat1 - lat0) / n, epsg=4326)
    g = grid_of([0, 250, 500, 1000], [0, 400, 1000])
    assert np.allclose(gis.sample_raster(path, g), 7.5)


@pytest.mark.parametrize("case, message", [
    ("missing", r"nothing\.tif: raster not found"),
    ("outside", r"far\.tif: the raster lies entirely outside the model area"),
    ("empty", r"empty\.tif: the raster has no data over the model area"),
    ("nocrs", r"nocrs\.tif: the raster has no reference system"),
    ("band", r"r\.tif: no band 2; the raster has 1"),
    ("method", r"method is one of"),
])
def test_bad_rasters_are_named(tmp_path, raster, case, message):
    g = grid_of([0, 100, 200], [0, 100])
    path = {"missing": str(tmp_path / "nothing.tif"),
            "outside": write_raster(tmp_path / "far.tif", VALUES, E0 + 1e5, N0, 50),
            "empty": write_raster(tmp_path / "empty.tif", np.full((2, 4), -1.0), E0, N0 + 100,
                                  50, nodata=-1),
            "nocrs": write_raster(tmp_path / "nocrs.tif", VALUES, E0, N0 + 100, 50, epsg=None),
            }.get(case, raster)
    with pytest.raises(gis.GisError, match=message), warnings.catch_warnings():
        warnings.simplefilter("ignore")
        gis.sample_raster(path, g, band=2 if case == "band" else 1,
                          method="median" if case == "method" else "mean")
