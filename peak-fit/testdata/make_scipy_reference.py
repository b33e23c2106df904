#!/usr/bin/python3
"""Writes scipy_reference.txt: noisy synthetic peaks (Gaussian and Lorentzian, singlet and
K-alpha doublet) with the parameters that scipy's curve_fit finds for them in 64 bits.
The fit test reads the file and checks that our 32-bit fit lands on the same parameters.

Run from this folder with Debian's python3-scipy: /usr/bin/python3 make_scipy_reference.py
"""
import numpy as np
from scipy.optimize import curve_fit

# The copper pair as the program holds it: the 32-bit values of these wavelengths.
W1, W2 = float(np.float32(1.540562)), float(np.float32(1.544390))


def second_position(a3):
    """2-theta of the K-alpha-2 reflection whose K-alpha-1 lies at a3 (Bragg's law)."""
    d = W1 / (2.0 * np.sin(np.radians(a3) * 0.5))
    return 2.0 * np.degrees(np.arcsin(W2 / (2.0 * d)))


def profile(shape, x, amp, width, centre):
    if shape == 100:  # height amp, 1/e half-width
        return amp * np.exp(-((x - centre) / width) ** 2)
    return amp * (width / (2.0 * np.pi)) / ((0.5 * width) ** 2 + (x - centre) ** 2)  # area amp, FWHM


def model(shape, kind):
    def f(x, a1, a2, a3, a4):
        y = profile(shape, x, a1, a2, a3)
        if kind == 2:
            y = y + 0.5 * profile(shape, x, a1, a2, second_position(a3))
        return y + a4
    return f


CASES = [  # shape, kind, true parameters, noise sigma, first x, step, seed
    (100, 1, (120.0, 0.09, 35.2, 8.0), 1.5, 34.8, 0.02, 11),
    (100, 1, (60.0, 0.12, 29.41, 20.0), 2.0, 28.93, 0.024, 12),
    (100, 2, (900.0, 0.07, 44.6, 30.0), 8.0, 44.3, 0.02, 21),
    (100, 2, (300.0, 0.05, 65.83, 15.0), 3.0, 65.6, 0.016, 22),
    (1000, 1, (25.0, 0.12, 51.05, 3.0), 1.5, 50.65, 0.02, 31),
    (1000, 1, (80.0, 0.2, 22.7, 40.0), 3.0, 22.1, 0.03, 32),
    (1000, 2, (40.0, 0.1, 62.3, 12.0), 3.0, 62.0, 0.02, 41),
    (1000, 2, (15.0, 0.06, 38.2, 5.0), 2.0, 37.95, 0.0175, 42),
]


def main():
    out = ["# shape kind points / start values / scipy curve_fit result / x y per point"]
    for shape, kind, truth, sigma, x0, step, seed in CASES:
        rng = np.random.default_rng(seed)
        n = 41
        x = (np.float32(x0) + np.float32(step) * np.arange(n, dtype=np.float32)).astype(np.float32)
        f = model(shape, kind)
        y = (f(x.astype(np.float64), *truth) + rng.normal(0.0, sigma, n)).astype(np.float32)
        start = np.array([truth[0] * 0.9, truth[1] * 1.1, truth[2] + 0.1 * truth[1], truth[3] * 1.1],
                         dtype=np.float32)
        popt, _ = curve_fit(f, x.astype(np.float64), y.astype(np.float64), p0=start.astype(np.float64),
                            method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, maxfev=100000)
        out.append(f"case {shape} {kind} {n}")
        out.append("start " + " ".join(f"{v:.9g}" for v in start))
        out.append("scipy " + " ".join(f"{v:.12g}" for v in popt))
        out.extend(f"{a:.9g} {b:.9g}" for a, b in zip(x, y))
    with open("scipy_reference.txt", "w", newline="\r\n") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
