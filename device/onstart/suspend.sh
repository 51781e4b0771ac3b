#!/bin/sh
# Suspend hook of the chooser. vornmenu runs this script with sh after its idle time
# (vornmenuSleepAfter) and waits until it returns, then carries on with the menu.
#
# This example suits a generic Linux device that suspends to RAM through systemd or
# the kernel's /sys/power/state; a device maker replaces it with what the hardware
# needs (blank the panel, power down the radio, ...). Anything it prints on standard
# output reaches the script that reads the chooser's answer, so it stays quiet.
if command -v systemctl >/dev/null 2>&1 && systemctl suspend >/dev/null 2>&1; then
    exit 0
fi
if [ -w /sys/power/state ]; then
    echo mem > /sys/power/state
fi
exit 0
