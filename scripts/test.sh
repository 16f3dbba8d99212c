#!/usr/bin/env bash
# Checks the C++ style, then builds and runs every test: the whole project, then the engine and the command line again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of the fuzz targets
# (wave reader, tone table CSV) built with clang.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Qt and the audio libraries write below HOME and XDG_RUNTIME_DIR; keep that out of the
# user's own folders.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 700 "$scratch"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch"

jobs=$(nproc)

# The C++ style of .clang-format, on every tracked source.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBRIMSOL_SANITIZE=ON \
  -DBRIMSOL_BUILD_GUI=OFF -DBRIMSOL_BUILD_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRIMSOL_BUILD_FUZZ=ON -DBRIMSOL_BUILD_GUI=OFF -DBRIMSOL_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target brimsol_wave_fuzz brimsol_csv_fuzz
ctest --test-dir build-fuzz --output-on-failure -R _fuzz_smoke
