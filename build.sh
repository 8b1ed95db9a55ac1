#!/usr/bin/env bash
# Pastorin build driver.
#   ./build.sh run         install what is missing, build, start the program
#   ./build.sh test        install what is missing, build, run every test
#   ./build.sh test-asan   the same under AddressSanitizer + UBSan (build-asan/)
#   ./build.sh bench       Release build, then the benchmark report on a generated herd
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libsqlite3-dev
          libzip-dev libxlsxwriter-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
          zip unzip ccache)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  local dir=$1; shift
  # ccache keeps compiled objects between builds and between clones of the project
  # (paths are taken relative to the clone, so two clones share one cache).
  export CCACHE_BASEDIR="$PWD"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}

jobs=$(nproc)
case "${1:-}" in
  run)
    install_missing
    configure_and_build build
    exec ./build/Pastorin/Pastorin
    ;;
  test)
    install_missing
    # The benchmarks are built too, and the report is run once on a small herd.
    configure_and_build build -DPASTORIN_BENCH=ON
    cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
    ;;
  test-asan)
    install_missing
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DPASTORIN_SANITIZE=ON
    cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
    ;;
  bench)
    install_missing
    configure_and_build build-release -DCMAKE_BUILD_TYPE=Release -DPASTORIN_BENCH=ON -DPASTORIN_TESTS=OFF
    # Every benchmark program of bench/, one after the other, each printing its table; the
    # performance report on the generated herd last, so its table ends the output.
    find build-release/bench -type f -executable -name 'bench_*' ! -name bench_report | sort | while read -r b; do
      echo "== $(basename "$b")"
      "$b" "${@:2}"
    done
    echo "== bench_report"
    build-release/bench/report/bench_report
    ;;
  *)
    echo "usage: $0 run|test|test-asan|bench" >&2
    exit 2
    ;;
esac
