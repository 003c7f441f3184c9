#!/usr/bin/python3
"""The speed of diruderero.gis on its two targets.

    PYTHONPATH=build/release/python python3 bench/gis.py [--runs N]

1. A raster of 2,000 x 2,000 cells (5 m, a GeoTIFF written by GDAL, with
   nodata) sampled by the exact area-weighted mean onto a plan of 500 x 500
   elements (20 m): reading the raster's window included.
2. A river network of 100,000 vertices (200 meandering lines of 500
   vertices, 8 to 12 m apart, a GeoPackage) to a deck: read, transformed,
   clipped to the area, thinned and densified (rivers_from_lines), the RIVER
   blocks added and the data file's text made (Deck.text).

Prints the median wall time of N runs (default 5) of each, and the
targets (2 s each).
"""
import argparse
import os
import statistics
import tempfile
import time

import numpy as np
import shapely.geometry as sg
from osgeo import gdal, ogr, osr

from diruderero import Deck, gis

gdal.UseExceptions()
E0, N0 = 385000.0, 6672000.0


def srs():
    s = osr.SpatialReference()
    s.ImportFromEPSG(3067)
    return s


def write_raster(path):
    rng = np.random.default_rng(1)
    values = rng.uniform(0, 100, (2000, 2000)).astype(np.float32)
    values[:50, :50] = -9999
    ds = gdal.GetDriverByName("GTiff").Create(path, 2000, 2000, 1, gdal.GDT_Float32)
    ds.SetGeoTransform((E0, 5, 0, N0 + 10000, 0, -5))
    ds.SetProjection(srs().ExportToWkt())
    band = ds.GetRasterBand(1)
    band.SetNoDataValue(-9999)
    band.WriteArray(values)
    ds = None


def write_rivers(path, lines=200, vertices=500):
    rng = np.random.default_rng(2)
    drv = ogr.GetDriverByName("GPKG")
    ds = drv.CreateDataSource(path)
    layer = ds.CreateLayer("rivers", srs(), ogr.wkbLineString)
    layer.CreateField(ogr.FieldDefn("width", ogr.OFTReal))
    ds.StartTransaction()
    for n in range(lines):
        y0 = 25 + n * 49.75
        step = rng.uniform(8, 12, vertices - 1)
        x = np.concatenate([[10], 10 + np.cumsum(step)])
        y = y0 + 15 * np.sin(x / 60 + n) + rng.uniform(-2, 2, vertices)
        g = ogr.Geometry(ogr.wkbLineString)
        for a, b in zip(x, y):
            g.AddPoint_2D(E0 + float(a), N0 + float(b))
        f = ogr.Feature(layer.GetLayerDefn())
        f.SetGeometry(g)
        f.SetField("width", 4.0)
        layer.CreateFeature(f)
    ds.CommitTransaction()
    ds = None
    return lines * vertices


def timed(runs, fn):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        out = fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times), out


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runs", type=int, default=5)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as d:
        raster = os.path.join(d, "r.tif")
        rivers = os.path.join(d, "rivers.gpkg")
        write_raster(raster)
        count = write_rivers(rivers)
        grid = gis.grid_from_area(sg.box(E0, N0, E0 + 10000, N0 + 10000), 20, crs=3067)
        assert grid.plan_shape == (500, 500)
        import warnings
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            t_raster, values = timed(args.runs, lambda: gis.sample_raster(raster, grid))
        assert values.shape == (500, 500)

        def to_deck():
            lines = gis.rivers_from_lines(rivers, grid, width="width", bed_k=1,
                                          bed_thickness=1, depth=1, head=10)
            deck = Deck()
            for r in lines:
                r.add_to(deck)
            text, _ = deck.text("bench")
            return lines, text
        t_rivers, (lines, text) = timed(args.runs, to_deck)
        points = sum(len(r.points) for r in lines)
    print(f"raster 2000 x 2000 cells -> 500 x 500 elements, area-weighted mean: "
          f"{t_raster:.3f} s (median of {args.runs}; target 2 s)")
    print(f"river network of {count} vertices -> {len(lines)} RIVER blocks of {points} "
          f"points, {len(text) / 1e6:.1f} MB of deck text: {t_rivers:.3f} s "
          f"(median of {args.runs}; target 2 s)")


if __name__ == "__main__":
    main()
