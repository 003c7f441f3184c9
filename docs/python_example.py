"""The code of docs/python.md, run in the top of the checkout (a test runs it too)."""
import diruderero

m = diruderero.load("confined", directory="examples/confined")
print(m)                      # ok, nodes (nz, ny, nx), periods, wells, errors
print(m.grid.shape, m.grid.units["hydraulic_conductivity"].input)
print(m.kx[0, 0])             # Kx of the lower element layer, first row (m/d)
print(m.initial_head[0, 0])   # initial heads of the first row of nodes (m)
p = m.periods[0]
print(p.time_step, p.time_end, len(p.specified), "specified-head nodes")
for d in m.diagnostics:
    print(d)

import numpy as np
import diruderero
from diruderero import Deck, linear

x = np.linspace(0, 2000, 41)           # nodes every 50 m
y = np.linspace(0, 1000, 21)
z = np.array([0, 5, 10, 15, 20, 25, 30])
xc, yc, zc = ((a[1:] + a[:-1]) / 2 for a in (x, y, z))
Z, Y, X = np.meshgrid(zc, yc, xc, indexing="ij")     # element centres, (nz-1, ny-1, nx-1)

kx = np.where(Z < 10, 30.0, np.where(Z < 20, 10.0, 3.0))   # three layers
lens = ((X - 1000) / 400) ** 2 + ((Y - 500) / 250) ** 2 + ((Z - 15) / 4) ** 2 < 1
kx[lens] = 0.01                                            # the clay lens

deck = Deck()
deck.title("Layered aquifer with a clay lens\nbuilt in Python")
deck.units(time="days", horizontal_grid="m", vertical_grid="m", head="m",
           hydraulic_conductivity="m/d", specific_storage="1/m", dispersivity="m",
           well_diameter="m", well_flow_rate="m^3/d", river_bed_k="m/d",
           river_bed_thickness="m")
deck.grid(x=x, y=y, z=z)
deck.free_surface()
everywhere = (0, 0, 0, 2000, 1000, 30)
deck.media(everywhere, kx=kx, ky=kx, kz=kx / 10, porosity=0.25, specific_storage=1e-5,
           longitudinal_dispersivity=10, horizontal_dispersivity=1, vertical_dispersivity=0.1)
deck.head_ic(water_table=np.tile(np.linspace(28, 24, 41), (21, 1)))
deck.chemistry_ic(everywhere, solution=1)
deck.specified_value_bc((0, 0, 0, 0, 1000, 30), head=28, associated_solution=1)
deck.specified_value_bc((2000, 0, 0, 2000, 1000, 30), head=24, associated_solution=1)
for n, (wx, wy) in enumerate([(600, 300), (600, 700), (1400, 300), (1400, 700)], start=1):
    deck.well(n, wx, wy, f"Supply well {n}", diameter=0.3, elevations=[(2, 9)], pumping=200)
river = [(0, 900), (500, 850), (1000, 950), (1500, 850), (2000, 900)]
deck.river(river, 1, "North river", width=15, bed_k=0.5, bed_thickness=1, depth=2,
           solution=2, head=[27.5, None, None, None, 24.2])
deck.solver("direct", cross_dispersion=True)
deck.time_control("1 day", "30 days")
deck.write("aquifer", "aquifer")

# The chemistry data file and the database are only checked for existence.
for name in ("aquifer/aquifer.chem.dat", "aquifer/kalvo.dat"):
    open(name, "a").close()
m = diruderero.load("aquifer", directory="aquifer")
assert m.ok, [str(d) for d in m.diagnostics]
assert np.array_equal(m.kx, kx)                  # what the deck was given
print(m, len(m.river_pieces), "river pieces")

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt

j = 10                                            # the row y = 500 m
g = m.grid
fig, ax = plt.subplots(figsize=(9, 3.6))
mesh = ax.pcolormesh(g.x, g.z, m.kx[:, j, :], norm=matplotlib.colors.LogNorm(),
                     cmap="viridis", shading="flat")
fig.colorbar(mesh, ax=ax, label="Kx (m/d)")
lines = ax.contour(g.x, g.z, m.initial_head[:, j, :], colors="white", linewidths=0.8)
ax.clabel(lines, fmt="%.1f m")
ax.set(xlabel="x (m)", ylabel="z (m)", title=f"Kx and initial heads at y = {g.y[j]:g} m")
fig.tight_layout()
fig.savefig("docs/images/python-cross-section.png", dpi=110)

result = diruderero.run("aquifer", directory="aquifer")
print(result.status, result.console)      # aquifer.log and Kalvo.tmp written

import shutil
from concurrent.futures import ThreadPoolExecutor

scenario_dirs = [f"aquifer-{n}" for n in range(4)]
for d in scenario_dirs:
    shutil.copytree("aquifer", d, dirs_exist_ok=True)
with ThreadPoolExecutor(4) as pool:
    models = list(pool.map(lambda d: diruderero.load("aquifer", directory=d), scenario_dirs))
print([m.ok for m in models])             # [True, True, True, True]
