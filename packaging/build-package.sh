#!/usr/bin/env bash
# build-package.sh [BUILD_DIR]
#
# Installs what the build needs, builds for use (RelWithDebInfo, without tests and
# benchmarks) and makes the Debian package kovahub-companion_<version>_<arch>.deb in
# BUILD_DIR (default: $KOVA_BUILD_DIR, else build-package). Prints the package's path.
#   sudo apt install ./build-package/kovahub-companion_0.1.0_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap
build_dir=${1:-${KOVA_BUILD_DIR:-build-package}}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOVA_BUILD_TESTS=OFF -DKOVA_BUILD_BENCH=OFF >&2
cmake --build "$build_dir" >&2
(cd "$build_dir" && cpack -G DEB >&2)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
echo "$(cd "$build_dir" && pwd)/kovahub-companion_${version}_$(dpkg --print-architecture).deb"
