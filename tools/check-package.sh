#!/usr/bin/env bash
# Checks the Debian package that tools/package.sh built, on this machine:
# lintian finds no error, the desktop entry and the AppStream metadata validate,
# the package installs, `moxilo --version` runs from PATH, `moxilo --demo` lists the
# demo faces on a private Xvfb display and its demo site ends with the program, and
# `dpkg -r` removes every file the package installed. Every wait is bounded.
# Everything runs as the calling user but `dpkg -i` and `dpkg -r`, which go through sudo
# for a user other than root. A moxilo package installed before the check is repacked
# from its files first and installed again when the check ends, passed or failed.
# Usage: tools/check-package.sh PACKAGE.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# Only the package named: a guess at the newest file could check an older build.
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: tools/check-package.sh PACKAGE.deb (the path tools/package.sh prints)" >&2
    exit 2
fi
deb=$1
version=$(dpkg-deb -f "$deb" Version)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -- "$@"; fi
}

scratch=$(mktemp -d)
xvfb_pid="" program_pid="" installed="" earlier=""
cleanup() {
    local status=$?
    for pid in $program_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "$installed" ]; then as_root dpkg -r moxilo >/dev/null 2>&1 || true; fi
    if [ -n "$earlier" ]; then
        if as_root dpkg -i "$earlier" >/dev/null; then
            echo "check-package: installed $(basename "$earlier") again, as before the check" >&2
        else
            # The repacked package is the only copy left: it stays where the message says.
            echo "check-package: could not install the earlier package again; it is in $earlier" >&2
            exit 1
        fi
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
step() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }
fail() { echo "check-package: $*" >&2; exit 1; }

step "lintian"
lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || lint_failed=yes
grep -v 'running with root privileges' "$scratch/lintian.log" >&2 || true
[ -z "${lint_failed:-}" ] || fail "lintian reports errors"

step "desktop entry and AppStream metadata"
dpkg-deb -x "$deb" "$scratch/tree"
desktop-file-validate "$scratch/tree/usr/share/applications/moxilo.desktop"
appstreamcli validate --no-net "$scratch"/tree/usr/share/metainfo/*.metainfo.xml

step "install"
earlier_state=$(dpkg-query -W -f='${db:Status-Status}' moxilo 2>/dev/null || true)
case $earlier_state in
    "" | not-installed | config-files | installed) ;;
    *) fail "the moxilo package is $earlier_state: finish or remove it with dpkg first" ;;
esac
if [ "$earlier_state" = installed ]; then
    # dpkg-repack runs itself under fakeroot for a user other than root.
    mkdir "$scratch/earlier"
    (cd "$scratch/earlier" && dpkg-repack --tag=none moxilo) >&2
    repacked=("$scratch"/earlier/moxilo_*.deb)
    dpkg-deb --info "${repacked[0]}" >/dev/null 2>&1 ||
        fail "could not repack the installed moxilo package; it is left as it is"
    earlier=${repacked[0]}
    step "removing the installed moxilo $(dpkg-deb -f "$earlier" Version) until the check ends"
    as_root dpkg -r moxilo >/dev/null
fi
installed=yes  # before dpkg -i: a half-done install is removed too
as_root dpkg -i "$deb" >/dev/null
dpkg -L moxilo >"$scratch/installed-paths"

step "moxilo --version from PATH"
[ "$(command -v moxilo)" = /usr/bin/moxilo ] || fail "moxilo is not /usr/bin/moxilo on PATH"
reported=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 moxilo --version)
[ "$reported" = "moxilo $version" ] || fail "moxilo --version says '$reported', not 'moxilo $version'"

step "moxilo --demo on Xvfb"
# As xvfb-run does: a random cookie in a file of the check's own, no TCP listener.
# Xvfb takes every cookie in its file whatever display an entry names, and the display
# number is known only once it runs: the clients' entry for it is added then.
cookie=$(mcookie)
export XAUTHORITY=$scratch/Xauthority
: >"$XAUTHORITY"
xauth -q add :0 . "$cookie"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 800x600x24 \
    3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
xauth -q add "$DISPLAY" . "$cookie"
export XDG_CONFIG_HOME=$scratch/config  # no settings file of this machine's user
export XDG_DATA_HOME=$scratch/data      # nor its library of faces
(cd / && exec moxilo --demo) 2>"$scratch/program.log" &
program_pid=$!
site=""
for _ in $(seq 200); do
    site=$(sed -n 's/^moxilo: demo catalogue at \(http:[^ ]*\)$/\1/p' "$scratch/program.log")
    [ -n "$site" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$site" ] || { cat "$scratch/program.log" >&2; fail "moxilo --demo did not start its demo site"; }
curl -fsS -m 5 -o /dev/null "$site/face/ListWithImage.aspx?pn=1" || fail "the demo site $site does not answer"
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^MoxiloV1\.0$' | head -n1)
[ -n "$window" ] || fail "the window did not show"
# The catalogue list of the window, before and after the load button: the demo faces
# fill it.
list_area() { import -window "$window" -crop 250x180+10+40 +repage "$1"; }
sleep 1  # the first paint
list_area "$scratch/empty.png"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 376)) $((Y + 24)) click 1  # the load button
listed=""
for _ in $(seq 30); do
    sleep 0.5
    list_area "$scratch/listed.png"
    changed=$(compare -metric AE "$scratch/empty.png" "$scratch/listed.png" null: 2>&1 || true)
    if [ "${changed%% *}" -gt 500 ] 2>/dev/null; then
        echo "listed: $changed pixels of the list changed" >&2
        listed=yes
        break
    fi
done
[ -n "$listed" ] || fail "the demo faces were not listed"
# Killed, the program cannot stop its site: the site must end on its own.
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
for _ in $(seq 50); do
    curl -fsS -m 1 -o /dev/null "$site/face/ListWithImage.aspx?pn=1" 2>/dev/null || break
    sleep 0.1
done
if curl -fsS -m 1 -o /dev/null "$site/face/ListWithImage.aspx?pn=1" 2>/dev/null; then
    fail "the demo site $site outlived the program"
fi

step "remove"
as_root dpkg -r moxilo >/dev/null
installed=""
left=0
while IFS= read -r path; do
    [ "$path" = "/." ] && continue
    [ -e "$path" ] || continue
    # A folder that another package also owns stays.
    if [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
    echo "left behind: $path" >&2
    left=$((left + 1))
done <"$scratch/installed-paths"
[ "$left" -eq 0 ] || fail "dpkg -r left $left paths behind"
echo "check-package: $(basename "$deb") passed"
