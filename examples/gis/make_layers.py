#!/usr/bin/python3
"""Writes the layers of the example catchment with GDAL/OGR.

    python3 make_layers.py [DIRECTORY]

The catchment lies in southern Finland; the model's reference system is
ETRS89 / TM35FIN (EPSG:3067). The layers, as a modeller would have them
from QGIS:

    area.geojson      the model area (EPSG:3067)
    geology.gpkg      geological units, attribute `unit`: till around a
                      sand esker (a hole in the till), clay in two patches
                      (a multi-polygon) (EPSG:3067)
    rivers.geojson    the river network, attributes `name`, `width` (m),
                      in geographic coordinates (EPSG:4326), as downloaded
    lake.shp          a lake, attribute `stage` and `stage2` (m), for the
                      two periods (EPSG:3067)
    dem.tif           ground elevation (m), 25 m cells (EPSG:3067)
    base.tif          the aquifer base (m), 50 m cells (EPSG:3067)
    recharge.tif      recharge (mm/yr), 100 m cells, nodata outside the
                      catchment's sheet (EPSG:3067)
    wells.csv         three wells: TM35FIN coordinates, screen top and
                      bottom elevations, diameter and the rates of two
                      periods (m^3/d)

The same run writes the same layers (the GeoPackage's time stamp aside). model.toml imports them.
"""
import os
import sys

import numpy as np
from osgeo import gdal, ogr, osr

gdal.UseExceptions()
ogr.UseExceptions()

E0, N0 = 384000.0, 6671000.0        # the lower left corner of the sheet


def srs(epsg):
    s = osr.SpatialReference()
    s.ImportFromEPSG(epsg)
    s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return s


def local_ring(points):
    return [(E0 + x, N0 + y) for x, y in points]


def polygon(*rings):
    g = ogr.Geometry(ogr.wkbPolygon)
    for ring in rings:
        r = ogr.Geometry(ogr.wkbLinearRing)
        for x, y in ring + ring[:1]:
            r.AddPoint_2D(x, y)
        g.AddGeometry(r)
    return g


def write_vector(path, driver, epsg, kind, fields, features):
    drv = ogr.GetDriverByName(driver)
    if os.path.exists(path):
        drv.DeleteDataSource(path)
    options = ["RFC7946=NO", "WRITE_BBOX=NO"] if driver == "GeoJSON" else []
    ds = drv.CreateDataSource(path)
    layer = ds.CreateLayer(os.path.splitext(os.path.basename(path))[0], srs(epsg), kind,
                           options=options)
    for name, t in fields:
        layer.CreateField(ogr.FieldDefn(name, t))
    for geom, values in features:
        f = ogr.Feature(layer.GetLayerDefn())
        f.SetGeometry(geom)
        for k, v in values.items():
            f.SetField(k, v)
        layer.CreateFeature(f)
    ds = None


def write_raster(path, values, cell, nodata=None, unit=None):
    ny, nx = values.shape
    ds = gdal.GetDriverByName("GTiff").Create(path, nx, ny, 1, gdal.GDT_Float32,
                                              ["COMPRESS=DEFLATE", "PREDICTOR=3"])
    ds.SetGeoTransform((E0, cell, 0, N0 + ny * cell, 0, -cell))
    ds.SetProjection(srs(3067).ExportToWkt())
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    if unit:
        band.SetUnitType(unit)
    band.WriteArray(values.astype(np.float32))
    ds = None


def centres(cell, nx, ny):
    x = (np.arange(nx) + 0.5) * cell
    y = (ny - np.arange(ny) - 0.5) * cell       # rows from the north
    return np.meshgrid(x, y)


def main(out):
    os.makedirs(out, exist_ok=True)
    # The area: a catchment of about 3 by 2 km.
    area = [(100, 150), (1500, 50), (2900, 200), (3000, 1200), (2500, 1950), (1200, 2000),
            (300, 1700), (50, 900)]
    write_vector(os.path.join(out, "area.geojson"), "GeoJSON", 3067, ogr.wkbPolygon,
                 [("name", ogr.OFTString)],
                 [(polygon(local_ring(area)), {"name": "Kallio catchment"})])

    # Geology: till with a hole (the esker), the esker's sand, clay in two
    # patches along the valley.
    sheet = [(0, 0), (3100, 0), (3100, 2100), (0, 2100)]
    esker = [(1300, 1250), (1900, 1300), (2100, 1700), (1500, 1750), (1200, 1500)]
    clay_a = [(300, 700), (900, 650), (1000, 1050), (400, 1100)]
    clay_b = [(2200, 500), (2800, 550), (2750, 900), (2250, 850)]
    till = polygon(local_ring(sheet), local_ring(esker))
    clay = ogr.Geometry(ogr.wkbMultiPolygon)
    clay.AddGeometry(polygon(local_ring(clay_a)))
    clay.AddGeometry(polygon(local_ring(clay_b)))
    till = till.Difference(clay)
    write_vector(os.path.join(out, "geology.gpkg"), "GPKG", 3067, ogr.wkbMultiPolygon,
                 [("unit", ogr.OFTString)],
                 [(ogr.ForceToMultiPolygon(till), {"unit": "till"}),
                  (ogr.ForceToMultiPolygon(polygon(local_ring(esker))), {"unit": "sand"}),
                  (clay, {"unit": "clay"})])

    # The rivers, in geographic coordinates: the main river west to east
    # along the valley, a brook from the north joining it.
    to_geo = osr.CoordinateTransformation(srs(3067), srs(4326))
    main_river = [(-100, 950), (400, 900), (900, 860), (1400, 820), (1900, 760), (2400, 700),
                  (3200, 640)]
    brook = [(1700, 2100), (1650, 1500), (1550, 1150), (1400, 820)]
    features = []
    for points, name, width in ((main_river, "Kallio river", 12.0),
                                (brook, "Sorvari brook", 4.0)):
        g = ogr.Geometry(ogr.wkbLineString)
        for x, y in points:
            lon, lat, _ = to_geo.TransformPoint(E0 + x, N0 + y)
            g.AddPoint_2D(round(lon, 8), round(lat, 8))
        features.append((g, {"name": name, "width": width}))
    write_vector(os.path.join(out, "rivers.geojson"), "GeoJSON", 4326, ogr.wkbLineString,
                 [("name", ogr.OFTString), ("width", ogr.OFTReal)], features)

    # The lake, north-west of the valley.
    lake = [(500, 1300), (800, 1250), (900, 1450), (700, 1600), (480, 1500)]
    write_vector(os.path.join(out, "lake.shp"), "ESRI Shapefile", 3067, ogr.wkbPolygon,
                 [("name", ogr.OFTString), ("stage", ogr.OFTReal), ("stage2", ogr.OFTReal)],
                 [(polygon(local_ring(lake)), {"name": "Kallio lake", "stage": 44.0,
                                               "stage2": 43.7})])

    # The ground: a valley along the river, rising to the north and south.
    X, Y = centres(25, 124, 84)
    valley = 900 - 0.1 * X
    dem = 33 + 0.002 * (3000 - X) + 0.012 * np.abs(Y - valley) + \
        1.5 * np.sin(X / 400) * np.cos(Y / 300)
    write_raster(os.path.join(out, "dem.tif"), np.round(dem, 2), 25, unit="m")
    X, Y = centres(50, 62, 42)
    base = 8 + 0.002 * X + 0.003 * Y + 2 * np.exp(-((X - 1700) ** 2 + (Y - 1500) ** 2) / 3e5)
    write_raster(os.path.join(out, "base.tif"), np.round(base, 2), 50, unit="m")
    X, Y = centres(100, 31, 21)
    recharge = np.where(Y > 1200, 220.0, 180.0)
    recharge[(X > 1200) & (X < 2100) & (Y > 1200) & (Y < 1800)] = 320.0     # the esker
    recharge[:2, :3] = -9999.0
    write_raster(os.path.join(out, "recharge.tif"), recharge, 100, nodata=-9999.0,
                 unit="mm/yr")

    with open(os.path.join(out, "wells.csv"), "w") as f:
        f.write("name,east,north,screen_top,screen_bottom,diameter,q_spring,q_summer\n")
        f.write(f"Esker supply,{E0 + 1620:.0f},{N0 + 1480:.0f},32,20,0.3,350,600\n")
        f.write(f"Village well,{E0 + 2500:.0f},{N0 + 1300:.0f},28,19,0.2,80,120\n")
        f.write(f"Farm well,{E0 + 700:.0f},{N0 + 400:.0f},24,14,0.15,20,35\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
