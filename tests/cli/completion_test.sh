#!/usr/bin/env bash
# The bash completion of velmora-cli, driven as bash drives it: "--opt=<Tab>"
# offers the option's values, nothing but files after "--", and videos and
# folders before other files.
set -euo pipefail
completion=$1
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir videos
touch clip.mp4 film.MKV notes.txt ./-dash.mp4

failures=0
# expect WANTED LINE WORDS...: the line as typed, the words bash splits it
# into (at spaces and at "="), and the sorted offers wanted.
expect() {
    local wanted=$1 line=$2
    shift 2
    COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _velmora_cli || true
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: [$line] offered [$got], wanted [$wanted]"
        failures=$((failures + 1))
    fi
}

expect "rename skip" "velmora-cli --if-exists=" velmora-cli --if-exists = ""
expect "skip" "velmora-cli --if-exists=s" velmora-cli --if-exists = s
expect "videos" "velmora-cli --output=v" velmora-cli --output = v
expect "videos" "velmora-cli -o v" velmora-cli -o v
expect "--output=" "velmora-cli --outp" velmora-cli --outp
expect "-dash.mp4" "velmora-cli -- -" velmora-cli -- -
expect "-dash.mp4 clip.mp4 film.MKV videos" "velmora-cli " velmora-cli ""
expect "notes.txt" "velmora-cli n" velmora-cli n
expect "--no-sync" "velmora-cli --no" velmora-cli --no
exit $((failures > 0))
