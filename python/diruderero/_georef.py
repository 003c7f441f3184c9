"""Where a deck lies on the map: the origin and reference system comment
lines that diruderero.gis writes into a deck.

    # origin: 512000 6700000
    # crs: EPSG:3067
    # crs_name: ETRS89 / TM35FIN(E,N)

The deck's coordinates are local: map coordinates minus the origin.
"""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Any, Optional, Tuple

import numpy as np


@dataclass(frozen=True)
class Georeference:
    """The origin (map coordinates of the deck's x = 0, y = 0) and the
    reference system (as written: EPSG:nnnn, or WKT) of a deck."""

    origin: Tuple[float, float]
    crs: Optional[str]
    crs_name: Optional[str] = None

    def to_map(self, x: Any, y: Any) -> Tuple[np.ndarray, np.ndarray]:
        """Map coordinates of the deck's x and y."""
        return np.asarray(x, float) + self.origin[0], np.asarray(y, float) + self.origin[1]

    def to_local(self, x: Any, y: Any) -> Tuple[np.ndarray, np.ndarray]:
        """The deck's x and y of map coordinates."""
        return np.asarray(x, float) - self.origin[0], np.asarray(y, float) - self.origin[1]


def parse(text: str) -> Optional[Georeference]:
    """The georeference of a deck's text: its comment lines before the first
    keyword block; None when it has no origin line."""
    origin = crs = name = None
    for line in text.splitlines():
        s = line.strip()
        if not s:
            continue
        if not s.startswith("#"):
            break
        body = s[1:].strip()
        key, _, value = body.partition(":")
        key = key.strip().lower()
        value = value.strip()
        if key == "origin":
            parts = value.split()
            if len(parts) == 2:
                try:
                    origin = (float(parts[0]), float(parts[1]))
                except ValueError:
                    origin = None
        elif key == "crs" and value:
            crs = value
        elif key == "crs_name" and value:
            name = value
    return Georeference(origin, crs, name) if origin is not None else None


def read(path: "os.PathLike[str] | str") -> Optional[Georeference]:
    """The georeference of a data file (None when it has none)."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            head = []
            for line in f:
                head.append(line)
                s = line.strip()
                if s and not s.startswith("#"):
                    break
    except OSError:
        return None
    return parse("".join(head))
