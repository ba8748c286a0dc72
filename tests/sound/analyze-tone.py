#!/usr/bin/env python3
"""analyze-tone.py RECORDING NAME HZ SECONDS - checks that a recording holds
one tone of the given frequency and length: the loud part is measured from
the first to the last sample above a tenth of the peak, the frequency from
the upward swings of the first channel through that part."""
import struct
import sys
import wave


def main(path, name, hz, seconds):
    with wave.open(path, "rb") as w:
        channels, rate, width = w.getnchannels(), w.getframerate(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    if width != 2 or not raw:
        print(f"{name}: nothing recorded")
        return 1
    samples = struct.unpack("<%dh" % (len(raw) // 2), raw)[::channels]
    peak = max(abs(s) for s in samples)
    if peak < 1000:
        print(f"{name}: silence (peak {peak})")
        return 1
    loud = [i for i, s in enumerate(samples) if abs(s) > peak / 10]
    first, last = loud[0], loud[-1]
    length = (last - first) / rate
    threshold = peak / 4
    swings, low, start, end = 0, False, None, None
    for i in range(first, last + 1):
        s = samples[i]
        if s < -threshold:
            low = True
        elif s > threshold and low:
            low = False
            swings += 1
            start = i if start is None else start
            end = i
    frequency = (swings - 1) * rate / (end - start) if swings > 1 else 0
    ok = abs(length - seconds) <= 0.15 * seconds and abs(frequency - hz) <= 0.03 * hz
    print(f"{name}: {length:.3f} s at {frequency:.1f} Hz: {'ok' if ok else 'WRONG'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])))
