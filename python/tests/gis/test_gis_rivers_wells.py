"""River lines and well tables onto the grid, and the deck the program reads
from them: the river pieces' total area is the area of the river strips
clipped to the grid, a well on a node is in that node's column."""
import shutil

import numpy as np
import pytest
import shapely.geometry as sg
import shapely.ops

import diruderero
from diruderero import Deck, gis
from conftest import EXAMPLES
from gislayers import write_layer, write_raster

E0, N0 = 385000.0, 6672000.0


def box(x1, y1, x2, y2):
    return sg.box(E0 + x1, N0 + y1, E0 + x2, N0 + y2)


def line(*points):
    return sg.LineString([(E0 + x, N0 + y) for x, y in points])


@pytest.fixture
def grid():
    # 10 x 10 elements of 100 m, z 0..20.
    return gis.grid_from_area(box(0, 0, 1000, 1000), 100, crs=3067, z=[0, 10, 20])


def deck_of(grid, rivers=(), wells=()):
    d = Deck()
    d.flow_only()
    d.free_surface()
    d.units(time="days", horizontal_grid="m", vertical_grid="m", head="m",
            hydraulic_conductivity="m/d", specific_storage="1/m", well_diameter="m",
            well_flow_rate="m^3/d", river_bed_k="m/d", river_bed_thickness="m")
    d.grid(x=grid.x, y=grid.y, z=grid.z)
    everything = (0, 0, 0, grid.x[-1], grid.y[-1], grid.z[-1])
    d.media(everything, kx=1, ky=1, kz=1, porosity=0.2, specific_storage=1e-5)
    d.head_ic(everything, head=15)
    for r in rivers:
        r.add_to(d)
    for w in wells:
        w.add_to(d)
    d.time_control(1, 1)
    return d


def loaded(deck, grid, tmp_path):
    gis.write_deck(deck, grid, tmp_path, "m")
    shutil.copy(EXAMPLES / "confined" / "kalvo.dat", tmp_path)
    m = diruderero.load("m", directory=tmp_path)
    assert m.ok, [str(x) for x in m.diagnostics]
    return m


def strips(river):
    """The river's polygon as the program builds it: each segment a strip of
    the width, the gap on the outside of each bend closed."""
    p, h = river.points, river.width / 2
    quads = []
    for s in range(len(p) - 1):
        d = p[s + 1] - p[s]
        n = np.array([d[1], -d[0]]) / np.hypot(*d)
        quads.append([p[s] + n * h[s], p[s] - n * h[s], p[s + 1] - n * h[s + 1],
                      p[s + 1] + n * h[s + 1]])
    polys = [sg.Polygon(q) for q in quads]
    # The bend's outline crosses itself at the bend point: its two lobes.
    for s in range(len(quads) - 1):
        polys += [sg.Polygon([p[s + 1], quads[s][3], quads[s + 1][0]]),
                  sg.Polygon([p[s + 1], quads[s + 1][1], quads[s][2]])]
    polys = [q for q in polys if q.area > 0]
    return shapely.ops.unary_union(polys)


def test_clipped_split_rivers_give_pieces_of_the_strips_area(tmp_path, grid):
    # A river leaving the area and coming back (two parts), one along the
    # edge x = 550 of the nodes' cells (half way between nodes), with a vertex 0.5 m from the previous one (thinned),
    # and attributes for the width and the number.
    rivers_path = write_layer(tmp_path / "rivers.gpkg", [
        line((-200, 150), (400, 150), (400, 1200), (700, 1200), (700, 850), (990, 850)),
        line((550, 0), (550, 300), (550.5, 300.2), (550, 700)),
    ], [{"w": 12.0, "id": 7, "name": "Kallio brook"}, {"w": 8.0, "id": 3, "name": "Edge ditch"}])
    rivers = gis.rivers_from_lines(rivers_path, grid, width="w", bed_k=0.5, bed_thickness=1,
                                   depth=1, head=("w", "w"), number="id", name="name")
    assert [(r.number, r.name) for r in rivers] == [
        (7, "Kallio brook part 1"), (1, "Kallio brook part 2"), (3, "Edge ditch")]
    # Clipped at the area's edges (x 0, y 1000); the 0.5 m vertex dropped.
    assert np.allclose(rivers[0].points[[0, -1]], [[0, 150], [400, 1000]])
    assert np.allclose(rivers[1].points[[0, -1]], [[700, 1000], [990, 850]])
    assert not np.any(np.isclose(rivers[2].points[:, 0], 550.5))
    # Segments longer than two cells get a vertex every cell.
    assert np.max(np.hypot(*np.diff(rivers[0].points, axis=0).T)) <= 100 + 1e-9
    assert rivers[0].head[0] == 12 and np.isnan(rivers[0].head[1])
    m = loaded(deck_of(grid, rivers), grid, tmp_path)
    assert [r.number for r in m.rivers] == [7, 1, 3]
    total = sum(p.area for p in m.river_pieces)
    expected = shapely.ops.unary_union([strips(r) for r in rivers]).intersection(
        sg.box(0, 0, grid.x[-1], grid.y[-1])).area
    assert total == pytest.approx(expected, rel=1e-9)
    # The ditch on the edge x = 550 lies half in the cells of the nodes at
    # x = 500 and x = 600.
    ditch = [p for p in m.river_pieces if p.river == 2]
    columns = {p.node % len(grid.x) for p in ditch}
    assert columns == {5, 6}
    for i in (5, 6):
        assert sum(p.area for p in ditch if p.node % len(grid.x) == i) == pytest.approx(4 * 700)


def test_head_from_a_raster_along_the_line(tmp_path, grid):
    # The surface rises 1 m every 100 m eastwards: 10 at x = 50.
    surface = np.tile(10 + np.arange(10.0), (10, 1))
    dem = write_raster(tmp_path / "dem.tif", surface, E0, N0 + 1000, 100)
    path = write_layer(tmp_path / "r.geojson", [line((50, 500), (850, 500))], [{"d": 2.0}])
    r, = gis.rivers_from_lines(path, grid, width=5, bed_k=1, bed_thickness=1, head=dem,
                               head_below="d")
    assert np.allclose(r.head, 10 + (r.points[:, 0] - 50) / 100 - 2)


@pytest.mark.parametrize("case, message", [
    ("outside", r"rivers\.gpkg: every line lies outside the model area"),
    ("attribute", r"rivers\.gpkg: no attribute for width 'breadth'; the layer's attributes "
                  r"are w"),
    ("points", r"rivers\.gpkg: feature 1: is a Point, not a LineString"),
])
def test_bad_river_layers_are_named(tmp_path, grid, case, message):
    geom = {"outside": line((2000, 0), (3000, 0)), "points": sg.Point(E0, N0)}.get(
        case, line((0, 0), (100, 100)))
    path = write_layer(tmp_path / "rivers.gpkg", [geom], [{"w": 3.0}])
    with pytest.raises(gis.GisError, match=message):
        gis.rivers_from_lines(path, grid, width="breadth" if case == "attribute" else "w",
                              bed_k=1, bed_thickness=1, head=10)


def wells_csv(tmp_path, rows):
    path = tmp_path / "wells.csv"
    path.write_text("name,east,north,top,bottom,q1,q2\n" +
                    "".join(",".join(str(v) for v in r) + "\n" for r in rows))
    return path


def test_wells_from_a_csv_table_one_on_a_node(tmp_path, grid):
    path = wells_csv(tmp_path, [("On node", E0 + 300, N0 + 400, 12, 4, 150, ""),
                                ("Injector", E0 + 640, N0 + 720, 18, 11, -80, -60)])
    wells = gis.wells_from_table(path, grid, x="east", y="north", top="top", bottom="bottom",
                                 diameter=0.3, rates={0: "q1", 1: "q2"}, name="name",
                                 crs="EPSG:3067", solution=1)
    assert [(w.number, w.name, w.x, w.y) for w in wells] == [(1, "On node", 300, 400),
                                                             (2, "Injector", 640, 720)]
    assert wells[0].screens == [(4, 12)] and wells[0].rates == {0: 150}
    assert wells[1].rates == {0: -80, 1: -60}
    d = deck_of(grid, wells=wells)
    d.next_period()
    for w in wells:
        w.add_to(d, 1)
    d.time_control(1, 2)
    m = loaded(d, grid, tmp_path)
    on_node = m.wells[0]
    k, j, i = m.grid.node_index(on_node.nodes)
    assert set(i) == {3} and set(j) == {4}             # the column of x = 300, y = 400
    assert m.wells[1].rates[0] > 0 and m.wells[1].rates[1] == pytest.approx(60)
    assert m.wells[0].rates[0] == pytest.approx(-150)


@pytest.mark.parametrize("rows, kwargs, message", [
    ([("Far", E0 + 5000, N0, 12, 4, 1, "")], {},
     r"wells\.csv: wells outside the model's active area: Far \(line 2"),
    ([("Deep", E0 + 50, N0 + 50, 12, -4, 1, ""), ("Ok", E0 + 60, N0 + 60, 5, 4, 1, "")], {},
     r"wells\.csv: screens beyond the aquifer: Deep \(line 2: screen -4 to 12, beyond the grid"),
    ([("Ok", E0 + 50, N0 + 50, 12, 4, 1, "")], {"aquifer_top": np.full((10, 10), 8.0)},
     r"Ok \(line 2: screen 4 to 12, beyond the aquifer top"),
    ([("Ok", E0 + 50, N0 + 50, 12, 4, 1, "")], {"crs": None},
     r"wells\.csv: a CSV table has no reference system"),
    ([("Bad", E0 + 50, N0 + 50, 12, "x", 1, "")], {},
     r"wells\.csv: line 2: the screen's bottom \(bottom\) is 'x', not a number"),
    ([("Ok", E0 + 50, N0 + 50, 12, 4, 1, "")], {"rates": {0: "q9"}},
     r"wells\.csv: no column 'q9' for the rate of period 1"),
])
def test_bad_wells_are_reported_by_name(tmp_path, grid, rows, kwargs, message):
    args = dict(x="east", y="north", top="top", bottom="bottom", diameter=0.3,
                rates={0: "q1"}, name="name", crs=3067)
    args.update(kwargs)
    with pytest.raises(gis.GisError, match=message):
        gis.wells_from_table(wells_csv(tmp_path, rows), grid, **args)


def test_wells_from_a_point_layer_in_another_system_with_depths_below_a_dem(tmp_path, grid):
    import pyproj
    lon, lat = pyproj.Transformer.from_crs(3067, 4326, always_xy=True).transform(E0 + 250,
                                                                                N0 + 250)
    path = write_layer(tmp_path / "wells.geojson", [sg.Point(lon, lat)],
                       [{"name": "W", "d1": 2.0, "d2": 6.0, "q": 10.0}], epsg=4326)
    dem = write_raster(tmp_path / "dem.tif", np.full((10, 10), 19.0), E0, N0 + 1000, 100)
    w, = gis.wells_from_table(path, grid, depths=("d1", "d2"), lsd=dem, diameter=0.2,
                              rates={0: "q"}, name="name")
    assert (w.x, w.y) == pytest.approx((250, 250), abs=1e-6)
    assert w.screens == [pytest.approx((13, 17))]
