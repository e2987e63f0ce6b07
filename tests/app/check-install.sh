#!/bin/sh
# Installs the build into a temporary prefix: the executable, the desktop
# entry and the icon it names at every size land where the desktop looks.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/pindra"
entry="$prefix/share/applications/com.pindra.app.desktop"
grep -qx 'Exec=pindra' "$entry"
grep -qx 'Icon=com.pindra.app' "$entry"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry"
fi
for side in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${side}x${side}/apps/com.pindra.app.png"
    test -s "$icon" || { echo "no icon of $side pixels" >&2; exit 1; }
done
