#!/usr/bin/python3
"""Draws an imported deck on the map over the layers it came from.

    render_gis_map.py MODEL.toml OUTPUT.png

Imports nothing: the deck that diruderero-import wrote from MODEL.toml is
loaded as the program reads it (diruderero.load), placed on the map by its
origin, and drawn in the model's map coordinates: the geological unit of
each column (the conductivity of its highest active element), the lake's
specified-head nodes, the river pieces, the wells; over them the outlines
of the area, geology, lake and river layers, read in their own reference
systems and transformed into the model's. Where the model and the map
agree, the pieces fill the outlines.

Needs matplotlib, GDAL, shapely and pyproj (Debian: python3-matplotlib
python3-gdal python3-shapely python3-pyproj) and the diruderero module.
"""
import os
import sys
import tomllib

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.collections import PatchCollection  # noqa: E402
from matplotlib.patches import Polygon as Patch  # noqa: E402

import diruderero  # noqa: E402
from diruderero import gis  # noqa: E402
from diruderero.gis._layers import iter_parts  # noqa: E402


def outlines(ax, path, crs, colour, width, label):
    layer = gis.read_layer(path, crs)
    for f in layer.features:
        for part in iter_parts(f.geometry):
            rings = [part.exterior, *part.interiors] if part.geom_type == "Polygon" else [part]
            for n, ring in enumerate(rings):
                xy = np.asarray(ring.coords)
                ax.plot(xy[:, 0], xy[:, 1], color=colour, lw=width,
                        label=label if n == 0 and f is layer.features[0] else None)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    model, png = sys.argv[1:]
    base = os.path.dirname(os.path.abspath(model))
    with open(model, "rb") as f:
        c = tomllib.load(f)
    prefix = c.get("prefix", os.path.splitext(os.path.basename(model))[0])
    out = os.path.join(base, c.get("output", "."))
    m = diruderero.load(prefix, directory=out)
    if not m.ok:
        sys.exit(f"render_gis_map.py: {prefix} has errors: {[str(d) for d in m.errors]}")
    geo = m.georeference
    crs = gis.to_crs(geo.crs)
    X, Y = geo.to_map(*np.meshgrid(m.grid.x, m.grid.y))
    fig, ax = plt.subplots(figsize=(9.5, 6.6))
    # The unit of each column: the conductivity of its highest active element.
    active = m.active
    top = active.shape[0] - 1 - np.argmax(active[::-1], axis=0)
    kx = np.take_along_axis(m.kx, top[None], axis=0)[0]
    kx = np.where(active.any(axis=0), kx, np.nan)
    units = c.get("geology", {}).get("units", {})
    names = {float(v["kx"]): k for k, v in units.items()}
    values = sorted(names)
    colours = ["#d9c27a", "#a6611a", "#80cdc1", "#dfc27d", "#018571"][:len(values)]
    index = np.full(kx.shape, np.nan)
    for n, v in enumerate(values):
        index[kx == v] = n
    cmap = matplotlib.colors.ListedColormap(colours)
    ax.pcolormesh(X, Y, index, cmap=cmap, vmin=-0.5, vmax=len(values) - 0.5, shading="flat",
                  alpha=0.75, edgecolors="#ffffff", linewidth=0.15)
    handles = [matplotlib.patches.Patch(color=colours[n], alpha=0.75,
                                        label=f"{names[v]} (Kx {v:g} m/d)")
               for n, v in enumerate(values)]
    # The lake's specified-head nodes of the first period.
    specified = m.periods[0].specified
    if len(specified):
        k, j, i = m.grid.node_index(specified.node)
        sx, sy = geo.to_map(m.grid.x[i], m.grid.y[j])
        ax.scatter(sx, sy, s=22, marker="s", color="#2c7fb8", edgecolor="white", lw=0.5,
                   label="specified head (lake)", zorder=3)
    # The river pieces.
    patches = []
    for p in m.river_pieces:
        for contour in p.contours:
            px, py = geo.to_map(contour[:, 0], contour[:, 1])
            patches.append(Patch(np.column_stack([px, py]), closed=True))
    ax.add_collection(PatchCollection(patches, facecolor="#0050ff", edgecolor="#00208f",
                                      lw=0.3, zorder=4))
    ax.plot([], [], color="#0050ff", lw=4, label="river pieces")
    # The wells.
    for w in m.wells:
        wx, wy = geo.to_map(w.x, w.y)
        ax.scatter([wx], [wy], s=60, color="#d7191c", edgecolor="black", zorder=5)
        ax.annotate(w.description, (wx, wy), xytext=(6, 5), textcoords="offset points",
                    fontsize=8)
    ax.scatter([], [], s=60, color="#d7191c", edgecolor="black", label="wells")
    # The layers' outlines, each in its own reference system on the way in.
    g = c["grid"]
    outlines(ax, os.path.join(base, g["area"]), crs, "black", 1.4, "area (layer)")
    if "layer" in c.get("geology", {}):
        outlines(ax, os.path.join(base, c["geology"]["layer"]), crs, "#444444", 0.8,
                 "geology (layer)")
    for t in c.get("lakes", []):
        outlines(ax, os.path.join(base, t["layer"]), crs, "#08306b", 1.2, "lake (layer)")
    for t in c.get("rivers", []):
        outlines(ax, os.path.join(base, t["layer"]), crs, "white", 0.6, "rivers (layer)")
    x0, y0, x1, y1 = X.min(), Y.min(), X.max(), Y.max()
    ax.set(xlim=(x0, x1), ylim=(y0, y1), aspect="equal",
           xlabel=f"easting (m, {geo.crs})", ylabel="northing (m)",
           title=f"{prefix}.trans.dat on the map: origin {geo.origin[0]:.0f}, "
                 f"{geo.origin[1]:.0f} ({geo.crs_name})")
    ax.ticklabel_format(useOffset=False, style="plain")
    lines, labels = ax.get_legend_handles_labels()
    ax.legend(handles=handles + lines, loc="upper left", bbox_to_anchor=(1.01, 1), fontsize=8, frameon=False)
    fig.tight_layout()
    fig.savefig(png, dpi=110)
    print(png)


if __name__ == "__main__":
    main()
