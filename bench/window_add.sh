#!/usr/bin/env bash
# Times the window's add of many small files against velmora-cli --probe on
# the same files: the window, offscreen, probes each file and appends its
# row (velmora_bench_window_add, bench/window/), the command line probes
# each file and prints its line. Prints the median of each and their ratio;
# the goal is a window add within 1.5 times the command line's probe, and
# the script ends with status 1 when it is missed.
#
#   bench/window_add.sh
#
# The files are copies of one small clip (320x240 H.264 with AAC in MP4,
# one second), made once and cached in bench/cache/window-add/. The window's
# figure is the add itself, from the call to its return with the events it
# left handled; the command line's is its whole run, start-up included.
# Runs of the two alternate round by round, so a change in the host's speed
# hits both alike.
# Environment: COUNT (default 500), ROUNDS (default 5; the median is
# printed), VELMORA_CLI (build/default/bin/velmora-cli), VELMORA_BENCH_ADD
# (build/default/bin/velmora_bench_window_add).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
cli=${VELMORA_CLI:-$root/build/default/bin/velmora-cli}
window=${VELMORA_BENCH_ADD:-$root/build/default/bin/velmora_bench_window_add}
dir=$here/cache/window-add
count=${COUNT:-500}
rounds=${ROUNDS:-5}

command -v ffmpeg >/dev/null || { echo "missing: ffmpeg (run scripts/deps)" >&2; exit 1; }
for program in "$cli" "$window"; do
  [ -x "$program" ] || { echo "missing: $program (build first: cmake --build --preset default)" >&2; exit 1; }
done

# ---- media -------------------------------------------------------------------

mkdir -p "$dir"
clip=$dir/clip.mp4
if [ ! -s "$clip" ]; then
  echo "making $clip" >&2
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=1 \
    -f lavfi -i sine=duration=1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
    -c:a aac -shortest "$dir/tmp.mp4"
  mv "$dir/tmp.mp4" "$clip"
fi
files=()
for ((i = 0; i < count; i++)); do
  name=$(printf '%s/file-%05d.mp4' "$dir" "$i")
  [ -s "$name" ] || cp "$clip" "$name"
  files+=("$name")
done

# ---- measuring ---------------------------------------------------------------

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Milliseconds of one velmora-cli --probe run over the files.
time_cli() {
  local start=$EPOCHREALTIME
  "$cli" --probe "${files[@]}" >/dev/null 2>&1 || true
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}

# Milliseconds of the window's add, as the bench program prints them.
time_window() {
  local line
  line=$(QT_QPA_PLATFORM=offscreen "$window" "${files[@]}" 2>/dev/null) || {
    echo "the window did not add every file: $line" >&2
    exit 1
  }
  sed -n 's/.*window add \([0-9.]*\) ms.*/\1/p' <<<"$line"
}

# One run of each first, so both start with the files in the page cache.
time_cli >/dev/null
time_window >/dev/null

cli_ms=() window_ms=()
for ((r = 0; r < rounds; r++)); do
  cli_ms+=("$(time_cli)")
  window_ms+=("$(time_window)")
done
c=$(printf '%s\n' "${cli_ms[@]}" | median)
w=$(printf '%s\n' "${window_ms[@]}" | median)
ratio=$(awk -v w="$w" -v c="$c" 'BEGIN { printf "%.2f", w / c }')

printf '%s files, %s rounds (medians)\n' "$count" "$rounds"
printf '%-24s %9.1f ms  (%.2f ms/file)   runs: %s\n' "velmora-cli --probe" "$c" \
  "$(awk -v t="$c" -v n="$count" 'BEGIN { print t / n }')" "${cli_ms[*]}"
printf '%-24s %9.1f ms  (%.2f ms/file)   runs: %s\n' "window add (offscreen)" "$w" \
  "$(awk -v t="$w" -v n="$count" 'BEGIN { print t / n }')" "${window_ms[*]}"
if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }'; then
  printf 'window / command line: %s (goal <= 1.50) met\n' "$ratio"
else
  printf 'window / command line: %s (goal <= 1.50) MISSED\n' "$ratio"
  exit 1
fi
