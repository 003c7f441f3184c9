#!/usr/bin/env python3
# Independent derivation of expected/Kalvo.tmp of this deck: the model of
# aquifer.trans.dat worked out by hand (media, active nodes, water table,
# initial chemistry, print locations, print frequencies of each period) and
# written record by record with the data file's own formats and run-length
# encodings. It shares no code with the program. Not an input of the run:
#   python3 derive_kalvo.py | cmp - expected/Kalvo.tmp
import math, sys

out = []
def w(s): out.append(s)
def c(*lines):
    for l in lines: out.append(l + "\n")
RULE = "C" + "-" * 78
DOT = "C-" + " -" * 39
assert len(DOT) == 80
G = 9.80665

# ---------------------------------------------------------------- model
FT = 0.3048
DAY = 86400.0
u_h, u_v, u_head = FT, 1.0, FT
u_k = FT / DAY
u_storage = 1.0
u_alpha = FT
rho, visc, comp, diff = 1000.0, 0.00115, 4.7e-10, 1e-9
xs = [10.0 * i for i in range(20)]
ys = [10.0 * j for j in range(15)]
zs = [0.0, 5.0, 10.0, 20.0, 30.0, 40.0]
nx, ny, nz = 20, 15, 6
nodes = [(i, j, k) for k in range(nz) for j in range(ny) for i in range(nx)]

def elt_active(i, j, k):
    # MEDIA -active 0 over 150..190 x 100..140 x 30..40: element centres inside
    cx, cy, cz = (xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2, (zs[k] + zs[k + 1]) / 2
    return not (150 <= cx <= 190 and 100 <= cy <= 140 and 30 <= cz <= 40)

is_elt = lambda i, j, k: i < nx - 1 and j < ny - 1 and k < nz - 1
active_elts = [(i, j, k) for (i, j, k) in nodes if is_elt(i, j, k) and elt_active(i, j, k)]
cell_active = {n: 0 for n in nodes}
for (i, j, k) in active_elts:
    for di in (0, 1):
        for dj in (0, 1):
            for dk in (0, 1):
                cell_active[(i + di, j + dj, k + dk)] = 1

def media(i, j, k):
    cz = (zs[k] + zs[k + 1]) / 2
    clay = cz <= 10
    kx = 0.01 if clay else 25.0
    kz = 0.001 if clay else 2.5
    por = 0.45 if clay else 0.3
    return dict(kx=kx, ky=kx, kz=kz, por=por, stor=2e-5, al=10.0, ah=1.0, av=0.1)

head_of_row = [120 - 0.5 * j for j in range(ny)]

def mix_solution(i, j, k):
    z = zs[k]
    if z <= 10:   # LINEAR z 2 at 0, 3 at 10
        f1 = (10 - z) / (10 - 0)
        f1 = min(max(f1, 0.0), 1.0)
        return (2, 3, f1)
    return (1, -1, 1.0)

def ic_mix(name, i, j, k):
    x, y, z = xs[i], ys[j], zs[k]
    empty = (-1, -1, 0.0)
    if name == "solution": return mix_solution(i, j, k)
    if name in ("equilibrium_phases", "exchange"): return (1, -1, 1.0)
    if name == "kinetics": return (2, -1, 1.0)
    if name == "surface": return (4, -1, 1.0) if z <= 10 else empty
    inbox = 100 <= x <= 190 and 0 <= y <= 70
    if name == "gas_phase": return (5, -1, 1.0) if inbox else empty
    if name == "solid_solutions": return (6, -1, 1.0) if inbox else empty
    raise KeyError(name)

def sampled(n, s):
    if s <= 0: return list(range(n))
    kept, low, high = [], -s, n + s - 1
    while True:
        low += s
        if not low < high: break
        kept.append(low)
        high -= s
        if not low < high: break
        kept.append(high)
    return sorted(kept)

def print_flags(period):
    # xyz set: sampling x 3, y 4; zone bottom layer print 0; period 2 on:
    # zone x = 190 print 1.  chemistry set: zone z 20..40 print 0 with a
    # mask b 600*1 300*0; zone 50..100 x 50..100, all z, print 1.
    sx, sy = set(sampled(nx, 3)), set(sampled(ny, 4))
    xyz, chem = {}, {}
    for (i, j, k) in nodes:
        f = 1 if (i in sx and j in sy) else 0
        if k == 0: f = 0
        if period >= 1 and i == nx - 1: f = 1
        xyz[(i, j, k)] = f
        g = 1
        if zs[k] >= 20:
            idx = (k - 3) * nx * ny + j * nx + i
            if idx < 600: g = 0
        if 50 <= xs[i] <= 100 and 50 <= ys[j] <= 100: g = 1
        chem[(i, j, k)] = g
    return chem, xyz

# ---------------------------------------------------------- array writers
def node_doubles(values):
    s = ["     "]
    held, count, runs, first = 0.0, 0, 0, True
    def run(v, n, last):
        if n == 1: return ("%20.12e" % v) + ("\n" if last else " ")
        return ("%d*%-20.12e" % (n, v)) + ("\n" if last else " ")
    for n in nodes:
        v = values[n] if cell_active[n] else held
        if first:
            held, count, first = v, 1, False
        elif v == held:
            count += 1
        else:
            s.append(run(held, count, False)); runs += 1
            held, count = v, 1
        if runs > 5:
            s.append("\n     "); runs = 0
    s.append(run(held, count, True))
    w("".join(s))

def node_integers(values):
    s = ["     "]
    held, count, runs, first = 0, 0, 0, True
    def run(v, n, last):
        t = ("%d" % v) if n == 1 else ("%d*%d" % (n, v))
        return t + ("\n" if last else " ")
    for n in nodes:
        v = values[n] if cell_active[n] else -1
        if first:
            held, count, first = v, 1, False
        elif v == held:
            count += 1
        else:
            s.append(run(held, count, False)); runs += 1
            held, count = v, 1
        if runs > 5:
            s.append("\n     "); runs = 0
    s.append(run(held, count, True))
    w("".join(s))

def element_doubles(fn, factor):
    s = ["     "]
    held, count, runs, first = None, 0, 0, True
    def run(v, n, last):
        if n == 1: return ("%14e" % v) + ("\n" if last else "  ")
        return ("%d*%-14e" % (n, v)) + ("\n" if last else "  ")
    for e in active_elts:
        v = fn(e) * factor
        if first:
            held, count, first = v, 1, False
        elif v == held:
            count += 1
        else:
            s.append(run(held, count, False)); runs += 1
            held, count = v, 1
            if runs >= 4:
                s.append("\n     "); runs = 0
    s.append(run(held, count, True))
    w("".join(s))

def grid_range(indent):
    v = (xs[0] * u_h, xs[-1] * u_h, ys[0] * u_h, ys[-1] * u_h, zs[0] * u_v, zs[-1] * u_v)
    w(("     " if indent else "") + " ".join("%15.7e" % a for a in v) + "\n")

# ------------------------------------------------------------------ header
w("aquifer.chem.dat\nkalvo.dat\naquifer\n")
c("C.....KALVO Data-Input Form", "C.....UNRELEASE 1.0", "C...   Notes:",
  "C...   Input lines are denoted by C.N1.N2.N3 where",
  "C...        N1 is the read group number, N2.N3 is the record number",
  "C...        A letter indicates an exclusive record choice must be made.",
  "C...          i.e. A or B or C",
  "C...   (O) - Optional data with conditions for requirement",
  "C...   P [n.n.n] - The record where parameter P is set",
  "C.....Input by x,y,z range format is;", "C.0.1.. X1,X2,Y1,Y2,Z1,Z2",
  "C.0.2.. VAR1,IMOD1,[VAR2,IMOD2,VAR3,IMOD3]",
  "C...     Use as many of line 0.1 & 0.2 sets as necessary", "C...     End with line 0.3",
  "C.0.3.. END OR end",
  "C...   {nnn} - Indicates that the default number, nnn, is used if a zero",
  "C...           is entered for that variable", "C...   [T/F] - Indicates a logical variable",
  "C...   [I] - Indicates an integer variable", RULE, RULE, "C.....Start of the data file",
  "C.....Specification and dimensioning data - READ1")
c("C.1.1 .. TITLE LINE 1"); w(". Unconfined sand aquifer over a clay layer\n")
c("C.1.2 .. TITLE LINE 2"); w(". 20 x 15 x 6 nodes, three stress periods\n")
c("C.1.3 .. RESTRT[T/F],TIMRST"); w("     f 0.\n")
c("C.....If RESTART, skip to READ3 group")
c("C.1.4 .. HEAT[T/F],SOLUTE[T/F],EEUNIT[T/F],CYLIND[T/F],SCALMF[T/F]"); w("     f t f f f\n")
c("C.1.4.1 STEADY_FLOW[T/F], EPS_HEAD (head), EPS_FLOW (fraction)"); w("     f  0  0 \n")
c("C   axes t/f t/f t/f (x y z)"); w("     %d %d %d\n" % (1, 1, 1))
c("C.1.5 .. TMUNIT[I]"); w("4\n")
c("C.1.6 .. NX,NY,NZ,NHCN, Number of elements"); w("     %d %d %d 0 %d\n" % (nx, ny, nz, 19 * 14 * 5))
c("C.1.7 .. NSBC,NFBC,NLBC,NRBC,NAIFC,NHCBC,NWEL"); w("     %d %d %d %d 0 0 %d\n" % (0, 0, 0, 0, 0))
c("C.1.8 .. SLMETH[I], NPA4"); w("     5 %d\n" % 0)

# ------------------------------------------------------------ READ2 grid
c(RULE, RULE, "C.....Static data - READ2", "C.....Coordinate geometry information",
  "C.....   Rectangular coordinates",
  "C.2.2A.1 .. UNIGRX,UNIGRY,UNIGRZ; all [T/F];(O) - NOT CYLIND [1.4]")
w("     t " + "     t " + "     f " + "\n")
for L, coords, F, uniform in (("X", xs, u_h, True), ("Y", ys, u_h, True), ("Z", zs, u_v, False)):
    w("C2.2A.2A .. %c(1), %c(N%c)\n" % (L, L, L))
    if uniform: w("%12g  %12g \n" % (coords[0] * F, coords[-1] * F))
    w("C2.2A.2B .. %c(I)\n" % L)
    if not uniform:
        vals = [v * F for v in coords]
        s = ""
        for n, v in enumerate(vals):
            if n and n % 6 == 0: s += "\n"
            s += "%16.7e" % v
        w(s + "\n")
c("C.....   Cylindrical coordinates", "C.2.2B.1A .. R(1),R(NR),ARGRID[T/F];(O) - CYLIND [1.4]",
  "C.2.2B.1B .. R(I);(O) - CYLIND [1.4] and NOT ARGRID [2.2B.1A]",
  "C.2.2B.2 .. UNIGRZ[T/F];(O) - CYLIND [1.4]",
  "C.2.2B.3A .. Z(1),Z(NZ);(O) - UNIGRZ [2.2B.3A],CYLIND [1.4]",
  "C.2.2B.3B .. Z(K);(O) - NOT UNIGRZ [2.2B.3A],CYLIND [1.4]",
  "C.2.3.1 .. TILT[T/F];(O) - NOT CYLIND [1.4]")
w("f\n")
c("C.2.3.2 .. THETXZ,THETYZ,THETZZ;(O) - TILT [2.3.1] and NOT CYLIND [1.4]")

# ------------------------------------------------------------ fluid
c(RULE, "C.....Fluid property information", "C.2.4.1 .. BP"); w("     %g\n" % comp)
c("C.2.4.2 .. P0,T0,W0,DENF0"); w("     0. 15. 0. %g\n" % rho)
c("C.2.4.3 .. W1,DENF1;(O) - SOLUTE [1.4]"); w("     .05 %g\n" % rho)
c("C.2.5.1 .. VISFAC"); w("     %g\n" % -visc)
c(RULE, "C.....Reference condition information", "C.2.6.1 .. PAATM"); w("     0.\n")
c("C.2.6.2 .. P0H,T0H"); w("     0. 15.\n")
c(RULE, "C.....Fluid thermal property information", "C.2.7 .. CPF,KTHF,BT;(O) - HEAT [1.4]")
c(RULE, "C.....Solute information", "C.2.8 .. DM; (O) - SOLUTE [1.4]"); w("     %g\n" % (diff * DAY))

# ------------------------------------------------------------ media
c("C.....Porous media zone information",
  "C.2.9.1 .. IPMZ,X1Z(IPMZ),X2Z(IPMZ),Y1Z(IPMZ),Y2Z(IPMZ),Z1Z(IPMZ),Z2Z(IPMZ)")
for n, (i, j, k) in enumerate(active_elts, 1):
    w("%7d %15.7e %15.7e %15.7e %15.7e %15.7e %15.7e\n" %
      (n, xs[i] * u_h, xs[i + 1] * u_h, ys[j] * u_h, ys[j + 1] * u_h, zs[k] * u_v, zs[k + 1] * u_v))
c("C.....Use as many 2.9.1 lines as necessary", "C.2.9.2 .. End with END"); w("END\n")
c(RULE, "C.....Porous media property information",
  "C.2.10.1 .. KXX(IPMZ),KYY(IPMZ),KZZ(IPMZ),IPMZ=1 to NPMZ [1.7]")
perm = lambda K: visc * K / (rho * G)
c("C... X permeability"); element_doubles(lambda e: perm(media(*e)["kx"]), u_k)
c("C... Y permeability"); element_doubles(lambda e: perm(media(*e)["ky"]), u_k)
c("C... Z permeability"); element_doubles(lambda e: perm(media(*e)["kz"]), u_k)
c("C.2.10.2 .. POROS(IPMZ),IPMZ=1 to NPMZ [1.7]"); element_doubles(lambda e: media(*e)["por"], 1)
abpm = lambda e: media(*e)["stor"] * u_storage / (rho * G) - comp * media(*e)["por"]
assert all(abpm(e) >= 0 for e in active_elts)
c("C.2.10.3 .. ABPM(IPMZ),IPMZ=1 to NPMZ [1.7]"); element_doubles(abpm, 1)
c(RULE, "C.....Porous media thermal property information",
  "C.2.11.1 .. RCPPM(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - HEAT [1.4]",
  "C.2.11.2 .. KTXPM(IPMZ),KTYPM(IPMZ),KTZPM(IPMZ),IPMZ=1 to NPMZ [1.7];(O) -",
  "C..          HEAT [1.4]")
c(RULE, "C.....Porous media solute and thermal dispersion information",
  "C.2.12 .. ALPHL(IPMZ),ALPHT(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - SOLUTE [1.4] ",
  "C..          and/or HEAT [1.4]")
c("C...longitudinal dispersivity"); element_doubles(lambda e: media(*e)["al"], u_alpha)
c("C...horizontal dispersivity"); element_doubles(lambda e: media(*e)["ah"], u_alpha)
c("C...vertical dispersivity"); element_doubles(lambda e: media(*e)["av"], u_alpha)

# ------------------------------------------------------------ wells (none)
c(RULE, "C.....Porous media solute property information",
  "C.2.13 .. DBKD(IPMZ),IPMZ=1 to NPMZ [1.7];(O) - SOLUTE [1.4]", "C...REMOVED...")
c(RULE, "C.....Source-sink well information",
  "C.2.14.1 .. IWEL,XW,YW,ZBW,ZTW,WBOD,WQMETH[I];(O) - NWEL [1.6] >0",
  "C.2.14.1 .. well id number,x,y, diameter, wqmeth",
  "C.2.14.2 .. WCF(L);L = 1 to NZ (EXCLUSIVE) by ELEMENT",
  "C.2.14.2 .. cell number, fraction of cell that is screened",
  "C.2.14.3 .. WSF(L);L = 1 to NZ (EXCLUSIVE) by ELEMENT",
  "C.2.14.4 .. WRISL,WRID,WRRUF,WRANGL;(O) - NWEL [1.6] >0 and",
  "C..          WRCALC(WQMETH [2.14.3] >30)",
  "C.2.14.5 .. HTCWR,DTHAWR,KTHAWR,KTHWR,TABWR,TATWR;(O) - NWEL [1.6] >0",
  "C..          WRCALC(WQMETH [2.14.3] >30) and HEAT [1.4]",
  "C.....Use as many sets of 2.14.1-5 lines as necessary for each well",
  "C.2.14.6 .. End with END",
  "C.2.14.7 .. MXITQW{14},TOLDPW{6.E-3},TOLFPW{.001},TOLQW{.001},DAMWRC{2.},",
  "C..          DZMIN{.01},EPSWR{.001};(O) - NWEL [1.6] >0",
  "C..          and WRCALC(WQMETH[2.14.3] >30)")

# ------------------------------------------------------------ bc (none)
c(RULE, "C.....Boundary condition information", RULE, "C.....     Specified value b.c.",
  "C.2.15 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -",
  "C..          NSBC [1.6] > 0")
c(RULE, "C.....     Specified flux b.c.",
  "C.2.16 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -",
  "C..          NFBC [1.6] > 0")
c(RULE, "C.....     Aquifer and river leakage b.c.",
  "C.2.16.1 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -",
  "C..          NLBC [1.6] >0")
c("C.....          River leakage b.c.",
  "C.2.16.3 .. X1,Y1,X2,Y2,KRBC,BBRBC,ZERBC;(O) - NLBC [1.6] > 0",
  "C.2.16.3 .. cell number, area, leakance, z", "C.2.16.4 .. End with END")
c(RULE, "C.....     Aquifer influence functions",
  "C.2.18.1 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) -",
  "C..          NAIFC [1.6] > 0",
  "C.2.18.2 .. UVAIFC by x,y,z range {0.1-0.3};(O) - NAIFC [1.6] > 0",
  "C.2.18.3 .. IAIF;(O) - NAIFC [1.6] > 0", "C.....          Pot  a.i.f.",
  "C.2.18.4A .. ABOAR,POROAR,VOAR;(O) - IAIF [2.18.3] = 1",
  "C.....          Transient, Carter-Tracy a.i.f.",
  "C.2.18.4B .. KOAR,ABOAR,VISOAR,POROAR,BOAR,RIOAR,ANGOAR;(O) -",
  "C..          IAIF [2.18.3] = 2", RULE, "C.....     Heat conduction b.c.",
  "C.2.19.1 .. ZHCBC(K);(O) - HEAT [1.4] and NHCBC [1.6] > 0",
  "C.2.19.2 .. IBC by x,y,z range {0.1-0.3} with no IMOD parameter;(O) - ",
  "c..          HEAT [1.4] and NHCBC [1.6] > 0",
  "C.2.19.3 .. UDTHHC by x,y,z range {0.1-0.3} FOR HCBC NODES;(O) -",
  "C..          HEAT [1.4] and NHCBC [1.6] > 0",
  "C.2.19.4 .. UKHCBC by x,y,z range {0.1-0.3} FOR HCBC NODES;(O) -",
  "C..          HEAT [1.4] and NHCBC [1.6] > 0")
c(RULE, "C.....Free surface b.c.", "C.2.20 .. FRESUR[T/F]"); w("    f\n")

# ------------------------------------------------------------ 2.21
c(RULE, "C.....Initial condition information", RULE, "C.2.21.1 .. ICHYDP; [T/F]"); w("     f\n")
c("C.2.21.2 .. ICHWT[T/F];(O) - FRESUR [2.20]")
c("C.2.21.3A .. ZPINIT,PINIT;(O) - ICHYDP [2.21.1] and NOT ICHWT [2.21.2]",
  "C.2.21.3B .. P by x,y,z range {0.1-0.3};(O) - NOT ICHYDP [2.21.1] and",
  "C..          NOT ICHWT [2.21.2]")
grid_range(False); w("     0. 4\n")
node_doubles({(i, j, k): rho * G * (head_of_row[j] * u_head - zs[k] * u_v) for (i, j, k) in nodes})
w("END\n")
c("C.2.21.3C .. HWT by x,y,z range {0.1-0.3};(O) - FRESUR [2.20] and", "C..          ICHWT [2.21.2]",
  "C.2.21.4B .. T by x,y,z range {0.1-0.3};(O) - HEAT [1.4] and NOT ICTPRO", "C..           [2.21.1]",
  "C.2.21.5 .. NZTPHC, ZTHC(I),TVZHC(I);(O) - HEAT [1.4] and NHCBC [1.6] >0,",
  "C..          limit of 5",
  "C.2.21.6B .. C by x,y,z range {0.1-0.3};(O) - SOLUTE [1.4] and NOT ICCPRO",
  "C..           [2.21.1]", "C...Initial solution ")
for name, comment in (("solution", None), ("equilibrium_phases", "C...Initial equilibrium_phases "),
                      ("exchange", "C...Initial exchange"), ("surface", "C...Initial surface"),
                      ("gas_phase", "C...Initial gas_phase"),
                      ("solid_solutions", "C...Initial solid_solutions"),
                      ("kinetics", "C...Initial kinetics")):
    if comment: c(comment)
    grid_range(False); w("     0 4 0 4 0 4\n")
    mixes = {n: ic_mix(name, *n) for n in nodes}
    node_integers({n: mixes[n][0] for n in nodes})
    node_integers({n: mixes[n][1] for n in nodes})
    node_doubles({n: mixes[n][2] for n in nodes})
    w("END\n")

# ------------------------------------------------------------ 2.22
c(RULE, "C.....Calculation information", "C.2.22.1 .. FDSMTH,FDTMTH"); w("     %g  %g\n" % (0.5, 0.5))
c("C.2.22.1a .. CROSD [T/F]"); w("     T\n")
c("C.2.22.2 .. TOLDEN{.001},MAXITN{5}"); w("     .001  5\n")
c("C.....     Red-black restarted conjugate gradient solver",
  "C.2.22.5 .. IDIR,MILU,NSDR,EPSSLV{1.e-8},MAXIT2{500};", "C..          (O) - SLMETH [1.8] = 3")
w("     1 t %d %g %d\n" % (10, 1e-10, 1000))

# ------------------------------------------------------------ 2.23, 3.1
def tf(*b): return "     " + "".join("t " if x else "f " for x in b) + "\n"
c(RULE, "C.....Output information", "C.2.23.1 .. PRTPMP,PRTFP,PRTBC,PRTSLM,PRTWEL,PRT_KD; all [T/F]")
# media T, fluid default T, bc T, method default T, wells default T, conductances F
w(tf(True, True, True, True, True, False))
c("C.2.23.2 .. PRTIC_C, PRTIC_MAPC, PRTIC_P, PRTIC_MAPHEAD, PRTIC_SS_VEL, PRTIC_XYZ_SS_VEL, PRTIC_CONC, PRTIC_FORCE_CHEM; all [T/F]")
# comp F, xyz_comp F, head T (default), xyz_head T, ss_vel T, xyz_ss_vel F, xyz_chem T, force F
w(tf(False, False, True, True, True, False, True, False))
c("C.2.23.2.1 .. PRTIC_HDF_CONC, PRTIC_HDF_HEAD, PRTIC_HDF_SS_VEL; all [T/F]")
w(tf(True, True, True))
c("C.2.23.3 .. ORENPR[I];(O) - NOT CYLIND [1.4]"); w("     12\n")
c("C.2.23.4 .. PLTZON[T/F];(O) - PRTPMP [2.23.1]"); w("     f\n")
c("C.2.23.5 .. PRTIC_XYZ_WELL[T/F]"); w("f \n")
chem0, xyz0 = print_flags(0)
c("C...Cell print information for O.chem, initial conditions"); grid_range(False); w("     0 4\n")
node_integers(chem0); w("END\n")
c("C...Cell print information for xyz.chem, initial conditions"); grid_range(False); w("     0 4\n")
node_integers(xyz0); w("END\n")
c(RULE, RULE, "C..... TRANSIENT DATA - READ3", "C.3.1 .. THRU[T/F]"); w("     f\n")
c("C.....If THRU is true, proceed to record 3.99")

# ------------------------------------------------------------ READ3
def thru(last):
    c(RULE, "C.....End of transient information", DOT,
      "C.....Read sets of READ3 data at each TIMCHG until THRU  (Lines 3.N1.N2)", RULE,
      "C.....End of simulation line follows, THRU=.TRUE.", "C.3.99.1 .. THRU")
    if last:
        w("     t\n"); c("C.....End of the data file", RULE, RULE)
    else:
        w("     f\n"); c(RULE)

def transient_conditions():
    c(RULE, "C.....The following is for NOT THRU", RULE, "C.....Source-sink well information",
      "C.3.2.1 .. RDWTD[T/F];(O) - NWEL [1.6] > 0",
      "C.3.2.2 .. IWEL,QWV,PWSUR,PWKT,TWSRKT,CWKT;(O) - RDWTD [3.2.1] ",
      "C.....Use as many 3.2.2 lines as necessay", "C.3.2.3 .. End with END")
    c(RULE, "C.....Boundary condition information", RULE, "C.....     Specified value b.c.",
      "C.3.3.1 .. RDSPBC,RDSTBC,RDSCBC; all [T/F];(O) - NSBC [1.6] > 0",
      "C.3.3.2 .. PNP B.C. by x,y,z range {0.1-0.3};(O) - RDSPBC [3.3.1]",
      "C.3.3.3 .. TSBC by x,y,z range {0.1-0.3};(O) - RDSPBC [3.3.1] and", "C..          HEAT [1.4]",
      "C.3.3.4 .. CSBC by x,y,z range {0.1-0.3}; (O) - RDSPBC [3.3.1] and", "C..          SOLUTE [1.4]",
      "C.3.3.5 .. TNP B.C. by x,y,z range {0.1-0.3};(O) - RDSTBC [3.3.1] and", "C..          HEAT [1.4]",
      "C.3.3.6 .. CNP B.C. by x,y,z range {0.1-0.3};(O) - RDSCBC [3.3.1] and", "C..          SOLUTE [1.4]")
    c(RULE, "C.....     Specified flux b.c.",
      "C.3.4.1 .. RDFLXQ,RDFLXH,RDFLXS; all [T/F];(O) - NFBC [1.6] > 0",
      "C.3.4.2 .. QFFX,QFFY,QFFZ B.C. by x,y,z range {0.1-0.3};(O) -", "C..          RDFLXQ [3.4.1]",
      "C.3.4.3 .. UDENBC  by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1]",
      "C.3.4.4 .. TFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and", "C..          HEAT [1.4]",
      "C.3.4.5 .. CFLX B.C. by x,y,z range {0.1-0.3};(O) - RDFLXQ [3.4.1] and", "C..          SOLUTE [1.4]",
      "C.3.4.6 .. QHFX,QHFY,QHFZ B.C. by x,y,z range {0.1-0.3};(O) - RDFLXH [3.4.5]",
      "C.3.4.7 .. QSFX,QSFY,QSFZ B.C. by x,y,z range {0.1-0.3};(O) - RDFLXS [3.4.1]")
    c(RULE, "C.....     Leakage b.c.", "C.3.5.1 .. RDLBC[T/F];(O) - NLBC [1.6] > 0",
      "C.3.5.2 .. PHILBC,DENLBC,VISLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1]",
      "C.3.5.3 .. TLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1] and HEAT [1.4]",
      "C.3.5.4 .. CLBC by x,y,z range {0.1-0.3};(O) - RDLBC [3.5.1] and SOLUTE [1.4]")
    c("C.....River Leakage", "C.3.5.5 .. RDRBC t/f",
      "C.3.5.5 .. X1,Y1,X2,Y2,HRBC,DENRBC,VISRBC,TRBC,CRBC;(O) - RDRBC [3.5.1]",
      "C.....Use as many 3.5.5 lines as necessary",
      "C.3.5.5 .. river segment number, head, solution 1, solution 2, weight solution 1",
      "C.3.5.6 .. End with END")
    c(RULE, "C.....     Aquifer influence function b.c.", "C.3.6.1 .. RDAIF[T/F];(O) - NAIFC [1.6] > 0",
      "C.3.6.2 .. DENOAR by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1]",
      "C.3.6.3 .. TAIF by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1] and HEAT [1.4]",
      "C.3.6.4 .. CAIF by x,y,z range {0.1-0.3};(O) - RDAIF [3.6.1] and SOLUTE [1.4]")

# print frequencies as time values: (type, value, input_to_user)
und = ("undefined", 0, 1)
def step(v): return ("step", v, 1)
def time(v, f=1): return ("time", v, f)
freq = dict(statistics=und, conductances=step(0), head=und, comp=step(0), xyz_chem=step(0),
            force_chem=step(0), velocity=step(0), flow_balance=und, bc_flow=step(0), wells=und,
            hdf_chem=und, hdf_head=und, hdf_velocity=und, xyz_head=step(0), xyz_comps=step(0),
            xyz_velocity=step(0), xyz_wells=step(0))
# period 1
p1 = dict(head=step(2), velocity=time(5), flow_balance=time(36, 3600 / DAY), xyz_head=step(10),
          xyz_chem=time(3, 1), xyz_wells=time(1, 1))
p2 = dict(head=time(2880, 60 / DAY))
p3 = dict(head=step(2.9999999999), comp=time(1, 31557600 / DAY))
periods = [  # (DELTIM, TIMCHG, changes, print_bc, save_final_heads)
    (1.0, 10.0, p1, True, False),
    (12 * 3600 / DAY, 30.0, p2, True, True),
    (1.0, 0.25 * 31557600 / DAY, p3, True, True),
]

def code(tv, end):
    t, v, f = tv
    if t == "undefined": return -end
    if t == "step": return math.floor(v + 1e-8)
    return -(v * f)

for p, (deltim, timchg, changes, prt_bc, save) in enumerate(periods):
    if p > 0: thru(False)
    freq.update(changes)
    transient_conditions()
    c(RULE, "C.....Calculation information", "C.3.7.1 .. RDCALC[T/F]"); w("     t\n")
    c("C.3.7.2 .. AUTOTS[T/F];(O) - RDCALC [3.7.1]"); w("     f\n")
    c("C.3.7.3.A .. DELTIM;(O) - RDCALC [3.7.1] and NOT AUTOTS [3.7.2]"); w("     %g\n" % deltim)
    c("C.3.7.3.B .. DPTAS{5E4},DCTAS{.25},DTIMMN{1.E4},DTIMMX{1.E7};",
      "C..           (O) - RDCALC [3.7.1] and AUTOTS [3.7.2]")
    c("C.3.7.4 .. TIMCHG"); w("     %f\n" % timchg)
    k = lambda name: code(freq[name], timchg)
    c(RULE, "C.....Output information",
      "C.3.8.1 .. PRISLM,PRIKD,PRIP,PRIC,PRICKEMR,PRIFORCE_CHEM_KEMR,PRIVEL,PRIGFB,PRIBCF,PRIWEL; all [I]")
    w("     %f %f %f %f %f %f %f %f %f %f\n" % tuple(k(n) for n in (
        "statistics", "conductances", "head", "comp", "xyz_chem", "force_chem", "velocity",
        "flow_balance", "bc_flow", "wells")))
    c("C.3.8.1.1 .. PRT_BC; [T/F]"); w("     T\n" if prt_bc else "     F\n")
    c("C.3.8.2 .. PRIHDF_CONC, PRIHDF_HEAD, PRIHDF_VEL")
    w("     %f %f %f\n" % (k("hdf_chem"), k("hdf_head"), k("hdf_velocity")))
    c("C.3.8.2a .. PRI_ICHEAD; [T/F]"); w("     t \n" if save else "     f \n")
    c("C.3.8.3 .. CHKPTD[T/F],PRICPD,SAVLDO[T/F]"); w("f 0 f\n")
    c(RULE, "C.....Contour and vector map information",
      "C.3.9.1 .. CNTMAP[T/F], PRIMAPHEAD, COMPMAP[T/F], PRIMAPCOMP,VECMAP[T/F], PRIMAPV")
    s = ""
    for n in ("xyz_head", "xyz_comps", "xyz_velocity"):
        v = k(n)
        s += ("     t %f" if v != 0 else "     f %f") % v
    w(s + "\n")
    c("C.3.9.2 .. PRIXYZ_WELL"); w("     %f\n" % k("xyz_wells"))
    chem, xyz = print_flags(p)
    c("C...Cell print information for .O.chem file, transient chemistry"); grid_range(False)
    w("     0 4\n"); node_integers(chem); w("END\n")
    c("C...Cell print information for .xyz.chem file, transient chemistry"); grid_range(False)
    w("     0 4\n"); node_integers(xyz); w("END\n")
thru(True)
sys.stdout.write("".join(out))
