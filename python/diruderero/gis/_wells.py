"""Wells from a table: wells_from_table()."""

from __future__ import annotations

import csv
import math
import os
import warnings
from dataclasses import dataclass, field
from typing import Any, Dict, List, Optional, Tuple, Union

import numpy as np

from ._grid import MapGrid
from ._layers import GisError, PathLike, Transform, read_layer, to_crs
from ._raster import sample_points


@dataclass
class WellRecord:
    """One well of the deck: number, name, local x, y, diameter, screens
    as (bottom, top) elevations, and the rate of each period index
    (positive pumping, negative injection)."""

    number: int
    name: str
    x: float
    y: float
    diameter: float
    screens: List[Tuple[float, float]]
    rates: Dict[int, float] = field(default_factory=dict)
    solution: Optional[int] = None

    def add_to(self, deck: Any, period: int = 0) -> Any:
        """The WELL block of period `period` (the first: the whole well;
        later: the number and the rate) in `deck`."""
        rate = self.rates.get(period)
        if period == 0:
            if rate is None:
                raise GisError(f"well {self.number} {self.name}: no rate in the first period")
            return deck.well(self.number, self.x, self.y, self.name, diameter=self.diameter,
                             elevations=self.screens,
                             pumping=rate if rate >= 0 else None,
                             injection=-rate if rate < 0 else None,
                             solution=self.solution if rate < 0 else None)
        if rate is None:
            return deck
        return deck.well(self.number, pumping=rate if rate >= 0 else None,
                         injection=-rate if rate < 0 else None,
                         solution=self.solution if rate < 0 else None)


Column = Union[str, float, int, None]
#: The key of a row's label (its line or feature) in the rows read.
LABEL = "\0label"


def _rows(path: PathLike, model_crs: Any, model_coordinates: bool, x: str, y: str, crs: Any,
          layer: Optional[str]) -> Tuple[str, List[Dict[str, Any]], np.ndarray, np.ndarray]:
    """The table's rows and their map coordinates in the model's system."""
    name = os.fspath(path)
    if not os.path.exists(name):
        raise GisError(f"{name}: well table not found")
    if name.lower().endswith(".csv"):
        with open(name, newline="", encoding="utf-8-sig") as f:
            rows = list(csv.DictReader(f))
        if not rows:
            raise GisError(f"{name}: the table has no rows")
        fields = list(rows[0])
        for col in (x, y):
            if col not in fields:
                raise GisError(f"{name}: no column {col!r}; the columns are {', '.join(fields)}")
        if crs is None and not model_coordinates:
            raise GisError(f"{name}: a CSV table has no reference system: give crs= (the "
                           "system of its coordinates), or declare model coordinates")
        source = to_crs(crs, f"the reference system of {name}") if crs is not None else None
        xs, ys = [], []
        for n, r in enumerate(rows, start=2):
            try:
                xs.append(float(r[x]))
                ys.append(float(r[y]))
            except (TypeError, ValueError):
                raise GisError(f"{name}: line {n}: coordinates {r[x]!r}, {r[y]!r} are not "
                               "numbers") from None
        mx, my = Transform(source, model_crs).points(np.array(xs), np.array(ys))
        for n, r in enumerate(rows, start=2):
            r[LABEL] = f"line {n}"
        return name, rows, np.asarray(mx), np.asarray(my)
    lyr = read_layer(path, model_crs, layer=layer, model_coordinates=model_coordinates,
                     kinds=("Point",), what="well layer")
    rows = []
    for f in lyr.features:
        r = dict(f.attributes)
        r[LABEL] = f.label()
        rows.append(r)
    mx = np.array([f.geometry.representative_point().x for f in lyr.features])
    my = np.array([f.geometry.representative_point().y for f in lyr.features])
    return lyr.name, rows, mx, my


def table_points(path: PathLike, model_crs: Any, x: str = "x", y: str = "y", crs: Any = None,
                 model_coordinates: bool = False) -> List[Any]:
    """The locations of a well table's rows (a CSV table or a point layer)
    as shapely points in the model's map coordinates (for refining a grid
    around them before it exists)."""
    import shapely.geometry
    _, _, mx, my = _rows(path, model_crs, model_coordinates, x, y, crs, None)
    return [shapely.geometry.Point(a, b) for a, b in zip(mx, my)]


def _value(table: str, row: Dict[str, Any], column: Column, what: str,
           required: bool = True) -> Optional[float]:
    if column is None:
        return None
    if isinstance(column, (int, float)) and not isinstance(column, bool):
        return float(column)
    if column not in row:
        fields = [k for k in row if k != LABEL]
        raise GisError(f"{table}: no column {column!r} for {what}; the columns are "
                       f"{', '.join(fields)}")
    v = row[column]
    if v is None or (isinstance(v, str) and not v.strip()):
        if required:
            raise GisError(f"{table}: {row[LABEL]}: {what} ({column}) is empty")
        return None
    try:
        out = float(v)
    except (TypeError, ValueError):
        raise GisError(f"{table}: {row[LABEL]}: {what} ({column}) is {v!r}, not a "
                       "number") from None
    if not math.isfinite(out):
        raise GisError(f"{table}: {row[LABEL]}: {what} ({column}) is {v!r}")
    return out


def wells_from_table(path: PathLike, grid: MapGrid, *, x: str = "x", y: str = "y",
                     top: Column = None, bottom: Column = None,
                     depths: Optional[Tuple[Column, Column]] = None, lsd: Any = None,
                     diameter: Column = None, rates: Dict[int, Column],
                     name: Optional[str] = None, number: Optional[str] = None,
                     solution: Column = None, crs: Any = None,
                     aquifer_top: Optional[np.ndarray] = None,
                     aquifer_base: Optional[np.ndarray] = None,
                     outside: str = "error", layer: Optional[str] = None) -> List[WellRecord]:
    """The wells of a CSV table (columns x and y, in `crs`) or a point
    layer.

    The screen is given by `top` and `bottom` (elevations) or by `depths`
    (top and bottom depths below `lsd`: a column, a constant, or a raster
    path such as a DEM sampled at the well); `diameter` a column or a
    constant; `rates` maps a period index (0 the first) to a column or a
    constant, positive pumping, negative injection (which needs
    `solution`); an empty cell in a later period keeps the rate. Wells
    outside the model area's active elements are reported by name (an
    error, or with outside="drop" a warning and left out); screens above
    `aquifer_top` or below `aquifer_base` (plan element arrays) or beyond
    the grid's elevations are errors, all named at once."""
    table, rows, mx, my = _rows(path, grid.crs, grid.model_coordinates, x, y, crs, layer)
    if top is None and bottom is None and depths is None:
        raise GisError(f"{table}: the screens need top= and bottom= or depths=")
    if diameter is None:
        raise GisError(f"{table}: the wells need diameter= (a column or a constant)")
    lx, ly = grid.to_local(mx, my)
    i, j = grid.locate(lx, ly)
    lsd_values = None
    if depths is not None and isinstance(lsd, (str, os.PathLike)) and \
            os.path.isfile(os.fspath(lsd)) and not (rows and lsd in rows[0]):
        lsd_values = sample_points(lsd, grid, lx, ly)
    wells: List[WellRecord] = []
    out_of_area, screen_faults = [], []
    next_number = 1
    numbers = set()
    for n, row in enumerate(rows):
        label = row[LABEL]
        wname = str(row.get(name) or "").strip() if name else ""
        if name and name not in row:
            raise GisError(f"{table}: no column {name!r} for the names")
        wname = (wname or label).replace(";", ",")
        if number:
            wnum = int(_value(table, row, number, "the well number"))  # type: ignore[arg-type]
        else:
            while next_number in numbers:
                next_number += 1
            wnum = next_number
        if wnum in numbers:
            raise GisError(f"{table}: {label}: well number {wnum} is taken by an earlier well")
        numbers.add(wnum)
        if i[n] < 0 or not grid.active[j[n], i[n]]:
            out_of_area.append(f"{wname} ({label}, at {mx[n]:.1f} {my[n]:.1f})")
            continue
        if depths is not None:
            land = float(lsd_values[n]) if lsd_values is not None else \
                _value(table, row, lsd, "the land surface (lsd)")
            if land is None or not math.isfinite(land):
                raise GisError(f"{table}: {label}: {wname}: no land surface elevation")
            d1 = _value(table, row, depths[0], "the screen's top depth")
            d2 = _value(table, row, depths[1], "the screen's bottom depth")
            screen = (land - max(d1, d2), land - min(d1, d2))  # type: ignore[type-var]
        else:
            t = _value(table, row, top, "the screen's top")
            b = _value(table, row, bottom, "the screen's bottom")
            screen = (min(t, b), max(t, b))  # type: ignore[type-var]
        limits = [(grid.z[0], grid.z[-1], "the grid")]
        if aquifer_base is not None and np.isfinite(aquifer_base[j[n], i[n]]):
            limits.append((aquifer_base[j[n], i[n]], math.inf, "the aquifer base"))
        if aquifer_top is not None and np.isfinite(aquifer_top[j[n], i[n]]):
            limits.append((-math.inf, aquifer_top[j[n], i[n]], "the aquifer top"))
        for lo, hi, what in limits:
            if screen[0] < lo - 1e-9 or screen[1] > hi + 1e-9:
                screen_faults.append(f"{wname} ({label}: screen {screen[0]:g} to "
                                     f"{screen[1]:g}, beyond {what})")
                break
        dia = _value(table, row, diameter, "the diameter")
        if not dia > 0:  # type: ignore[operator]
            raise GisError(f"{table}: {label}: {wname}: the diameter must be positive")
        sol = _value(table, row, solution, "the solution", required=False)
        w = WellRecord(wnum, wname, float(lx[n]), float(ly[n]), float(dia),  # type: ignore
                       [screen], solution=None if sol is None else int(sol))
        for period, column in sorted(rates.items()):
            r = _value(table, row, column, f"the rate of period {period + 1}",
                       required=period == 0)
            if r is not None:
                w.rates[period] = r
        if w.rates.get(0, 0) < 0 and w.solution is None:
            raise GisError(f"{table}: {label}: {wname} injects but has no solution")
        wells.append(w)
    if out_of_area:
        text = f"{table}: wells outside the model's active area: {'; '.join(out_of_area)}"
        if outside != "drop":
            raise GisError(text)
        warnings.warn(text + " (left out)", stacklevel=2)
    if screen_faults:
        raise GisError(f"{table}: screens beyond the aquifer: {'; '.join(screen_faults)}")
    return wells
