"""The data file read back: every record of Kalvo.tmp in the file's own
units (SI; times and rates per model time unit)."""

from __future__ import annotations

import os
from typing import Any, Dict, Tuple

import numpy as np

from . import _core
from ._model import Grid, Unit

DataFileError = _core.DataFileError


class Records(dict):
    """A record group: a dict whose keys are also attributes."""

    def __getattr__(self, name: str) -> Any:
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None


def _records(value: Any) -> Any:
    if isinstance(value, dict):
        return Records({k: _records(v) for k, v in value.items()})
    if isinstance(value, list):
        return [_records(v) for v in value]
    return value


def _nearest(nodes: np.ndarray, values: np.ndarray) -> np.ndarray:
    """The index of the node nearest to each value."""
    if len(nodes) < 2:
        return np.zeros(len(values), dtype=np.int64)
    at = np.clip(np.searchsorted(nodes, values), 1, len(nodes) - 1)
    lower_closer = np.abs(values - nodes[at - 1]) <= np.abs(nodes[at] - values)
    return np.where(lower_closer, at - 1, at)


class DataFile:
    """What read_data_file() returns.

    grid: the node coordinates (m), a Grid as load() gives. The records as the file holds them:
    read1, axes, fluid, media (one value a porous-media zone, with the
    zones' boxes), wells, bc, ic, calculation, output and periods (one
    READ3 set each), each a dict whose keys are also attributes. Node
    arrays are shaped (nz, ny, nx). element(name) places a media array
    on the elements, (nz-1, ny-1, nx-1), NaN where no zone is.
    """

    def __init__(self, raw: Dict[str, Any]):
        self._raw = _records(raw)
        axes = self._raw["axes"]
        # The grid of load(), in the file's metres.
        metres = Unit(None, "m", 1.0)
        self.grid = Grid(*(np.asarray(a["nodes"], dtype=float) for a in axes),
                         {"horizontal_grid": metres, "vertical_grid": metres})
        for key, value in self._raw.items():
            if key != "axes":
                setattr(self, key, value)
        self.axes = axes

    def element_indices(self) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
        """(k, j, i) of the element each media zone covers."""
        boxes = np.asarray(self.media["zones"], dtype=float).reshape(-1, 6)
        i = _nearest(self.grid.x, boxes[:, 0])
        j = _nearest(self.grid.y, boxes[:, 2])
        k = _nearest(self.grid.z, boxes[:, 4])
        return k, j, i

    def element(self, name: str) -> np.ndarray:
        """A media array (kx, ky, kz, porosity, abpm, alpha_longitudinal,
        alpha_horizontal, alpha_vertical) on the elements."""
        values = np.asarray(self.media[name], dtype=float)
        out = np.full(self.grid.element_shape, np.nan)
        if len(values):
            k, j, i = self.element_indices()
            out[k, j, i] = values
        return out

    def __repr__(self) -> str:
        return (f"<diruderero.DataFile {self._raw['name']!r} nodes(nz, ny, nx)={self.grid.shape} "
                f"periods={len(self.periods)} wells={len(self.wells)}>")


def read_data_file(path: os.PathLike | str) -> DataFile:
    """Reads every record of a data file (Kalvo.tmp) into a DataFile, in the
    file's own units. Raises DataFileError (a ValueError; args: message,
    line, record) when the file is not a data file as the program writes
    it (a record missing, a count that disagrees, a value that does not
    convert), OSError when it cannot be read."""
    return DataFile(_core.read_data_file(os.fspath(path)))
