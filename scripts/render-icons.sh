#!/bin/sh
# Renders the chooser's icons from their SVG sources into the PNG files that are
# compiled into it: menu/icons/NAME.svg -> NAME.png, 128x128 RGBA. Run it after
# changing a source and commit both; tst_iconset checks that they still match.
#
#   scripts/render-icons.sh [output directory, default menu/icons]
set -eu

icons="$(cd "$(dirname "$0")/../menu/icons" && pwd)"
out="${1:-$icons}"

for svg in "$icons"/*.svg; do
    name="$(basename "$svg" .svg)"
    rsvg-convert --width=128 --height=128 --format=png --output="$out/$name.png" "$svg"
done
