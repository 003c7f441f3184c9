"""The model as the program sees it: load() and the classes of its result."""

from __future__ import annotations

import errno
import os
from dataclasses import dataclass, field
from typing import Dict, List, NamedTuple, Optional, Tuple, Union

import numpy as np

from . import _core, _georef

PathLike = Union[str, "os.PathLike[str]"]

#: The boundary kind codes of the node and face arrays, with their names.
BC_CODES: Dict[int, str] = {2: "none", 8: "specified", 9: "flux", 10: "leaky"}
#: The boundary solution type codes, with their names.
SOLUTION_TYPES: Dict[int, str] = {2: "none", 12: "fixed", 13: "associated"}


def _directory_arg(directory: Optional[PathLike]) -> Optional[bytes]:
    """The directory a run takes its files in, as the core takes it: the
    core opens it and never changes the process's working directory, so
    that runs of several threads each have their own."""
    if directory is None:
        return None
    return os.fsencode(os.path.abspath(os.fspath(directory)))


_DATA_FILE_SUFFIX = ".trans.dat"


def _split_prefix(prefix: PathLike,
                  directory: Optional[PathLike]) -> Tuple[str, Optional[PathLike]]:
    """The prefix and directory of a deck named as diruderero-check takes
    it: PREFIX, DIR/PREFIX, PREFIX.trans.dat or DIR/PREFIX.trans.dat (DIR
    taken relative to `directory` when both are given)."""
    if isinstance(prefix, os.PathLike):
        prefix = os.fspath(prefix)
    if not isinstance(prefix, str):
        raise ValueError(f"a prefix is one word without blanks, not {prefix!r}")
    head, tail = os.path.split(prefix)
    if tail.endswith(_DATA_FILE_SUFFIX) and len(tail) > len(_DATA_FILE_SUFFIX):
        tail = tail[:-len(_DATA_FILE_SUFFIX)]
    if head:
        directory = os.path.join(os.fspath(directory), head) if directory is not None else head
    return tail, directory


def _check_prefix(prefix: str, directory: Optional[PathLike]) -> str:
    """The data file of `prefix`; FileNotFoundError when it does not exist."""
    if not isinstance(prefix, str) or not prefix or prefix.split() != [prefix]:
        raise ValueError(f"a prefix is one word without blanks, not {prefix!r}")
    name = prefix + _DATA_FILE_SUFFIX
    path = os.path.join(os.fspath(directory), name) if directory is not None else name
    if not os.path.isfile(path):
        raise FileNotFoundError(errno.ENOENT, "No flow and transport data file", path)
    return path


def _check_database(database: Optional[str]) -> None:
    if database is not None and (not isinstance(database, str) or database.split() != [database]):
        raise ValueError(f"a database file name is one word without blanks, not {database!r}")


@dataclass(frozen=True)
class Diagnostic:
    """One error or warning of a run, as the program reports it.

    severity: "error" or "warning"; counted: the error is one of the input
    errors the run counts, which end the run with status 1 at the end of
    the stage (read, accumulate, check) that found them; an error that is
    not counted, and a counted error of the write stage, leave the status
    0 (Model.ok and RunResult.ok are False all the same); message: the text after "ERROR: " or
    "WARNING: "; stage: "start", "read", "accumulate", "check", "write" or
    "end"; file and line: where it comes from (the 1-based line where the
    input line that caused it begins; None when it belongs to no line,
    as in the check program's JSON form); notes: explanations that
    follow it.
    """

    severity: str
    counted: bool
    message: str
    stage: str
    file: str
    line: Optional[int]
    notes: Tuple[str, ...] = ()

    def __str__(self) -> str:
        where = f"{self.file}:{self.line}: " if self.file and self.line else ""
        return f"{where}{self.severity}: {self.message}"


def _diagnostics(raw: list) -> List[Diagnostic]:
    return [Diagnostic(d["severity"], bool(d["counted"]), d["message"], d["stage"], d["file"],
                       int(d["line"]) if d["line"] else None, tuple(d["notes"]))
            for d in raw]


@dataclass(frozen=True)
class Unit:
    """The unit of one kind of quantity: the word of the UNITS block (None
    when not given), the SI unit and the factor from it to SI (None while
    not converted)."""

    input: Optional[str]
    si: str
    input_to_si: Optional[float]


class Mix(NamedTuple):
    """Chemistry numbers of every node: the first and second definition
    numbers (-1 for none) and the fraction of the first (NaN where never
    given)."""

    i1: np.ndarray
    i2: np.ndarray
    f1: np.ndarray


@dataclass
class Grid:
    """The grid: node coordinates along each axis, in the user's units
    (x and y in the UNITS horizontal_grid unit, z in vertical_grid).

    shape is (nz, ny, nx), the shape of every node array; element arrays
    have shape (nz-1, ny-1, nx-1). Node n = i + j*nx + k*nx*ny is
    array[k, j, i]. units maps each kind of quantity (time,
    horizontal_grid, vertical_grid, head, hydraulic_conductivity,
    specific_storage, dispersivity, leaky_hydraulic_conductivity,
    leaky_thickness, flux, well_diameter, well_flow_rate, river_bed_k,
    river_bed_thickness) to its Unit.
    """

    x: np.ndarray
    y: np.ndarray
    z: np.ndarray
    units: Dict[str, Unit]

    @property
    def shape(self) -> Tuple[int, int, int]:
        return (len(self.z), len(self.y), len(self.x))

    @property
    def element_shape(self) -> Tuple[int, int, int]:
        return tuple(max(n - 1, 0) for n in self.shape)  # type: ignore[return-value]

    def node_index(self, node: np.ndarray) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
        """(k, j, i) indices of node numbers."""
        return np.unravel_index(np.asarray(node), self.shape)  # type: ignore[return-value]

    def element_centres(self) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
        """The element centres along x, y and z."""
        return tuple((a[1:] + a[:-1]) / 2 for a in (self.x, self.y, self.z))  # type: ignore


@dataclass
class BoundaryValues:
    """The faces of one boundary kind in one period, one entry a face.

    node: node numbers; face: 0 x, 1 y, 2 z (flux and leaky only); head
    (specified and leaky, head units), flux (flux units), k and thickness
    (leaky: leaky_hydraulic_conductivity and leaky_thickness units), NaN
    where never given; solution_type: 12 fixed, 13 associated, 2 none;
    solution: the boundary solution mix.
    """

    kind: str
    shape: Tuple[int, int, int]
    node: np.ndarray
    solution_type: np.ndarray
    solution: Mix
    face: Optional[np.ndarray] = None
    head: Optional[np.ndarray] = None
    flux: Optional[np.ndarray] = None
    k: Optional[np.ndarray] = None
    thickness: Optional[np.ndarray] = None

    def __len__(self) -> int:
        return len(self.node)

    def on_grid(self, name: str, face: Optional[int] = None) -> np.ndarray:
        """A node array (nz, ny, nx) of one field ("head", "flux", "k",
        "thickness"), NaN at nodes without such a face; `face` keeps the
        faces of one axis only (0 x, 1 y, 2 z)."""
        values = getattr(self, name)
        if values is None:
            raise ValueError(f"{self.kind} boundaries have no {name}")
        out = np.full(self.shape, np.nan)
        keep = slice(None) if face is None or self.face is None else self.face == face
        out.reshape(-1)[self.node[keep]] = values[keep]
        return out


def _boundary(kind: str, shape: Tuple[int, int, int], raw: dict) -> BoundaryValues:
    return BoundaryValues(
        kind=kind, shape=shape, node=raw["node"], solution_type=raw["solution_type"],
        solution=Mix(raw["solution_i1"], raw["solution_i2"], raw["solution_f1"]),
        face=raw.get("face"), head=raw.get("head"), flux=raw.get("flux"), k=raw.get("k"),
        thickness=raw.get("thickness"))


@dataclass
class Period:
    """What one simulation period holds after its checks.

    time_step and time_end are in the UNITS time unit (time_step_unit and
    time_end_unit: the unit word given with them, empty when none); specified, flux and leaky hold the
    boundary values of the period, every face slot of each kind: flux and
    leaky also list the faces of nodes whose boundary type is specified
    (bc_type 8), which the specified value takes, so their lengths can be
    more than the numbers of flux and leaky faces of Kalvo.tmp (READ1, and
    diruderero-check --summary), which leave those out; well_rates and well_solutions map each
    well number to its rate (well_flow_rate units, negative when pumping,
    positive when injecting, NaN when never given) and injected solution
    (-1 for none); river_heads and river_solutions map each river number to
    an array of one value per river point.
    """

    index: int
    time_step: float
    time_end: float
    time_step_unit: str
    time_end_unit: str
    specified: BoundaryValues
    flux: BoundaryValues
    leaky: BoundaryValues
    well_rates: Dict[int, float]
    well_solutions: Dict[int, int]
    river_heads: Dict[int, np.ndarray]
    river_solutions: Dict[int, np.ndarray]


@dataclass
class Well:
    """One well: number, description, location x, y (horizontal grid
    units), diameter, radius (well_diameter units; NaN when not given), lsd
    (land surface datum, vertical units), screens as (top, bottom)
    elevations, lowest first, and the nodes its screens reach: node
    numbers, the screened fraction of each node's cell and the screened
    lengths above and below the node. rates and solutions hold one entry a
    period."""

    number: int
    description: str
    x: float
    y: float
    diameter: float
    radius: float
    lsd: float
    allocate_by_pressure_and_mobility: bool
    screens: np.ndarray
    nodes: np.ndarray
    fraction: np.ndarray
    upper_length: np.ndarray
    lower_length: np.ndarray
    rates: List[float] = field(default_factory=list)
    solutions: List[int] = field(default_factory=list)


@dataclass
class River:
    """One river: number, description, and per point: x, y (horizontal
    grid units), width, bed_k (river_bed_k units), bed_thickness
    (river_bed_thickness units), depth, bottom (vertical units; NaN where
    not given), solution (-1 none). heads and solutions hold one array a
    period (heads in head units, interpolated between the given ones)."""

    number: int
    description: str
    x: np.ndarray
    y: np.ndarray
    width: np.ndarray
    bed_k: np.ndarray
    bed_thickness: np.ndarray
    depth: np.ndarray
    bottom: np.ndarray
    solution: np.ndarray
    heads: List[np.ndarray] = field(default_factory=list)
    solutions: List[np.ndarray] = field(default_factory=list)

    @property
    def points(self) -> np.ndarray:
        """The river's points as an (n, 2) array of x, y."""
        return np.column_stack([self.x, self.y])


@dataclass
class RiverPiece:
    """The piece of one river segment inside one top-layer node's cell:
    node number, river (position in model.rivers), point (the segment's
    first point), plan area (square horizontal units), weight of the
    segment's first point, and the outline: polygon, the first contour as
    an (n, 2) array, and contours, every contour."""

    node: int
    river: int
    point: int
    area: float
    weight: float
    contours: List[np.ndarray]

    @property
    def polygon(self) -> np.ndarray:
        return self.contours[0] if self.contours else np.empty((0, 2))


class Model:
    """What the program made of a deck: load() returns one.

    status is the program's exit status for the deck (0 for a clean run, 1
    when counted errors stopped it); ok is True when the status is 0 and no
    error was reported, counted or not (as diruderero-check exits 0): an
    error that is not counted leaves the status 0 and makes ok False.
    diagnostics lists every error and warning. Every value is in the
    user's units, as the UNITS block gives them (grid.units), not in the SI
    units of Kalvo.tmp.

    Element arrays, shape (nz-1, ny-1, nx-1), NaN where never given:
    active (bool), kx, ky, kz, porosity, specific_storage,
    longitudinal_dispersivity, horizontal_dispersivity,
    vertical_dispersivity.

    Node arrays, shape (nz, ny, nx): node_active (bool, a corner of an
    active element), initial_head (NaN where never given),
    initial_chemistry (a dict of Mix: "solution", and "equilibrium_phases",
    "exchange", "surface", "gas_phase", "solid_solutions", "kinetics" where
    given), bc_type (the node's boundary kind code, BC_CODES), bc_face_type
    (shape (3, nz, ny, nx): the kind of the x, y and z face slots; a
    specified value uses the x slot), print_chemistry and
    print_xyz_chemistry (bool).

    periods, wells, rivers and river_pieces hold the rest. When the first
    period has errors, grid and the arrays are None and the lists empty.

    Text (the title, descriptions, messages, the console) keeps every byte
    of the deck: bytes that are not UTF-8 are lone surrogates, as in file
    names ("surrogateescape"); text.encode("utf-8", "surrogateescape")
    gives the deck's bytes back.
    """

    grid: Optional[Grid]
    settings: Dict[str, object]
    #: Where the deck lies on the map (its origin and reference system
    #: comment lines, which diruderero.gis writes), None when not given.
    georeference: Optional[_georef.Georeference] = None

    def __init__(self, raw: dict, prefix: str, database: Optional[str],
                 directory: str) -> None:
        self.prefix = prefix
        self.database = database
        self.directory = directory
        self.status: int = int(raw["status"])
        self.console: str = raw["console"]
        self.diagnostics: List[Diagnostic] = _diagnostics(raw["diagnostics"])
        self.ok: bool = self.status == 0 and not self.errors
        self.grid = None
        self.settings = {}
        self.periods: List[Period] = []
        self.wells: List[Well] = []
        self.rivers: List[River] = []
        self.river_pieces: List[RiverPiece] = []
        self.initial_chemistry: Dict[str, Mix] = {}
        for name in ("active", *_core.element_properties, "node_active", "initial_head",
                     "bc_type", "bc_face_type", "print_chemistry", "print_xyz_chemistry"):
            setattr(self, name, None)
        if "grid" not in raw:
            return
        g = raw["grid"]
        units = {k: Unit(v["input"], v["si"], v["input_to_si"]) for k, v in raw["units"].items()}
        self.grid = Grid(g["x"], g["y"], g["z"], units)
        self.settings = dict(raw["settings"])
        for name, values in raw["elements"].items():
            setattr(self, name, values)
        nodes = raw["nodes"]
        self.node_active = nodes["active"]
        for name in ("initial_head", "bc_type", "bc_face_type", "print_chemistry",
                     "print_xyz_chemistry"):
            setattr(self, name, nodes[name])
        self.initial_chemistry = {k: Mix(v["i1"], v["i2"], v["f1"])
                                  for k, v in raw["initial_chemistry"].items()}
        for w in raw["wells"]:
            self.wells.append(Well(
                w["number"], w["description"], w["x"], w["y"], w["diameter"], w["radius"],
                w["lsd"], w["allocate_by_pressure_and_mobility"], w["screens"], w["node"],
                w["fraction"], w["upper_length"], w["lower_length"]))
        for r in raw["rivers"]:
            self.rivers.append(River(
                r["number"], r["description"], r["x"], r["y"], r["width"], r["bed_k"],
                r["bed_thickness"], r["depth"], r["bottom"], r["solution"]))
        for p in raw["river_pieces"]:
            self.river_pieces.append(RiverPiece(p["node"], p["river"], p["point"], p["area"],
                                                p["weight"], list(p["contours"])))
        shape = self.grid.shape
        wells = {w.number: w for w in self.wells}
        rivers = {r.number: r for r in self.rivers}
        for i, p in enumerate(raw["periods"]):
            period = Period(
                index=i, time_step=p["time_step"], time_end=p["time_end"],
                time_step_unit=p["time_step_unit"], time_end_unit=p["time_end_unit"],
                specified=_boundary("specified", shape, p["specified"]),
                flux=_boundary("flux", shape, p["flux"]),
                leaky=_boundary("leaky", shape, p["leaky"]),
                well_rates={w["number"]: w["rate"] for w in p["wells"]},
                well_solutions={w["number"]: w["solution"] for w in p["wells"]},
                river_heads={r["number"]: r["head"] for r in p["rivers"]},
                river_solutions={r["number"]: r["solution"] for r in p["rivers"]})
            self.periods.append(period)
            for number, rate in period.well_rates.items():
                if number in wells:
                    wells[number].rates.append(rate)
                    wells[number].solutions.append(period.well_solutions[number])
            for number, heads in period.river_heads.items():
                if number in rivers:
                    rivers[number].heads.append(heads)
                    rivers[number].solutions.append(period.river_solutions[number])

    @property
    def errors(self) -> List[Diagnostic]:
        """The diagnostics that are errors."""
        return [d for d in self.diagnostics if d.severity == "error"]

    @property
    def warnings(self) -> List[Diagnostic]:
        """The diagnostics that are warnings."""
        return [d for d in self.diagnostics if d.severity == "warning"]

    @property
    def title(self) -> str:
        """The TITLE text."""
        return str(self.settings.get("title", ""))

    def write_preview(self, path: PathLike) -> List[str]:
        """Writes the model preview, the files of diruderero-preview named
        after PATH: for every simulation period N, PATH_N.vtr (the grid
        with its element, node and boundary arrays), PATH_N.rivers.vtp,
        PATH_N.wells.vtp and PATH_N.well_nodes.vtp, and the ParaView
        collections PATH.pvd, PATH.rivers.pvd, PATH.wells.pvd and
        PATH.well_nodes.pvd that give each period's file its end time;
        PATH's directory is made when missing. The deck is read again from
        where it was loaded. Returns the names written; raises RuntimeError
        when the deck has errors or a file cannot be written.
        """
        out = os.path.abspath(os.fspath(path))
        _check_prefix(self.prefix, self.directory)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        raw = _core.write_preview(os.fsencode(self.prefix), _encoded(self.database),
                                  os.fsencode(out), _directory_arg(self.directory))
        if raw["status"] != 0:
            messages = "; ".join(d.message for d in _diagnostics(raw["diagnostics"])
                                 if d.severity == "error")
            raise RuntimeError(f"no preview written: {messages}")
        return list(raw["files"])

    def write_report(self, path: PathLike) -> str:
        """Writes the model's report, one self-contained HTML page (the
        summary, the messages, plan views, sections and a 3-D view of every
        period), to PATH, as diruderero-report does; PATH's directory is
        made when missing. The deck is read again from where it was loaded.
        A deck with errors still gets its page, with its messages. Returns
        the path written; raises OSError when the page cannot be written."""
        out = os.path.abspath(os.fspath(path))
        _check_prefix(self.prefix, self.directory)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        raw = _core.write_report(os.fsencode(self.prefix), _encoded(self.database),
                                 os.fsencode(out), _directory_arg(self.directory))
        if not raw["written"]:
            raise OSError(errno.EIO, f"the report was not written: {raw['why']}", out)
        return out

    def __repr__(self) -> str:
        shape = self.grid.shape if self.grid is not None else None
        return (f"<diruderero.Model {self.prefix!r} ok={self.ok} nodes(nz, ny, nx)={shape} "
                f"periods={len(self.periods)} wells={len(self.wells)} rivers={len(self.rivers)} "
                f"errors={len(self.errors)} warnings={len(self.warnings)}>")


def _encoded(database: Optional[str]) -> Optional[bytes]:
    return os.fsencode(database) if database is not None else None


def load(prefix: str, database: Optional[str] = None,
         directory: Optional[PathLike] = None) -> Model:
    """Reads, accumulates and checks every simulation period of the deck
    PREFIX.trans.dat exactly as the program does, and writes no file (no
    log, no Kalvo.tmp).

    prefix: the deck's prefix, or its path (DIR/PREFIX), or the data
    file's name (PREFIX.trans.dat, DIR/PREFIX.trans.dat) as
    diruderero-check takes it: DIR is then the deck's directory; database:
    the database file (kalvo.dat by default), read only to check that it
    exists, as the program does; directory: the directory of the deck and
    the files it names (the working directory by default; DIR is taken
    relative to it).

    Errors in the deck never raise, whatever its bytes: they are in
    model.diagnostics, and model.ok is False. A missing data file raises
    FileNotFoundError. Values are in the user's units (the deck's UNITS
    block).

    >>> model = load("confined", directory="examples/confined")
    >>> model.kx.shape, model.grid.shape
    ((2, 5, 10), (3, 6, 11))
    """
    prefix, directory = _split_prefix(prefix, directory)
    _check_prefix(prefix, directory)
    _check_database(database)
    where = os.path.abspath(os.fspath(directory)) if directory is not None else os.getcwd()
    raw = _core.load(os.fsencode(prefix), _encoded(database), _directory_arg(directory))
    model = Model(raw, prefix, database, where)
    model.georeference = _georef.read(os.path.join(where, prefix + ".trans.dat"))
    return model


@dataclass
class RunResult:
    """The result of run(): the exit status (0 for a clean run), the
    console text (the program's standard error stream) and the
    diagnostics. ok is True when the status is 0 and no error was
    reported, as for Model.ok."""

    status: int
    console: str
    diagnostics: List[Diagnostic]

    @property
    def ok(self) -> bool:
        return self.status == 0 and not any(d.severity == "error" for d in self.diagnostics)


def run(prefix: str, database: Optional[str] = None,
        directory: Optional[PathLike] = None) -> RunResult:
    """Runs the whole program on PREFIX.trans.dat, in-process, as
    `diruderero PREFIX [DATABASE]` run in `directory` (the working
    directory by default): PREFIX.log and Kalvo.tmp are written there, the
    same files as the program writes. prefix is taken as load() takes it
    (DIR/PREFIX and PREFIX.trans.dat too). Returns a RunResult with the
    exit status, the console text and the diagnostics, whatever the
    deck's bytes. A missing data file raises FileNotFoundError."""
    prefix, directory = _split_prefix(prefix, directory)
    _check_prefix(prefix, directory)
    _check_database(database)
    raw = _core.run(os.fsencode(prefix), _encoded(database), _directory_arg(directory))
    return RunResult(int(raw["status"]), raw["console"], _diagnostics(raw["diagnostics"]))
