#!/usr/bin/env bash
# Makes the .deb, its debug-symbol package and the tarball from the build
# tree with CPack, into a temporary folder, and checks them as Debian's
# lintian and a user unpacking them would. Exits 77 (skipped) after the
# other checks when lintian is not installed.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
shopt -s nullglob
debs=("$work"/packages/velmora_"$version"_*.deb)
ddebs=("$work"/packages/velmora-dbgsym_"$version"_*.ddeb)
tarballs=("$work"/packages/velmora-"$version".tar.gz)
shopt -u nullglob
[ ${#debs[@]} = 1 ] || fail "expected one velmora_${version}_*.deb, found: $(ls "$work/packages")"
[ ${#tarballs[@]} = 1 ] || fail "expected velmora-$version.tar.gz, found: $(ls "$work/packages")"
# A build with debug information gives a dbgsym package as well.
debug_build=no
readelf -S "$build/bin/velmora-cli" | grep -q '\.debug_info' && debug_build=yes
if [ $debug_build = yes ]; then
  [ ${#ddebs[@]} = 1 ] || fail "expected one velmora-dbgsym .ddeb, found: $(ls "$work/packages")"
else
  [ ${#ddebs[@]} = 0 ] || fail "a dbgsym package from a build without debug information"
fi
deb=${debs[0]}

# Control fields: the CJK font (91 MB) is recommended, never required, and
# the description has a body after its summary line.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
case "$depends" in *fonts-noto-cjk*) fail "fonts-noto-cjk is in Depends: $depends" ;; esac
case "$recommends" in *fonts-noto-cjk*) ;; *) fail "fonts-noto-cjk is not recommended: $recommends" ;; esac
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 4 ] || fail "the description has no long text"

dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/velmora
grep -q '^License: GPL-3+' "$doc/copyright" || fail "no GPL-3+ licence in the copyright file"
head -n 1 <(gzip -dc "$doc/changelog.gz") | grep -qF "velmora ($version)" ||
  fail "the changelog's latest entry is not version $version"

# Man pages: compressed, with neither a name nor a time in the gzip header
# (gzip -n), so that two builds give the same bytes.
pages=(velmora-cli.1.gz)
[ -x "$work/root/usr/bin/velmora" ] && pages+=(velmora.1.gz)
for page in "${pages[@]}"; do
  file=$work/root/usr/share/man/man1/$page
  [ -f "$file" ] || fail "missing man page $page"
  # The title line comes first, after the preprocessor line ('\" t) of a
  # page with tables.
  gzip -dc "$file" | grep -v "^'\\\\\" " | head -n 1 | grep -q '^\.TH ' ||
    fail "$page is not a man page"
  header=$(od -An -tx1 -N8 "$file" | tr -d ' \n')
  [ "${header:6:10}" = 0000000000 ] || fail "$page's gzip header holds a name or a time: $header"
done
[ -z "$(find "$work/root/usr/share/man" -name '*.1')" ] || fail "an uncompressed man page is packaged"

# The tarball unpacks to one folder, velmora-VERSION, with bin/ and share/
# at its top, carries the licence's text and runs from wherever it is
# unpacked.
top=$(tar -tzf "${tarballs[0]}" | cut -d/ -f1 | sort -u)
[ "$top" = "velmora-$version" ] || fail "the tarball's top folders are: $top"
tar -xzf "${tarballs[0]}" -C "$work"
for file in bin/velmora-cli share/velmora/setting.ini share/doc/velmora/copyright \
            share/doc/velmora/LICENSE; do
  [ -e "$work/velmora-$version/$file" ] || fail "the tarball has no $file"
done
"$work/velmora-$version/bin/velmora-cli" --version | grep -q "^velmora-cli $version"

# The programs of both packages are stripped, and the .ddeb holds the
# debug symbols of the .deb's programs under their build IDs.
[ $debug_build = no ] || dpkg-deb -x "${ddebs[0]}" "$work/dbg"
for program in "$work"/root/usr/bin/* "$work/velmora-$version"/bin/*; do
  name=${program##*/}
  if readelf -S "$program" | grep -qE '\.(debug_info|symtab)\b'; then
    fail "$name is not stripped"
  fi
  case "$program" in "$work"/root/*) ;; *) continue ;; esac
  [ $debug_build = yes ] || continue
  id=$(readelf -n "$program" | sed -n 's/.*Build ID: *//p')
  [ -n "$id" ] || fail "$name has no build ID"
  [ -f "$work/dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
    fail "no debug symbols for $name ($id) in the dbgsym package"
done

if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (scripts/deps installs it): not checked" >&2
  exit 77
fi
# Lintian's own verdict: warnings are shown, errors fail.
status=0
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
[ "$status" -le 1 ] || fail "lintian could not check the package (exit $status)"
if grep -q '^E:' "$work/lintian.log"; then
  fail "lintian reports errors on $(basename "$deb")"
fi
echo "$(basename "$deb") passes lintian"
