"""Layers and rasters written by GDAL/OGR for the GIS tests.

Without GDAL's, shapely's or pyproj's Python modules the tests that import
this are skipped on a developer's machine and fail where the build is
required (as conftest.missing_build does).
"""
import os
import sys

import numpy as np
import pytest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from conftest import build_required  # noqa: E402

try:
    from osgeo import gdal, ogr, osr
    import pyproj  # noqa: F401
    import shapely  # noqa: F401
except ImportError as e:  # the install script installs them
    reason = f"{e.name} is not installed (Debian: python3-gdal python3-shapely python3-pyproj)"
    if build_required():
        raise
    pytest.skip(reason, allow_module_level=True)


def srs(epsg):
    if epsg is None:
        return None
    s = osr.SpatialReference()
    s.ImportFromEPSG(epsg)
    s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return s


DRIVERS = {".shp": "ESRI Shapefile", ".gpkg": "GPKG", ".geojson": "GeoJSON"}


def write_layer(path, geoms, attrs=None, epsg=3067, kind=None):
    """A vector layer of shapely geometries with attributes (a list of
    dicts), written by OGR in the format of the path's suffix."""
    path = str(path)
    driver = ogr.GetDriverByName(DRIVERS[os.path.splitext(path)[1]])
    if os.path.exists(path):
        driver.DeleteDataSource(path)
    ds = driver.CreateDataSource(path)
    first = geoms[0].geom_type
    gtype = kind or {"Polygon": ogr.wkbMultiPolygon, "MultiPolygon": ogr.wkbMultiPolygon,
                     "LineString": ogr.wkbMultiLineString,
                     "MultiLineString": ogr.wkbMultiLineString,
                     "Point": ogr.wkbPoint}[first]
    layer = ds.CreateLayer("layer", srs(epsg), gtype)
    attrs = attrs or [{} for _ in geoms]
    for name, value in attrs[0].items():
        t = ogr.OFTReal if isinstance(value, float) else ogr.OFTInteger \
            if isinstance(value, int) else ogr.OFTString
        layer.CreateField(ogr.FieldDefn(name, t))
    for g, a in zip(geoms, attrs):
        f = ogr.Feature(layer.GetLayerDefn())
        og = ogr.CreateGeometryFromWkb(g.wkb)
        if gtype == ogr.wkbMultiPolygon:
            og = ogr.ForceToMultiPolygon(og)
        elif gtype == ogr.wkbMultiLineString:
            og = ogr.ForceToMultiLineString(og)
        f.SetGeometry(og)
        for k, v in a.items():
            f.SetField(k, v)
        layer.CreateFeature(f)
    ds = None
    return path


def write_raster(path, values, x0, ytop, dx, dy=None, epsg=3067, nodata=None, unit=None):
    """A GeoTIFF of `values` (rows from the north), cells dx by dy, the
    upper left corner at x0, ytop."""
    values = np.asarray(values, float)
    dy = dx if dy is None else dy
    ds = gdal.GetDriverByName("GTiff").Create(str(path), values.shape[1], values.shape[0], 1,
                                              gdal.GDT_Float64)
    ds.SetGeoTransform((x0, dx, 0, ytop, 0, -dy))
    if epsg is not None:
        ds.SetProjection(srs(epsg).ExportToWkt())
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    if unit:
        band.SetUnitType(unit)
    band.WriteArray(values)
    ds = None
    return str(path)
