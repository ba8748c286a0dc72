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
echo "$stamp" >.complete
