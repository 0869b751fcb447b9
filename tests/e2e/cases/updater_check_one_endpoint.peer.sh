#!/usr/bin/env bash
# The update host of the case: one endpoint, its CA trusted by the probe's updater.
exec python3 "$(dirname "$0")/../update_https_server.py" "$1" --endpoints 1
