#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (run as root).
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format-14
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
  libproj-dev proj-data proj-bin
  libgdal-dev gdal-bin
  xvfb xauth x11-utils
  locales python3 python3-mpmath
  openssl
  fonts-dejavu-core poppler-utils
  desktop-file-utils appstream shared-mime-info man-db groff-base
  dpkg-dev file gzip
  lintian devscripts
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run under a Polish locale.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf8$'; then
  sed -i 's/^# *pl_PL.UTF-8 UTF-8/pl_PL.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^pl_PL.UTF-8 UTF-8' /etc/locale.gen || echo 'pl_PL.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
