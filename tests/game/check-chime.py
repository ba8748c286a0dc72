#!/usr/bin/env python3
"""check-chime.py RECORDING CLICK_SECONDS - the start chime was heard after
the click: between 0.2 s and 0.7 s after it (the title music has stopped,
the match music has not begun) the recording is loud, and its second bell
stroke, C6 (1046.5 Hz), carries far more energy than a neighbouring pitch.
"""
import math
import struct
import sys
import wave

C6, AWAY = 1046.5, 740.0  # AWAY: F#5, in no chord of the chime


def goertzel(samples, rate, freq):
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def main():
    path, click = sys.argv[1], float(sys.argv[2])
    w = wave.open(path, 'rb')
    rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
    if width != 2:
        sys.exit('check-chime: expected 16-bit samples')
    frames = w.readframes(w.getnframes())
    mono = struct.unpack('<%dh' % (len(frames) // 2), frames)[::channels]
    part = mono[int((click + 0.2) * rate):int((click + 0.7) * rate)]
    if len(part) < rate // 4:
        sys.exit('check-chime: the recording ends before the chime')
    rms = math.sqrt(sum(x * x for x in part) / len(part))
    on, off = goertzel(part, rate, C6), goertzel(part, rate, AWAY)
    print('after the click: rms %.0f, C6 / F#5 energy %.1f' % (rms, on / max(off, 1.0)))
    if rms < 300:
        sys.exit('check-chime: silence where the chime should sound')
    if on < 20 * off:
        sys.exit('check-chime: what sounds after the click is not the chime')


main()
