#!/usr/bin/env bash
# Builds the Debian package build/package/moxilo_<version>_<arch>.deb with CPack,
# from a build of its own (no tests, Debian's hardening flags, installed to /usr).
# Prints the package's path on the last line; a failed build leaves no package behind.
# Usage: tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/package
tree=$out/build
log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

# Debian's build flags: fortified, stack-protected, relro and bind-now, PIE.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

# Gone before the build starts, so no older package passes for this build's.
rm -f "$out"/moxilo_*.deb

log "configuring the package build"
cmake -S . -B "$tree" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
    -DMOXILO_BUILD_TESTS=OFF \
    -DMOXILO_BUILD_BENCHMARKS=OFF >/dev/null
log "building"
cmake --build "$tree"
log "packaging"
(cd "$tree" && cpack -G DEB -B "$PWD/../") >&2
rm -rf "$out/_CPack_Packages"
ls "$PWD/$out"/moxilo_*.deb
