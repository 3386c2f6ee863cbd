#!/usr/bin/env bash
# The build as a Debian packager runs it, and the package checked as Debian would: a plain
# `cmake` configure (Release, Debian's build flags, no preset: warnings are not errors and no
# tests are built), build and install; then the package `cpack -G DEB` makes must pass lintian
# with no error or warning, its desktop entry desktop-file-validate, its metainfo appstreamcli
# validate, and it must install into a scratch root and go again leaving nothing behind.
# Takes the source folder and a build folder (made afresh).
set -euo pipefail
source_dir=$(realpath "$1")
build=$2
jobs=$(nproc)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

rm -rf "$build"
# What dpkg-buildflags gives a package build: hardening, -O2, the fortified functions.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /usr >/dev/null
test -x "$scratch/destdir/usr/games/telvanor"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/telvanor_*_amd64.deb)
echo "package: $deb"

# lintian: every tag it has is shown; an error or a warning fails the run.
echo "-- lintian"
lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v 'running with root privileges'
echo "lintian: no error, no warning"

# The desktop entry and the metainfo as the package ships them.
dpkg-deb -x "$deb" "$scratch/contents"
echo "-- desktop-file-validate"
desktop-file-validate "$scratch/contents/usr/share/applications/org.telvanor.game.desktop"
echo "-- appstreamcli validate"
appstreamcli validate --no-net "$scratch/contents/usr/share/metainfo/org.telvanor.game.metainfo.xml"

# Installed into a scratch root and removed again: dpkg's own database there, nothing else.
echo "-- install and remove in a scratch root"
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg=(dpkg --root="$root" --log=/dev/null --force-depends)
# The root holds no other package, so dpkg is told to leave the dependencies be.
if ! "${dpkg[@]}" --install "$deb" >"$scratch/dpkg.log" 2>&1; then
    cat "$scratch/dpkg.log" >&2
    exit 1
fi
timeout 60 "$root/usr/games/telvanor" --version | head -1
timeout 120 "$root/usr/games/telvanor" levels check >/dev/null
"${dpkg[@]}" --purge telvanor >/dev/null
left=$(find "$root" -mindepth 1 -path "$root/var" -prune -o -print)
if [ -n "$left" ]; then
    echo "removing the package left behind:" >&2
    echo "$left" >&2
    exit 1
fi
echo "package: installs, runs and removes cleanly"
