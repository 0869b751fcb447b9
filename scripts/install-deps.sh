#!/usr/bin/env bash
# Installs the Debian packages the build, the shell, the tests, the fuzz target and the
# benchmarks need; a no-op when all are present. (clang's libFuzzer runtime is in
# libclang-rt-dev, which clang only recommends.)
set -euo pipefail
packages=(
  cmake g++ pkg-config make
  clang libclang-rt-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libcurl4-openssl-dev libsodium-dev libarchive-dev libbrotli-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth minisign python3 curl openssl
  xdg-utils
  openbox xdotool wmctrl x11-utils
  dbus libglib2.0-bin python3-gi
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
