#!/usr/bin/env bash
# The desktop's GTK settings, written before the shell starts: a dark theme by name.
set -e
mkdir -p "$1/config/gtk-3.0"
printf '[Settings]\ngtk-theme-name=Adwaita-dark\n' >"$1/config/gtk-3.0/settings.ini"
: >"$1/probe.args"
