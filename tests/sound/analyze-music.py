#!/usr/bin/env python3
"""analyze-music.py - checks recordings of music played by the engine.

  analyze-music.py same A B
      Both recordings (or a recording and the track decoded by sox) hold
      the same sound: their loud parts are equally long, and lined up at
      their starts (the first loud sample, then the best lag within 200
      samples) every 50 ms of the first channel correlates with the other
      at 0.99 or better. Each window may move the lag by a few samples:
      Wine's output drops a sample now and then while its stream starts.
  analyze-music.py loop RECORDING TRACK LOOPSTART SEAMS
      The recording is TRACK played once and then from frame LOOPSTART,
      over SEAMS seams: within 20 ms of each seam no run of 32 near-silent
      samples and no step between neighbouring samples larger than the
      track's own largest (with a small margin), and every quarter second
      after the first pass has the frequency of the loop's part, not the
      intro's. (Away from the seams a busy machine can make Wine's mixer
      drop or repeat a few milliseconds; that is not the stream's doing.)
"""
import struct
import sys
import wave


def channel0(path):
    with wave.open(path, "rb") as w:
        channels, rate, width = w.getnchannels(), w.getframerate(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    if width != 2:
        raise SystemExit(f"{path}: not 16-bit")
    return list(struct.unpack("<%dh" % (len(raw) // 2), raw)[::channels]), rate


def loud_range(s, level):
    loud = [i for i, v in enumerate(s) if abs(v) > level]
    return (loud[0], loud[-1]) if loud else (None, None)


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    sab = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    saa = sum((x - ma) ** 2 for x in a)
    sbb = sum((y - mb) ** 2 for y in b)
    return sab / (saa * sbb) ** 0.5 if saa and sbb else 0.0


def frequency(s, rate):
    """Upward zero crossings a second."""
    ups = sum(1 for i in range(1, len(s)) if s[i - 1] < 0 <= s[i])
    return ups * rate / len(s)


def same(whole_path, stream_path):
    a, rate = channel0(whole_path)
    b, _ = channel0(stream_path)
    fa, la = loud_range(a, 2000)
    fb, lb = loud_range(b, 2000)
    if fa is None or fb is None:
        print("music same: a recording is silent")
        return 1
    length = min(la - fa, lb - fb) - 400
    # The best lag over the first window, then window by window.
    size = rate // 20
    first = a[fa + 200:fa + 200 + size]
    lag = max(range(-200, 201), key=lambda k: correlation(first, b[fb + 200 + k:fb + 200 + k + size]))
    start_lag, worst = lag, 1.0
    for at in range(200, length - size, size):
        window = a[fa + at:fa + at + size]
        lag = max(range(lag - 6, lag + 7),
                  key=lambda k: correlation(window, b[fb + at + k:fb + at + k + size]))
        worst = min(worst, correlation(window, b[fb + at + lag:fb + at + lag + size]))
    la_s, lb_s = (la - fa) / rate, (lb - fb) / rate
    ok = worst >= 0.99 and abs(la_s - lb_s) < 0.05 and abs(lag - start_lag) <= 32
    print(f"music same: worst correlation of a 50 ms window {worst:.4f}, lag {start_lag} to {lag}, "
          f"loud {la_s:.3f} s and {lb_s:.3f} s: {'ok' if ok else 'WRONG'}")
    return 0 if ok else 1


def loop(recording, track_path, loop_start, seams):
    rec, rate = channel0(recording)
    track, _ = channel0(track_path)
    step = max(abs(track[i + 1] - track[i]) for i in range(len(track) - 1))
    first, _ = loud_range(rec, 2000)
    if first is None:
        print("music loop: silence")
        return 1
    # The track starts with a rising swing: step back to its first sample.
    while first > 0 and abs(rec[first - 1]) > 20:
        first -= 1
    end = first + len(track) + (seams - 1) * (len(track) - loop_start) + rate // 4
    if end > len(rec):
        print(f"music loop: the recording ends {(end - len(rec)) / rate:.2f} s too early")
        return 1
    part = rec[first:end]
    seam_at = [len(track) + k * (len(track) - loop_start) for k in range(seams)]
    near = [part[at - rate // 50:at + rate // 50] for at in seam_at]
    jump = max(abs(w[i + 1] - w[i]) for w in near for i in range(len(w) - 1))
    quiet = 0
    for w in near:
        run = 0
        for v in w:
            run = run + 1 if abs(v) < 64 else 0
            quiet = max(quiet, run)
    body = frequency(track[loop_start:], rate)
    quarter = rate // 4
    wrong = [k for k in range(len(track) + quarter, len(part) - quarter, quarter)
             if abs(frequency(part[k:k + quarter], rate) - body) > 0.03 * body]
    ok = jump <= step * 1.1 + 64 and quiet < 32 and not wrong
    print(f"music loop: {seams} seams, largest step {jump} (track {step}), longest quiet run "
          f"{quiet}, {len(wrong)} quarter seconds off {body:.0f} Hz: {'ok' if ok else 'WRONG'}")
    return 0 if ok else 1


def main(argv):
    if len(argv) == 4 and argv[1] == "same":
        return same(argv[2], argv[3])
    if len(argv) == 6 and argv[1] == "loop":
        return loop(argv[2], argv[3], int(argv[4]), int(argv[5]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
