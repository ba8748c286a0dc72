#!/usr/bin/env bash
# Makes the sound and image files the tests read, into the folder given.
# Runs on the Linux side as a CTest fixture; the Windows tests read the same
# folder through Wine's Z: drive.
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
stamp=$(md5sum "$0" | cut -d' ' -f1)
cd "$out"
# Made again whenever this script changes.
[ "$(cat .complete 2>/dev/null)" = "$stamp" ] && exit 0
# One second of a 440 Hz tone at 22050 Hz, mono, 16 bits, in every form.
sox -q -n -r 22050 -c 1 -b 16 tone.wav synth 1 sine 440 vol 0.5
sox -q tone.wav -t raw tone.raw
sox -q -n -r 22050 -c 1 -b 16 tone5.wav synth 5 sine 440 vol 0.5
sox -q -n -r 22050 -c 1 -e ima-adpcm tone-ima.wav synth 1 sine 440 vol 0.5
sox -q -n -r 22050 -c 1 -e ms-adpcm tone-ms.wav synth 1 sine 440 vol 0.5
oggenc -Q -o tone.ogg tone.wav
# Five seconds: two audio pages, so damage can fall in one and spare the other.
oggenc -Q -o tone5.ogg tone5.wav
# 44.1 kHz stereo for MP3, with an ID3 version 2 tag in front and a version 1 tag behind.
sox -q -n -r 44100 -c 2 -b 16 tone44.wav synth 1 sine 440 vol 0.5
lame --quiet -b 128 --add-id3v2 --tt "Tone" --ta "Zemlo" tone44.wav tone.mp3
# Ten minutes of a rising tone, for the music stream's memory, which must not
# grow with the length of the track.
sox -q -n -r 22050 -c 1 -b 16 long.wav synth 600 sine 300-900 vol 0.4
oggenc -Q -q 0 -o long.ogg long.wav
rm -f long.wav
# Music at 44.1 kHz stereo. sweep.ogg: three seconds rising from 200 to
# 2000 Hz, which lines up with a recording of itself in one place only.
# loop.ogg: one second of 330 Hz, then two of 441 Hz that loop from frame
# 44100; both parts hold whole periods, so the track runs on smoothly from
# its last frame to the loop start.
sox -q -n -r 44100 -c 2 -b 16 sweep.wav synth 3 sine 200-2000 vol 0.4
oggenc -Q -o sweep.ogg sweep.wav
sox -q -n -r 44100 -c 2 -b 16 intro.wav synth 1 sine 330 vol 0.4
sox -q -n -r 44100 -c 2 -b 16 body.wav synth 2 sine 441 vol 0.4
sox -q intro.wav body.wav loop.wav
oggenc -Q -o loop.ogg loop.wav
rm -f sweep.wav intro.wav body.wav loop.wav
echo "$stamp" >.complete
