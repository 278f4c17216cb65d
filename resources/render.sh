#!/usr/bin/env bash
# render.sh - renders art/sprites.svg into the six sprite BMPs and writes korvane.ico.
#
# Needs rsvg-convert (librsvg2-bin) and python3; the build itself needs neither,
# it uses the committed outputs. Usage: resources/render.sh [PREVIEW_DIR]
# With PREVIEW_DIR, also writes each sprite there as a PNG scaled up 6 times.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
preview="${1:-}"

rsvg-convert --background-color=white "$here/art/sprites.svg" -o "$tmp/plain.png"
# The hit target is the normal one's frame with its hit-touches layer shown;
# rendered in the same place, every other pixel comes out identical.
sed 's/id="hit-touches" visibility="hidden"/id="hit-touches"/' "$here/art/sprites.svg" > "$tmp/hit.svg"
grep -q 'id="hit-touches"' "$tmp/hit.svg"
rsvg-convert --background-color=white "$tmp/hit.svg" -o "$tmp/hit.png"
# Each sprite: its name, the sheet it is cut from and its frame's top-left
# corner there; the frame's size is the sprite's, from sprite_sizes.h.
size() { sed -n "s/^#define $1 \\([0-9]*\\)$/\\1/p" "$here/sprite_sizes.h"; }
sprites="
LEFT_MALLET_RAISED    plain   0   0
LEFT_MALLET_STRIKING  plain  75   0
RIGHT_MALLET_RAISED   plain 200   0
RIGHT_MALLET_STRIKING plain 255   0
TARGET_NORMAL         plain   0 120
TARGET_HIT            hit     0 120
"
while read -r name sheet x y; do
  [ -n "$name" ] || continue
  w="$(size "${name}_WIDTH")"
  h="$(size "${name}_HEIGHT")"
  [ -n "$w" ] && [ -n "$h" ] || { echo "render.sh: no size for $name in sprite_sizes.h" >&2; exit 1; }
  file="$(echo "$name" | tr 'A-Z' 'a-z').bmp"
  python3 "$here/art/bmptool.py" tobmp "$tmp/$sheet.png" "$here/$file" "$x" "$y" "$w" "$h"
  if [ -n "$preview" ]; then
    mkdir -p "$preview"
    python3 "$here/art/bmptool.py" preview "$here/$file" "$preview/${file%.bmp}.png" 6
  fi
  echo "$file: $w x $h"
done <<< "$sprites"

python3 "$here/art/make_icon.py" "$here/korvane.ico"
echo "korvane.ico"
