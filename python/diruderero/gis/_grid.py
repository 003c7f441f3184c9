"""The model grid made from the model area: grid_from_area()."""

from __future__ import annotations

import math
from dataclasses import dataclass, field
from typing import Any, List, Optional, Sequence, Tuple

import numpy as np
import pyproj
import shapely.geometry
import shapely.ops
import shapely.vectorized
from shapely.geometry.base import BaseGeometry

from ._layers import GisError, authority, iter_parts, projected, \
    read_layer, to_crs


@dataclass
class MapGrid:
    """A rectilinear grid placed on the map.

    x, y: node coordinates along each axis, local (map minus origin); z:
    node elevations; origin: the map coordinates of local (0, 0); crs: the
    model's (projected) reference system; area: the model area (shapely,
    map coordinates); active: plan mask (ny-1, nx-1) of the elements whose
    centre lies inside the area. model_coordinates: the layers without a
    reference system are taken to be in the model's map coordinates."""

    x: np.ndarray
    y: np.ndarray
    z: np.ndarray
    origin: Tuple[float, float]
    crs: pyproj.CRS
    area: BaseGeometry
    active: np.ndarray
    model_coordinates: bool = False
    notes: List[str] = field(default_factory=list)

    @property
    def plan_shape(self) -> Tuple[int, int]:
        """(ny-1, nx-1): the shape of the plan element arrays."""
        return (len(self.y) - 1, len(self.x) - 1)

    def centres(self) -> Tuple[np.ndarray, np.ndarray]:
        """The element centres along x and y (local)."""
        return (self.x[1:] + self.x[:-1]) / 2, (self.y[1:] + self.y[:-1]) / 2

    def node_cell_edges(self) -> Tuple[np.ndarray, np.ndarray]:
        """The edges of the nodes' cells along x and y (half way between
        nodes, the grid's ends at the ends): nx+1 and ny+1 values."""
        def edges(a: np.ndarray) -> np.ndarray:
            return np.concatenate([[a[0]], (a[1:] + a[:-1]) / 2, [a[-1]]])
        return edges(self.x), edges(self.y)

    def to_local(self, x: Any, y: Any) -> Tuple[np.ndarray, np.ndarray]:
        return np.asarray(x, float) - self.origin[0], np.asarray(y, float) - self.origin[1]

    def to_map(self, x: Any, y: Any) -> Tuple[np.ndarray, np.ndarray]:
        return np.asarray(x, float) + self.origin[0], np.asarray(y, float) + self.origin[1]

    def local_geometry(self, geom: BaseGeometry) -> BaseGeometry:
        """A geometry of map coordinates in local ones."""
        ox, oy = self.origin
        return shapely.ops.transform(lambda x, y, z=None: (np.asarray(x) - ox,
                                                           np.asarray(y) - oy), geom)

    def extent(self) -> Tuple[float, float, float, float]:
        """(xmin, ymin, xmax, ymax) of the grid in map coordinates."""
        return (self.x[0] + self.origin[0], self.y[0] + self.origin[1],
                self.x[-1] + self.origin[0], self.y[-1] + self.origin[1])

    def local_area(self) -> BaseGeometry:
        return self.local_geometry(self.area)

    def locate(self, x: np.ndarray, y: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
        """Element column and row of local points (-1 outside the grid)."""
        i = np.searchsorted(self.x, x, "right") - 1
        j = np.searchsorted(self.y, y, "right") - 1
        i = np.where(np.asarray(x) == self.x[-1], len(self.x) - 2, i)
        j = np.where(np.asarray(y) == self.y[-1], len(self.y) - 2, j)
        bad = (i < 0) | (i >= len(self.x) - 1) | (j < 0) | (j >= len(self.y) - 1)
        return np.where(bad, -1, i), np.where(bad, -1, j)

    def georeference_lines(self) -> List[str]:
        """The comment lines of a deck that place it on the map (read back
        by diruderero.load())."""
        return georeference_lines(self.origin, self.crs)


def georeference_lines(origin: Tuple[float, float], crs: pyproj.CRS) -> List[str]:
    code = authority(crs)
    text = code if ":" in code else crs.to_wkt(pretty=False)
    return [f"origin: {_plain(origin[0])} {_plain(origin[1])}",
            f"crs: {text.replace(';', ',')}",
            f"crs_name: {crs.name.replace(';', ',')}"]


def _plain(v: float) -> str:
    f = float(v)
    return str(int(f)) if f == int(f) and abs(f) < 1e15 else repr(f)


# ---------------------------------------------------------------------------
# Axes: the base spacing, finer around features, growing by at most `growth`

def _merge(intervals: np.ndarray) -> np.ndarray:
    """Sorted, merged (n, 2) intervals."""
    if len(intervals) == 0:
        return intervals.reshape(0, 2)
    iv = intervals[np.argsort(intervals[:, 0])]
    start = iv[:, 0]
    end = np.maximum.accumulate(iv[:, 1])
    new = np.ones(len(iv), bool)
    new[1:] = start[1:] > end[:-1]
    groups = np.cumsum(new) - 1
    out_start = start[new]
    out_end = np.zeros(len(out_start))
    np.maximum.at(out_end, groups, end)
    out_end = np.maximum(out_end, out_start)
    return np.column_stack([out_start, out_end])


def axis_nodes(first: float, last: float, cell: float,
               refine: Sequence[Tuple[np.ndarray, float]], growth: float) -> np.ndarray:
    """Nodes from `first` to at least `last`: spacing `cell`, and for each
    (intervals, spacing) of `refine` that spacing over the intervals,
    growing away from them so that neighbouring spacings differ by at most
    the factor `growth`. The nodes step from `first`; the last one is the
    first node at or beyond `last` (the grid may reach a little past the
    area)."""
    if not cell > 0:
        raise GisError(f"the cell size must be positive, not {cell}")
    if not growth >= 1:
        raise GisError(f"the growth factor is at least 1, not {growth}")
    slope = 1 - 1 / growth   # spacing may change by this fraction of itself per spacing
    merged = [(_merge(iv), s) for iv, s in refine if len(iv)]
    for _, s in merged:
        if not s > 0:
            raise GisError(f"a refinement spacing must be positive, not {s}")

    def spacing(p: float, q: float) -> float:
        """The finest spacing wanted anywhere on [p, q]."""
        h = cell
        for iv, s in merged:
            d = np.maximum(np.maximum(iv[:, 0] - q, p - iv[:, 1]), 0.0).min()
            h = min(h, s + slope * d)
        return h

    # Each element takes the finest spacing wanted anywhere along it (so a
    # feature lies in an element of its own spacing); the wanted spacing
    # changes by at most `slope` times the distance, so that neighbouring
    # elements differ by at most the factor `growth`.
    nodes = [first]
    t = first
    eps = 1e-9 * max(abs(last - first), cell)
    while t < last - eps:
        # The longest step h that its own window allows: h <= spacing(t,
        # t + h), whose right side falls as h grows.
        h = cell
        if spacing(t, t + cell) < cell:
            lo, hi = spacing(t, t + cell), cell
            for _ in range(60):
                mid = (lo + hi) / 2
                if spacing(t, t + mid) >= mid:
                    lo = mid
                else:
                    hi = mid
                if hi - lo <= 1e-12 * hi:
                    break
            h = lo
        t = t + h
        nodes.append(t)
    if len(nodes) < 2:
        nodes.append(first + cell)
    return np.array(nodes)


def _feature_intervals(geoms: Sequence[BaseGeometry], axis: int) -> np.ndarray:
    """The projections of geometries onto one axis, as intervals."""
    out = []
    for g in geoms:
        for part in iter_parts(g):
            if part.geom_type == "Point":
                c = part.coords[0][axis]
                out.append((c, c))
            elif part.geom_type == "LineString":
                xy = np.asarray(part.coords)[:, axis]
                out.append(np.column_stack([np.minimum(xy[:-1], xy[1:]),
                                            np.maximum(xy[:-1], xy[1:])]))
            else:
                b = part.bounds
                out.append((b[axis], b[axis + 2]))
    if not out:
        return np.empty((0, 2))
    return np.vstack([np.atleast_2d(np.asarray(o, float)) for o in out])


def _geometries(source: Any, crs: pyproj.CRS, model_coordinates: bool,
                what: str) -> List[BaseGeometry]:
    if isinstance(source, BaseGeometry):
        return [source]
    if isinstance(source, (list, tuple)) and source and all(
            isinstance(g, BaseGeometry) for g in source):
        return list(source)
    layer = read_layer(source, crs, model_coordinates=model_coordinates, what=what)
    return [f.geometry for f in layer.features]


def grid_from_area(area: Any, cell: float, *, crs: Any = None,
                   refine: Sequence[Tuple[Any, float]] = (), growth: float = 1.3,
                   z: Optional[Sequence[float]] = None,
                   origin: Optional[Tuple[float, float]] = None,
                   model_coordinates: bool = False) -> MapGrid:
    """The grid of a model area.

    area: a polygon layer (path: its polygons together) or a shapely
    geometry (in the model's map coordinates); cell: the base spacing;
    crs: the model's reference system (anything pyproj accepts, or the path
    of a layer or raster whose system to take; by default the area layer's;
    a geographic system is refused); refine: (features, spacing) pairs,
    features a layer path or shapely geometries, finer spacing along the
    rows and columns they cover, neighbouring spacings growing by at most
    `growth`; z: the node elevations (default 0 and 1); origin: the map
    coordinates of local (0, 0), by default the lower left corner of the
    area's extent rounded down to whole multiples of `cell`;
    model_coordinates: layers without a reference system are in the
    model's map coordinates.
    """
    area_crs = None
    if isinstance(area, BaseGeometry):
        geom = area
        if crs is None:
            raise GisError("an area given as a geometry needs crs=, the model's reference "
                           "system")
        model_crs = projected(to_crs(crs))
    else:
        model_crs = projected(to_crs(crs)) if crs is not None else None
        layer = read_layer(area, model_crs, model_coordinates=model_coordinates and
                           model_crs is not None, kinds=("Polygon",), what="area layer")
        area_crs = layer.crs
        if model_crs is None:
            model_crs = projected(layer.crs, f"the reference system of the area layer "
                                             f"{layer.name}")  # type: ignore[arg-type]
        geom = shapely.ops.unary_union([f.geometry for f in layer.features])
    if geom.is_empty or geom.area <= 0:
        raise GisError("the model area is empty")
    xmin, ymin, xmax, ymax = geom.bounds
    if origin is None:
        origin = (math.floor(xmin / cell) * cell, math.floor(ymin / cell) * cell)
    ox, oy = float(origin[0]), float(origin[1])
    if ox > xmin or oy > ymin:
        raise GisError(f"the origin {ox:g}, {oy:g} lies inside or above the area's extent "
                       f"(whose lower left corner is {xmin:g}, {ymin:g})")
    refine_x, refine_y = [], []
    for source, spacing in refine:
        geoms = _geometries(source, model_crs, model_coordinates, "refinement layer")
        geoms = [shapely.ops.transform(lambda x, y, z=None: (np.asarray(x) - ox,
                                                             np.asarray(y) - oy), g)
                 for g in geoms]
        refine_x.append((_feature_intervals(geoms, 0), float(spacing)))
        refine_y.append((_feature_intervals(geoms, 1), float(spacing)))
    # The grid starts at the base-cell line at or below the area's extent.
    x0 = math.floor((xmin - ox) / cell) * cell
    y0 = math.floor((ymin - oy) / cell) * cell
    x = axis_nodes(x0, xmax - ox, cell, refine_x, growth)
    y = axis_nodes(y0, ymax - oy, cell, refine_y, growth)
    zs = np.asarray(z if z is not None else [0.0, 1.0], float)
    if zs.ndim != 1 or len(zs) < 2 or np.any(np.diff(zs) <= 0):
        raise GisError(f"z is at least two ascending elevations, not {list(zs)}")
    xc, yc = (x[1:] + x[:-1]) / 2 + ox, (y[1:] + y[:-1]) / 2 + oy
    X, Y = np.meshgrid(xc, yc)
    active = shapely.vectorized.contains(geom, X, Y) | shapely.vectorized.touches(geom, X, Y)
    notes = []
    if area_crs is not None and area_crs != model_crs:
        notes.append(f"area transformed from {authority(area_crs)} to {authority(model_crs)}")
    return MapGrid(x=x, y=y, z=zs, origin=(ox, oy), crs=model_crs, area=geom,
                   active=np.asarray(active, bool), model_coordinates=model_coordinates,
                   notes=notes)


