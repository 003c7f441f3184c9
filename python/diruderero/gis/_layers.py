"""Reading vector layers and rasters with GDAL/OGR, and reference systems.

Every failure of GDAL, OGR or PROJ is turned into a GisError that names the
layer (and the feature, where there is one), never a traceback from inside
those libraries.
"""

from __future__ import annotations

import math
import os
from dataclasses import dataclass
from typing import Any, Dict, Iterator, List, Optional, Sequence, Tuple, Union

import numpy as np
import pyproj
import shapely.ops
import shapely.wkb
from osgeo import gdal, ogr, osr

gdal.UseExceptions()
ogr.UseExceptions()
osr.UseExceptions()

PathLike = Union[str, "os.PathLike[str]"]


class GisError(ValueError):
    """Bad input of a GIS layer: the message names the layer and, where
    there is one, the feature."""


def layer_name(path: PathLike, layer: Optional[str] = None) -> str:
    name = os.fspath(path)
    return f"{name} (layer {layer})" if layer else name


# ---------------------------------------------------------------------------
# Reference systems

def to_crs(value: Any, what: str = "the model's reference system") -> pyproj.CRS:
    """A pyproj CRS from anything pyproj accepts ("EPSG:25832", 25832, WKT,
    a CRS) or from the path of a layer or raster whose system to take."""
    if isinstance(value, pyproj.CRS):
        return value
    if isinstance(value, (str, os.PathLike)) and os.path.exists(os.fspath(value)):
        crs = crs_of_file(value)
        if crs is None:
            raise GisError(f"{os.fspath(value)}: has no reference system, so {what} "
                           "cannot be taken from it")
        return crs
    try:
        return pyproj.CRS.from_user_input(value)
    except pyproj.exceptions.CRSError as e:
        raise GisError(f"{what}: {value!r} is not a reference system PROJ knows ({e})") from None


def projected(crs: pyproj.CRS, what: str = "the model's reference system") -> pyproj.CRS:
    """`crs`, refused when it is geographic (degrees) or has no metric axes."""
    if crs.is_geographic:
        raise GisError(f"{what} {crs.name} ({authority(crs)}) is geographic, in degrees: a "
                       "model needs projected coordinates (a UTM zone or a national grid)")
    return crs


def authority(crs: pyproj.CRS) -> str:
    """EPSG:nnnn where the system has such a code, otherwise its name."""
    code = crs.to_authority(min_confidence=90)
    return f"{code[0]}:{code[1]}" if code else crs.name


def crs_of_file(path: PathLike) -> Optional[pyproj.CRS]:
    """The reference system of a vector layer or a raster file (None when
    it has none)."""
    name = os.fspath(path)
    try:
        ds = gdal.OpenEx(name, gdal.OF_VECTOR | gdal.OF_RASTER)
    except RuntimeError as e:
        raise GisError(f"{name}: cannot be opened ({_reason(e)})") from None
    if ds.RasterCount > 0:
        wkt = ds.GetProjection()
        return pyproj.CRS.from_wkt(wkt) if wkt else None
    if ds.GetLayerCount() == 0:
        raise GisError(f"{name}: holds neither a raster nor a vector layer")
    srs = ds.GetLayer(0).GetSpatialRef()
    return _from_srs(srs)


def _from_srs(srs: Optional[osr.SpatialReference]) -> Optional[pyproj.CRS]:
    if srs is None:
        return None
    return pyproj.CRS.from_wkt(srs.ExportToWkt(["FORMAT=WKT2_2019"]))


def _reason(e: Exception) -> str:
    text = str(e).strip()
    return text.splitlines()[0] if text else type(e).__name__


class Transform:
    """Map coordinates of one system to those of another (identity when
    they are the same); always x (easting) first."""

    def __init__(self, source: Optional[pyproj.CRS], target: Optional[pyproj.CRS]) -> None:
        self.identity = source is None or target is None or source == target
        self._t = None if self.identity else pyproj.Transformer.from_crs(
            source, target, always_xy=True)

    def points(self, x: np.ndarray, y: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
        if self.identity:
            return np.asarray(x, float), np.asarray(y, float)
        return self._t.transform(np.asarray(x, float), np.asarray(y, float))  # type: ignore

    def geometry(self, geom: Any) -> Any:
        if self.identity:
            return geom
        return shapely.ops.transform(lambda x, y, z=None: self._t.transform(x, y), geom)  # type: ignore


# ---------------------------------------------------------------------------
# Vector layers

@dataclass
class Feature:
    """One feature of a layer: its id, geometry (shapely, in the model's
    map coordinates) and attributes."""

    fid: int
    geometry: Any
    attributes: Dict[str, Any]

    def label(self) -> str:
        return f"feature {self.fid}"


@dataclass
class Layer:
    """The features of one vector layer, in the model's reference system."""

    name: str
    fields: List[str]
    crs: Optional[pyproj.CRS]
    features: List[Feature]

    def require(self, attribute: str, what: str = "attribute") -> str:
        """The field named `attribute` (case-insensitively); a GisError
        listing the layer's fields when there is none."""
        for f in self.fields:
            if f == attribute:
                return f
        for f in self.fields:
            if f.lower() == attribute.lower():
                return f
        raise GisError(f"{self.name}: no {what} {attribute!r}; the layer's attributes are "
                       f"{', '.join(self.fields) or '(none)'}")

    def value(self, feature: Feature, field: str, kind: type = float) -> Any:
        v = feature.attributes.get(field)
        if v is None:
            raise GisError(f"{self.name}: {feature.label()}: attribute {field!r} is empty")
        try:
            out = kind(v)
        except (TypeError, ValueError):
            raise GisError(f"{self.name}: {feature.label()}: attribute {field!r} is "
                           f"{v!r}, not a number") from None
        if kind is float and not math.isfinite(out):
            raise GisError(f"{self.name}: {feature.label()}: attribute {field!r} is {v!r}")
        return out


def read_layer(path: PathLike, model_crs: Optional[pyproj.CRS], *, layer: Optional[str] = None,
               model_coordinates: bool = False, kinds: Sequence[str] = (),
               what: str = "layer") -> Layer:
    """The features of a vector layer (Shapefile, GeoPackage, GeoJSON, ...),
    transformed into `model_crs`.

    A layer without a reference system is an error unless
    `model_coordinates` says it is already in the model's map coordinates.
    `kinds` lists the geometry kinds accepted ("Polygon", "LineString",
    "Point"; the multi-part forms go with them)."""
    name = layer_name(path, layer)
    if not os.path.exists(os.fspath(path)):
        raise GisError(f"{name}: {what} not found")
    try:
        ds = gdal.OpenEx(os.fspath(path), gdal.OF_VECTOR)
    except RuntimeError as e:
        raise GisError(f"{name}: cannot be opened as a vector layer ({_reason(e)})") from None
    try:
        lyr = ds.GetLayerByName(layer) if layer else ds.GetLayer(0)
    except RuntimeError:
        lyr = None
    if lyr is None:
        names = [ds.GetLayer(i).GetName() for i in range(ds.GetLayerCount())]
        raise GisError(f"{name}: no such layer; the file holds {', '.join(names) or 'none'}")
    crs = _from_srs(lyr.GetSpatialRef())
    if crs is None and not model_coordinates:
        raise GisError(f"{name}: the layer has no reference system (a Shapefile without its "
                       ".prj?); give it one in QGIS, or declare that it is in the model's "
                       "coordinates")
    transform = Transform(crs, model_crs)
    defn = lyr.GetLayerDefn()
    fields = [defn.GetFieldDefn(i).GetName() for i in range(defn.GetFieldCount())]
    features: List[Feature] = []
    for f in lyr:
        fid = f.GetFID()
        g = f.GetGeometryRef()
        if g is None or g.IsEmpty():
            raise GisError(f"{name}: feature {fid}: has no geometry")
        try:
            geom = shapely.wkb.loads(bytes(g.ExportToIsoWkb()))
        except Exception as e:  # shapely's own errors on broken geometry
            raise GisError(f"{name}: feature {fid}: unreadable geometry ({_reason(e)})") from None
        if kinds and not any(geom.geom_type.replace("Multi", "") == k for k in kinds):
            raise GisError(f"{name}: feature {fid}: is a {geom.geom_type}, not a "
                           f"{' or '.join(kinds)}")
        if geom.has_z:
            geom = shapely.ops.transform(lambda x, y, z=None: (x, y), geom)
        try:
            geom = transform.geometry(geom)
        except pyproj.exceptions.ProjError as e:
            raise GisError(f"{name}: feature {fid}: cannot be transformed to the model's "
                           f"reference system ({_reason(e)})") from None
        if not geom.is_valid and geom.geom_type.endswith("Polygon"):
            raise GisError(f"{name}: feature {fid}: the polygon is not valid (it crosses "
                           "itself); repair it in QGIS (Vector > Geometry Tools > Fix "
                           "Geometries)")
        features.append(Feature(fid, geom, {k: f.GetField(k) for k in fields}))
    if not features:
        raise GisError(f"{name}: the layer has no features")
    return Layer(name, fields, crs, features)


# ---------------------------------------------------------------------------
# Rasters

@dataclass
class Raster:
    """One band of a north-up raster in the model's reference system:
    values (rows from the north), nodata as NaN, cell edges along x
    (ascending) and y (descending, from the north), in map coordinates."""

    name: str
    values: np.ndarray
    x_edges: np.ndarray
    y_edges: np.ndarray
    unit: str


def read_raster(path: PathLike, model_crs: Optional[pyproj.CRS], *, band: int = 1,
                window: Optional[Tuple[float, float, float, float]] = None,
                model_coordinates: bool = False, resampling: str = "near") -> Raster:
    """One band of a raster, nodata as NaN. A raster in another reference
    system (or rotated) is warped into the model's with GDAL at its own
    resolution (`resampling`: "near" or "bilinear"). `window` (xmin, ymin,
    xmax, ymax, map coordinates of the model) keeps the cells that reach
    into it."""
    name = os.fspath(path)
    if not os.path.exists(name):
        raise GisError(f"{name}: raster not found")
    try:
        ds = gdal.Open(name)
    except RuntimeError as e:
        raise GisError(f"{name}: cannot be opened as a raster ({_reason(e)})") from None
    if ds is None or ds.RasterCount == 0:
        raise GisError(f"{name}: is not a raster")
    if not 1 <= band <= ds.RasterCount:
        raise GisError(f"{name}: no band {band}; the raster has {ds.RasterCount}")
    wkt = ds.GetProjection()
    crs = pyproj.CRS.from_wkt(wkt) if wkt else None
    if crs is None and not model_coordinates:
        raise GisError(f"{name}: the raster has no reference system; give it one, or declare "
                       "that it is in the model's coordinates")
    gt = ds.GetGeoTransform()
    if ds.RasterXSize == 0 or ds.RasterYSize == 0:
        raise GisError(f"{name}: the raster is empty")
    if (crs is not None and model_crs is not None and crs != model_crs) or \
            gt[2] != 0 or gt[4] != 0 or gt[5] > 0:
        try:
            one = gdal.Translate("", ds, format="MEM", bandList=[band],
                                 outputType=gdal.GDT_Float64)
            ds = gdal.Warp("", one, format="MEM",
                           dstSRS=model_crs.to_wkt() if model_crs else None,
                           resampleAlg=resampling, dstNodata=float("nan"))
        except RuntimeError as e:
            raise GisError(f"{name}: cannot be warped into the model's reference system "
                           f"({_reason(e)})") from None
        band = 1
        gt = ds.GetGeoTransform()
    b = ds.GetRasterBand(band)
    nx, ny = ds.RasterXSize, ds.RasterYSize
    x_edges = gt[0] + gt[1] * np.arange(nx + 1)
    y_edges = gt[3] + gt[5] * np.arange(ny + 1)
    i0, i1, j0, j1 = 0, nx, 0, ny
    if window is not None:
        xmin, ymin, xmax, ymax = window
        i0 = int(np.clip(np.searchsorted(x_edges, xmin, "right") - 1, 0, nx))
        i1 = int(np.clip(np.searchsorted(x_edges, xmax, "left"), 0, nx))
        # y edges descend.
        j0 = int(np.clip(np.searchsorted(-y_edges, -ymax, "right") - 1, 0, ny))
        j1 = int(np.clip(np.searchsorted(-y_edges, -ymin, "left"), 0, ny))
        if i1 <= i0 or j1 <= j0:
            raise GisError(f"{name}: the raster lies entirely outside the model area")
    try:
        values = b.ReadAsArray(i0, j0, i1 - i0, j1 - j0).astype(float)
    except RuntimeError as e:
        raise GisError(f"{name}: band {band} cannot be read ({_reason(e)})") from None
    nodata = b.GetNoDataValue()
    if nodata is not None and not math.isnan(nodata):
        values[values == nodata] = np.nan
    mask_flags = b.GetMaskFlags()
    if not (mask_flags & gdal.GMF_ALL_VALID) and not (mask_flags & gdal.GMF_NODATA):
        m = b.GetMaskBand().ReadAsArray(i0, j0, i1 - i0, j1 - j0)
        values[m == 0] = np.nan
    return Raster(name, values, x_edges[i0:i1 + 1], y_edges[j0:j1 + 1], b.GetUnitType() or "")


def iter_parts(geom: Any) -> Iterator[Any]:
    """The single parts of a (multi-part or collection) geometry."""
    if hasattr(geom, "geoms"):
        for g in geom.geoms:
            yield from iter_parts(g)
    elif not geom.is_empty:
        yield geom
