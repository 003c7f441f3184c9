"""Decks built from Python values: Deck, one method per keyword block."""

from __future__ import annotations

import math
import numbers
import os
import re
from dataclasses import dataclass
from typing import Dict, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core
from . import _deck_source
from ._deck_source import Definition

Zone = Sequence[float]
"""A zone: six numbers x1 y1 z1 x2 y2 z2 (the second corner not below the first)."""


@dataclass(frozen=True)
class Linear:
    """A linear definition along one axis: value1 at coordinate1 and
    value2 at coordinate2, linear in between and continued beyond (for a
    chemistry number: a mixture of the two)."""

    axis: str
    value1: float
    coordinate1: float
    value2: float
    coordinate2: float


def linear(axis: str, value1: float, coordinate1: float, value2: float,
           coordinate2: float) -> Linear:
    """A linear definition: `linear("x", 30, 0, 25, 2000)` is 30 at x = 0
    and 25 at x = 2000."""
    if not isinstance(axis, str) or axis.lower() not in ("x", "y", "z"):
        raise ValueError(f"the axis of a linear definition is x, y or z, not {axis!r}")
    return Linear(axis.lower(), _real("value1", value1), _real("coordinate1", coordinate1),
                  _real("value2", value2), _real("coordinate2", coordinate2))


@dataclass(frozen=True)
class Uniform:
    """Evenly spaced grid nodes: first, last and number of nodes."""

    first: float
    last: float
    count: int


def uniform(first: float, last: float, count: int) -> Uniform:
    """Evenly spaced nodes for Deck.grid: `uniform(0, 2000, 11)` is a node
    every 200 units."""
    count = _integer("count", count)
    if count < 2:
        raise ValueError("a uniform axis has at least two nodes")
    return Uniform(_real("first", first), _real("last", last), count)


Value = Union[float, int, Linear, np.ndarray, Sequence[float]]
"""A property value: a number (constant), a Linear, or an array of one
value per node (or element, in media) of the zone, x fastest: an array of
shape (nz, ny, nx) of the zone's nodes is in that order."""

#: Arrays of more values than this are written to a property file.
FILE_THRESHOLD = 2000


# What a string that becomes deck text may not hold: each would make the
# reader see other lines or other values than the one given.
_NOT_IN_TEXT = (
    ("\n", "a newline would start a new input line"),
    ("\r", "a carriage return would end the input line"),
    (";", "a semicolon would start a new input line"),
    ("#", "a '#' would start a comment"),
    ("\\", "a backslash would join the next line or drop the character after it"),
    ("\0", "a NUL character would end the input line"),
)


def _text(name: str, value: object) -> str:
    """A string argument that becomes deck text where a value stands."""
    if not isinstance(value, str):
        raise ValueError(f"{name} must be a str, not {value!r}")
    for bad, why in _NOT_IN_TEXT:
        if bad in value:
            raise ValueError(f"{name}: {why}: {value!r}")
    return value


_WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")


def _word(name: str, value: object) -> str:
    """An option name or axis: one word of letters, digits and underscores."""
    if not isinstance(value, str) or not _WORD.match(value):
        raise ValueError(f"{name} must be one word of letters, digits and '_', not {value!r}")
    return value


def _real(name: str, v: object) -> float:
    """A number argument (a bool or a str is refused)."""
    if isinstance(v, (bool, np.bool_)) or not isinstance(v, numbers.Real):
        raise ValueError(f"{name} must be a number, not {v!r}")
    f = float(v)
    if not math.isfinite(f):
        raise ValueError(f"{name}: a deck value must be finite, not {v!r}")
    return f


def _integer(name: str, v: object) -> int:
    """A whole-number argument: an int (not a bool, not a float)."""
    if isinstance(v, (bool, np.bool_)) or not isinstance(v, (int, np.integer)):
        raise ValueError(f"{name} must be an integer, not {v!r}")
    return int(v)


def _values(name: str, value: object, switch: bool = False) -> np.ndarray:
    """An array argument of numbers (of 0/1 or bools too where `switch`)."""
    array = np.asarray(value)
    kinds = "iufb" if switch else "iuf"
    if array.dtype.kind not in kinds:
        raise ValueError(f"{name} must hold numbers, not {value!r}")
    array = array.astype(float)
    if not np.isfinite(array).all():
        raise ValueError(f"{name}: a deck value must be finite, not {value!r}")
    return array


def _check_value(name: str, value: object, switch: bool = False) -> object:
    """A property value checked where it is given: a number, a Linear or an
    array; a bool only for a switch (active, mask, print_flag)."""
    if isinstance(value, Linear):
        return value
    if _is_array(value):
        return _values(name, value, switch)
    if switch and isinstance(value, (bool, np.bool_)):
        return int(value)
    _real(name, value)
    return value


def _number(v: float, name: str = "value") -> str:
    """The shortest text that reads back to the same double."""
    f = _real(name, v)
    if f == int(f) and abs(f) < 1e15:
        return str(int(f))
    return repr(f)


def _numbers(values: np.ndarray, per_line: int = 8) -> List[str]:
    """Values as lines, runs of equal values written n*v."""
    words: List[str] = []
    flat = np.asarray(values, dtype=float).reshape(-1)
    i = 0
    while i < len(flat):
        j = i + 1
        while j < len(flat) and flat[j] == flat[i]:
            j += 1
        words.append(_number(flat[i]) if j - i == 1 else f"{j - i}*{_number(flat[i])}")
        i = j
    return [" ".join(words[k:k + per_line]) for k in range(0, len(words), per_line)]


def _zone(zone: Zone) -> str:
    if isinstance(zone, (str, bytes)) or not _is_array(zone) or len(zone) != 6:
        raise ValueError(f"zone: a zone is six numbers x1 y1 z1 x2 y2 z2, not {zone!r}")
    return " ".join(_number(v, "zone") for v in zone)


def _is_array(value: object) -> bool:
    return isinstance(value, (np.ndarray, list, tuple))


class _Writer:
    """Collects the lines of a data file and the property files it names."""

    def __init__(self, prefix: str) -> None:
        self.prefix = prefix
        self.lines: List[str] = []
        self.files: Dict[str, str] = {}

    def add(self, line: str = "") -> None:
        self.lines.append(line)

    def property(self, option: str, value: Value, list_word: str, indent: str,
                 name_hint: str) -> None:
        """One option with its property."""
        if isinstance(value, Linear):
            self.add(f"{indent}-{option:<28} {value.axis} {_number(value.value1)} "
                     f"{_number(value.coordinate1)} {_number(value.value2)} "
                     f"{_number(value.coordinate2)}")
        elif _is_array(value):
            array = np.asarray(value, dtype=float)
            if array.size > FILE_THRESHOLD:
                name = f"{self.prefix}.{name_hint}.{len(self.files) + 1}.dat"
                text = [f"# {option}: {array.size} values, x fastest, then y, then z"]
                text += _numbers(array, 10)
                self.files[name] = "\n".join(text) + "\n"
                self.add(f"{indent}-{option:<28} file {name}")
            else:
                self.add(f"{indent}-{option:<28} {list_word}")
                for line in _numbers(array):
                    self.add(f"{indent}    {line}")
        else:
            self.add(f"{indent}-{option:<28} {_number(value)}")  # type: ignore[arg-type]


def _description(name: str, text: object, number: Optional[int]) -> str:
    """The description after a WELL or RIVER keyword (and its number)."""
    text = _text(name, text)
    if number is None and text.lstrip()[:1] in tuple("0123456789+-."):
        raise ValueError(f"{name}: without a number, a description that begins with "
                         f"{text.lstrip()[:1]!r} would be read as the number: {text!r}")
    return text


def _time(value: Union[float, str], name: str = "time") -> str:
    """A time: a number (the UNITS time unit) or text with its unit word
    ("12 hours", "5 steps")."""
    if isinstance(value, str):
        return _text(name, value)
    return _number(value, name)


def _switch(on: bool, name: str = "on") -> str:
    if not isinstance(on, (bool, np.bool_)):
        raise ValueError(f"{name} must be True or False, not {on!r}")
    return "true" if on else "false"


def _prefix(prefix: object) -> str:
    """The prefix of a deck's files, one word that stays one on its line."""
    if not isinstance(prefix, str) or not prefix or prefix.split() != [prefix]:
        raise ValueError(f"a prefix is one word without blanks, not {prefix!r}")
    return _text("prefix", prefix)


# The comment written above each block.
_COMMENTS = {
    "TITLE": "The title: the first two lines go to the data file.",
    "UNITS": "Units in which the values of this file are written.",
    "GRID": "Node coordinates along each axis.",
    "MEDIA": "Element properties by zone, later zones override earlier ones.",
    "HEAD_IC": "Initial heads.",
    "CHEMISTRY_IC": "Initial chemistry: definition numbers of prefix.chem.dat.",
    "SPECIFIED_VALUE_BC": "Specified heads, with fixed or associated solutions.",
    "FLUX_BC": "Specified fluxes (the component along the face's axis).",
    "LEAKY_BC": "Heads outside a leaky layer of given conductivity and thickness.",
    "FREE_SURFACE_BC": "Unconfined flow: the water table is computed.",
    "FLOW_ONLY": "Flow without transport and chemistry.",
    "STEADY_FLOW": "Steady-state flow.",
    "FLUID_PROPERTIES": "Fluid properties, in SI units.",
    "SOLUTION_METHOD": "The solver.",
    "TIME_CONTROL": "Time step and end of this simulation period.",
    "PRINT_FREQUENCY": "How often results are printed.",
    "PRINT_INITIAL": "What is printed at the start of the run.",
    "PRINT_LOCATIONS": "Where chemistry is printed.",
    "RIVER": "A river: its points, each with its values, defaults for the points after them.",
    "WELL": "A well: location, bore, screens and rate.",
}

# Blocks whose definitions follow one another in one block when given by
# successive calls.
_MERGED = {"MEDIA", "HEAD_IC", "CHEMISTRY_IC", "SPECIFIED_VALUE_BC", "FLUX_BC", "LEAKY_BC",
           "PRINT_LOCATIONS"}


class Deck:
    """A deck built block by block: one method per keyword block, each
    call one definition (or the block's settings); next_period() starts the
    next simulation period; write(directory, prefix) writes the data file.

    Zones are six numbers (x1, y1, z1, x2, y2, z2). Property values are
    numbers, linear(...) definitions or arrays of one value per node (or,
    in media, per element) of the zone, x fastest (an (nz, ny, nx) array
    in C order); arrays of more than FILE_THRESHOLD values are written to
    property files. Values are in the units the deck's units() names.

    >>> deck = Deck()
    >>> deck.units(time="days", horizontal_grid="m", vertical_grid="m", head="m",
    ...            hydraulic_conductivity="m/d", specific_storage="1/m")
    >>> deck.grid(x=uniform(0, 100, 11), y=[0, 50, 100], z=[0, 10])
    """

    def __init__(self) -> None:
        self.periods: List[List[Tuple[str, List[Tuple[str, object]]]]] = [[]]
        self._source: Optional[_deck_source.Source] = None
        self._prefix: Optional[str] = None

    # The blocks of the current period: (keyword, [(kind, payload)]).
    def _block(self, keyword: str, header: str = "") -> List[Tuple[str, object]]:
        if self._source is not None:
            raise ValueError("a deck read from its file is changed through its definitions "
                             "(definitions(), find_well(), find_river(), find_block()), "
                             "not by adding blocks")
        blocks = self.periods[-1]
        if keyword in _MERGED and blocks and blocks[-1][0] == keyword and not header:
            return blocks[-1][1]
        body: List[Tuple[str, object]] = []
        blocks.append((keyword, body))
        if header:
            body.append(("header", header))
        return body

    # The options whose values are switches (0/1, or bools), and the
    # argument name of each option where it is not the option's in lower case.
    _SWITCHES = {"mask", "active", "print"}
    _ARGUMENTS = {"print": "print_flag"}

    @staticmethod
    def _properties(options: Dict[str, object]) -> List[Tuple[str, object]]:
        """The given options as property entries, each value checked."""
        out: List[Tuple[str, object]] = []
        for name, value in options.items():
            if value is not None:
                argument = Deck._ARGUMENTS.get(name, name.lower())
                value = _check_value(argument, value, name in Deck._SWITCHES)
                out.append(("property", (name, value)))
        return out

    def next_period(self) -> "Deck":
        """Ends the current simulation period and starts the next one; it
        gives only what changes (time_control is needed in every period)."""
        self.periods.append([])
        return self

    def title(self, text: str) -> "Deck":
        """TITLE: the model's title, one or more lines (a line may not
        begin with a keyword, which would end the block)."""
        if not isinstance(text, str):
            raise ValueError(f"text must be a str, not {text!r}")
        lines = text.splitlines() or [""]
        for line in lines:
            _text("text", line)
            first = re.split(r"[\s,]+", line.strip())[0].lower()
            if first in _core.keywords:
                raise ValueError(f"text: a title line beginning with {first!r} would be read "
                                 f"as that keyword: {line!r}")
        body = self._block("TITLE")
        for line in lines:
            body.append(("text", " " + line))
        return self

    def units(self, **units: str) -> "Deck":
        """UNITS: the unit word of each kind of quantity, by option name:
        time, horizontal_grid, vertical_grid, head, hydraulic_conductivity,
        specific_storage, dispersivity, leaky_hydraulic_conductivity,
        leaky_thickness, flux, well_diameter, well_flow_rate, river_bed_k,
        river_bed_thickness."""
        checked = [(_word("unit option", name), _text(name, word)) for name, word in units.items()]
        body = self._block("UNITS")
        for name, word in checked:
            body.append(("raw", f"-{name:<28} {word}"))
        return self

    def grid(self, x: Union[Uniform, Sequence[float], np.ndarray],
             y: Union[Uniform, Sequence[float], np.ndarray, None] = None,
             z: Union[Uniform, Sequence[float], np.ndarray, None] = None,
             chemistry_dimensions: Optional[str] = None,
             print_orientation: Optional[str] = None) -> "Deck":
        """GRID: the node coordinates of each axis, a uniform(first, last,
        count) or the ascending coordinates (an axis left out has the two
        nodes 0 and 1); chemistry_dimensions names the axes of chemistry
        ("xy"); print_orientation is "xy" or "xz"."""
        if chemistry_dimensions is not None:
            _text("chemistry_dimensions", chemistry_dimensions)
        if print_orientation is not None:
            _text("print_orientation", print_orientation)
        axes = [(axis, nodes if isinstance(nodes, Uniform) else _values(axis, nodes))
                for axis, nodes in (("x", x), ("y", y), ("z", z)) if nodes is not None]
        body = self._block("GRID")
        for axis, nodes in axes:
            if isinstance(nodes, Uniform):
                body.append(("raw", f"-uniform {axis} {_number(nodes.first)} "
                                    f"{_number(nodes.last)} {nodes.count}"))
            else:
                lines = _numbers_plain(nodes)
                body.append(("raw", f"-nonuniform {axis} {lines[0]}"))
                for line in lines[1:]:
                    body.append(("raw", f"    {line}"))
        if chemistry_dimensions is not None:
            body.append(("raw", f"-chemistry_dimensions {chemistry_dimensions}"))
        if print_orientation is not None:
            body.append(("raw", f"-print_orientation {print_orientation}"))
        return self

    def media(self, zone: Zone, *, kx: Optional[Value] = None, ky: Optional[Value] = None,
              kz: Optional[Value] = None, porosity: Optional[Value] = None,
              specific_storage: Optional[Value] = None,
              longitudinal_dispersivity: Optional[Value] = None,
              horizontal_dispersivity: Optional[Value] = None,
              vertical_dispersivity: Optional[Value] = None, active: Optional[Value] = None,
              mask: Optional[Value] = None) -> "Deck":
        """MEDIA: one definition, the properties of the elements whose
        centres lie in the zone (arrays: one value per element of the zone)."""
        properties = self._properties({"mask": mask, "active": active, "Kx": kx, "Ky": ky, "Kz": kz,
                             "porosity": porosity, "specific_storage": specific_storage,
                             "longitudinal_dispersivity": longitudinal_dispersivity,
                             "horizontal_dispersivity": horizontal_dispersivity,
                             "vertical_dispersivity": vertical_dispersivity})
        _zone(zone)
        body = self._block("MEDIA")
        body.append(("zone", zone))
        body.extend(properties)
        return self

    def head_ic(self, zone: Optional[Zone] = None, *, head: Optional[Value] = None,
                water_table: Optional[Union[np.ndarray, Sequence[float]]] = None,
                mask: Optional[Value] = None) -> "Deck":
        """HEAD_IC: initial heads of the nodes of a zone, or a water table
        (one head per column of nodes, an (ny, nx) array)."""
        if water_table is not None:
            entries = [("water_table", _values("water_table", water_table))]
        else:
            if zone is None:
                raise ValueError("head_ic needs a zone or a water table")
            properties = self._properties({"mask": mask, "head": head})
            _zone(zone)
            entries = [("zone", zone)] + properties
        self._block("HEAD_IC").extend(entries)
        return self

    def chemistry_ic(self, zone: Zone, *, solution: Optional[Value] = None,
                     equilibrium_phases: Optional[Value] = None,
                     exchange: Optional[Value] = None, surface: Optional[Value] = None,
                     gas_phase: Optional[Value] = None, solid_solutions: Optional[Value] = None,
                     kinetics: Optional[Value] = None, mask: Optional[Value] = None) -> "Deck":
        """CHEMISTRY_IC: the chemistry definition numbers the zone's nodes
        start with (a linear definition gives a mixture)."""
        properties = self._properties({"mask": mask, "solution": solution,
                             "equilibrium_phases": equilibrium_phases, "exchange": exchange,
                             "surface": surface, "gas_phase": gas_phase,
                             "solid_solutions": solid_solutions, "kinetics": kinetics})
        _zone(zone)
        body = self._block("CHEMISTRY_IC")
        body.append(("zone", zone))
        body.extend(properties)
        return self

    def specified_value_bc(self, zone: Zone, *, head: Optional[Value] = None,
                           fixed_solution: Optional[Value] = None,
                           associated_solution: Optional[Value] = None,
                           mask: Optional[Value] = None) -> "Deck":
        """SPECIFIED_VALUE_BC: specified heads at the zone's nodes, with a
        fixed or an associated boundary solution."""
        properties = self._properties({"mask": mask, "head": head, "fixed_solution": fixed_solution,
                             "associated_solution": associated_solution})
        _zone(zone)
        body = self._block("SPECIFIED_VALUE_BC")
        body.append(("zone", zone))
        body.extend(properties)
        return self

    def flux_bc(self, zone: Zone, *, flux: Optional[Value] = None,
                associated_solution: Optional[Value] = None, face: Optional[str] = None,
                mask: Optional[Value] = None) -> "Deck":
        """FLUX_BC: a specified flux through one face ("x", "y" or "z"; a
        plane zone gives its own) of the zone's nodes."""
        if face is not None:
            _text("face", face)
        properties = self._properties({"mask": mask, "flux": flux,
                             "associated_solution": associated_solution})
        _zone(zone)
        body = self._block("FLUX_BC")
        body.append(("zone", zone))
        if face is not None:
            body.append(("raw", f"-face {face}"))
        body.extend(properties)
        return self

    def leaky_bc(self, zone: Zone, *, head: Optional[Value] = None,
                 hydraulic_conductivity: Optional[Value] = None,
                 thickness: Optional[Value] = None,
                 associated_solution: Optional[Value] = None, face: Optional[str] = None,
                 mask: Optional[Value] = None) -> "Deck":
        """LEAKY_BC: a head outside a leaky layer of given conductivity and
        thickness on one face of the zone's nodes."""
        if face is not None:
            _text("face", face)
        properties = self._properties({"mask": mask, "head": head,
                             "hydraulic_conductivity": hydraulic_conductivity,
                             "thickness": thickness,
                             "associated_solution": associated_solution})
        _zone(zone)
        body = self._block("LEAKY_BC")
        body.append(("zone", zone))
        if face is not None:
            body.append(("raw", f"-face {face}"))
        body.extend(properties)
        return self

    def river(self, points: Union[np.ndarray, Sequence[Sequence[float]]],
              number: Optional[int] = None, description: str = "", *,
              width: Optional[Union[float, Sequence[float]]] = None,
              bed_k: Optional[Union[float, Sequence[float]]] = None,
              bed_thickness: Optional[Union[float, Sequence[float]]] = None,
              depth: Optional[Union[float, Sequence[float]]] = None,
              solution: Optional[Union[int, Sequence[int]]] = None,
              head: Optional[Union[float, Sequence[Optional[float]]]] = None,
              bottom: Optional[Sequence[Optional[float]]] = None) -> "Deck":
        """RIVER: a polyline of points (an (n, 2) array of x, y). width,
        bed_k, bed_thickness, depth and solution are one number for every
        point (written as defaults) or one per point; head and bottom are
        one per point, None (or NaN) where not given. In the first period
        heads are needed at the first and last point, and a point given
        None gets a head interpolated along the river between the nearest
        points with one. In a later period (a river of the first period,
        given by its number, its points found by their x and y) only the
        points with a head change: a point given None keeps the head it had
        in the period before, and nothing is interpolated."""
        if number is not None:
            number = _integer("number", number)
        description = _description("description", description, number)
        pts = _values("points", points).reshape(-1, 2)
        lines = []
        per_point = {}
        for option, value in (("default_width", width), ("default_bed_k", bed_k),
                              ("default_bed_thickness", bed_thickness),
                              ("default_depth", depth), ("default_solution", solution)):
            if value is None:
                continue
            name = option[len("default_"):]
            check = _integer if name == "solution" else _real
            if _is_array(value):
                per_point[name] = [check(name, v) for v in value]  # type: ignore[union-attr]
            else:
                lines.append(f"-{option:<24} {_number(check(name, value))}")
        for name, values in (("head", head), ("bottom", bottom)):
            if values is None:
                continue
            if not _is_array(values):
                values = [values] * len(pts)
            per_point[name] = [None if v is None or (isinstance(v, float) and math.isnan(v))
                               else _real(name, v) for v in values]  # type: ignore
        for name, values in per_point.items():
            if len(values) != len(pts):
                raise ValueError(f"{name}: one value a point ({len(pts)}), not {len(values)}")
        for i, (x, y) in enumerate(pts):
            lines.append(f"{_number(x)} {_number(y)}")
            for option, values in per_point.items():
                v = values[i]
                if v is not None:
                    lines.append(f"    -{option:<20} {_number(v)}")
        header = "RIVER" + (f" {number}" if number is not None else "") + \
            (f" {description}" if description else "")
        body = self._block("RIVER", header)
        body.extend(("raw", line) for line in lines)
        return self

    def well(self, number: Optional[int] = None, x: Optional[float] = None,
             y: Optional[float] = None, description: str = "", *,
             diameter: Optional[float] = None, radius: Optional[float] = None,
             elevations: Optional[Sequence[Tuple[float, float]]] = None,
             depths: Optional[Sequence[Tuple[float, float]]] = None,
             lsd: Optional[float] = None, pumping: Optional[float] = None,
             injection: Optional[float] = None, solution: Optional[int] = None,
             allocate_by_pressure_and_mobility: bool = False) -> "Deck":
        """WELL: a well at x, y with screens given as (bottom, top)
        elevations or as depths below lsd, a pumping or an injection rate
        (positive numbers) and the solution it injects. In a later period
        give the number and the new rate or solution only."""
        if number is not None:
            number = _integer("number", number)
        description = _description("description", description, number)
        lines = []
        if x is not None and y is not None:
            lines.append(f"{_number(x, 'x')} {_number(y, 'y')}")
        for option, value in (("diameter", diameter), ("radius", radius), ("lsd", lsd)):
            if value is not None:
                lines.append(f"-{option:<14} {_number(value, option)}")
        for option, name, intervals in (("elevation", "elevations", elevations),
                                        ("depths", "depths", depths)):
            for a, b in intervals or ():
                lines.append(f"-{option:<14} {_number(a, name)} {_number(b, name)}")
        if pumping is not None:
            lines.append(f"-{'pumping_rate':<14} {_number(pumping, 'pumping')}")
        if injection is not None:
            lines.append(f"-{'injection_rate':<14} {_number(injection, 'injection')}")
        if solution is not None:
            lines.append(f"-{'solution':<14} {_integer('solution', solution)}")
        if _switch(allocate_by_pressure_and_mobility,
                   "allocate_by_pressure_and_mobility") == "true":
            lines.append("-allocate_by_pressure_and_mobility")
        header = "WELL" + (f" {number}" if number is not None else "") + \
            (f" {description}" if description else "")
        body = self._block("WELL", header)
        body.extend(("raw", line) for line in lines)
        return self

    def free_surface(self, on: bool = True) -> "Deck":
        """FREE_SURFACE_BC: unconfined flow with a free water table."""
        self._block("FREE_SURFACE_BC", f"FREE_SURFACE_BC {_switch(on)}")
        return self

    def flow_only(self, on: bool = True) -> "Deck":
        """FLOW_ONLY: flow without solute transport and chemistry."""
        self._block("FLOW_ONLY", f"FLOW_ONLY {_switch(on)}")
        return self

    def steady_flow(self, on: bool = True, *, head_tolerance: Optional[float] = None,
                    flow_balance_tolerance: Optional[float] = None,
                    minimum_time_step: Optional[float] = None,
                    maximum_time_step: Optional[float] = None,
                    head_change_limit: Optional[float] = None) -> "Deck":
        """STEADY_FLOW: steady-state flow, with its tolerances and limits."""
        header = f"STEADY_FLOW {_switch(on)}"
        lines = [f"-{option:<24} {_number(value, option)}" for option, value in (
            ("head_tolerance", head_tolerance), ("flow_balance_tolerance", flow_balance_tolerance),
            ("minimum_time_step", minimum_time_step), ("maximum_time_step", maximum_time_step),
            ("head_change_limit", head_change_limit)) if value is not None]
        body = self._block("STEADY_FLOW", header)
        body.extend(("raw", line) for line in lines)
        return self

    def fluid(self, *, compressibility: Optional[float] = None,
              density: Optional[float] = None, viscosity: Optional[float] = None,
              diffusivity: Optional[float] = None) -> "Deck":
        """FLUID_PROPERTIES, in SI units (1/Pa, kg/m^3, Pa-s, m^2/s)."""
        lines = [f"-{option:<16} {_number(value, option)}" for option, value in (
            ("compressibility", compressibility), ("density", density),
            ("viscosity", viscosity), ("diffusivity", diffusivity)) if value is not None]
        body = self._block("FLUID_PROPERTIES")
        body.extend(("raw", line) for line in lines)
        return self

    def solver(self, kind: Optional[str] = None, *, tolerance: Optional[float] = None,
               save_directions: Optional[int] = None,
               maximum_iterations: Optional[int] = None,
               space_differencing: Optional[float] = None,
               time_differencing: Optional[float] = None,
               cross_dispersion: Optional[bool] = None) -> "Deck":
        """SOLUTION_METHOD: kind "iterative" or "direct", and its settings."""
        lines = []
        if kind is not None:
            if kind not in ("iterative", "direct"):
                raise ValueError(f"the solver is 'iterative' or 'direct', not {kind!r}")
            lines.append(f"-{kind}_solver")
        for option, value, check in (
                ("tolerance", tolerance, _real), ("save_directions", save_directions, _integer),
                ("maximum_iterations", maximum_iterations, _integer),
                ("space_differencing", space_differencing, _real),
                ("time_differencing", time_differencing, _real)):
            if value is not None:
                lines.append(f"-{option:<20} {_number(check(option, value), option)}")
        if cross_dispersion is not None:
            lines.append(f"-{'cross_dispersion':<20} "
                         f"{_switch(cross_dispersion, 'cross_dispersion')}")
        body = self._block("SOLUTION_METHOD")
        body.extend(("raw", line) for line in lines)
        return self

    def time_control(self, step: Union[float, str], end: Union[float, str]) -> "Deck":
        """TIME_CONTROL: the time step and the end of the period, numbers
        in the UNITS time unit or text with a unit word ("12 hours");
        needed in every period."""
        lines = [f"-time_step   {_time(step, 'step')}", f"-time_end    {_time(end, 'end')}"]
        body = self._block("TIME_CONTROL")
        body.extend(("raw", line) for line in lines)
        return self

    def print_frequency(self, **frequencies: Union[float, str, bool]) -> "Deck":
        """PRINT_FREQUENCY: by option name (heads, velocities, flow_balance,
        wells, xyz_chemistry, bc_flow_rates, ...): a number (a time in the
        UNITS time unit) or text ("10 days", "5 steps"); the switches bc,
        save_final_heads and echo_input take True or False."""
        lines = []
        for name, value in frequencies.items():
            _word("print_frequency option", name)
            text = _switch(value) if isinstance(value, (bool, np.bool_)) else _time(value, name)
            lines.append(f"-{name:<20} {text}")
        body = self._block("PRINT_FREQUENCY")
        body.extend(("raw", line) for line in lines)
        return self

    def print_initial(self, **switches: bool) -> "Deck":
        """PRINT_INITIAL: switches by option name (media_properties, heads,
        boundary_conditions, fluid_properties, solution_method, wells,
        components, xyz_chemistry, ...)."""
        lines = [f"-{_word('print_initial option', name):<20} {_switch(on, name)}"
                 for name, on in switches.items()]
        body = self._block("PRINT_INITIAL")
        body.extend(("raw", line) for line in lines)
        return self

    def print_locations(self, zone: Optional[Zone] = None, *, print_flag: Optional[Value] = None,
                        output: str = "xyz_chemistry",
                        sample_grid: Optional[Dict[str, int]] = None,
                        mask: Optional[Value] = None) -> "Deck":
        """PRINT_LOCATIONS: for output "xyz_chemistry" or "chemistry", keep
        every n-th node along axes (sample_grid={"x": 2}) and/or a zone
        whose nodes print where print_flag is 1 and not where it is 0."""
        if output not in ("xyz_chemistry", "chemistry"):
            raise ValueError(f"output is 'xyz_chemistry' or 'chemistry', not {output!r}")
        samples = [f"-sample_grid {_word('sample_grid axis', axis)} {_integer(axis, n)}"
                   for axis, n in (sample_grid or {}).items()]
        entries: List[Tuple[str, object]] = [("raw", f"-{output}")]
        entries += [("raw", line) for line in samples]
        if zone is not None:
            properties = self._properties({"mask": mask, "print": print_flag})
            _zone(zone)
            entries += [("zone", zone)] + properties
        self._block("PRINT_LOCATIONS").extend(entries)
        return self

    # -----------------------------------------------------------------
    @classmethod
    def read(cls, prefix: str, directory: Union[str, "os.PathLike[str]"] = ".") -> "Deck":
        """Reads the deck PREFIX.trans.dat of `directory` (the prefix may
        also be given as the file's name, with a directory part) into a Deck
        that keeps its text: every block, option, comment, line end and
        property-file reference, and the property files the deck names
        within its directory. Written back unchanged, it is the same text.

        Its definitions (definitions(), find_well(), find_river(),
        find_block()) are changed with Definition.set(option, value), which writes that
        option's lines anew with the forms and checks of Deck's methods and
        leaves every other line as it was:

        >>> deck = Deck.read("multi_period", directory="examples/multi_period")
        >>> deck.definitions("MEDIA")[0].set("kx", 30)
        >>> deck.find_well(1, period=2).set("pumpage", 300)
        >>> deck.write("scenario")              # scenario/multi_period.trans.dat

        The chemistry data file and the database are not part of the deck."""
        name = os.path.join(os.fspath(directory), prefix)
        if name.endswith(".trans.dat"):
            name = name[:-len(".trans.dat")]
        folder, base = os.path.split(name)
        base = _prefix(base)
        with open(os.path.join(folder, f"{base}.trans.dat"), encoding="utf-8",
                  errors="surrogateescape", newline="") as f:
            text = f.read()
        deck = cls()
        source = _deck_source.Source(text, {})
        source.files = _deck_source.read_files(folder or ".", source.file_names())
        source.renderer = _option_renderer
        deck._source = source
        deck._prefix = base
        return deck

    def definitions(self, keyword: Optional[str] = None,
                    period: Optional[int] = None) -> List[Definition]:
        """The definitions of a read deck in the order of its text, of one
        keyword's blocks (any synonym names them: "RIVERS" is "RIVER") and
        of one period (from 1) where given: a zone block's zones, another
        block's own options (a RIVER with its points)."""
        source = self._read_source()
        wanted = _deck_source.Source.block_keyword(keyword).upper() if keyword else None
        return [d for d in source.definitions() if (wanted is None or d.keyword == wanted)
                and (period is None or d.period == period)]

    def find_block(self, keyword: str, period: int = 1) -> Definition:
        """The options of the first block of a keyword in a period (TIME_CONTROL,
        UNITS, PRINT_FREQUENCY, ...) of a read deck."""
        found = self.definitions(keyword, period)
        if not found:
            raise KeyError(f"no {keyword.upper()} block in period {period}")
        return found[0]

    def find_well(self, number: int, period: int = 1) -> Definition:
        """The WELL block of a read deck that gives well `number` in a period."""
        return self._numbered("WELL", number, period)

    def find_river(self, number: int, period: int = 1) -> Definition:
        """The RIVER block of a read deck that gives river `number` in a
        period; its points are `.points`."""
        return self._numbered("RIVER", number, period)

    def _numbered(self, keyword: str, number: int, period: int) -> Definition:
        for d in self.definitions(keyword, period):
            if d.number == number:
                return d
        raise KeyError(f"no {keyword} {number} in period {period}")

    def _read_source(self) -> "_deck_source.Source":
        if self._source is None:
            raise ValueError("only a deck made by Deck.read has definitions")
        return self._source

    @property
    def property_files(self) -> Dict[str, bytes]:
        """The property files a read deck names within its directory, as
        they were read (name: bytes); write() writes them beside the deck."""
        return dict(self._read_source().files)

    def text(self, prefix: Optional[str] = None) -> Tuple[str, Dict[str, str]]:
        """The data file's text and the property files (name: text) that
        write() would write."""
        if self._source is not None:
            text, files = self._source.render(_prefix(prefix or self._prefix))
            kept = {name: data.decode("utf-8", "surrogateescape")
                    for name, data in self._source.files.items()}
            return text, {**kept, **files}
        prefix = "deck" if prefix is None else prefix
        w = _Writer(_prefix(prefix))
        w.add(f"# {prefix}.trans.dat, written by the diruderero Python module (Deck.write).")
        w.add("# Lines starting with # are comments, and each period ends with END.")
        for p, blocks in enumerate(self.periods):
            w.add()
            w.add(f"# ---- Simulation period {p + 1} ----")
            for keyword, body in blocks:
                w.add()
                # A semicolon would start a new line, even in a comment.
                w.add("# " + _COMMENTS.get(keyword, keyword).replace(";", ","))
                lines = [v for k, v in body if k == "header"]
                w.add(lines[0] if lines else keyword)  # type: ignore[arg-type]
                hint = keyword.lower()
                list_word = "by_element" if keyword == "MEDIA" else "by_node"
                definition = 0
                for kind, payload in body:
                    if kind == "zone":
                        definition += 1
                        w.add(f"    -zone  {_zone(payload)}")  # type: ignore[arg-type]
                    elif kind == "property":
                        option, value = payload  # type: ignore[misc]
                        w.property(option, value, list_word, "        ",
                                   f"{hint}.{definition}.{option.lower()}")
                    elif kind == "water_table":
                        w.add("    -water_table")
                        array = payload
                        if array.size > FILE_THRESHOLD:  # type: ignore[union-attr]
                            w.lines.pop()
                            name = f"{prefix}.water_table.dat"
                            w.files[name] = "# one head per column, x fastest\n" + \
                                "\n".join(_numbers(array, 10)) + "\n"  # type: ignore[arg-type]
                            w.add(f"    -water_table file {name}")
                        else:
                            for line in _numbers(array):  # type: ignore[arg-type]
                                w.add(f"        {line}")
                    elif kind == "text":
                        w.add(str(payload))
                    elif kind == "raw":
                        w.add(f"    {payload}")
            w.add("END")
        return "\n".join(w.lines) + "\n", w.files

    def write(self, directory: Union[str, "os.PathLike[str]"],
              prefix: Optional[str] = None) -> List[str]:
        """Writes PREFIX.trans.dat and its property files into `directory`
        (made when missing); returns the paths written. A read deck's prefix
        is the one it was read with unless another is given."""
        if self._source is not None:
            return self._write_read_deck(directory, prefix or self._prefix)
        if prefix is None:
            raise ValueError("write needs a prefix")
        text, files = self.text(_prefix(prefix))
        os.makedirs(directory, exist_ok=True)
        written = []
        for name, content in [(f"{prefix}.trans.dat", text)] + list(files.items()):
            path = os.path.join(os.fspath(directory), name)
            # Text loaded from a deck keeps its bytes (surrogateescape).
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(content)
            written.append(path)
        return written


    def _write_read_deck(self, directory: Union[str, "os.PathLike[str]"],
                         prefix: Optional[str]) -> List[str]:
        """A read deck's text and property files, as bytes as they were."""
        source = self._read_source()
        prefix = _prefix(prefix)
        text, files = source.render(prefix)
        out: Dict[str, bytes] = dict(source.files)
        out.update({name: body.encode("utf-8", "surrogateescape") for name, body in files.items()})
        os.makedirs(directory, exist_ok=True)
        written = []
        for name, data in [(f"{prefix}.trans.dat", text.encode("utf-8", "surrogateescape"))] + \
                sorted(out.items()):
            path = os.path.join(os.fspath(directory), name)
            os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            written.append(path)
        return written


def _numbers_plain(values: np.ndarray, per_line: int = 8) -> List[str]:
    """Values as lines without repeats (grid coordinates)."""
    words = [_number(v) for v in values.reshape(-1)]
    return [" ".join(words[k:k + per_line]) for k in range(0, len(words), per_line)] or [""]


# Options of the zone blocks that are no property values.
_ZONE_TEXT_OPTIONS = {"face", "xyz_chemistry", "chemistry", "thin_grid"}


def _option_renderer(definition: Definition, row: Tuple[str, str],
                     value: object) -> "_deck_source.Render":
    """How an option given a new value is written: checked now, as Deck's
    methods check their arguments, and made text when the deck is (a large
    array then becomes a property file named after the deck's prefix)."""
    name, synonym = row
    keyword = definition.keyword
    zone_block = _deck_source.Source.block_keyword(keyword) in _deck_source._ZONE_BLOCKS
    if synonym == "zone":
        text = _zone(value)  # type: ignore[arg-type]
        return lambda prefix, files: [text]
    if keyword == "HEAD_IC" and synonym == "water_table":
        array = _values("water_table", value)

        def water_table(prefix: str, files: Dict[str, str]) -> List[str]:
            if array.size > FILE_THRESHOLD:
                file = _new_file_name(definition, prefix, "water_table", files)
                files[file] = "# one head per column, x fastest\n" + \
                    "\n".join(_numbers(array, 10)) + "\n"
                return [f"file {file}"]
            return [""] + _numbers(array)
        return water_table
    if zone_block and synonym not in _ZONE_TEXT_OPTIONS and not isinstance(value, str):
        checked = _check_value(synonym, value, synonym in Deck._SWITCHES)
        list_word = "by_element" if keyword == "MEDIA" else "by_node"

        def prop(prefix: str, files: Dict[str, str]) -> List[str]:
            if isinstance(checked, Linear):
                return [_linear_text(checked)]
            if isinstance(checked, np.ndarray):
                if checked.size > FILE_THRESHOLD:
                    file = _new_file_name(definition, prefix, name, files)
                    body = [f"# {name}: {checked.size} values, x fastest, then y, then z"]
                    files[file] = "\n".join(body + _numbers(checked, 10)) + "\n"
                    return [f"file {file}"]
                return [list_word] + _numbers(checked)
            return [_number(checked)]  # type: ignore[arg-type]
        return prop
    if isinstance(value, (bool, np.bool_)):
        text = _switch(value, name)
    elif isinstance(value, str):
        text = _text(name, value)
    elif isinstance(value, Linear):
        text = _linear_text(value)
    elif _is_array(value):
        text = " ".join(_number(v, name) for v in _values(name, value).reshape(-1))
    else:
        text = _number(value, name)  # type: ignore[arg-type]
    return lambda prefix, files: [text]


def _linear_text(value: Linear) -> str:
    return (f"{value.axis} {_number(value.value1)} {_number(value.coordinate1)} "
            f"{_number(value.value2)} {_number(value.coordinate2)}")


def _new_file_name(definition: Definition, prefix: str, option: str,
                   files: Dict[str, str]) -> str:
    """A property file's name for a changed option that no file of the deck has."""
    taken = set(files) | set(definition._source.files) | set(definition._source.file_names())
    k = 1
    while True:
        name = f"{prefix}.{definition.keyword.lower()}.{option.lower()}.{k}.dat"
        if name not in taken:
            return name
        k += 1
