# shellcheck shell=bash
# Sourced by the package tests: make_fixture_package TREE VERSION OUTPUT.deb builds a
# small package named moxilo from the files under TREE, owned by root as dpkg installs them.
make_fixture_package() {
    local tree=$1 version=$2 output=$3
    mkdir -p "$tree/DEBIAN"
    cat >"$tree/DEBIAN/control" <<CONTROL
Package: moxilo
Version: $version
Architecture: all
Section: graphics
Priority: optional
Maintainer: Moxilo tests <tests@moxilo.invalid>
Description: stand-in for moxilo in the package check's tests
 It holds only what a test of tools/check-package.sh needs.
CONTROL
    dpkg-deb --root-owner-group -b "$tree" "$output" >/dev/null
}
