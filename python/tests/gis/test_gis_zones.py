"""Polygons onto the grid: holes, multi-polygons, the three rules, and bad
layers."""
import numpy as np
import pytest
import shapely.geometry as sg

from diruderero import gis
from gislayers import write_layer

E0, N0 = 385000.0, 6672000.0


def box(x1, y1, x2, y2):
    return sg.box(E0 + x1, N0 + y1, E0 + x2, N0 + y2)


@pytest.fixture
def grid():
    # 4 x 4 elements of 100 m.
    return gis.grid_from_area(box(0, 0, 400, 400), 100, crs=3067)


@pytest.fixture
def geology(tmp_path):
    # Unit 1: the whole square with a hole x 100..300, y 100..300 and
    # without x 0..50 y 300..400; unit 2 in the hole (x 100..300, y
    # 100..240) and, as a second part of the same feature, x 0..50 y
    # 300..400.
    ring = box(0, 0, 400, 400).difference(box(100, 100, 300, 300)).difference(
        box(0, 300, 50, 400))
    assert len(ring.interiors) == 1
    two = sg.MultiPolygon([box(100, 100, 300, 240), box(0, 300, 50, 400)])
    return write_layer(tmp_path / "geology.gpkg", [ring, two], [{"unit": 1}, {"unit": 2}])


def test_centroid_rule_honours_holes_and_parts(grid, geology):
    out = gis.zones_from_polygons(geology, grid, "unit")
    expected = np.ones((4, 4))
    expected[1, 1:3] = 2           # element centres y = 150 in the hole's lower part
    expected[2, 1:3] = np.nan      # y = 250: in the hole, above unit 2
    # The centre (50, 350) is on the edge of the second part and of unit 1:
    # the later feature wins.
    expected[3, 0] = 2
    assert np.array_equal(out, expected, equal_nan=True)


def test_majority_and_fraction_from_exact_areas(grid, geology):
    frac = gis.zones_from_polygons(geology, grid, "unit", rule="fraction")
    # Element (row 2, column 1), x 100..200 y 200..300: unit 2 covers y 200..240.
    assert frac[2.0][2, 1] == pytest.approx(0.4) and frac[1.0][2, 1] == 0
    # Element (row 3, column 0): x 0..100 y 300..400: half unit 1, half unit 2.
    assert frac[1.0][3, 0] == pytest.approx(0.5) and frac[2.0][3, 0] == pytest.approx(0.5)
    total = sum(frac.values())
    assert total[0, 0] == pytest.approx(1)
    major = gis.zones_from_polygons(geology, grid, "unit", rule="majority")
    assert major[2, 1] == 2 and major[0, 0] == 1 and major[1, 1] == 2 and major[3, 0] == 1
    # Nodes: the node at (100, 200) has the cell x 50..150 y 150..250:
    # unit 1 on x 50..100 (half), unit 2 on x 100..150 y 150..240 (0.45).
    nodes = gis.zones_from_polygons(geology, grid, "unit", at="nodes", rule="fraction")
    assert nodes[1.0][2, 1] == pytest.approx(0.5) and nodes[2.0][2, 1] == pytest.approx(0.45)


def test_text_attributes_and_later_features_override(tmp_path, grid):
    path = write_layer(tmp_path / "g.shp", [box(0, 0, 400, 400), box(0, 0, 200, 200)],
                       [{"name": "sand"}, {"name": "clay"}])
    out = gis.zones_from_polygons(path, grid, "name")
    assert out[0, 0] == "clay" and out[3, 3] == "sand"


@pytest.mark.parametrize("case, message", [
    ("attribute", r"g\.gpkg: no attribute 'kx'; the layer's attributes are unit"),
    ("outside", r"far\.gpkg: the layer lies entirely outside the model grid"),
    ("lines", r"lines\.gpkg: feature 1: is a MultiLineString, not a Polygon"),
    ("empty", r"hole\.gpkg: feature 1: attribute 'unit' is empty"),
    ("nocrs", r"nocrs\.shp: the layer has no reference system"),
])
def test_bad_polygon_layers_are_named(tmp_path, grid, case, message):
    if case == "attribute":
        path = write_layer(tmp_path / "g.gpkg", [box(0, 0, 100, 100)], [{"unit": 1}])
    elif case == "outside":
        path = write_layer(tmp_path / "far.gpkg", [box(1e5, 0, 1e5 + 10, 10)], [{"unit": 1}])
    elif case == "lines":
        path = write_layer(tmp_path / "lines.gpkg",
                           [sg.LineString([(E0, N0), (E0 + 10, N0 + 10)])], [{"unit": 1}])
    elif case == "empty":
        path = write_layer(tmp_path / "hole.gpkg", [box(0, 0, 100, 100)], [{"unit": 1}])
        from osgeo import ogr
        ds = ogr.Open(path, 1)
        f = ds.GetLayer(0).GetNextFeature()
        f.SetFieldNull("unit")
        ds.GetLayer(0).SetFeature(f)
        ds = None
    else:
        path = write_layer(tmp_path / "nocrs.shp", [box(0, 0, 100, 100)], [{"unit": 1}],
                           epsg=None)
    with pytest.raises(gis.GisError, match=message):
        gis.zones_from_polygons(path, grid, "kx" if case == "attribute" else "unit")
