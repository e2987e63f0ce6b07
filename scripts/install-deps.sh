#!/usr/bin/env bash
# Installs the Debian 12 packages Pindra needs to build, test and run.
# Only packages that are missing are installed; a machine that has them all
# is left alone (no network, no root needed then).
#
#   install-deps.sh          what `make run`, `make test` and `make bench` use
#   install-deps.sh fuzz     also clang and its fuzzing runtime (`make fuzz`)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang-format lld
  qt6-base-dev qt6-base-dev-tools
  libssl-dev rapidjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsecret-1-dev libcanberra-dev
  dbus gnome-keyring
  xvfb xclip openbox
  libx11-dev libxtst-dev libxfixes-dev libxcb1-dev libxkbcommon-dev libxkbcommon-x11-dev libatspi2.0-dev at-spi2-core
  libglib2.0-dev
  # Wayland sessions. The desktop portal is its front end only: each desktop
  # brings the back end that gives its hot keys and typing (KDE, GNOME, Hyprland).
  libwayland-dev libwayland-bin wayland-protocols qt6-wayland sway wl-clipboard xdg-desktop-portal
  # What the panels show under sway, read back by the tests.
  grim
  # The desktop tests also start Plasma's KWin and GNOME's mutter (with
  # XWayland), each with its portal back end; KDE's is a Qt 5 program.
  kwin-wayland xdg-desktop-portal-kde qtwayland5 mutter xwayland xdg-desktop-portal-gnome
  libtesseract-dev libleptonica-dev tesseract-ocr-eng libzbar-dev
  libpam0g-dev libpam-wrapper
  libqrencode-dev
  qt6-svg-dev bootstrap-icons fonts-noto-color-emoji
  libicu-dev libpcre2-dev
  libphonenumber-dev
)

# libFuzzer comes with clang's runtime; the normal build needs neither.
if [[ ${1:-} == fuzz ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
