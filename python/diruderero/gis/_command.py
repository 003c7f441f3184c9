"""diruderero-import MODEL.toml: a checked deck from GIS layers, declared in
a TOML file (docs/gis.md describes every table)."""

from __future__ import annotations

import argparse
import math
import os
import shutil
import subprocess
import sys
import tomllib
import warnings
from typing import Any, Dict, List, Optional, Tuple

import numpy as np

from .._deck import Deck
from ._grid import MapGrid, grid_from_area
from ._layers import GisError, authority, crs_of_file, read_raster, to_crs
from ._raster import sample_raster
from ._rivers import rivers_from_lines
from ._wells import table_points, wells_from_table
from ._write import write_deck
from ._zones import zones_from_polygons

PROGRAM = "diruderero-import"
USAGE = f"Usage: {PROGRAM} model.toml"

DEFAULT_UNITS = {"time": "days", "horizontal_grid": "m", "vertical_grid": "m", "head": "m",
                 "hydraulic_conductivity": "m/d", "specific_storage": "1/m",
                 "well_diameter": "m", "well_flow_rate": "m^3/d", "river_bed_k": "m/d",
                 "river_bed_thickness": "m"}
PROPERTIES = ("kx", "ky", "kz", "porosity", "specific_storage")
KNOWN = {
    "": {"title", "prefix", "output", "model", "units", "grid", "aquifer", "geology",
         "initial_head", "recharge", "rivers", "lakes", "wells", "periods", "solver"},
    "model": {"crs", "origin", "model_coordinates"},
    "grid": {"area", "cell", "growth", "refine", "z", "layers"},
    "aquifer": {"top", "base", "above_top"},
    "geology": {"layer", "attribute", "rule", "units", "default"},
    "initial_head": {"head", "water_table", "below"},
    "recharge": {"raster", "unit", "solution"},
    "rivers": {"layer", "width", "bed_k", "bed_thickness", "depth", "head", "head_below",
               "solution", "number", "name", "first_number"},
    "lakes": {"layer", "stage"},
    "wells": {"table", "layer", "crs", "x", "y", "top", "bottom", "depths", "lsd", "diameter",
              "rates", "name", "number", "solution", "outside", "refine"},
    "periods": {"time_step", "time_end"},
}


class ConfigError(GisError):
    """A fault of the model file itself."""


def _check_keys(table: Dict[str, Any], where: str, key: str) -> None:
    unknown = set(table) - KNOWN[key]
    if unknown:
        raise ConfigError(f"{where}: unknown key{'s' if len(unknown) > 1 else ''} "
                          f"{', '.join(sorted(unknown))}; known: {', '.join(sorted(KNOWN[key]))}")


class Import:
    """The model file read, its layers put on the grid, and the deck."""

    def __init__(self, path: str) -> None:
        self.path = path
        self.base = os.path.dirname(os.path.abspath(path))
        try:
            with open(path, "rb") as f:
                self.config = tomllib.load(f)
        except FileNotFoundError:
            raise ConfigError(f"{path}: model file not found") from None
        except tomllib.TOMLDecodeError as e:
            raise ConfigError(f"{path}: not a TOML file: {e}") from None
        c = self.config
        _check_keys(c, path, "")
        for key in ("model", "grid", "aquifer", "geology", "initial_head", "recharge", "wells"):
            if key in c:
                _check_keys(c[key], f"{path}: [{key}]", key)
        for key in ("rivers", "lakes", "periods"):
            for n, t in enumerate(c.get(key, []), start=1):
                _check_keys(t, f"{path}: [[{key}]] {n}", key)
        if "grid" not in c or "area" not in c["grid"] or "cell" not in c["grid"]:
            raise ConfigError(f"{path}: [grid] needs area (a polygon layer) and cell (the "
                              "base spacing)")
        if not c.get("periods"):
            raise ConfigError(f"{path}: at least one [[periods]] with time_step and time_end")
        self.prefix = str(c.get("prefix", os.path.splitext(os.path.basename(path))[0]))
        self.output = self.file(c.get("output", "."))
        self.notes: List[str] = []

    def file(self, name: Any) -> Any:
        """A path of the model file, relative to the file's directory."""
        if isinstance(name, str) and not os.path.isabs(name):
            candidate = os.path.join(self.base, name)
            return candidate
        return name

    def value_or_file(self, v: Any) -> Any:
        """A constant, an attribute name, or a file (relative to the model
        file) when such a file exists."""
        if isinstance(v, str):
            p = os.path.join(self.base, v)
            if os.path.exists(p):
                return p
        if isinstance(v, list):
            return tuple(v)
        return v

    # ------------------------------------------------------------------
    def build(self) -> Tuple[Deck, MapGrid]:
        c = self.config
        model = c.get("model", {})
        g = c["grid"]
        model_coords = bool(model.get("model_coordinates", False))
        refine = [(self.file(r["layer"]), float(r["spacing"])) for r in g.get("refine", [])]
        for r in refine:
            if str(r[0]).lower().endswith(".csv"):
                raise ConfigError(f"{self.path}: [grid] refine: {r[0]}: a table cannot refine "
                                  "the grid; give a point layer")
        crs = model.get("crs")
        if isinstance(crs, str) and os.path.exists(os.path.join(self.base, crs)):
            crs = os.path.join(self.base, crs)
        wells_table = c.get("wells", {})
        if "refine" in wells_table:
            # The wells' locations, in the model's system.
            model_crs = to_crs(crs) if crs is not None else crs_of_file(self.file(g["area"]))
            points = table_points(self.file(wells_table.get("table") or wells_table["layer"]),
                                  model_crs, wells_table.get("x", "x"),
                                  wells_table.get("y", "y"), wells_table.get("crs"),
                                  model_coords)
            refine.append((points, float(wells_table["refine"])))
        grid = grid_from_area(self.file(g["area"]), float(g["cell"]), crs=crs, refine=refine,
                              growth=float(g.get("growth", 1.3)),
                              z=[0.0, 1.0], origin=tuple(model["origin"]) if "origin" in model
                              else None, model_coordinates=model_coords)
        self.notes += grid.notes
        self.plan = grid.active
        aquifer = c.get("aquifer", {})
        top = base = None
        if "top" in aquifer:
            top = sample_raster(self.file(aquifer["top"]), grid)
        if "base" in aquifer:
            base = sample_raster(self.file(aquifer["base"]), grid)
        grid.z = self.elevations(g, top, base)
        nz = len(grid.z) - 1
        plan = grid.active.copy()
        zc = (grid.z[1:] + grid.z[:-1]) / 2
        active = np.repeat(plan[None], nz, axis=0)
        above = aquifer.get("above_top", "inactive")
        if above not in ("inactive", "active"):
            raise ConfigError(f"{self.path}: [aquifer] above_top is \"inactive\" or "
                              f"\"active\", not {above!r}")
        if top is not None and above == "inactive":
            active &= ~(zc[:, None, None] > np.where(np.isnan(top), -np.inf, top)[None])
        if base is not None:
            active &= ~(zc[:, None, None] < np.where(np.isnan(base), np.inf, base)[None])
        if not active.any():
            raise GisError(f"{self.path}: no element is active: the aquifer top and base "
                           "leave none inside the area")
        self.grid, self.top, self.base_surface, self.active = grid, top, base, active
        deck = Deck()
        deck.title(str(c.get("title", f"{self.prefix}\nimported from GIS layers")))
        deck.flow_only()
        deck.free_surface()
        units = dict(DEFAULT_UNITS)
        units.update({k: str(v) for k, v in c.get("units", {}).items()})
        recharge = c.get("recharge")
        rech = None
        if recharge:
            rech, unit = self.recharge(recharge)
            if "flux" in c.get("units", {}) and c["units"]["flux"] != unit:
                raise ConfigError(f"{self.path}: [recharge] is in {unit} and [units] flux is "
                                  f"{c['units']['flux']}: the deck's flux unit is the "
                                  "raster's; leave [units] flux out")
            units["flux"] = unit
        deck.units(**units)
        deck.grid(x=grid.x, y=grid.y, z=grid.z)
        everything = (grid.x[0], grid.y[0], grid.z[0], grid.x[-1], grid.y[-1], grid.z[-1])
        self.everything = everything
        self.media(deck, c.get("geology"), active)
        self.node_active = self.nodes_of(active)
        self.top_node = self.top_active_nodes()
        self.initial_head(deck, c.get("initial_head", {}), top)
        lakes = [self.lake(t) for t in c.get("lakes", [])]
        periods = c["periods"]
        rivers = []
        for t in c.get("rivers", []):
            kw = {k: self.value_or_file(v) for k, v in t.items()
                  if k not in ("layer", "first_number")}
            rivers += rivers_from_lines(self.file(t["layer"]), grid,
                                        first_number=int(t.get("first_number", len(rivers) + 1)),
                                        **kw)
        self.rivers = rivers
        self.check_rivers_on_top(rivers)
        wells = []
        if "wells" in c:
            w = dict(c["wells"])
            source = self.file(w.pop("table", None) or w.pop("layer", None))
            rates = w.pop("rates", [])
            if not isinstance(rates, list) or len(rates) != len(periods):
                raise ConfigError(f"{self.path}: [wells] rates: one column (or constant) a "
                                  f"period, {len(periods)} in all")
            w.pop("refine", None)
            if "depths" in w:
                w["depths"] = tuple(w["depths"])
            if isinstance(w.get("lsd"), str):
                w["lsd"] = self.value_or_file(w["lsd"])
            wells = wells_from_table(source, grid, rates=dict(enumerate(rates)),
                                     aquifer_top=top, aquifer_base=base, **w)
        self.wells = wells
        for n, p in enumerate(periods):
            if n > 0:
                deck.next_period()
            for mask, heads in lakes:
                h = heads[min(n, len(heads) - 1)]
                if n == 0 or len(heads) > 1:
                    deck.specified_value_bc(everything, mask=mask, head=h)
            if rech is not None and n == 0:
                self.flux(deck, rech)
            if n == 0:
                for r in rivers:
                    r.add_to(deck)
            for w in wells:
                w.add_to(deck, n)
            if "time_step" not in p or "time_end" not in p:
                raise ConfigError(f"{self.path}: [[periods]] {n + 1}: time_step and time_end")
            deck.time_control(p["time_step"], p["time_end"])
        return deck, grid

    def check_rivers_on_top(self, rivers: List[Any]) -> None:
        """The program puts river pieces into the top layer of nodes: a
        warning for river points over inactive nodes there."""
        if not rivers:
            return
        pts = np.vstack([r.points for r in rivers])
        i = np.clip(np.searchsorted(self.grid.x, pts[:, 0]), 0, len(self.grid.x) - 1)
        i = np.where((i > 0) & (np.abs(pts[:, 0] - self.grid.x[i - 1]) <=
                                np.abs(pts[:, 0] - self.grid.x[i])), i - 1, i)
        j = np.clip(np.searchsorted(self.grid.y, pts[:, 1]), 0, len(self.grid.y) - 1)
        j = np.where((j > 0) & (np.abs(pts[:, 1] - self.grid.y[j - 1]) <=
                                np.abs(pts[:, 1] - self.grid.y[j])), j - 1, j)
        off = ~self.node_active[-1, j, i]
        if off.any():
            warnings.warn(f"{int(off.sum())} of {len(pts)} river points lie over inactive "
                          "nodes of the top node layer, where the rivers go: those pieces "
                          "are no boundary (with [aquifer] above_top = \"active\" the "
                          "elements above the ground stay active)", stacklevel=2)

    def elevations(self, g: Dict[str, Any], top: Optional[np.ndarray],
                   base: Optional[np.ndarray]) -> np.ndarray:
        if "z" in g:
            return np.asarray(g["z"], float)
        if top is None or base is None or "layers" not in g:
            raise ConfigError(f"{self.path}: [grid] needs z (the node elevations), or layers "
                              "with [aquifer] top and base rasters")
        inside = np.isfinite(top) & np.isfinite(base) & self.plan
        lo = math.floor(float(np.nanmin(base[inside])))
        hi = math.ceil(float(np.nanmax(top[inside])))
        if not hi > lo:
            raise GisError(f"{self.path}: the aquifer top is nowhere above its base")
        return np.linspace(lo, hi, int(g["layers"]) + 1)

    def recharge(self, t: Dict[str, Any]) -> Tuple[np.ndarray, str]:
        path = self.file(t["raster"])
        values = sample_raster(path, self.grid, at="nodes")
        unit = t.get("unit") or read_raster(path, self.grid.crs, window=self.grid.extent(),
                                            model_coordinates=self.grid.model_coordinates).unit
        if not unit:
            raise ConfigError(f"{self.path}: [recharge] {t['raster']}: the raster gives no "
                              "unit; give unit (such as \"mm/yr\")")
        return np.nan_to_num(values, nan=0.0), str(unit)

    def media(self, deck: Deck, geology: Optional[Dict[str, Any]], active: np.ndarray) -> None:
        shape = active.shape
        if not geology:
            raise ConfigError(f"{self.path}: [geology] needs units (their properties), and a "
                              "layer with an attribute when there is more than one")
        units = {str(k): v for k, v in geology.get("units", {}).items()}
        if not units:
            raise ConfigError(f"{self.path}: [geology] units: the properties of each unit")
        for k, props in units.items():
            missing = [p for p in ("kx", "porosity") if p not in props]
            if missing:
                raise ConfigError(f"{self.path}: [geology.units.{k}] needs {', '.join(missing)}")
        if "layer" in geology:
            codes = zones_from_polygons(self.file(geology["layer"]), self.grid,
                                        geology.get("attribute", "unit"),
                                        rule=geology.get("rule", "majority"))
            names = np.array([_code(v) for v in codes.reshape(-1)], dtype=object).reshape(
                codes.shape)
        else:
            names = np.full(self.grid.plan_shape, next(iter(units)), dtype=object)
        default = geology.get("default")
        unknown = sorted({n for n in names.reshape(-1) if n is not None and n not in units})
        if unknown:
            raise ConfigError(f"{self.path}: [geology] the layer has units {', '.join(unknown)} "
                              f"that [geology.units] does not give")
        if default is not None:
            names[names == None] = str(default)  # noqa: E711
        nothing = (names == None) & active.any(axis=0)  # noqa: E711
        if nothing.any():
            self.notes.append(f"{int(nothing.sum())} columns inside the area have no geology "
                              "unit: inactive")
            active &= ~nothing[None]
        values = {}
        for p in PROPERTIES:
            per_unit = {k: _property(props, p) for k, props in units.items()}
            a = np.full(self.grid.plan_shape, next(iter(per_unit.values())))
            for k, v in per_unit.items():
                a[names == k] = v
            values[p] = float(a.reshape(-1)[0]) if np.all(a == a.reshape(-1)[0]) else \
                np.repeat(a[None], shape[0], axis=0)
        act = active.astype(float)
        deck.media(self.everything, active=1.0 if act.all() else act, **values)
        self.units_plan = names

    def nodes_of(self, active: np.ndarray) -> np.ndarray:
        """Node activity: a corner of an active element."""
        nz, ny, nx = active.shape
        n = np.zeros((nz + 1, ny + 1, nx + 1), bool)
        for dk in (0, 1):
            for dj in (0, 1):
                for di in (0, 1):
                    n[dk:dk + nz, dj:dj + ny, di:di + nx] |= active
        return n

    def top_active_nodes(self) -> np.ndarray:
        """The index k of the highest active node of each column, -1 for none."""
        na = self.node_active
        has = na.any(axis=0)
        k = na.shape[0] - 1 - np.argmax(na[::-1], axis=0)
        return np.where(has, k, -1)

    def top_mask(self, plan: np.ndarray) -> np.ndarray:
        """A node mask: the highest active node of each column where `plan`."""
        mask = np.zeros(self.node_active.shape, bool)
        j, i = np.nonzero(plan & (self.top_node >= 0))
        mask[self.top_node[j, i], j, i] = True
        return mask

    def initial_head(self, deck: Deck, t: Dict[str, Any], top: Optional[np.ndarray]) -> None:
        if "water_table" in t:
            wt = sample_raster(self.file(t["water_table"]), self.grid, at="nodes")
            wt = wt - float(t.get("below", 0.0))
            fill = np.nanmean(wt) if np.isfinite(wt).any() else 0.0
            deck.head_ic(water_table=np.where(np.isfinite(wt), wt, fill))
        else:
            head = t.get("head")
            if head is None:
                raise ConfigError(f"{self.path}: [initial_head] needs head (a constant) or "
                                  "water_table (a raster)")
            deck.head_ic(self.everything, head=float(head))

    def lake(self, t: Dict[str, Any]) -> Tuple[np.ndarray, List[np.ndarray]]:
        """Specified heads at the highest active node of each column under
        the lake's polygons: the stage attribute (one a period, or one for
        all)."""
        stages = t.get("stage")
        stages = stages if isinstance(stages, list) else [stages]
        if not stages or not all(isinstance(s, str) for s in stages):
            raise ConfigError(f"{self.path}: [[lakes]] stage: the attribute of the lake's "
                              "stage (or a list of them, one a period)")
        path = self.file(t["layer"])
        values = [np.asarray(zones_from_polygons(path, self.grid, s, at="nodes"), float)
                  for s in stages]
        plan = np.isfinite(values[0])
        mask = self.top_mask(plan)
        if not mask.any():
            raise GisError(f"{os.fspath(path)}: the lake covers no active node")
        self.lake_nodes = getattr(self, "lake_nodes", 0) + int(mask.sum())
        covered = getattr(self, "lake_mask_plan", np.zeros(plan.shape, bool))
        self.lake_mask_plan = covered | (mask.any(axis=0))
        heads = [np.where(mask, np.nan_to_num(v)[None], 0.0) for v in values]
        return mask.astype(float), heads

    def flux(self, deck: Deck, rech: np.ndarray) -> None:
        """Recharge on the top face of the highest active node of each
        column: one plane a node layer (a flux boundary is a plane)."""
        g = self.grid
        lakes = getattr(self, "lake_mask_plan", None)
        for k in range(len(g.z)):
            plane = self.top_node == k
            if lakes is not None:
                plane &= ~lakes
            if not plane.any():
                continue
            zone = (g.x[0], g.y[0], g.z[k], g.x[-1], g.y[-1], g.z[k])
            deck.flux_bc(zone, mask=plane.astype(float)[None], flux=-rech[None])
        self.recharge_nodes = int(((self.top_node >= 0) & ~(lakes if lakes is not None else
                                                              False)).sum())


def _property(props: Dict[str, Any], name: str) -> float:
    """A unit's property: ky is kx unless given, kz kx (or kx / anisotropy),
    specific storage 1e-5 unless given."""
    if name in props:
        return float(props[name])
    if name == "ky":
        return float(props["kx"])
    if name == "kz":
        return float(props["kx"]) / float(props.get("anisotropy", 1.0))
    return 1e-5


def _code(v: Any) -> Optional[str]:
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return None
    if isinstance(v, float) and v == int(v):
        return str(int(v))
    return str(v)


def _check_program() -> Optional[str]:
    here = os.path.dirname(os.path.abspath(sys.argv[0]))
    for d in (os.environ.get("DIRUDERERO_BIN_DIR"), here):
        if d and os.access(os.path.join(d, "diruderero-check"), os.X_OK):
            return os.path.join(d, "diruderero-check")
    return shutil.which("diruderero-check")


def main(argv: Optional[List[str]] = None) -> int:
    argv = sys.argv[1:] if argv is None else argv
    from .. import __version__
    parser = argparse.ArgumentParser(
        prog=PROGRAM, add_help=False,
        description="Writes a checked deck from GIS layers declared in a TOML file.")
    parser.add_argument("model", nargs="?")
    parser.add_argument("--help", action="store_true")
    parser.add_argument("--version", action="store_true")
    try:
        args = parser.parse_args(argv)
    except SystemExit:
        print(USAGE, file=sys.stderr)
        return 2
    if args.version:
        print(f"{PROGRAM} {__version__}")
        return 0
    if args.help:
        print(f"{USAGE}\n\nWrites PREFIX.trans.dat and its property files from the layers, "
              "rasters\nand tables that model.toml declares, checks the deck with "
              "diruderero-check\nand prints its summary. See docs/gis.md and "
              f"man {PROGRAM}.")
        return 0
    if not args.model:
        print(USAGE, file=sys.stderr)
        return 2
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            job = Import(args.model)
            deck, grid = job.build()
            written = write_deck(deck, grid, job.output, job.prefix)
        except (GisError, ValueError) as e:   # the deck's own checks raise ValueError
            for w in caught:
                print(f"{PROGRAM}: warning: {w.message}", file=sys.stderr)
            print(f"{PROGRAM}: error: {e}", file=sys.stderr)
            return 1
    for w in caught:
        print(f"{PROGRAM}: warning: {w.message}", file=sys.stderr)
    g = grid
    print(f"{PROGRAM}: wrote {', '.join(os.path.relpath(p) for p in written)}")
    print(f"  grid: {len(g.x)} x {len(g.y)} x {len(g.z)} nodes, "
          f"{int(job.active.sum())} active elements of {job.active.size}")
    print(f"  origin {g.origin[0]:.3f} {g.origin[1]:.3f} in {authority(g.crs)} ({g.crs.name}); "
          "the deck's x and y are the map's minus the origin")
    print(f"  rivers: {len(job.rivers)} ({sum(len(r.points) for r in job.rivers)} points), "
          f"wells: {len(job.wells)}, lake nodes: {getattr(job, 'lake_nodes', 0)}, "
          f"recharge nodes: {getattr(job, 'recharge_nodes', 0)}")
    for n in job.notes:
        print(f"  note: {n}")
    check = _check_program()
    if check is None:
        print(f"{PROGRAM}: diruderero-check not found; the deck is not checked", file=sys.stderr)
        return 1
    sys.stdout.flush()
    r = subprocess.run([check, "--summary", job.prefix], cwd=job.output)
    return 0 if r.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
