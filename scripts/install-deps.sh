#!/usr/bin/env bash
# Installs the Debian packages that building, testing, packaging and running Brimsol need;
# only the missing ones, so a prepared machine costs seconds.
set -euo pipefail

packages=(
  # Building: the compiler, CMake, and the libraries the programs link.
  cmake g++ make pkg-config
  libcli11-dev             # brimsol-render's command line
  libsleef-dev             # SLEEF's vector sine, which the benchmarks measure the renderer's own against
  qt6-base-dev libqt6opengl6-dev libxkbcommon-dev   # the desktop program (Qt 6 Widgets)
  qt6-tools-dev qt6-l10n-tools   # its translations: Qt6LinguistTools for CMake, lupdate, lrelease
  qt6-translations-l10n          # Qt's own texts in German and French, for the translation tests
  libsdl2-dev              # playback
  libfftw3-dev             # the spectrum of a rendered sound (views, --report)
  libebur128-dev           # the loudness of a rendered sound (ITU-R BS.1770; --report)
  # Testing: unit tests and benchmarks, the clang-format check, the sanitizer and fuzz
  # builds, SoX as a peer for wave files, the Python reference renderer.
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format git
  sox python3
  parallel                 # GNU parallel: the batch test renders a stimulus set as README.md shows
  python3-soundfile        # libsndfile as a second peer that reads every output format
  # The Python module and its tests: Debian's python3 with its headers, pybind11, numpy, pytest.
  python3-dev python3-pybind11 python3-numpy python3-pytest
  # Packaging checks: the desktop file, the AppStream metainfo, the MIME type (recognised
  # through GIO as a file manager does), the Debian package.
  desktop-file-utils appstream shared-mime-info libglib2.0-bin dpkg-dev fakeroot lintian
  mandoc                   # mandoc -Tlint on the manual pages
  locales                  # localedef, for the German and French locales of the translation tests
)
# The locales that the translation tests run the program in.
locales=(de_DE fr_FR en_US)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -q
  $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
fi

for l in "${locales[@]}"; do
  if ! locale -a | grep -qx "$l.utf8"; then
    $sudo localedef -i "$l" -f UTF-8 "$l.UTF-8"
  fi
done
