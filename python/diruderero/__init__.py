"""DIRUDERERO from Python.

load(prefix, database=None, directory=None)
    reads, accumulates and checks a deck exactly as the program does and
    returns a Model: the grid, numpy arrays of every element and node
    value, the periods, wells and rivers, and the diagnostics. No file is
    written.
Deck()
    builds a deck from Python values (numbers, linear definitions, numpy
    arrays) block by block; Deck.write(directory, prefix) writes
    PREFIX.trans.dat and its property files.
run(prefix, database=None, directory=None)
    runs the whole program (PREFIX.log and Kalvo.tmp written) and returns
    its exit status, console text and diagnostics.

read_data_file(path)
    reads every record of a data file (Kalvo.tmp) back, in its own (SI)
    units.

Every value is in the user's units, those of the deck's UNITS block.
"""

from ._core import version as __version__
from ._data_file import DataFile, DataFileError, read_data_file
from ._deck import Deck, Linear, linear, uniform
from ._model import (BC_CODES, SOLUTION_TYPES, BoundaryValues, Diagnostic, Grid, Mix, Model,
                     Period, River, RiverPiece, RunResult, Unit, Well, load, run)

__all__ = [
    "BC_CODES", "SOLUTION_TYPES", "BoundaryValues", "DataFile", "DataFileError", "Deck",
    "Diagnostic", "Grid", "Linear", "read_data_file",
    "Mix", "Model", "Period", "River", "RiverPiece", "RunResult", "Unit", "Well", "linear",
    "load", "run", "uniform", "__version__",
]
