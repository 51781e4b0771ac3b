#!/bin/sh
# Renders the chooser's icons from their SVG sources into the PNG files that are
# compiled into it: menu/icons/NAME.svg -> NAME.png, 128x128 RGBA, stored with
# unfiltered rows, which the chooser decodes faster (scripts/png-unfiltered.py).
# Run it after changing a source and commit both; tst_iconset checks that they
# still match. Then make the pictures at the sizes the chooser shows them by
# default again, with build/tools/shown-icons menu/icons/shown, and commit those
# too; tst_rowicon checks them.
#
#   scripts/render-icons.sh [output directory, default menu/icons]
set -eu

icons="$(cd "$(dirname "$0")/../menu/icons" && pwd)"
out="${1:-$icons}"

for svg in "$icons"/*.svg; do
    name="$(basename "$svg" .svg)"
    rsvg-convert --width=128 --height=128 --format=png --output="$out/$name.rendered.png" "$svg"
    /usr/bin/env python3 "$(dirname "$0")/png-unfiltered.py" "$out/$name.rendered.png" "$out/$name.png"
    rm -f "$out/$name.rendered.png"
done
