#!/usr/bin/env python3
"""Writes the shipped tone model: a gentle, warm high-frequency tilt.

The filter is a first-order high shelf (unity at DC, SHELF_GAIN_DB at the
top of the band) taken to the digital domain with the bilinear transform,
then written as the first TAPS samples of its impulse response. That
impulse response is minimum phase: the model adds no latency and no
pre-ringing, which matters because it runs ahead of the dry signal. The
pole sits low enough that the response has decayed far below float
precision long before the last tap, and the taps are rescaled so they sum
to exactly one (unity gain at DC).

Usage: make_tone_model.py [output path]   (Python 3 standard library only)
Without an argument the model goes to models/warm-tilt.tonemodel in the
source tree; the frequency response is printed either way.
"""

import cmath
import json
import math
import pathlib
import struct
import sys

SAMPLE_RATE = 48000.0
TAPS = 48
SHELF_GAIN_DB = -6.0      # asymptotic high-frequency gain
SHELF_CORNER_HZ = 3000.0  # where the tilt starts (pole of the shelf)
REFERENCE_LEVEL_DBFS = -18.0

REPORT_FREQUENCIES_HZ = [0, 100, 500, 1000, 2000, 3000, 5000, 8000, 10000, 12000, 16000, 20000]


def to_float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def shelf_coefficients():
    """b0, b1, a1 of H(z) = (b0 + b1 z^-1) / (1 + a1 z^-1)."""
    gain = 10.0 ** (SHELF_GAIN_DB / 20.0)
    pole = 2.0 * math.pi * SHELF_CORNER_HZ   # rad/s
    zero = pole / gain                       # H(s) = (1 + s/zero) / (1 + s/pole)
    k = 2.0 * SAMPLE_RATE                    # bilinear transform s = k (1 - z^-1) / (1 + z^-1)
    numerator = (1.0 + k / zero, 1.0 - k / zero)
    denominator = (1.0 + k / pole, 1.0 - k / pole)
    return numerator[0] / denominator[0], numerator[1] / denominator[0], denominator[1] / denominator[0]


def impulse_response():
    b0, b1, a1 = shelf_coefficients()
    taps, previous_in, previous_out = [], 0.0, 0.0
    for n in range(TAPS):
        x = 1.0 if n == 0 else 0.0
        y = b0 * x + b1 * previous_in - a1 * previous_out
        taps.append(y)
        previous_in, previous_out = x, y
    total = sum(taps)
    return [to_float32(tap / total) for tap in taps]


def response_db(taps, frequency):
    w = 2.0 * math.pi * frequency / SAMPLE_RATE
    h = sum(tap * cmath.exp(-1j * w * m) for m, tap in enumerate(taps))
    return 20.0 * math.log10(abs(h))


def model_document(taps):
    power_gain_db = 10.0 * math.log10(sum(tap * tap for tap in taps))
    return {
        "version": "0.7.0",
        "architecture": "Linear",
        "config": {"receptive_field": len(taps), "bias": False, "in_channels": 1, "out_channels": 1},
        "weights": taps,  # tap on x[n] first, then x[n-1], ...
        "sample_rate": int(SAMPLE_RATE),
        # Level of white noise at the reference level after the filter.
        "metadata": {"loudness": round(REFERENCE_LEVEL_DBFS + power_gain_db, 2)},
    }


def main():
    default_output = pathlib.Path(__file__).resolve().parents[2] / "models" / "warm-tilt.tonemodel"
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default_output
    taps = impulse_response()
    text = json.dumps(model_document(taps), indent=1)
    output.write_text(text + "\n")

    print(f"wrote {output} ({len(taps)} taps, last tap {taps[-1]:.3g})")
    for frequency in REPORT_FREQUENCIES_HZ:
        print(f"{frequency:>6} Hz  {response_db(taps, frequency):+7.2f} dB")


if __name__ == "__main__":
    main()
