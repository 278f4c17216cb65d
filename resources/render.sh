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
# id  sheet  frame on it (x y width height)  file
sprites="
113 plain   0   0  69  94 left_mallet_raised.bmp
112 plain  75   0 119 101 left_mallet_striking.bmp
115 plain 200   0  49 100 right_mallet_raised.bmp
114 plain 255   0 128 107 right_mallet_striking.bmp
123 plain   0 120  61 100 target_normal.bmp
124 hit     0 120  61 100 target_hit.bmp
"
while read -r id sheet x y w h file; do
  [ -n "$id" ] || continue
  python3 "$here/art/bmptool.py" tobmp "$tmp/$sheet.png" "$here/$file" "$x" "$y" "$w" "$h"
  if [ -n "$preview" ]; then
    mkdir -p "$preview"
    python3 "$here/art/bmptool.py" preview "$here/$file" "$preview/${file%.bmp}.png" 6
  fi
  echo "$id $file: $w x $h"
done <<< "$sprites"

python3 "$here/art/make_icon.py" "$here/korvane.ico"
echo "korvane.ico"
