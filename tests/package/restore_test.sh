#!/usr/bin/env bash
# tools/check-package.sh on a package that installs and then fails the check: the moxilo
# package installed before the check is installed again, with its own files, and the
# checked one is gone. It installs packages on this machine, so it runs only as root and
# only where no moxilo package is installed.
# Usage: restore_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
# shellcheck source=fixture_package.sh
. "$(dirname "$0")/fixture_package.sh"
skip() {
    echo "skipped: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "it installs packages, so it runs as root only"
state=$(dpkg-query -W -f='${db:Status-Status}' moxilo 2>/dev/null || true)
case $state in "" | not-installed) ;; *) skip "a moxilo package is $state here" ;; esac

work=$(mktemp -d)
trap 'dpkg -r moxilo >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() {
    cat "$work/output" >&2
    echo "FAIL: $*" >&2
    exit 1
}

# The checked package passes lintian and the metadata checks and installs, but its
# `moxilo --version` names another version.
checked=$work/tree/usr
install -D -m 755 /dev/stdin "$checked/bin/moxilo" <<<$'#!/bin/sh\necho "moxilo 0"'
install -D -m 644 "$source_dir/data/moxilo.desktop" "$checked/share/applications/moxilo.desktop"
install -D -m 644 "$source_dir/data/io.github.moxilo.metainfo.xml" \
    "$checked/share/metainfo/io.github.moxilo.metainfo.xml"
install -D -m 644 "$source_dir/data/copyright" "$checked/share/doc/moxilo/copyright"
gzip -9 --no-name --stdout "$source_dir/data/changelog" >"$checked/share/doc/moxilo/changelog.gz"
make_fixture_package "$work/tree" 1.0.0 "$work/moxilo_1.0.0_all.deb"

earlier_file=/usr/share/moxilo/earlier-package
install -D -m 644 /dev/stdin "$work/earlier$earlier_file" <<<"from the earlier package"
make_fixture_package "$work/earlier" 0.9.0 "$work/moxilo_0.9.0_all.deb"

dpkg -i "$work/moxilo_0.9.0_all.deb" >/dev/null
if "$source_dir/tools/check-package.sh" "$work/moxilo_1.0.0_all.deb" >"$work/output" 2>&1; then
    fail "the check passed a package whose --version is wrong"
fi
grep -q "moxilo --version says 'moxilo 0'" "$work/output" ||
    fail "the check did not fail where it should have"
installed=$(dpkg-query -W -f='${db:Status-Status} ${Version}' moxilo 2>/dev/null || true)
[ "$installed" = "installed 0.9.0" ] ||
    fail "after the check the moxilo package is '$installed', not 'installed 0.9.0'"
grep -qx "from the earlier package" "$earlier_file" 2>/dev/null ||
    fail "the earlier package's $earlier_file is not as it was"
[ ! -e /usr/bin/moxilo ] || fail "the checked package's /usr/bin/moxilo stays"
echo "the check installs the earlier package again"
