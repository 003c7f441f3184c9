"""Decks built from Python values: Deck, one method per keyword block."""

from __future__ import annotations

import math
import os
from dataclasses import dataclass
from typing import Dict, List, Optional, Sequence, Tuple, Union

import numpy as np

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
    if axis.lower() not in ("x", "y", "z"):
        raise ValueError(f"the axis of a linear definition is x, y or z, not {axis!r}")
    return Linear(axis.lower(), value1, coordinate1, value2, coordinate2)


@dataclass(frozen=True)
class Uniform:
    """Evenly spaced grid nodes: first, last and number of nodes."""

    first: float
    last: float
    count: int


def uniform(first: float, last: float, count: int) -> Uniform:
    """Evenly spaced nodes for Deck.grid: `uniform(0, 2000, 11)` is a node
    every 200 units."""
    if count < 2:
        raise ValueError("a uniform axis has at least two nodes")
    return Uniform(first, last, int(count))


Value = Union[float, int, Linear, np.ndarray, Sequence[float]]
"""A property value: a number (constant), a Linear, or an array of one
value per node (or element, in media) of the zone, x fastest: an array of
shape (nz, ny, nx) of the zone's nodes is in that order."""

#: Arrays of more values than this are written to a property file.
FILE_THRESHOLD = 2000


def _number(v: float) -> str:
    """The shortest text that reads back to the same double."""
    f = float(v)
    if not math.isfinite(f):
        raise ValueError(f"a deck value must be finite, not {v!r}")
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
    z = [float(v) for v in zone]
    if len(z) != 6:
        raise ValueError(f"a zone is six numbers x1 y1 z1 x2 y2 z2, not {zone!r}")
    return " ".join(_number(v) for v in z)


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


def _no_semicolon(text: str) -> None:
    if ";" in text:
        raise ValueError(f"a semicolon would start a new input line: {text!r}")


def _time(value: Union[float, str]) -> str:
    """A time: a number (the UNITS time unit) or text with its unit word
    ("12 hours", "5 steps")."""
    if isinstance(value, str):
        return value
    return _number(value)


def _switch(on: bool) -> str:
    return "true" if on else "false"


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

    # The blocks of the current period: (keyword, [(kind, payload)]).
    def _block(self, keyword: str, header: str = "") -> List[Tuple[str, object]]:
        blocks = self.periods[-1]
        if keyword in _MERGED and blocks and blocks[-1][0] == keyword and not header:
            return blocks[-1][1]
        body: List[Tuple[str, object]] = []
        blocks.append((keyword, body))
        if header:
            body.append(("header", header))
        return body

    @staticmethod
    def _options(body: List[Tuple[str, object]], options: Dict[str, object]) -> None:
        for name, value in options.items():
            if value is not None:
                body.append(("property", (name, value)))

    def next_period(self) -> "Deck":
        """Ends the current simulation period and starts the next one; it
        gives only what changes (time_control is needed in every period)."""
        self.periods.append([])
        return self

    def title(self, text: str) -> "Deck":
        """TITLE: the model's title, one or more lines."""
        if ";" in text:
            raise ValueError("a semicolon in the title would start a new input line")
        body = self._block("TITLE")
        for line in text.splitlines() or [""]:
            body.append(("text", " " + line))
        return self

    def units(self, **units: str) -> "Deck":
        """UNITS: the unit word of each kind of quantity, by option name:
        time, horizontal_grid, vertical_grid, head, hydraulic_conductivity,
        specific_storage, dispersivity, leaky_hydraulic_conductivity,
        leaky_thickness, flux, well_diameter, well_flow_rate, river_bed_k,
        river_bed_thickness."""
        body = self._block("UNITS")
        for name, word in units.items():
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
        body = self._block("GRID")
        for axis, nodes in (("x", x), ("y", y), ("z", z)):
            if nodes is None:
                continue
            if isinstance(nodes, Uniform):
                body.append(("raw", f"-uniform {axis} {_number(nodes.first)} "
                                    f"{_number(nodes.last)} {nodes.count}"))
            else:
                lines = _numbers_plain(np.asarray(nodes, dtype=float))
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
        body = self._block("MEDIA")
        body.append(("zone", zone))
        self._options(body, {"mask": mask, "active": active, "Kx": kx, "Ky": ky, "Kz": kz,
                             "porosity": porosity, "specific_storage": specific_storage,
                             "longitudinal_dispersivity": longitudinal_dispersivity,
                             "horizontal_dispersivity": horizontal_dispersivity,
                             "vertical_dispersivity": vertical_dispersivity})
        return self

    def head_ic(self, zone: Optional[Zone] = None, *, head: Optional[Value] = None,
                water_table: Optional[Union[np.ndarray, Sequence[float]]] = None,
                mask: Optional[Value] = None) -> "Deck":
        """HEAD_IC: initial heads of the nodes of a zone, or a water table
        (one head per column of nodes, an (ny, nx) array)."""
        body = self._block("HEAD_IC")
        if water_table is not None:
            body.append(("water_table", np.asarray(water_table, dtype=float)))
        else:
            if zone is None:
                raise ValueError("head_ic needs a zone or a water table")
            body.append(("zone", zone))
            self._options(body, {"mask": mask, "head": head})
        return self

    def chemistry_ic(self, zone: Zone, *, solution: Optional[Value] = None,
                     equilibrium_phases: Optional[Value] = None,
                     exchange: Optional[Value] = None, surface: Optional[Value] = None,
                     gas_phase: Optional[Value] = None, solid_solutions: Optional[Value] = None,
                     kinetics: Optional[Value] = None, mask: Optional[Value] = None) -> "Deck":
        """CHEMISTRY_IC: the chemistry definition numbers the zone's nodes
        start with (a linear definition gives a mixture)."""
        body = self._block("CHEMISTRY_IC")
        body.append(("zone", zone))
        self._options(body, {"mask": mask, "solution": solution,
                             "equilibrium_phases": equilibrium_phases, "exchange": exchange,
                             "surface": surface, "gas_phase": gas_phase,
                             "solid_solutions": solid_solutions, "kinetics": kinetics})
        return self

    def specified_value_bc(self, zone: Zone, *, head: Optional[Value] = None,
                           fixed_solution: Optional[Value] = None,
                           associated_solution: Optional[Value] = None,
                           mask: Optional[Value] = None) -> "Deck":
        """SPECIFIED_VALUE_BC: specified heads at the zone's nodes, with a
        fixed or an associated boundary solution."""
        body = self._block("SPECIFIED_VALUE_BC")
        body.append(("zone", zone))
        self._options(body, {"mask": mask, "head": head, "fixed_solution": fixed_solution,
                             "associated_solution": associated_solution})
        return self

    def flux_bc(self, zone: Zone, *, flux: Optional[Value] = None,
                associated_solution: Optional[Value] = None, face: Optional[str] = None,
                mask: Optional[Value] = None) -> "Deck":
        """FLUX_BC: a specified flux through one face ("x", "y" or "z"; a
        plane zone gives its own) of the zone's nodes."""
        body = self._block("FLUX_BC")
        body.append(("zone", zone))
        if face is not None:
            body.append(("raw", f"-face {face}"))
        self._options(body, {"mask": mask, "flux": flux,
                             "associated_solution": associated_solution})
        return self

    def leaky_bc(self, zone: Zone, *, head: Optional[Value] = None,
                 hydraulic_conductivity: Optional[Value] = None,
                 thickness: Optional[Value] = None,
                 associated_solution: Optional[Value] = None, face: Optional[str] = None,
                 mask: Optional[Value] = None) -> "Deck":
        """LEAKY_BC: a head outside a leaky layer of given conductivity and
        thickness on one face of the zone's nodes."""
        body = self._block("LEAKY_BC")
        body.append(("zone", zone))
        if face is not None:
            body.append(("raw", f"-face {face}"))
        self._options(body, {"mask": mask, "head": head,
                             "hydraulic_conductivity": hydraulic_conductivity,
                             "thickness": thickness,
                             "associated_solution": associated_solution})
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
        one per point, None (or NaN) where not given (heads are needed at the
        first and last point and interpolated between)."""
        _no_semicolon(description)
        pts = np.asarray(points, dtype=float).reshape(-1, 2)
        header = "RIVER" + (f" {number}" if number is not None else "") + \
            (f" {description}" if description else "")
        body = self._block("RIVER", header)
        per_point = {}
        for option, value in (("default_width", width), ("default_bed_k", bed_k),
                              ("default_bed_thickness", bed_thickness),
                              ("default_depth", depth), ("default_solution", solution)):
            if value is None:
                continue
            if _is_array(value):
                per_point[option[len("default_"):]] = list(value)  # type: ignore[arg-type]
            else:
                body.append(("raw", f"-{option:<24} {_number(value)}"))  # type: ignore
        if head is not None:
            per_point["head"] = list(head) if _is_array(head) else [head] * len(pts)  # type: ignore
        if bottom is not None:
            per_point["bottom"] = list(bottom)
        for i, (x, y) in enumerate(pts):
            body.append(("raw", f"{_number(x)} {_number(y)}"))
            for option, values in per_point.items():
                v = values[i]
                if v is not None and not (isinstance(v, float) and math.isnan(v)):
                    body.append(("raw", f"    -{option:<20} {_number(v)}"))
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
        _no_semicolon(description)
        header = "WELL" + (f" {number}" if number is not None else "") + \
            (f" {description}" if description else "")
        body = self._block("WELL", header)
        if x is not None and y is not None:
            body.append(("raw", f"{_number(x)} {_number(y)}"))
        for option, value in (("diameter", diameter), ("radius", radius), ("lsd", lsd)):
            if value is not None:
                body.append(("raw", f"-{option:<14} {_number(value)}"))
        for option, intervals in (("elevation", elevations), ("depths", depths)):
            for a, b in intervals or ():
                body.append(("raw", f"-{option:<14} {_number(a)} {_number(b)}"))
        if pumping is not None:
            body.append(("raw", f"-{'pumping_rate':<14} {_number(pumping)}"))
        if injection is not None:
            body.append(("raw", f"-{'injection_rate':<14} {_number(injection)}"))
        if solution is not None:
            body.append(("raw", f"-{'solution':<14} {int(solution)}"))
        if allocate_by_pressure_and_mobility:
            body.append(("raw", "-allocate_by_pressure_and_mobility"))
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
        body = self._block("STEADY_FLOW", f"STEADY_FLOW {_switch(on)}")
        for option, value in (("head_tolerance", head_tolerance),
                              ("flow_balance_tolerance", flow_balance_tolerance),
                              ("minimum_time_step", minimum_time_step),
                              ("maximum_time_step", maximum_time_step),
                              ("head_change_limit", head_change_limit)):
            if value is not None:
                body.append(("raw", f"-{option:<24} {_number(value)}"))
        return self

    def fluid(self, *, compressibility: Optional[float] = None,
              density: Optional[float] = None, viscosity: Optional[float] = None,
              diffusivity: Optional[float] = None) -> "Deck":
        """FLUID_PROPERTIES, in SI units (1/Pa, kg/m^3, Pa-s, m^2/s)."""
        body = self._block("FLUID_PROPERTIES")
        for option, value in (("compressibility", compressibility), ("density", density),
                              ("viscosity", viscosity), ("diffusivity", diffusivity)):
            if value is not None:
                body.append(("raw", f"-{option:<16} {_number(value)}"))
        return self

    def solver(self, kind: Optional[str] = None, *, tolerance: Optional[float] = None,
               save_directions: Optional[int] = None,
               maximum_iterations: Optional[int] = None,
               space_differencing: Optional[float] = None,
               time_differencing: Optional[float] = None,
               cross_dispersion: Optional[bool] = None) -> "Deck":
        """SOLUTION_METHOD: kind "iterative" or "direct", and its settings."""
        body = self._block("SOLUTION_METHOD")
        if kind is not None:
            if kind not in ("iterative", "direct"):
                raise ValueError(f"the solver is 'iterative' or 'direct', not {kind!r}")
            body.append(("raw", f"-{kind}_solver"))
        for option, value in (("tolerance", tolerance), ("save_directions", save_directions),
                              ("maximum_iterations", maximum_iterations),
                              ("space_differencing", space_differencing),
                              ("time_differencing", time_differencing)):
            if value is not None:
                body.append(("raw", f"-{option:<20} {_number(value)}"))
        if cross_dispersion is not None:
            body.append(("raw", f"-{'cross_dispersion':<20} {_switch(cross_dispersion)}"))
        return self

    def time_control(self, step: Union[float, str], end: Union[float, str]) -> "Deck":
        """TIME_CONTROL: the time step and the end of the period, numbers
        in the UNITS time unit or text with a unit word ("12 hours");
        needed in every period."""
        body = self._block("TIME_CONTROL")
        body.append(("raw", f"-time_step   {_time(step)}"))
        body.append(("raw", f"-time_end    {_time(end)}"))
        return self

    def print_frequency(self, **frequencies: Union[float, str, bool]) -> "Deck":
        """PRINT_FREQUENCY: by option name (heads, velocities, flow_balance,
        wells, xyz_chemistry, bc_flow_rates, ...): a number (a time in the
        UNITS time unit) or text ("10 days", "5 steps"); the switches bc,
        save_final_heads and echo_input take True or False."""
        body = self._block("PRINT_FREQUENCY")
        for name, value in frequencies.items():
            text = _switch(value) if isinstance(value, bool) else _time(value)
            body.append(("raw", f"-{name:<20} {text}"))
        return self

    def print_initial(self, **switches: bool) -> "Deck":
        """PRINT_INITIAL: switches by option name (media_properties, heads,
        boundary_conditions, fluid_properties, solution_method, wells,
        components, xyz_chemistry, ...)."""
        body = self._block("PRINT_INITIAL")
        for name, on in switches.items():
            body.append(("raw", f"-{name:<20} {_switch(on)}"))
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
        body = self._block("PRINT_LOCATIONS")
        body.append(("raw", f"-{output}"))
        for axis, n in (sample_grid or {}).items():
            body.append(("raw", f"-sample_grid {axis} {int(n)}"))
        if zone is not None:
            body.append(("zone", zone))
            self._options(body, {"mask": mask, "print": print_flag})
        return self

    # -----------------------------------------------------------------
    def text(self, prefix: str = "deck") -> Tuple[str, Dict[str, str]]:
        """The data file's text and the property files (name: text) that
        write() would write."""
        w = _Writer(prefix)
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

    def write(self, directory: Union[str, "os.PathLike[str]"], prefix: str) -> List[str]:
        """Writes PREFIX.trans.dat and its property files into `directory`
        (made when missing); returns the paths written."""
        if not prefix or prefix.split() != [prefix]:
            raise ValueError(f"a prefix is one word without blanks, not {prefix!r}")
        text, files = self.text(prefix)
        os.makedirs(directory, exist_ok=True)
        written = []
        for name, content in [(f"{prefix}.trans.dat", text)] + list(files.items()):
            path = os.path.join(os.fspath(directory), name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(content)
            written.append(path)
        return written


def _numbers_plain(values: np.ndarray, per_line: int = 8) -> List[str]:
    """Values as lines without repeats (grid coordinates)."""
    words = [_number(v) for v in values.reshape(-1)]
    return [" ".join(words[k:k + per_line]) for k in range(0, len(words), per_line)] or [""]
