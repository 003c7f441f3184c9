"""Polygons onto the grid: zones_from_polygons()."""

from __future__ import annotations

from typing import Any, Dict, List, Tuple

import numpy as np
import shapely.geometry
import shapely.vectorized
from shapely.geometry.base import BaseGeometry

from ._grid import MapGrid
from ._layers import GisError, Layer, PathLike, iter_parts, read_layer

RULES = ("centroid", "majority", "fraction")


def _cells(grid: MapGrid, at: str) -> Tuple[np.ndarray, np.ndarray, np.ndarray, np.ndarray]:
    """Cell edges and points (centres or nodes) along x and y."""
    if at == "elements":
        px, py = grid.centres()
        return grid.x, grid.y, px, py
    ex, ey = grid.node_cell_edges()
    return ex, ey, grid.x, grid.y


def cell_areas(poly: BaseGeometry, ex: np.ndarray, ey: np.ndarray) -> Tuple[slice, slice, np.ndarray]:
    """The exact area a polygon (holes and parts honoured) shares with each
    cell of the rectilinear cells of edges ex, ey: the rows and columns of
    its bounding box and the areas there. Cells the outline crosses are
    intersected exactly; the others are wholly inside or outside."""
    xmin, ymin, xmax, ymax = poly.bounds
    i0 = max(int(np.searchsorted(ex, xmin, "right")) - 1, 0)
    i1 = min(int(np.searchsorted(ex, xmax, "left")), len(ex) - 1)
    j0 = max(int(np.searchsorted(ey, ymin, "right")) - 1, 0)
    j1 = min(int(np.searchsorted(ey, ymax, "left")), len(ey) - 1)
    if i1 <= i0 or j1 <= j0:
        return slice(0, 0), slice(0, 0), np.zeros((0, 0))
    xs, ys = ex[i0:i1 + 1], ey[j0:j1 + 1]
    xc, yc = (xs[1:] + xs[:-1]) / 2, (ys[1:] + ys[:-1]) / 2
    X, Y = np.meshgrid(xc, yc)
    inside = shapely.vectorized.contains(poly, X, Y)
    areas = np.where(inside, np.outer(np.diff(ys), np.diff(xs)), 0.0)
    outline = poly.boundary
    for r in range(j1 - j0):
        strip = shapely.geometry.box(xs[0], ys[r], xs[-1], ys[r + 1])
        cut = outline.intersection(strip)
        if cut.is_empty:
            continue
        crossed = np.zeros(len(xc), bool)
        for part in iter_parts(cut):
            a, _, b, _ = part.bounds
            c0 = max(int(np.searchsorted(xs, a, "right")) - 1, 0)
            c1 = min(int(np.searchsorted(xs, b, "left")), len(xc))
            crossed[c0:max(c1, c0 + 1)] = True
        row = poly.intersection(strip)
        for c in np.nonzero(crossed)[0]:
            areas[r, c] = row.intersection(
                shapely.geometry.box(xs[c], ys[r], xs[c + 1], ys[r + 1])).area
    return slice(j0, j1), slice(i0, i1), areas


def _values(layer: Layer, field: str) -> List[Any]:
    raw = []
    for f in layer.features:
        v = f.attributes.get(field)
        if v is None:
            raise GisError(f"{layer.name}: {f.label()}: attribute {field!r} is empty")
        raw.append(v)
    if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in raw):
        return [float(v) for v in raw]
    return [str(v) for v in raw]


def zones_from_polygons(path: PathLike, grid: MapGrid, attribute: str, at: str = "elements",
                        rule: str = "centroid", *, layer: str = None) -> Any:
    """An attribute of a polygon layer per element ((ny-1, nx-1)) or node
    ((ny, nx)).

    rule "centroid": the value of the polygon holding the element's centre
    (the node), a later feature overriding an earlier one where they
    overlap; "majority": the value covering the most of the element's area
    (the node's cell); "fraction": a dict of each value's share of each
    element's area. Holes and multi-polygons are honoured; areas are exact.
    Numbers give a float array (NaN where no polygon is), text an object
    array (None there)."""
    if at not in ("elements", "nodes"):
        raise GisError(f"at is 'elements' or 'nodes', not {at!r}")
    if rule not in RULES:
        raise GisError(f"rule is one of {', '.join(RULES)}, not {rule!r}")
    lyr = read_layer(path, grid.crs, layer=layer, model_coordinates=grid.model_coordinates,
                     kinds=("Polygon",), what="polygon layer")
    field = lyr.require(attribute)
    values = _values(lyr, field)
    numeric = all(isinstance(v, float) for v in values)
    ex, ey, px, py = _cells(grid, at)
    shape = (len(ey) - 1, len(ex) - 1)
    local = [grid.local_geometry(f.geometry) for f in lyr.features]
    box = shapely.geometry.box(ex[0], ey[0], ex[-1], ey[-1])
    if not any(g.intersects(box) for g in local):
        raise GisError(f"{lyr.name}: the layer lies entirely outside the model grid")
    if rule == "centroid":
        out = np.full(shape, np.nan) if numeric else np.full(shape, None, dtype=object)
        X, Y = np.meshgrid(px, py)
        for g, v in zip(local, values):
            b = g.bounds
            sel = (X >= b[0]) & (X <= b[2]) & (Y >= b[1]) & (Y <= b[3])
            if not sel.any():
                continue
            hit = shapely.vectorized.contains(g, X[sel], Y[sel]) | \
                shapely.vectorized.touches(g, X[sel], Y[sel])
            idx = np.nonzero(sel)
            out[idx[0][hit], idx[1][hit]] = v
        return out
    areas: Dict[Any, np.ndarray] = {}
    for g, v in zip(local, values):
        rows, cols, a = cell_areas(g, ex, ey)
        target = areas.setdefault(v, np.zeros(shape))
        target[rows, cols] += a
    cell = np.outer(np.diff(ey), np.diff(ex))
    if rule == "fraction":
        return {v: np.divide(a, cell, out=np.zeros(shape), where=cell > 0)
                for v, a in areas.items()}
    keys = list(areas)
    stack = np.stack([areas[k] for k in keys])
    best = np.argmax(stack, axis=0)
    none = stack.max(axis=0) <= 0
    if numeric:
        out = np.asarray(keys, float)[best]
        out[none] = np.nan
    else:
        out = np.asarray(keys, dtype=object)[best]
        out[none] = None
    return out
