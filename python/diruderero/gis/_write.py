"""Writing a deck placed on the map: write_deck()."""

from __future__ import annotations

import os
from typing import Any, List

from ._grid import MapGrid


def write_deck(deck: Any, grid: MapGrid, directory: Any, prefix: str) -> List[str]:
    """Deck.write, with the grid's origin and reference system as comment
    lines at the top of the data file (read back by diruderero.load() as
    Model.georeference): the deck's x and y are the map's minus the
    origin. Returns the paths written."""
    written = deck.write(directory, prefix)
    path = os.path.join(os.fspath(directory), f"{prefix}.trans.dat")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    # After the two lines that say what the file is.
    at = 2 if len(lines) >= 2 and lines[0].startswith("#") and lines[1].startswith("#") else 0
    place = ["# The deck's x and y are map coordinates minus the origin:"]
    place += ["# " + line for line in grid.georeference_lines()]
    lines[at:at] = place
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return written
