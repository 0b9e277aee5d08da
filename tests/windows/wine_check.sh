#!/usr/bin/env bash
# The Windows velmora-cli, run under Wine, against the Linux one on the same
# inputs: what they print, their exit codes and their outputs must agree.
# The Linux ffmpeg makes the inputs and the reference copies, since a
# Windows program under Wine cannot start Linux programs.
#
#   wine_check.sh WINDOWS_CLI LINUX_CLI
#
# Exits 77 (skipped) when Wine, ffmpeg, ffprobe or the Linux program is
# missing.
set -uo pipefail

win_cli=${1:-}
linux_cli=${2:-${VELMORA_LINUX_CLI:-}}
skip() {
  echo "skipped: $*"
  exit 77
}
[ -n "$win_cli" ] && [ -f "$win_cli" ] || skip "no Windows velmora-cli given"
[ -n "$linux_cli" ] && [ -x "$linux_cli" ] ||
  skip "no Linux velmora-cli to compare with (set VELMORA_LINUX_CLI; scripts/win-test does)"
for tool in wine ffmpeg ffprobe cmp sha256sum; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
win_cli=$(realpath "$win_cli")
linux_cli=$(realpath "$linux_cli")

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(dirname "$win_cli")/../wine-prefix}
export WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }

# Runs one side: `run linux|windows OUTFILE ARGS...`; the exit code goes to
# OUTFILE.rc, standard output to OUTFILE (Windows' CR LF made LF).
run() {
  local side=$1 out=$2
  shift 2
  local rc=0
  if [ "$side" = linux ]; then
    "$linux_cli" "$@" >"$out" 2>"$out.err" </dev/null || rc=$?
  else
    wine "$win_cli" "$@" >"$out.raw" 2>"$out.err" </dev/null || rc=$?
    tr -d '\r' <"$out.raw" >"$out"
  fi
  echo "$rc" >"$out.rc"
}

# What a report says with the side's output folder and separator taken out.
normal() {
  sed -e 's#\\\\#/#g' -e 's#\\#/#g' -e 's#out-linux#OUT#g' -e 's#out-windows#OUT#g' "$1"
}

# Both sides with the same arguments; `@OUT@` stands for each side's own
# output folder. Compares exit codes and reports.
both() {
  local label=$1
  shift
  local side args a
  for side in linux windows; do
    args=()
    for a in "$@"; do args+=("${a//@OUT@/out-$side}"); done
    mkdir -p "out-$side"
    run "$side" "result-$side" "${args[@]}"
  done
  local rc_l rc_w
  rc_l=$(cat result-linux.rc)
  rc_w=$(cat result-windows.rc)
  if [ "$rc_l" != "$rc_w" ]; then
    fail "$label: exit code $rc_l on Linux, $rc_w on Windows"
    sed 's/^/  windows stderr: /' result-windows.err | head -5
  elif ! diff <(normal result-linux) <(normal result-windows) >diff.txt; then
    fail "$label: the reports differ"
    sed 's/^/  /' diff.txt | head -20
  elif [ -n "${COMPARE_ERRORS:-}" ] &&
    ! diff <(normal result-linux.err) <(tr -d '\r' <result-windows.err | normal /dev/stdin) >diff.txt; then
    fail "$label: the messages differ"
    sed 's/^/  /' diff.txt | head -20
  else
    pass "$label (exit $rc_l, $(wc -l <result-linux) lines)"
  fi
}

# --- inputs, made by the Linux ffmpeg ---------------------------------------
make() {
  local name=$1
  shift
  ffmpeg -nostdin -v error -y "$@" "$name" || { echo "cannot make $name"; exit 1; }
}
pic="-f lavfi -i testsrc=duration=1:size=160x120:rate=25"
snd="-f lavfi -i sine=duration=1:sample_rate=48000"
mkdir -p in
# shellcheck disable=SC2086 # the sources are several words
{
  make "in/plain clip.mp4" $pic $snd -c:v libx264 -g 10 -c:a aac
  make "in/видео.mov" $pic $snd -c:v libx264 -g 10 -c:a aac
  make "in/café.ts" $pic $snd -c:v mpeg2video -c:a mp2
  make "in/视频 片段.avi" $pic $snd -c:v mpeg4 -c:a libmp3lame
  make "in/🎬 clip.flv" $pic $snd -c:v flv1 -c:a libmp3lame
  make "in/Ωμέγα.mkv" $pic $snd -c:v libx264 -c:a libopus
  make "in/webm clip.webm" $pic $snd -c:v libvpx-vp9 -deadline realtime -c:a libopus
  make "in/hevc.mkv" $pic $snd -c:v libx265 -x265-params log-level=none -c:a aac
  make "in/sound only.m4a" $snd -c:a aac
}
printf 'not a video' >"in/text.mp4"
# A path of more than 260 characters.
long="in/$(printf 'a%.0s' {1..60})/$(printf 'b%.0s' {1..60})/$(printf 'c%.0s' {1..60})/$(printf 'd%.0s' {1..60})"
mkdir -p "$long"
cp "in/plain clip.mp4" "$long/long name клип.mp4"
long_input="$long/long name клип.mp4"
[ ${#long_input} -gt 260 ] || fail "the long path has only ${#long_input} characters"
long_out=$(printf 'o%.0s' {1..80})/$(printf 'p%.0s' {1..80})/$(printf 'q%.0s' {1..80})

videos=("in/plain clip.mp4" "in/видео.mov" "in/café.ts" "in/视频 片段.avi" "in/🎬 clip.flv"
  "in/Ωμέγα.mkv" "in/webm clip.webm" "in/hevc.mkv" "$long_input")
refused=("in/sound only.m4a" "in/text.mp4" "in/missing.mp4")

# --- probe --------------------------------------------------------------------
both "probe, text" --probe "${videos[@]}" "${refused[@]}"
both "probe, JSON" --probe --json "${videos[@]}" "${refused[@]}"

# --- copies -------------------------------------------------------------------
both "copy of every file, names in five scripts, one path over 260 characters" \
  -q -o @OUT@ "${videos[@]}" "${refused[@]}"

# Each output: its video packets as ffmpeg's own copy has them, and for the
# containers without random identifiers the same bytes on both sides.
packets() {
  ffprobe -v error -select_streams v -show_entries packet=data_hash,flags -show_data_hash MD5 \
    -of csv=p=0 "$1" | sha256sum | cut -c1-16
}
for input in "${videos[@]}"; do
  name=$(basename "$input")
  l="out-linux/$name"
  w="out-windows/$name"
  [ -f "$w" ] || { fail "$name: no Windows output"; continue; }
  [ -f "$l" ] || { fail "$name: no Linux output"; continue; }
  reference="ref-${name}"
  ffmpeg -nostdin -v error -y -i "$input" -map 0:v -c copy "$reference"
  if [ "$(packets "$w")" != "$(packets "$reference")" ]; then
    fail "$name: the Windows output's video packets differ from ffmpeg's copy"
  elif [ "$(packets "$l")" != "$(packets "$w")" ]; then
    fail "$name: the video packets differ between Linux and Windows"
  else
    pass "$name: video packets as ffmpeg copies them"
  fi
  case "$name" in
    *.mp4 | *.mov | *.ts | *.avi | *.flv)
      if cmp -s "$l" "$w"; then pass "$name: byte-identical"; else fail "$name: the bytes differ"; fi
      ;;
  esac
  if ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$w" | grep -q .; then
    fail "$name: the Windows output still has sound"
  fi
done
leftovers=$(find out-windows -name '*.part' | head -3)
[ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"

# Names taken: "(n)"; then --if-exists skip leaves them alone.
both "a second copy gets \"(0)\"" -q -o @OUT@ "in/видео.mov" "in/café.ts"
[ -f "out-windows/видео(0).mov" ] && pass "видео(0).mov written" || fail "no видео(0).mov"
both "--if-exists skip" -q --if-exists skip -o @OUT@ "in/видео.mov" "in/café.ts"
[ ! -e "out-windows/видео(1).mov" ] && pass "nothing written again" || fail "a skipped file was written"

# A list of names, itself named outside the ANSI code page.
printf '%s\n' "in/视频 片段.avi" "in/Ωμέγα.mkv" "in/café.ts" "in/🎬 clip.flv" >"список 列表.txt"
rm -rf out-linux out-windows
both "--files-from a list named and holding names in four scripts, -j 2" \
  -q -j 2 -o @OUT@ --files-from "список 列表.txt"
both "JSON report" --json -q -o @OUT@ --if-exists skip --files-from "список 列表.txt"

# The long path as output folder too, with the tree of the input kept.
rm -rf out-linux out-windows
mkdir -p "out-linux/$long_out" "out-windows/$long_out"
both "an output folder over 260 characters, --keep-tree" \
  -q -o "@OUT@/$long_out" --keep-tree in "$long_input" "in/café.ts"
found=$(find out-windows -name 'long name клип.mp4' | head -1)
if [ -n "$found" ] && cmp -s "$found" "${found/out-windows/out-linux}"; then
  pass "the long-path output is byte-identical"
else
  fail "the long-path output is missing or differs"
fi

# Usage errors, messages included.
COMPARE_ERRORS=1 both "an unknown option" --no-such-option
COMPARE_ERRORS=1 both "a missing list" --files-from "нет.txt"

echo
if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
