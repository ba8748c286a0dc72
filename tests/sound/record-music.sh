#!/usr/bin/env bash
# record-music.sh BINDIR MEDIA - records from the PulseAudio null sink
# (started by the test run, found through PULSE_SERVER) what the engine
# plays, and checks with analyze-music.py that
#   - sweep.ogg streamed (LoadMusicFile) gives the samples it gives loaded
#     whole (LoadSoundFile), and
#   - loop.ogg looped from frame 44100 across three seams runs on without a
#     silent stretch or a step larger than the track's own.
set -euo pipefail
bin=${1:?folder of the Windows test programs}
media=${2:?folder of the test media}
here=$(cd "$(dirname "$0")" && pwd)
wine="$here/../../scripts/lib/wine-run"
[ -n "${PULSE_SERVER:-}" ] || { echo "record-music: PULSE_SERVER is not set"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# record OUT PROBE-ARGS...: plays through the probe while recording the sink.
record() {
  local out=$1
  shift
  # A short latency: parecord otherwise holds back seconds of audio.
  parecord --latency-msec=20 -d zemlo.monitor --file-format=wav "$out" &
  local recorder=$!
  sleep 0.5
  local played=0
  "$wine" "$bin/music_probe.exe" "$@" || played=1
  sleep 0.3
  kill -INT "$recorder"
  wait "$recorder" || true
  return $played
}

# again N CHECK...: runs CHECK up to N times until it passes. Playback runs in
# real time, and on a machine short of processor time Wine's mixer now and
# then drops or repeats a few milliseconds of output (as often for a sound
# loaded whole as for music), so a recording that misses is taken again.
again() {
  local n=$1
  shift
  for _ in $(seq "$n"); do "$@" && return 0; done
  return 1
}

# Each path, recorded, against the track as sox decodes it; then the two
# recordings against each other.
sox "$media/sweep.ogg" "$work/sweep.wav"
sox "$media/loop.ogg" "$work/loop-track.wav"
whole() {
  record "$work/whole.wav" whole "Z:$media/sweep.ogg" &&
    python3 "$here/analyze-music.py" same "$work/sweep.wav" "$work/whole.wav"
}
streamed() {
  record "$work/stream.wav" stream "Z:$media/sweep.ogg" 5000 &&
    python3 "$here/analyze-music.py" same "$work/sweep.wav" "$work/stream.wav"
}
# One second of intro and three seams of the two-second loop, and a bit.
seams() {
  record "$work/loop.wav" stream "Z:$media/loop.ogg" 7600 44100 &&
    python3 "$here/analyze-music.py" loop "$work/loop.wav" "$work/loop-track.wav" 44100 3
}

status=0
again 5 whole || status=1
again 5 streamed || status=1
[ $status = 0 ] && { python3 "$here/analyze-music.py" same "$work/whole.wav" "$work/stream.wav" || status=1; }
again 5 seams || status=1
exit $status
