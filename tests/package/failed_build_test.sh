#!/usr/bin/env bash
# `./moxilo package-check` on a copy of the tools whose build fails: the check fails with
# the build and checks nothing; the package of an older build, left where the build puts
# its package, is gone rather than checked in the new one's place.
# Usage: failed_build_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
# shellcheck source=fixture_package.sh
. "$(dirname "$0")/fixture_package.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() {
    cat "$tree/output" >&2
    echo "FAIL: $*" >&2
    exit 1
}

cp -r "$source_dir/moxilo" "$source_dir/tools" "$tree/"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(moxilo VERSION 1.0.0 LANGUAGES NONE)
message(FATAL_ERROR "this build fails on purpose")
CMAKE
older=$tree/build/package/moxilo_0.9.0_all.deb
mkdir -p "$tree/build/package"
make_fixture_package "$tree/older" 0.9.0 "$older"

if "$tree/moxilo" package-check >"$tree/output" 2>&1; then
    fail "package-check passed although the build failed"
fi
grep -q "this build fails on purpose" "$tree/output" || fail "the build's own error is not shown"
if grep -q '==> lintian' "$tree/output"; then fail "the check went on after the failed build"; fi
[ ! -e "$older" ] || fail "the older package is still where the build puts its package"
echo "package-check stops at a failed build"
