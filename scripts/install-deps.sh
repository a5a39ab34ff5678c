#!/usr/bin/env bash
# Installs every Debian package the build and the tests need (with --bench,
# the benchmarks too). Idempotent and quick when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates ccache
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libasio-dev libssl-dev libcurl4-openssl-dev libbrotli-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  webkit2gtk-driver bubblewrap xdg-dbus-proxy
  xvfb xauth imagemagick xdotool trayer dbus-x11 openbox
  minisign openssl
  python3-fonttools python3-brotli  # the export's fonts, cut at build time
  chromium-headless-shell
)
# The benchmarks set the program beside the browser a user would otherwise use.
[ "${1:-}" = "--bench" ] && packages+=(chromium chromium-driver)
# The machine's Node.js brings its own npm; Debian's nodejs only where none is.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      {
        echo "Installing Debian packages needs root, and there is no sudo here. Ask an administrator to run:"
        echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
        echo "or run, as root: bash scripts/install-deps.sh"
        echo "then run this command again."
      } >&2
      exit 1
    fi
    sudo_cmd="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
