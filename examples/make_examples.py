#!/usr/bin/env python3
"""Writes the example spectrum files of this folder (synthetic, deterministic).

    python3 examples/make_examples.py

Raman spectra: Lorentzian bands at quartz-like and calcite-like positions on a sloping
background with noise and one cosmic-ray spike, in the ".zirvo" layout with header keys
and a comment block. An X-ray powder pattern in 2-theta (Cu K-alpha-1) and an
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

    # X-ray powder pattern of quartz-like reflections, Cu K-alpha-1, 2-theta 10..70 degrees.
    rng = random.Random(4)
    peaks = [(20.86, 2200.0), (26.64, 10000.0), (36.54, 800.0), (39.47, 850.0), (40.29, 420.0),
             (42.45, 650.0), (45.79, 420.0), (50.14, 1400.0), (54.87, 520.0), (55.32, 250.0),
             (59.96, 900.0), (64.03, 200.0), (67.74, 700.0), (68.14, 900.0), (68.31, 650.0)]
    lines = ["##NAMES=Quartz", "##LOCALITY=Synthetic, example set", "##ZIRVOID=X000003",
             "##CHEMISTRY=SiO_2_", "<COM>", "dtype: XRAY", "wave: 1.5406", "</COM>"]
    for k in range(0, 3001):
        tt = 10.0 + k * 0.02
        y = 60.0 + 900.0 * math.exp(-tt / 6.0) + sum(gauss(tt, c, h, 0.12) for c, h in peaks)
        y += rng.gauss(0.0, math.sqrt(max(y, 1.0)))
        lines.append(f"{tt:.2f} {max(y, 0.0):.1f}")
    write("quartz_xray.zirvo", lines)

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
