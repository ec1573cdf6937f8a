#!/usr/bin/env bash
# Builds the calculation engine (platform/ and core/) and its tests for 64-bit
# ARM, where long double is the 128-bit IEEE format instead of the x87 80-bit
# one, and runs the tests there under qemu-user.
#
# Usage: scripts/cross-test-arm64.sh [BUILD_FOLDER]     (default: build-arm64)
# JOBS (default 3) compile jobs and tests run at once. Extra arguments for
# ctest go in CTEST_ARGS (for example CTEST_ARGS="-R ModuloAnalyzator").
#
# Everything is set up here when it is missing: Debian's cross compiler,
# qemu-user and the host's Qt tools (moc) by apt-get; the arm64 Qt Core
# library, its headers and the libraries it needs are downloaded by apt-get
# and unpacked into BUILD_FOLDER/sysroot (installing them into the system
# would move the machine's own libraries to the arm64 packages' versions);
# GoogleTest is built for arm64 from the machine's /usr/src/googletest.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
out=$(realpath -m "${1:-build-arm64}")
jobs=${JOBS:-3}
sysroot=$out/sysroot
toolchain=$src/cmake/aarch64-linux-gnu.cmake

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# ---------------------------------------------------------- host packages
host_packages=(g++-aarch64-linux-gnu qemu-user cmake qt6-base-dev qt6-base-dev-tools googletest)
missing=()
for p in "${host_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  updated=1
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ------------------------------------------------ arm64 Qt in a sysroot
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "Adding the arm64 architecture to dpkg"
  $SUDO dpkg --add-architecture arm64
  updated=0
fi
if ! apt-cache show libqt6core6:arm64 >/dev/null 2>&1; then
  [ $updated -eq 1 ] || $SUDO apt-get update -qq
fi

# The arm64 packages: Qt's headers and CMake files (with the platform
# definitions of qmake's mkspecs), and Qt Core with every library it loads,
# less those the cross compiler brings (C library, libgcc, libstdc++).
mapfile -t packages < <(
  echo qt6-base-dev:arm64
  echo qmake6:arm64
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances libqt6core6:arm64 |
    grep -E '^[a-z0-9][a-z0-9.+-]*:arm64$' |
    grep -vE '^(libc6|libgcc-s1|libstdc\+\+6|gcc-[0-9]+-base):' | sort -u
)
stamp=$sysroot/.packages
if [ "$(cat "$stamp" 2>/dev/null)" != "$(printf '%s\n' "${packages[@]}")" ]; then
  echo "Unpacking the arm64 Qt Core into $sysroot"
  rm -rf "$sysroot" "$out/debs" "$out/googletest" "$out/build"
  mkdir -p "$sysroot" "$out/debs"
  (cd "$out/debs" && apt-get download -qq "${packages[@]}")
  for deb in "$out"/debs/*.deb; do
    dpkg-deb -x "$deb" "$sysroot"
  done
  # Qt's tools are the host's (QT_HOST_PATH); the arm64 packages name
  # programs they do not hold.
  rm -rf "$sysroot"/usr/lib/aarch64-linux-gnu/cmake/Qt6*Tools
  printf '%s\n' "${packages[@]}" > "$stamp"
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# ------------------------------------------------- GoogleTest for arm64
if [ ! -f "$sysroot/usr/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "Building GoogleTest for arm64"
  cmake -S /usr/src/googletest -B "$out/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DTANDOREL_ARM64_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
    -DCMAKE_INSTALL_PREFIX="$sysroot/usr" -DCMAKE_INSTALL_LIBDIR=lib "${launcher[@]}" >/dev/null
  cmake --build "$out/googletest" -j "$jobs" >/dev/null
  cmake --install "$out/googletest" >/dev/null
fi

# ------------------------------------------- the engine and its tests
cmake -S "$src" -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTANDOREL_ARM64_SYSROOT="$sysroot" \
  -DTANDOREL_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$out/build" -j "$jobs" -- --no-print-directory
cd "$out/build"
# shellcheck disable=SC2086
ctest --output-on-failure -j "$jobs" ${CTEST_ARGS:-}
