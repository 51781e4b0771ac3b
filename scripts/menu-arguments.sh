#!/bin/sh
# Prints the arguments that device/start.sh gives the menu, one a line, so that the
# demo and the benchmarks show the device's own menu. Runs the loop once, in a
# scratch directory, with a stand-in menu that writes them down and answers EXIT.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/device/start.sh" "$work/start.sh"
cat > "$work/vornmenu" <<'MENU'
#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/arguments"
printf EXIT
MENU
chmod +x "$work/vornmenu"
"$work/start.sh" > /dev/null
cat "$work/arguments"
