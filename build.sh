#!/usr/bin/env bash
# Pastorin build driver.
#   ./build.sh run         install what is missing, build, start the program
#   ./build.sh test        install what is missing, build, run every test
#   ./build.sh test-asan   the same under AddressSanitizer + UBSan (build-asan/)
#   ./build.sh bench       Release build, then the benchmark report on a generated herd
#   ./build.sh check-packages <build dir> [package...]
#                          every package that gave configure a file is in the install list
#                          (or the packages given) or installed by it
set -euo pipefail
cd "$(dirname "$0")"

# libegl-dev and libglu1-mesa-dev: Qt's OpenGL look-up uses them when they are there, so a
# fresh machine gets them too and configures like every other. poppler-utils gives pdftotext,
# with which the grid tests read their printouts back; clang-format checks the tree's spelling.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libegl-dev
          libglu1-mesa-dev libsqlite3-dev libzip-dev libxlsxwriter-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev zip unzip ccache poppler-utils clang-format)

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

# After configure: every file the configure step found (package config folders,
# libraries, include folders, programs: read from CMakeCache.txt) must come from a
# package of the install list or from one of their dependencies, so the README's set-up
# works on a fresh machine. Prints each missing package and fails.
check_packages() {
  local dir=$1; shift
  local list=("$@")
  [ ${#list[@]} -eq 0 ] && list=("${packages[@]}")
  command -v dpkg-query >/dev/null && command -v apt-cache >/dev/null || { echo "package check: no dpkg here, skipped"; return 0; }
  local closure
  closure=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
              --no-replaces --no-enhances "${list[@]}" 2>/dev/null | sed -n 's/^\([a-z0-9][^ :]*\).*/\1/p' | sort -u)
  # The files configure found, each with the variable that holds it.
  local -a vars=() files=()
  local var path file
  while IFS='=' read -r var path; do
    var=${var%%:*}
    case "$path" in /*) ;; *) continue ;; esac
    case "$path" in "$PWD"/*|"$PWD") continue ;; esac
    [ -e "$path" ] || continue
    file=$path
    # A package's config folder: the config file in it tells the package exactly.
    if [ -d "$path" ] && [[ "$var" == *_DIR ]] && [[ "$var" != *INCLUDE_DIR ]]; then
      for file in "$path"/*[Cc]onfig.cmake "$path"; do [ -e "$file" ] && break; done
    fi
    vars+=("$var"); files+=("$file")
  done < <(grep -E '^[A-Za-z0-9_]+(_DIR|_LIBRARY[A-Za-z_]*|_INCLUDE_DIR[A-Za-z_]*|_EXECUTABLE):(PATH|FILEPATH)=|^pkgcfg_lib_[A-Za-z0-9_]+:FILEPATH=|^CMAKE_(C|CXX)_COMPILER:FILEPATH=|^CMAKE_MAKE_PROGRAM:FILEPATH=' "$dir/CMakeCache.txt")
  # Their owners in one look-up: "pkg1, pkg2:arch: /path" per line.
  # (A library's unversioned link belongs to its -dev package; a program reached through
  # the alternatives is looked up where the link ends.)
  local owners_of
  owners_of=$(dpkg-query -S "${files[@]}" $(readlink -f "${files[@]}") 2>/dev/null || true)
  owners() {
    awk -v f="$1" '{ i = index($0, ": " f); if (i > 0 && substr($0, i + 2) == f) print substr($0, 1, i - 1) }' \
      <<<"$owners_of" | tr ',' '\n' | sed 's/^ *//; s/:.*$//' | sort -u
  }
  local missing=0 i found ok p
  for i in "${!files[@]}"; do
    found=$(owners "${files[$i]}")
    [ -n "$found" ] || found=$(owners "$(readlink -f "${files[$i]}")")
    [ -n "$found" ] || continue
    # A folder many packages share (such as /usr/include) is fine when one of them is there.
    ok=no
    for p in $found; do
      grep -qx "$p" <<<"$closure" && { ok=yes; break; }
    done
    if [ $ok = no ]; then
      echo "package check: $(echo $found | tr ' ' '|') gives configure ${files[$i]} (${vars[$i]}) but is not in the install list of build.sh nor installed by it" >&2
      missing=1
    fi
  done
  if [ $missing -ne 0 ]; then
    echo "package check failed: add the package(s) above to the install list (build.sh and README.md)" >&2
    return 1
  fi
  echo "package check: every package configure used is in the install list or installed by it"
}

configure_and_build() {
  local dir=$1; shift
  # ccache keeps compiled objects between builds and between clones of the project
  # (paths are taken relative to the clone, so two clones share one cache). With debug
  # information ccache would also tell clones apart by their folder; it must not, or a
  # fresh clone (CI) gets no hits from the builds made before it.
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=true
  # Objects compiled with a precompiled header are kept too: ccache needs these to trust
  # a header made during the same build (cmake/PastorinPch.cmake).
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache "$@"
  [ "${check_after_configure:-no}" = yes ] && check_packages "$dir"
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
    check_after_configure=yes configure_and_build build -DPASTORIN_BENCH=ON
    cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
    ;;
  test-asan)
    install_missing
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DPASTORIN_SANITIZE=ON
    # The leak checker itself now and then crashes at a test program's exit ("Tracer caught
    # signal 11", "LeakSanitizer has encountered a fatal error") after every case passed: a
    # test that fails is run once more, and fails the run only when it fails again.
    cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --repeat until-pass:2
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
  check-packages)
    check_packages "${2:-build}" "${@:3}"
    ;;
  *)
    echo "usage: $0 run|test|test-asan|bench|check-packages" >&2
    exit 2
    ;;
esac
