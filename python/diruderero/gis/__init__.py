"""Decks from GIS layers: the model area, rasters, polygons, rivers and
wells read with GDAL/OGR and put onto a rectilinear grid.

grid_from_area(area, cell, *, crs=None, refine=(), growth=1.3, z=None)
    the grid of a model area (a polygon layer or a shapely geometry), with
    finer spacing around features and the plan mask of the elements inside
    the area; local coordinates (map minus an origin).
sample_raster(path, grid, at="elements", method="mean", band=1)
    a raster onto the grid's elements or nodes: the exact area-weighted
    mean over the raster cells an element covers, or nearest, bilinear,
    min, max, majority.
zones_from_polygons(path, grid, attribute, at="elements", rule="centroid")
    an attribute of polygons per element or node.
rivers_from_lines(path, grid, *, width, bed_k, bed_thickness, ...)
    river lines clipped to the model area, as RIVER blocks.
wells_from_table(path, grid, *, x, y, top, bottom, diameter, rates, ...)
    wells from a CSV table or a point layer, as WELL blocks.
write_deck(deck, grid, directory, prefix)
    Deck.write with the origin and the reference system as comment lines,
    which diruderero.load() reads back (Model.georeference).

Every layer is read in its own reference system and transformed into the
model's; a layer without one is an error unless the grid was made with
model_coordinates=True. Bad input raises GisError naming the layer and the
feature.
"""

from ._layers import GisError, Layer, Raster, read_layer, read_raster, to_crs
from ._grid import MapGrid, axis_nodes, grid_from_area
from ._raster import sample_raster, sample_points
from ._zones import zones_from_polygons
from ._rivers import RiverLine, rivers_from_lines
from ._wells import WellRecord, wells_from_table
from ._write import write_deck

__all__ = [
    "GisError", "Layer", "MapGrid", "Raster", "RiverLine", "WellRecord", "axis_nodes",
    "grid_from_area", "read_layer", "read_raster", "rivers_from_lines", "sample_points",
    "sample_raster", "to_crs", "wells_from_table", "write_deck", "zones_from_polygons",
]
