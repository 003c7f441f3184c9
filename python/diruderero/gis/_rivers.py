"""River lines onto the grid: rivers_from_lines()."""

from __future__ import annotations

import math
import os
import warnings
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple, Union

import numpy as np

from ._grid import MapGrid
from ._layers import Feature, GisError, Layer, PathLike, iter_parts, read_layer
from ._raster import sample_points

#: Vertices closer than this share of the local cell size to the one kept
#: before are dropped.
THIN = 0.1
#: A segment longer than this many local cell sizes gets vertices added,
#: one every local cell size.
SPAN = 2.0


@dataclass
class RiverLine:
    """One river of the deck: number, name, points (n, 2) of local x, y,
    and per point width, bed_k, bed_thickness, depth, head (NaN where not
    given: the program interpolates between given heads) and solution
    (None when not given)."""

    number: int
    name: str
    points: np.ndarray
    width: np.ndarray
    bed_k: np.ndarray
    bed_thickness: np.ndarray
    depth: np.ndarray
    head: np.ndarray
    solution: Optional[np.ndarray]

    def add_to(self, deck: Any) -> Any:
        """A RIVER block of this river in `deck`."""
        def one(a: Optional[np.ndarray]) -> Any:
            if a is None:
                return None
            return float(a[0]) if np.all(a == a[0]) else a.tolist()
        solution = None
        if self.solution is not None:
            solution = int(self.solution[0]) if np.all(self.solution == self.solution[0]) \
                else [int(s) for s in self.solution]
        head = [None if math.isnan(h) else float(h) for h in self.head]
        return deck.river(self.points, self.number, self.name, width=one(self.width),
                          bed_k=one(self.bed_k), bed_thickness=one(self.bed_thickness),
                          depth=one(self.depth), solution=solution, head=head)


ValueSource = Union[float, int, str, None, Tuple[str, str]]


def _is_raster(value: Any) -> bool:
    return isinstance(value, (str, os.PathLike)) and os.path.isfile(os.fspath(value))


def _per_feature(layer: Layer, name: str, value: ValueSource, feature: Feature) -> Optional[float]:
    """A keyword's value for one feature: a constant or an attribute."""
    if value is None:
        return None
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return float(value)
    if isinstance(value, str):
        return layer.value(feature, layer.require(value, f"attribute for {name}"))
    raise GisError(f"{layer.name}: {name} is a number or an attribute name, not {value!r}")


def _thin_and_densify(xy: np.ndarray, grid: MapGrid) -> np.ndarray:
    """Vertices closer than THIN local cells to the one kept before dropped
    (the ends kept), and vertices added along segments longer than SPAN
    local cells."""
    dx, dy = np.diff(grid.x), np.diff(grid.y)

    def local_cell(p: np.ndarray) -> np.ndarray:
        i = np.clip(np.searchsorted(grid.x, p[:, 0], "right") - 1, 0, len(dx) - 1)
        j = np.clip(np.searchsorted(grid.y, p[:, 1], "right") - 1, 0, len(dy) - 1)
        return np.minimum(dx[i], dy[j])

    limit = (THIN * local_cell(xy)).tolist()
    xs, ys = xy[:, 0].tolist(), xy[:, 1].tolist()
    keep = [0]
    kx, ky = xs[0], ys[0]
    for n in range(1, len(xs) - 1):
        if math.hypot(xs[n] - kx, ys[n] - ky) >= limit[n]:
            keep.append(n)
            kx, ky = xs[n], ys[n]
    last = len(xs) - 1
    if len(keep) > 1 and math.hypot(xs[last] - kx, ys[last] - ky) < limit[last]:
        keep.pop()
    keep.append(last)
    p = xy[keep]
    if len(p) < 2:
        return p
    seg = np.diff(p, axis=0)
    length = np.hypot(seg[:, 0], seg[:, 1])
    cell = local_cell((p[1:] + p[:-1]) / 2)
    pieces = np.where(length > SPAN * cell, np.ceil(length / cell), 1).astype(int)
    if np.all(pieces == 1):
        return p
    start = np.repeat(p[:-1], pieces, axis=0)
    step = np.repeat(seg / pieces[:, None], pieces, axis=0)
    k = np.concatenate([np.arange(n) for n in pieces])[:, None]
    return np.vstack([start + k * step, p[-1:]])


def rivers_from_lines(path: PathLike, grid: MapGrid, *, width: ValueSource, bed_k: ValueSource,
                      bed_thickness: ValueSource, depth: ValueSource = None, head: ValueSource = None,
                      head_below: ValueSource = 0.0, solution: ValueSource = None,
                      number: Optional[str] = None, name: Optional[str] = None,
                      layer: Optional[str] = None, first_number: int = 1) -> List[RiverLine]:
    """The rivers of a line layer, clipped to the model area.

    Every keyword is a constant or the name of an attribute of the layer;
    head is also a raster (a path) sampled along the line at every point,
    minus head_below (a constant or an attribute: the water surface below
    the raster's surface), or a pair of attribute names, the heads at the
    line's first and last points (the program interpolates between them).
    Multi-part lines, and lines that the area's outline cuts, give one river
    a part. Vertices closer than a tenth of the local cell to the one kept
    before are dropped, and vertices are added, one a local cell, where a
    segment spans more than two cells. Rivers are numbered from the
    `number` attribute (parts after the first of a feature, and every
    river without it, take the lowest numbers not taken) and named from the `name`
    attribute (the feature's id otherwise)."""
    lyr = read_layer(path, grid.crs, layer=layer, model_coordinates=grid.model_coordinates,
                     kinds=("LineString",), what="river layer")
    number_field = lyr.require(number, "number attribute") if number else None
    name_field = lyr.require(name, "name attribute") if name else None
    head_raster = head if _is_raster(head) and not (isinstance(head, str) and
                                                    head in lyr.fields) else None
    area = grid.area
    rivers: List[RiverLine] = []
    used: set = set()
    pending: List[Tuple[Optional[int], str, np.ndarray, Dict[str, Any]]] = []
    outside = []
    for f in lyr.features:
        clipped = f.geometry.intersection(area)
        parts = [p for p in iter_parts(clipped) if p.geom_type == "LineString" and p.length > 0]
        if not parts:
            outside.append(f.label())
            continue
        values = {k: _per_feature(lyr, k, v, f) for k, v in
                  (("width", width), ("bed_k", bed_k), ("bed_thickness", bed_thickness),
                   ("depth", depth), ("solution", solution))}
        for k in ("width", "bed_k", "bed_thickness"):
            if values[k] is None or not values[k] > 0:
                raise GisError(f"{lyr.name}: {f.label()}: {k} must be positive, not "
                               f"{values[k]}")
        if head_raster is None and isinstance(head, tuple):
            if len(head) != 2:
                raise GisError(f"{lyr.name}: head as attributes is a pair (first, last)")
            values["head_ends"] = tuple(lyr.value(f, lyr.require(h, "head attribute"))
                                        for h in head)
        elif head_raster is None:
            values["head"] = _per_feature(lyr, "head", head, f)
        else:
            values["head_below"] = _per_feature(lyr, "head_below", head_below, f) or 0.0
        base = str(f.attributes.get(name_field)) if name_field else f"feature {f.fid}"
        wanted = int(lyr.value(f, number_field)) if number_field else None
        for n, part in enumerate(parts):
            xy = np.asarray(part.coords)[:, :2] - np.asarray(grid.origin)
            label = base if len(parts) == 1 else f"{base} part {n + 1}"
            pending.append((wanted if n == 0 else None, label.replace(";", ","),
                            _thin_and_densify(xy, grid), values))
            if wanted is not None and n == 0:
                if wanted in used:
                    raise GisError(f"{lyr.name}: {f.label()}: river number {wanted} is taken "
                                   "by an earlier feature")
                used.add(wanted)
    if not pending:
        raise GisError(f"{lyr.name}: every line lies outside the model area")
    if outside:
        warnings.warn(f"{lyr.name}: {', '.join(outside)} outside the model area, left out",
                      stacklevel=2)
    free = first_number
    for wanted, label, pts, values in pending:
        if wanted is None:
            while free in used:
                free += 1
            wanted = free
            used.add(free)
        n = len(pts)

        def full(v: Optional[float]) -> np.ndarray:
            return np.full(n, np.nan if v is None else v)
        if head_raster is not None:
            h = sample_points(head_raster, grid, pts[:, 0], pts[:, 1]) - values["head_below"]
            if not np.isfinite(h[[0, -1]]).all():
                raise GisError(f"{os.fspath(head_raster)}: no head at an end of river "
                               f"{wanted} {label}")
        elif "head_ends" in values:
            h = full(None)
            h[0], h[-1] = values["head_ends"]
        else:
            h = full(values["head"])
        sol = values["solution"]
        rivers.append(RiverLine(
            number=wanted, name=label, points=pts, width=full(values["width"]),
            bed_k=full(values["bed_k"]), bed_thickness=full(values["bed_thickness"]),
            depth=full(values["depth"]) if values["depth"] is not None else full(0.0),
            head=h, solution=None if sol is None else np.full(n, int(sol))))
    return rivers


