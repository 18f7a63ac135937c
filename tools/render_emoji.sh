#!/bin/bash
# Renders the 42 emoji of the editor's emoji list (U+1F600 to U+1F629) from
# fonts-noto-color-emoji (SIL Open Font License) into assets/emoji/X62976.png to
# X63017.png, 32 x 32 RGBA. Run once; the PNGs are kept in the repository, so
# neither the build nor the tests need the font.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/assets/emoji
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
for i in $(seq 0 41); do
  cp=$((0x1F600 + i))
  name=X$((62976 + i))
  pango-view --no-display --font="Noto Color Emoji 48" --background=transparent --margin=0 -q \
    -o "$tmp/$name.png" --text="$(printf "\\U$(printf %08X $cp)")"
  convert "$tmp/$name.png" -trim +repage -resize 32x32 -background none -gravity center \
    -extent 32x32 -strip -define png:color-type=6 "$out/$name.png"
done
