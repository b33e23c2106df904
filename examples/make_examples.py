#!/usr/bin/env python3
"""Writes the example spectrum files of this folder (synthetic, deterministic).

    python3 examples/make_examples.py

Raman spectra: Lorentzian bands at quartz-like and calcite-like positions on a sloping
background with noise and one cosmic-ray spike, in the ".zirvo" layout with header keys
and a comment block. Laboratory X-ray powder patterns in 2-theta (Cu K-alpha-1 and
K-alpha-2) of quartz and of quartz with halite, with the diffraction pattern file
"patterns.out" that lists every reflection of both phases between 10 and 90 degrees, an
energy-dispersive X-ray spectrum with its calibration keys and a small Raman reference
library (RamanLib/, one file per mineral, clean bands on a flat base) complete the set.
Lines end with CR LF, as the program writes text files.
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def lorentz(x, centre, height, fwhm):
    h = fwhm / 2.0
    return height * h * h / ((x - centre) ** 2 + h * h)


def gauss(x, centre, height, fwhm):
    s = fwhm / 2.3548
    return height * math.exp(-0.5 * ((x - centre) / s) ** 2)


def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def raman(name, header, bands, seed, spike_at, xmin=100.0, xmax=1300.0, step=1.0):
    rng = random.Random(seed)
    lines = [f"##NAMES={header['names']}", f"##LOCALITY={header['locality']}",
             f"##ZIRVOID={header['id']}", f"##CHEMISTRY={header['chemistry']}",
             "<COM>", "dtype: RAMAN", "wave: 532", "Synthetic example spectrum", "</COM>"]
    n = int(round((xmax - xmin) / step)) + 1
    for k in range(n):
        x = xmin + k * step
        y = 400.0 - 0.12 * (x - xmin) + 60.0 * math.exp(-(x - xmin) / 250.0)   # sloping background
        y += sum(lorentz(x, c, h, w) for c, h, w in bands)
        y += rng.gauss(0.0, 6.0)
        if abs(x - spike_at) < step / 2:
            y += 2500.0                                                          # cosmic-ray event
        lines.append(f"{x:.2f}\t{y:.2f}")
    write(name, lines)


# ---- X-ray powder patterns -------------------------------------------------------------------
# Reflections are computed from the cell and the atoms (structure factors with the usual
# four-Gaussian scattering factors, Lorentz-polarisation, a common temperature factor), so
# positions and intensities belong together; reflections with the same d-spacing (the
# trigonal hkl and khl, and all symmetry equivalents) make one line, as in a pattern file.

CU_KA1, CU_KA2 = 1.540562, 1.544390
TT_MIN, TT_MAX, TT_STEP = 10.0, 90.0, 0.01

SCATTERING = {   # a1..a4, b1..b4, c
    "Si": ((6.2915, 3.0353, 1.9891, 1.5410), (2.4386, 32.3337, 0.6785, 81.6937), 1.1407),
    "O": ((3.0485, 2.2868, 1.5463, 0.8670), (13.2771, 5.7011, 0.3239, 32.9089), 0.2508),
    "Na": ((4.7626, 3.1736, 1.2674, 1.1128), (3.2850, 8.8422, 0.3136, 129.424), 0.6760),
    "Cl": ((11.4604, 7.1962, 6.2556, 1.6455), (0.0104, 1.1662, 18.5194, 47.7784), -9.5574),
}

QUARTZ_CELL = (4.9134, 4.9134, 5.4052, 90.0, 90.0, 120.0)   # P3_2 21
HALITE_CELL = (5.6402, 5.6402, 5.6402, 90.0, 90.0, 90.0)    # Fm-3m


def scattering(element, s):
    a, b, c = SCATTERING[element]
    return sum(ai * math.exp(-bi * s * s) for ai, bi in zip(a, b)) + c


def orbit(point, operations):
    """The distinct positions (mod 1) that the operations make of one atom."""
    out = []
    for op in operations:
        q = tuple(v % 1.0 for v in op(*point))
        if not any(all(min(abs(u - v), 1.0 - abs(u - v)) < 1e-6 for u, v in zip(q, r)) for r in out):
            out.append(q)
    return out


def reflections(inverse_d2, atoms, standard, hmax=8, b_iso=0.6):
    """(d, relative intensity, hkl) of every reflection between TT_MIN and TT_MAX at K-alpha-1,
    equivalent and coincident reflections summed into one line, intensities scaled to 100."""
    lines = {}
    for h in range(-hmax, hmax + 1):
        for k in range(-hmax, hmax + 1):
            for l in range(-hmax, hmax + 1):
                if h == k == l == 0:
                    continue
                d = 1.0 / math.sqrt(inverse_d2(h, k, l))
                if not (CU_KA1 / (2.0 * d) < 1.0):
                    continue
                tt = 2.0 * math.degrees(math.asin(CU_KA1 / (2.0 * d)))
                if not (TT_MIN <= tt <= TT_MAX):
                    continue
                s = 0.5 / d
                re = im = 0.0
                for element, positions in atoms:
                    f = scattering(element, s)
                    for x, y, z in positions:
                        phase = 2.0 * math.pi * (h * x + k * y + l * z)
                        re += f * math.cos(phase)
                        im += f * math.sin(phase)
                line = lines.setdefault(round(d, 6), [tt, d, 0.0, None])
                line[2] += re * re + im * im
                if standard(h, k, l) and (line[3] is None or (h, k, l) > line[3]):
                    line[3] = (h, k, l)
    out = []
    for tt, d, f2, hkl in lines.values():
        th = math.radians(tt / 2.0)
        lp = (1.0 + math.cos(2.0 * th) ** 2) / (math.sin(th) ** 2 * math.cos(th))
        out.append([d, f2 * lp * math.exp(-2.0 * b_iso * (0.5 / d) ** 2), hkl])
    top = max(r[1] for r in out)
    out = [(d, 100.0 * i / top, hkl) for d, i, hkl in out if 100.0 * i / top >= 0.05]   # absences drop out
    return sorted(out, reverse=True)


def quartz_reflections():
    a, c = QUARTZ_CELL[0], QUARTZ_CELL[2]
    ops = [lambda x, y, z: (x, y, z), lambda x, y, z: (-y, x - y, z + 2 / 3), lambda x, y, z: (-x + y, -x, z + 1 / 3),
           lambda x, y, z: (y, x, -z), lambda x, y, z: (x - y, -y, -z + 1 / 3), lambda x, y, z: (-x, -x + y, -z + 2 / 3)]
    atoms = [("Si", orbit((0.4697, 0.0, 2 / 3), ops)), ("O", orbit((0.4135, 0.2669, 0.1191 + 2 / 3), ops))]
    return reflections(lambda h, k, l: 4.0 / 3.0 * (h * h + h * k + k * k) / a ** 2 + l * l / c ** 2, atoms,
                       lambda h, k, l: h >= k >= 0 and l >= 0)


def halite_reflections():
    a = HALITE_CELL[0]
    fcc = [(0.0, 0.0, 0.0), (0.0, 0.5, 0.5), (0.5, 0.0, 0.5), (0.5, 0.5, 0.0)]
    atoms = [("Na", fcc), ("Cl", [(x + 0.5, y + 0.5, z + 0.5) for x, y, z in fcc])]
    return reflections(lambda h, k, l: (h * h + k * k + l * l) / a ** 2, atoms, lambda h, k, l: h >= k >= l >= 0,
                       b_iso=1.6)


def two_theta(d, wavelength):
    return 2.0 * math.degrees(math.asin(wavelength / (2.0 * d)))


def write_pattern_file(name, phases):
    """The structure database's layout for two wavelengths: 2-theta and intensity of
    K-alpha-1/K-alpha-2, d-spacing, hkl; one pattern after the other."""
    lines = []
    for title, cell, refl in phases:
        lines += [f"      {title}", "      Calculated powder pattern, synthetic example set",
                  "      CELL PARAMETERS:" + "".join(f"{v:9.4f}" for v in cell[:3]) +
                  "".join(f"{v:9.3f}" for v in cell[3:]),
                  f"      X-RAY WAVELENGTHS:     {CU_KA1:.6f}  {CU_KA2:.6f}",
                  "          2-THETA         INTENSITY       D-SPACING   H   K   L"]
        for d, i, (h, k, l) in refl:
            lines.append(f"        {two_theta(d, CU_KA1):6.3f}/{two_theta(d, CU_KA2):7.3f}   {i:6.2f}/{i / 2:6.2f}"
                         f"     {d:7.4f} {h:3d} {k:3d} {l:3d}")
        lines += ["      ==========================================================",
                  "      For reference only: calculated pattern, not measured.", ""]
    write(name, lines)


def pseudo_voigt(x, centre, height, fwhm, eta=0.5):
    u = (x - centre) / (fwhm / 2.0)
    return height * (eta / (1.0 + u * u) + (1.0 - eta) * math.exp(-math.log(2.0) * u * u))


def xray(name, minerals, ident, chemistry, phases, seed):
    """A diffractometer scan: every reflection a K-alpha-1 + K-alpha-2 (half) doublet of
    pseudo-Voigt peaks whose width grows with angle, on a sloping background, with counting
    noise."""
    rng = random.Random(seed)
    peaks = []
    for refl, scale in phases:
        for d, intensity, _ in refl:
            for wavelength, share in ((CU_KA1, 1.0), (CU_KA2, 0.5)):
                if wavelength / (2.0 * d) < 1.0:
                    tt = two_theta(d, wavelength)
                    t = math.tan(math.radians(tt / 2.0))
                    fwhm = math.sqrt(0.008 * t * t - 0.002 * t + 0.004)   # instrument and sample
                    # the pattern's intensity is the peak's area: wider peaks are lower
                    peaks.append((tt, 80.0 * scale * share * intensity * 0.08 / fwhm, fwhm))
    lines = [f"##NAMES={minerals}", "##LOCALITY=Synthetic, example set", f"##ZIRVOID={ident}",
             f"##CHEMISTRY={chemistry}", "<COM>", "dtype: XRAY", f"wave: {CU_KA1:.6f}",
             "Cu K-alpha-1 and K-alpha-2, step 0.02 degrees 2-theta", "</COM>"]
    for k in range(int(round((TT_MAX - TT_MIN) / TT_STEP)) + 1):
        tt = TT_MIN + k * TT_STEP
        y = 90.0 - 0.4 * (tt - TT_MIN) + 120.0 * math.exp(-(tt - TT_MIN) / 6.0)
        y += sum(pseudo_voigt(tt, c, h, w) for c, h, w in peaks if abs(tt - c) < 40.0 * w)
        y += rng.gauss(0.0, math.sqrt(y))
        lines.append(f"{tt:.2f} {max(0, int(round(y)))}")
    write(name, lines)


def main():
    raman("quartz_raman.zirvo",
          {"names": "Quartz", "locality": "Synthetic, example set", "id": "X000001", "chemistry": "SiO_2_"},
          [(128.0, 900.0, 7.0), (206.0, 650.0, 12.0), (264.0, 250.0, 10.0), (355.0, 320.0, 8.0),
           (394.0, 180.0, 9.0), (464.0, 4200.0, 6.5), (807.0, 140.0, 9.0), (1082.0, 110.0, 12.0),
           (1160.0, 120.0, 10.0)], seed=1, spike_at=731.0)
    raman("calcite_raman.zirvo",
          {"names": "Calcite", "locality": "Synthetic, example set", "id": "X000002", "chemistry": "CaCO_3_"},
          [(155.0, 1200.0, 9.0), (282.0, 1700.0, 11.0), (712.0, 500.0, 5.0), (1086.0, 5200.0, 4.0)],
          seed=2, spike_at=433.0, xmax=1200.0)

    # A plain two-column export without keys: title, column headings, comma separated,
    # points in descending x (the reader sorts them).
    rng = random.Random(3)
    lines = ["Unknown mineral, 785 nm excitation", "Raman shift (cm-1), Intensity (counts)"]
    for k in range(900, -1, -1):
        x = 150.0 + k * 1.0
        y = 250.0 + 0.05 * x + lorentz(x, 464.0, 1500.0, 7.0) + lorentz(x, 1086.0, 2100.0, 4.5)
        y += rng.gauss(0.0, 4.0)
        lines.append(f"{x:.1f},{y:.1f}")
    write("mixture_raman.txt", lines)

    # Laboratory X-ray powder patterns (Cu K-alpha doublet) of quartz and of quartz with
    # halite, and the diffraction pattern file that lists every reflection of both phases.
    quartz, halite = quartz_reflections(), halite_reflections()
    write_pattern_file("patterns.out", [("Quartz", QUARTZ_CELL, quartz), ("Halite", HALITE_CELL, halite)])
    xray("quartz_xray.zirvo", "Quartz", "X000003", "SiO_2_", [(quartz, 1.0)], seed=4)
    xray("quartz_halite_xray.zirvo", "Quartz, Halite", "X000004", "SiO_2_, NaCl", [(quartz, 0.7), (halite, 0.45)],
         seed=6)

    # Energy-dispersive X-ray spectrum: 2048 channels, channel k at 0.01 k keV.
    rng = random.Random(5)
    lines = ["Energy-dispersive X-ray spectrum, synthetic garnet-like sample",
             "CAL_OFFSET: 0.0", "CAL_SLOPE:: 0.01", "CAL_QUAD: 0.0", "TWO_THETA:: 12.5", "DATA"]
    lines_kev = [(1.254, 300.0), (1.487, 2200.0), (1.740, 5200.0), (3.691, 900.0), (5.899, 700.0),
                 (6.404, 3100.0), (7.058, 450.0)]
    for k in range(1, 2049):
        e = 0.01 * k
        y = 40.0 * math.exp(-e / 4.0) + sum(gauss(e, c, h, 0.13) for c, h in lines_kev)
        lines.append(str(max(0, int(round(y + rng.gauss(0.0, math.sqrt(y + 1.0)))))))
    write("garnet_edx.txt", lines)

    # A small Raman reference library: clean reference spectra, one file per mineral,
    # named "<Mineral>__<id>_532.txt" so that the search lists the 532 nm laser line.
    # Band positions are textbook-like, not measured.
    refs = [
        ("Quartz", "X000101", "SiO_2_", [(128.0, 0.25, 7.0), (206.0, 0.15, 12.0), (355.0, 0.08, 8.0),
                                          (464.0, 1.0, 6.5), (807.0, 0.04, 9.0), (1082.0, 0.03, 12.0)]),
        ("Calcite", "X000102", "CaCO_3_", [(155.0, 0.25, 9.0), (282.0, 0.33, 11.0), (712.0, 0.1, 5.0),
                                            (1086.0, 1.0, 4.0)]),
        ("Aragonite", "X000103", "CaCO_3_", [(153.0, 0.3, 8.0), (207.0, 0.25, 8.0), (701.0, 0.08, 5.0),
                                              (705.0, 0.08, 5.0), (1085.0, 1.0, 4.0)]),
        ("Dolomite", "X000104", "CaMg(CO_3_)_2_", [(176.0, 0.3, 9.0), (299.0, 0.35, 10.0), (725.0, 0.1, 5.0),
                                                  (1098.0, 1.0, 4.5)]),
        ("Gypsum", "X000105", "CaSO_4_&middot;2H_2_O", [(414.0, 0.2, 9.0), (494.0, 0.15, 9.0), (620.0, 0.08, 8.0),
                                                     (1008.0, 1.0, 5.0), (1136.0, 0.1, 8.0)]),
        ("Anatase", "X000106", "TiO_2_", [(144.0, 1.0, 8.0), (197.0, 0.08, 8.0), (399.0, 0.2, 12.0),
                                           (513.0, 0.18, 12.0), (639.0, 0.25, 14.0)]),
        ("Rutile", "X000107", "TiO_2_", [(143.0, 0.1, 8.0), (235.0, 0.25, 40.0), (447.0, 0.9, 25.0),
                                          (612.0, 1.0, 25.0)]),
        ("Hematite", "X000108", "Fe_2_O_3_", [(225.0, 1.0, 8.0), (245.0, 0.3, 8.0), (291.0, 0.9, 10.0),
                                               (411.0, 0.35, 14.0), (497.0, 0.1, 14.0), (612.0, 0.15, 18.0)]),
    ]
    os.makedirs(os.path.join(HERE, "RamanLib"), exist_ok=True)
    for name, ident, chemistry, bands in refs:
        lines = [f"##NAMES={name}", "##LOCALITY=Synthetic reference, example set", f"##ZIRVOID={ident}",
                 f"##CHEMISTRY={chemistry}"]
        for k in range(0, 601):
            x = 100.0 + 2.0 * k
            y = 5.0 + sum(lorentz(x, c, 1000.0 * h, w) for c, h, w in bands)
            lines.append(f"{x:.1f}, {y:.2f}")
        write(os.path.join("RamanLib", f"{name}__{ident}_532.txt"), lines)


if __name__ == "__main__":
    main()
