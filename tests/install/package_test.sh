#!/usr/bin/env bash
# The Debian package as Debian builds and checks it. The source tree (as git has it, with the
# changes not yet committed) becomes an upstream tarball and a source package that
# `dpkg-buildpackage -us -uc` builds twice: in two folders, at two times, under two umasks, time
# zones and locales; the two builds' .debs must be the same bytes. Then lintian --pedantic on
# the .changes (source and binary packages: no error, no warning), hardening-check on the
# game, desktop-file-validate and appstreamcli on the files the package holds; then the
# package is installed into a scratch root, played in a window (Xvfb) as a user would, and
# purged: the root holds nothing but dpkg's database, and no reminder unit the game left in
# the user's home can fire.
#
#   tests/install/package_test.sh SOURCE WORK [--once]
#
# WORK is made afresh. --once builds once, without the comparison.
set -euo pipefail
source_dir=$(realpath "$1")
work=$2
once=${3:-}
jobs=$(nproc)

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
pids=()
# Whatever this test started (Xvfb, the games) is ended and waited for on every way out, so
# that nothing it started is still running, or on its way out, when it returns.
running() { # a zombie (ended, not yet waited for) is not running
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
    [ -n "$state" ] && [ "$state" != Z ]
}
cleanup() {
    local pid waited
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        waited=0
        while running "$pid" && [ $waited -lt 50 ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

fail() {
    echo "package test: $*" >&2
    exit 1
}

# One version everywhere: the Debian changelog's upstream part, CMake's and the changelog's.
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -SVersion)
upstream=${version%-*}
cmake_version=$(sed -n 's/^project(telvanor VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
changelog_version=$(sed -n '1s/^telvanor \([0-9.]*\) .*/\1/p' "$source_dir/packaging/changelog")
if [ "$upstream" != "$cmake_version" ] || [ "$upstream" != "$changelog_version" ]; then
    fail "debian/changelog says $upstream, CMakeLists.txt $cmake_version, packaging/changelog $changelog_version"
fi
echo "version: $version"

# The source tree into FOLDER/telvanor-UPSTREAM: git's files (tracked and new, not ignored),
# or, outside git, everything but the build folder.
copy_source() {
    local into=$1/telvanor-$upstream
    mkdir -p "$into"
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do
                if [ -e "$file" ]; then printf '%s\0' "$file"; fi
            done | tar --null -T - -cf -) | tar -x -C "$into"
    else
        (cd "$source_dir" && tar --exclude=./build -cf - .) | tar -x -C "$into"
    fi
}

# dpkg-buildpackage in FOLDER (a copy of the source as it was at the start, and the upstream
# tarball beside it), under the umask given, with the environment given; its log goes to
# FOLDER/build.log.
build_in() {
    local folder=$1 mask=$2
    shift 2
    mkdir -p "$folder"
    cp -a "$work/orig/telvanor-$upstream" "$folder/"
    cp "$work/telvanor_$upstream.orig.tar.xz" "$folder/"
    if ! (cd "$folder/telvanor-$upstream" && umask "$mask" &&
        env "$@" dpkg-buildpackage -us -uc -j"$jobs" >"$folder/build.log" 2>&1); then
        tail -40 "$folder/build.log" >&2
        fail "dpkg-buildpackage failed in $folder (whole log: $folder/build.log)"
    fi
}

# The source as it is now, and the upstream tarball made of it: the source without debian/, in
# a fixed order, owner and time.
copy_source "$work/orig"
(cd "$work/orig" && tar --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime=@"$(dpkg-parsechangelog -l "telvanor-$upstream/debian/changelog" -STimestamp)" \
    --exclude="telvanor-$upstream/debian" -cf - "telvanor-$upstream") |
    xz -T1 >"$work/telvanor_$upstream.orig.tar.xz"

echo "-- dpkg-buildpackage -us -uc"
start=$SECONDS
build_in "$work/a" 022 TZ=UTC LC_ALL=C.UTF-8
echo "built in $((SECONDS - start)) s"
a=$work/a
debs=("$a"/*.deb)
for deb in "${debs[@]}"; do echo "package: $(basename "$deb")"; done

if [ "$once" != "--once" ]; then
    # The same again elsewhere: another folder (deeper, another name), later, another umask,
    # time zone and locale. The time stamps come from the changelog (SOURCE_DATE_EPOCH).
    echo "-- the same build again, elsewhere"
    start=$SECONDS
    b=$work/b/other/place
    build_in "$b" 002 TZ=Pacific/Chatham LC_ALL=C
    echo "built in $((SECONDS - start)) s"
    for deb in "${debs[@]}"; do
        name=$(basename "$deb")
        if ! cmp -s "$deb" "$b/$name"; then
            if command -v diffoscope >/dev/null; then
                diffoscope --text "$work/diffoscope.txt" "$deb" "$b/$name" || true
                head -80 "$work/diffoscope.txt" >&2
            fi
            fail "$name differs between the two builds (diffoscope: $work/diffoscope.txt)"
        fi
        echo "reproducible: $name $(sha256sum <"$deb" | cut -c1-16)"
    done
fi

# lintian on the upload: the source package and the binary ones. Every tag it has is shown,
# the pedantic and informational ones too; an error or a warning fails the run.
echo "-- lintian --pedantic"
changes=$(echo "$a"/telvanor_"${version}"_*.changes)
status=0
timeout 600 lintian --pedantic --display-info --fail-on error,warning "$changes" \
    >"$work/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.txt" || true
[ "$status" -ne 124 ] || fail "lintian did not finish within 10 minutes"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings"
echo "lintian: no error, no warning"

deb=$(echo "$a"/telvanor_"${version}"_*.deb)
contents=$work/contents
dpkg-deb -x "$deb" "$contents"

# The hardening Debian asks for. Debian 12's C library start files carry no control-flow
# marks, so no program built on it has them (not /usr/bin/ls either): that check is off.
echo "-- hardening-check"
hardening-check --nocfprotection "$contents/usr/games/telvanor"

# The desktop entry and the metainfo as the package ships them.
echo "-- desktop-file-validate"
desktop-file-validate "$contents/usr/share/applications/org.telvanor.game.desktop"
echo "-- appstreamcli validate"
appstreamcli validate --no-net "$contents/usr/share/metainfo/org.telvanor.game.metainfo.xml"

# Installed into a scratch root: dpkg's own database there, nothing else. The root holds no
# other package, so dpkg is told to leave the dependencies be.
echo "-- install, play and purge in a scratch root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg=(dpkg --root="$root" --log=/dev/null --force-depends)
if ! "${dpkg[@]}" --install "$deb" >"$work/dpkg.log" 2>&1; then
    cat "$work/dpkg.log" >&2
    fail "dpkg --install failed"
fi
game=$root/usr/games/telvanor
timeout 60 "$game" --version | head -1
timeout 120 "$game" levels check >/dev/null

# A virtual display for the window, on a free display number Xvfb picks itself.
Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not report its display within 10 s: $(cat "$work/xvfb.log")"
display=:$(head -1 "$work/display")

# The user's home, and the game played there: started, its window found (by the class the
# desktop entry's StartupWMClass names), then closed as the desktop closes it, which sets its
# reminder. Its standard error goes to play.log. The arguments are a command to run the game
# under (none, or the fake systemd below).
home=$work/home
mkdir -p "$home"
play() {
    env -i HOME="$home" DISPLAY="$display" PATH=/usr/bin:/bin "$@" "$game" \
        >"$work/play.out" 2>"$work/play.log" &
    local pid=$!
    pids+=($pid)
    if ! timeout 30 env DISPLAY="$display" xdotool search --sync --class '^telvanor$' >/dev/null; then
        fail "no window of class telvanor within 30 s; the game said: $(cat "$work/play.log")"
    fi
    kill -TERM "$pid"
    local waited=0
    while kill -0 "$pid" 2>/dev/null; do
        [ $waited -lt 300 ] || fail "the game did not end within 30 s of being closed"
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$pid" || fail "the game ended with status $? when closed: $(cat "$work/play.log")"
}

# Without a systemd user manager (as here) the reminder cannot get a timer: the game says so
# in its one line, makes no systemd folder, and prints no line of the sound libraries' (there
# is no sound card here either) but its own.
play
units=$home/.config/systemd/user
[ ! -e "$home/.config/systemd" ] || fail "the game left $home/.config/systemd with no timer set"
if grep -v '^telvanor: no sound' "$work/play.log" | grep -q 'ALSA'; then
    fail "the sound library's own lines show without --verbose: $(cat "$work/play.log")"
fi
echo "no timer, no systemd folder, no ALSA lines: $(head -1 "$work/play.log")"

# With a systemd user manager (a stand-in for systemctl that takes every command, over the
# real one in a mount namespace of this run only) the game writes the reminder's units.
fake=$work/systemctl
printf '#!/bin/sh\necho "$*" >>%q\n' "$work/systemctl.log" >"$fake"
chmod +x "$fake"
with_systemd=(unshare --mount --propagation private sh -c
    'mount --bind "$0" /usr/bin/systemctl && exec "$@"' "$fake")
if ! "${with_systemd[@]}" true 2>"$work/unshare.log"; then
    fail "the stand-in for systemctl needs root and a mount namespace: $(cat "$work/unshare.log")"
fi
# A unit an older version of the game left, of a reminder no longer on the schedule, set to
# start a game at another path: the game removes it when it starts.
mkdir -p "$units"
printf '%s\n' "# Written by Telvanor, which removes it when reminder 2222 is shown or replaced." \
    "[Service]" "ExecStart=\"/usr/local/games/telvanor\" \"notify\"" \
    >"$units/telvanor-reminder-2222.service"
play "${with_systemd[@]}"
[ ! -e "$units/telvanor-reminder-2222.service" ] || fail "the game kept the other path's unit"
shopt -s nullglob
reminder_units=("$units"/telvanor-reminder-*)
shopt -u nullglob
[ ${#reminder_units[@]} -eq 2 ] || fail "expected a reminder's timer and service in $units, found: $(ls -A "$units")"
grep -q "enable --now telvanor-reminder-" "$work/systemctl.log" ||
    fail "the game enabled no timer: $(cat "$work/systemctl.log")"
echo "reminder set: $(cd "$units" && echo telvanor-reminder-*)"

"${dpkg[@]}" --purge telvanor >/dev/null
left=$(find "$root" -mindepth 1 -path "$root/var" -prune -o -print)
[ -z "$left" ] || fail "removing the package left behind: $left"

# The units stay in the user's home (dpkg never touches it) and their timer stays enabled,
# but neither can fire: each is conditioned on the game's executable, which has gone.
for unit in "${reminder_units[@]}"; do
    condition=$(grep '^ConditionFileIsExecutable=' "$unit") ||
        fail "$(basename "$unit") has no ConditionFileIsExecutable="
    [ "$condition" = "ConditionFileIsExecutable=$game" ] || fail "$(basename "$unit"): $condition"
    if systemd-analyze condition "$condition" >/dev/null 2>&1; then
        fail "$(basename "$unit") can still fire after the purge: $condition holds"
    fi
    echo "after the purge $(basename "$unit") cannot fire: $(systemd-analyze condition "$condition" 2>&1 | head -1)"
done
echo "package: installs, plays, and purges leaving nothing that runs"
