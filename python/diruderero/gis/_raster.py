"""Rasters onto the grid: sample_raster() and sample_points()."""

from __future__ import annotations

import warnings
from typing import Any, Tuple

import numpy as np

from ._grid import MapGrid
from ._layers import GisError, PathLike, Raster, read_raster

METHODS = ("mean", "nearest", "bilinear", "min", "max", "majority")
#: The most classes a raster sampled by majority may have over the model.
MAJORITY_CLASSES = 1000


class NoDataWarning(UserWarning):
    """Elements (or nodes) that a raster gives no value: they are NaN."""


def _integrate(values: np.ndarray, cells: np.ndarray, edges: np.ndarray,
               axis: int) -> np.ndarray:
    """The exact integrals of piecewise constant `values` (cells of edges
    `cells` along `axis`, ascending) over each interval of `edges`: the
    partial cells at the interval's ends plus the sum of the whole cells
    between (np.add.reduceat, so that no running sum loses digits). Beyond
    the cells the values count as 0."""
    v = np.moveaxis(values, axis, -1)
    width = np.diff(cells)
    a = np.clip(edges[:-1], cells[0], cells[-1])
    b = np.clip(edges[1:], cells[0], cells[-1])
    n = len(width)
    ia = np.clip(np.searchsorted(cells, a, "right") - 1, 0, n - 1)
    ib = np.clip(np.searchsorted(cells, b, "left") - 1, 0, n - 1)
    one = ia >= ib                                   # within a single cell
    out = np.where(one, v[..., ia] * np.clip(b - a, 0.0, None), 0.0)
    many = ~one
    if many.any():
        out = out + np.where(many, v[..., ia] * (cells[ia + 1] - a) +
                             v[..., ib] * (b - cells[ib]), 0.0)
        s = np.where(many, ia + 1, 0)
        t = np.where(many, ib, 0)
        # The whole cells s..t-1 of each interval, in order: reduceat over
        # the pairs (s, t); an empty pair gives 0.
        order = np.nonzero(many & (t > s))[0]
        if len(order):
            weighted = np.concatenate([v * width, np.zeros(v.shape[:-1] + (1,))], axis=-1)
            idx = np.column_stack([s[order], t[order]]).reshape(-1)
            sums = np.add.reduceat(weighted, idx, axis=-1)[..., ::2]
            out[..., order] += sums
    out = np.where(b > a, out, 0.0)
    return np.moveaxis(out, -1, axis)


def _area_integrals(values: np.ndarray, raster: Raster, ex: np.ndarray,
                    ey: np.ndarray) -> np.ndarray:
    """The integral of `values` (rows from the south) over each cell of
    edges ex, ey: along x, then along y."""
    return _integrate(_integrate(values, raster.x_edges, ex, 1), raster.y_edges, ey, 0)


def _ranges(edges: np.ndarray, cells: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
    """For each interval of `edges`, the first and one past the last
    interval of `cells` it overlaps with positive length (start == stop
    when none)."""
    start = np.searchsorted(cells, edges[:-1], "right") - 1
    stop = np.searchsorted(cells, edges[1:], "left")
    start = np.clip(start, 0, len(cells) - 1)
    stop = np.clip(stop, 0, len(cells) - 1)
    return start, np.maximum(stop, start)


def _local_raster(path: PathLike, grid: MapGrid, band: int, resampling: str) -> Raster:
    raster = read_raster(path, grid.crs, band=band, window=grid.extent(),
                         model_coordinates=grid.model_coordinates, resampling=resampling)
    # Rows from the south, edges local.
    raster.values = raster.values[::-1]
    raster.x_edges = raster.x_edges - grid.origin[0]
    raster.y_edges = raster.y_edges[::-1] - grid.origin[1]
    if not np.isfinite(raster.values).any():
        raise GisError(f"{raster.name}: the raster has no data over the model area (every "
                       "cell is nodata)")
    return raster


def _reduce_ranges(values: np.ndarray, start: np.ndarray, stop: np.ndarray, axis: int,
                   how: Any) -> np.ndarray:
    """how (np.fmin or np.fmax) over each range along one axis; NaN for an
    empty range or one of nodata only."""
    v = np.moveaxis(values, axis, 0)
    out = np.full((len(start),) + v.shape[1:], np.nan)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        for n, (a, b) in enumerate(zip(start.tolist(), stop.tolist())):
            if b > a:
                out[n] = how.reduce(v[a:b], axis=0)
    return np.moveaxis(out, 0, axis)


def sample_raster(path: PathLike, grid: MapGrid, at: str = "elements", method: str = "mean",
                  band: int = 1, *, return_coverage: bool = False) -> Any:
    """One band of a raster onto the grid's elements (a plan array
    (ny-1, nx-1)) or nodes ((ny, nx), over each node's cell, half way to
    its neighbours).

    method: "mean", the exact area-weighted mean of the raster cells over
    the element (each cell weighted by the area it shares with the
    element; nodata cells left out); "nearest", the cell under the centre
    (node); "bilinear", interpolated between the cell centres; "min" and
    "max" over the cells the element overlaps; "majority", the value that
    covers the most of the element. A raster in another reference system is
    warped into the model's first (at its own resolution). Elements without
    any data are NaN and reported with a NoDataWarning. return_coverage:
    also return the share of each element covered by data (mean, majority).
    """
    if at not in ("elements", "nodes"):
        raise GisError(f"at is 'elements' or 'nodes', not {at!r}")
    if method not in METHODS:
        raise GisError(f"method is one of {', '.join(METHODS)}, not {method!r}")
    raster = _local_raster(path, grid, band, "bilinear" if method == "bilinear" else "near")
    if at == "elements":
        ex, ey = grid.x, grid.y
        px, py = grid.centres()
    else:
        ex, ey = grid.node_cell_edges()
        px, py = grid.x, grid.y
    v = raster.values
    valid = np.isfinite(v)
    coverage = None
    if method in ("mean", "majority"):
        cell_area = np.outer(np.diff(ey), np.diff(ex))
        covered = _area_integrals(valid.astype(float), raster, ex, ey)
        coverage = np.divide(covered, cell_area, out=np.zeros_like(covered),
                             where=cell_area > 0)
        if method == "mean":
            total = _area_integrals(np.where(valid, v, 0.0), raster, ex, ey)
            with np.errstate(invalid="ignore", divide="ignore"):
                out = np.where(covered > 0, total / np.where(covered > 0, covered, 1), np.nan)
        else:
            classes = np.unique(v[valid])
            if len(classes) > MAJORITY_CLASSES:
                raise GisError(f"{raster.name}: {len(classes)} different values over the "
                               f"model area: majority is for classes (at most "
                               f"{MAJORITY_CLASSES})")
            best = np.zeros_like(covered)
            out = np.full(covered.shape, np.nan)
            for c in classes:
                share = _area_integrals((v == c).astype(float), raster, ex, ey)
                better = share > best + 1e-12 * cell_area
                out[better] = c
                best = np.where(better, share, best)
    elif method in ("min", "max"):
        how = np.fmin if method == "min" else np.fmax
        sx, tx = _ranges(ex, raster.x_edges)
        sy, ty = _ranges(ey, raster.y_edges)
        out = _reduce_ranges(_reduce_ranges(v, sx, tx, 1, how), sy, ty, 0, how)
    else:
        X, Y = np.meshgrid(px, py)
        out = _at_points(raster, X, Y, method)
    missing = ~np.isfinite(out)
    if grid.active.shape == out.shape:
        missing &= grid.active
    if missing.any():
        j, i = np.nonzero(missing)
        where = ", ".join(f"({a}, {b})" for a, b in list(zip(i, j))[:5])
        more = f" and {len(i) - 5} more" if len(i) > 5 else ""
        warnings.warn(NoDataWarning(
            f"{raster.name}: no data for {len(i)} {'active ' if grid.active.shape == out.shape else ''}"
            f"{'element' if at == 'elements' else 'node'}(s) (column, row): {where}{more}; "
            "they are NaN"), stacklevel=2)
    if return_coverage:
        return out, coverage
    return out


def _at_points(raster: Raster, x: np.ndarray, y: np.ndarray, method: str) -> np.ndarray:
    v = raster.values
    xe, ye = raster.x_edges, raster.y_edges
    if method == "nearest":
        i = np.searchsorted(xe, x, "right") - 1
        j = np.searchsorted(ye, y, "right") - 1
        i = np.where(x == xe[-1], len(xe) - 2, i)
        j = np.where(y == ye[-1], len(ye) - 2, j)
        inside = (i >= 0) & (i < v.shape[1]) & (j >= 0) & (j < v.shape[0])
        out = np.full(np.shape(x), np.nan)
        out[inside] = v[j[inside], i[inside]]
        return out
    # Bilinear between the cell centres; nodata neighbours are left out
    # (the others' weights renormalised), beyond the outer centres the
    # edge values hold.
    xc = (xe[1:] + xe[:-1]) / 2
    yc = (ye[1:] + ye[:-1]) / 2
    inside = (x >= xe[0]) & (x <= xe[-1]) & (y >= ye[0]) & (y <= ye[-1])

    def split(c: np.ndarray, t: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
        if len(c) == 1:
            return np.zeros(np.shape(t), int), np.zeros(np.shape(t))
        k = np.clip(np.searchsorted(c, t, "right") - 1, 0, len(c) - 2)
        f = np.clip((t - c[k]) / (c[k + 1] - c[k]), 0.0, 1.0)
        return k, f

    i, fx = split(xc, x)
    j, fy = split(yc, y)
    i1 = np.minimum(i + 1, len(xc) - 1)
    j1 = np.minimum(j + 1, len(yc) - 1)
    total = np.zeros(np.shape(x))
    weight = np.zeros(np.shape(x))
    for jj, wy in ((j, 1 - fy), (j1, fy)):
        for ii, wx in ((i, 1 - fx), (i1, fx)):
            value = v[jj, ii]
            ok = np.isfinite(value)
            w = np.where(ok, wx * wy, 0.0)
            total += np.where(ok, value, 0.0) * w
            weight += w
    with np.errstate(invalid="ignore", divide="ignore"):
        out = np.where((weight > 0) & inside, total / np.where(weight > 0, weight, 1), np.nan)
    return out


def sample_points(path: PathLike, grid: MapGrid, x: Any, y: Any, method: str = "bilinear",
                  band: int = 1) -> np.ndarray:
    """A raster at points of local coordinates (NaN where it has no data)."""
    raster = _local_raster(path, grid, band, "bilinear")
    return _at_points(raster, np.asarray(x, float), np.asarray(y, float), method)
