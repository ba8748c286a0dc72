#!/usr/bin/env bash
# record-playback.sh BINDIR MEDIA - plays every test sound through the engine
# under Wine and checks, from a recording of the PulseAudio null sink
# (started by scripts/test, found through PULSE_SERVER), that a 440 Hz tone
# of one second was heard.
set -euo pipefail
bin=${1:?folder of the Windows test programs}
media=${2:?folder of the test media}
here=$(cd "$(dirname "$0")" && pwd)
wine="$here/../../scripts/lib/wine-run"
[ -n "${PULSE_SERVER:-}" ] || { echo "record-playback: PULSE_SERVER is not set"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The game's music format: Ogg Vorbis packed with our lzs tool.
"$wine" "$bin/lzs.exe" pack "Z:$media/tone.ogg" "Z:$work/tone.lzs" >/dev/null

# Plays one file through the engine while recording the sink; checks it.
play_and_check() {
  local file=$1
  # A short latency: parecord otherwise holds back seconds of audio, lost
  # when it is stopped.
  parecord --latency-msec=20 -d zemlo.monitor --file-format=wav "$work/recording.wav" &
  local recorder=$!
  sleep 0.5
  local played=0
  "$wine" "$bin/sound_probe.exe" "Z:$file" || played=1
  sleep 0.3
  kill -INT "$recorder"
  wait "$recorder" || true
  [ $played = 0 ] || { echo "$(basename "$file"): the engine could not play it"; return 1; }
  python3 "$here/analyze-tone.py" "$work/recording.wav" "$(basename "$file")" 440 1.0
}

# Playback runs in real time: on a machine starved of processor time the
# mixer can drop a stretch of output, so a recording that misses is taken
# again, twice at most.
status=0
for file in "$media/tone.wav" "$media/tone-ima.wav" "$media/tone-ms.wav" "$media/tone.ogg" \
            "$media/tone.mp3" "$work/tone.lzs"; do
  play_and_check "$file" || play_and_check "$file" || play_and_check "$file" || status=1
done
exit $status
