#!/usr/bin/env bash
# The desktop file as GLib (GNOME's file manager, `gio open`) reads it,
# beside a video player's, in a temporary data folder with the MIME cache
# update-desktop-database makes on install: the player stays the opener of
# every video type, and Velmora is still offered for the container types it
# names. Then the window's class under X matches StartupWMClass, so a dock
# puts the running window under Velmora's icon.
set -euo pipefail
source_dir=$1
bin_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }
desktop=$source_dir/resources/desktop/io.github.velmora.Velmora.desktop

for tool in gio update-desktop-database; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: not checked" >&2; exit 77; }
done

apps=$work/data/applications
mkdir -p "$apps" "$work/system" "$work/config"
cp "$desktop" "$apps/"
# Only the MIME database of the system, none of its programs.
ln -s /usr/share/mime "$work/system/mime"
cat >"$apps/player.desktop" <<'PLAYER'
[Desktop Entry]
Type=Application
Name=Player
Exec=true %U
MimeType=video/mp4;video/x-matroska;video/webm;video/quicktime;video/x-ms-wmv;video/mp2t;video/x-msvideo;
PLAYER
update-desktop-database "$apps"

# GLib drops a desktop file whose program is not on PATH: the built one is.
gio_mime() {
  env -i HOME="$work" PATH="$bin_dir:/usr/bin:/bin" XDG_DATA_HOME="$work/data" \
    XDG_DATA_DIRS="$work/system" XDG_CONFIG_HOME="$work/config" \
    XDG_CONFIG_DIRS="$work/none" gio mime "$1"
}

# type | Velmora offered among its programs
while read -r type offered; do
  out=$(gio_mime "$type")
  default=$(printf '%s\n' "$out" | sed -n 's/^Default application for .*: //p')
  [ "$default" = player.desktop ] || fail "$type opens with '$default', not the player:"$'\n'"$out"
  if printf '%s\n' "$out" | grep -q 'io\.github\.velmora\.Velmora\.desktop'; then listed=yes; else listed=no; fi
  [ "$listed" = "$offered" ] || fail "$type: Velmora offered: $listed, expected $offered:"$'\n'"$out"
done <<'TYPES'
video/mp4 no
video/quicktime no
video/webm no
video/mp2t no
video/x-matroska yes
video/x-ms-wmv yes
TYPES

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null || ! command -v xprop >/dev/null; then
  echo "xvfb-run, xdotool or xprop missing: the window class is not checked" >&2
  exit 77
fi
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "the desktop file has no StartupWMClass"
cat >"$work/class.sh" <<'CLASS'
#!/usr/bin/env bash
# Starts the window, waits for it to map and prints its WM_CLASS.
set -euo pipefail
"$1" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
until window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) && [ -n "$window" ]; do
  kill -0 "$pid" 2>/dev/null || { echo "the window ended before it was shown" >&2; exit 1; }
  sleep 0.2
done
xprop -id "$window" WM_CLASS
CLASS
chmod +x "$work/class.sh"
# The wait lasts until the window shows, however slow the machine; the
# timeout only ends a run that hangs.
class=$(XDG_CONFIG_HOME=$work/config timeout 300 xvfb-run -a "$work/class.sh" "$bin_dir/velmora")
echo "$class"
case "$class" in
  *"\"$wm_class\""*) ;;
  *) fail "StartupWMClass=$wm_class matches neither part of the window's $class" ;;
esac
echo "players stay the default; the window's class is $wm_class"
