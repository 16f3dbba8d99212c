#!/usr/bin/env bash
# Checks the C++ style, then builds and runs every test: the whole project (benchmarks
# included, so that they keep building), the desktop file, the AppStream metainfo and the
# Debian package as a distribution checks them, then the engine and the command line again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of the fuzz targets
# (wave reader, tone table CSV) built with clang. The sanitizer tree is built without playback,
# and its brimsol-render is checked to link no SDL or window-system library.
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

# The package needs a maintainer; this run is nobody's release, so it says so.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMSOL_BUILD_BENCH=ON \
  -DBRIMSOL_PACKAGER="Brimsol test build <test-build@brimsol.invalid>"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The package: desktop-file-validate, appstreamcli and lintian fail the run on an error. The
# package is unpacked into a scratch root, where both programs must run and carry no RUNPATH.
desktop-file-validate res/org.brimsol.Brimsol.desktop
appstreamcli validate --no-net build/packaging/org.brimsol.Brimsol.metainfo.xml
bash -n packaging/brimsol-render.bash-completion packaging/brimsol.bash-completion
# The table's MIME type recognises a table by its first cell, and not a CSV file of another kind.
mkdir -p "$scratch/data/mime/packages"
cp res/org.brimsol.Brimsol.mime.xml "$scratch/data/mime/packages/"
XDG_DATA_HOME="$scratch/data" update-mime-database "$scratch/data/mime"
build/cli/brimsol-render --template > "$scratch/table"
printf 'Date,Amount\n2026-12-16,10\n' > "$scratch/statement.csv"
XDG_DATA_HOME="$scratch/data" gio info -a standard::content-type "$scratch/table" |
  grep -q 'application/x-brimsol-table'
XDG_DATA_HOME="$scratch/data" gio info -a standard::content-type "$scratch/statement.csv" |
  grep -q 'text/csv'
(cd build && cpack -G DEB -B "$scratch/package")
deb=$(ls "$scratch"/package/brimsol_*.deb)
lintian --fail-on error --display-level '>=warning' "$deb"
dpkg-deb -x "$deb" "$scratch/root"
# The Python module's own package: Debian's python3 imports it from the unpacked root and
# renders with nothing of the build on its path.
if python_deb=$(ls "$scratch"/package/python3-brimsol_*.deb 2>/dev/null); then
  lintian --fail-on error --display-level '>=warning' "$python_deb"
  dpkg-deb -x "$python_deb" "$scratch/root"
  env -i PATH=/usr/bin:/bin PYTHONPATH="$scratch/root/usr/lib/python3/dist-packages" \
    /usr/bin/python3 -c 'import brimsol; assert len(brimsol.render(brimsol.Table(), duration=0.01)) == 960'
fi
for program in brimsol brimsol-render; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$scratch/root/usr/bin/$program" --version
  if readelf -d "$scratch/root/usr/bin/$program" | grep -E 'RUNPATH|RPATH'; then
    echo "$program is installed with a RUNPATH" >&2
    exit 1
  fi
done

# The sanitizer tree is also the headless build without playback (no SDL2 at all), so that
# CI builds and tests it at no extra cost; playback itself is tested in the full tree above.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBRIMSOL_SANITIZE=ON \
  -DBRIMSOL_BUILD_GUI=OFF -DBRIMSOL_BUILD_BENCH=OFF -DBRIMSOL_WITH_PLAYBACK=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
# That brimsol-render links no SDL, X11, Wayland or DRM library and cannot even load SDL.
headless=build-sanitize/cli/brimsol-render
if ldd "$headless" | grep -Ei 'sdl|libx11|libxcb|libxext|wayland|libdrm|libgbm|libEGL|libGL'; then
  echo "$headless without playback links a sound or window-system library" >&2
  exit 1
fi
if grep -qa 'libSDL2' "$headless"; then
  echo "$headless without playback still names SDL2" >&2
  exit 1
fi

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRIMSOL_BUILD_FUZZ=ON -DBRIMSOL_BUILD_GUI=OFF -DBRIMSOL_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target brimsol_wave_fuzz brimsol_csv_fuzz brimsol_field_fuzz
ctest --test-dir build-fuzz --output-on-failure -R _fuzz_smoke
