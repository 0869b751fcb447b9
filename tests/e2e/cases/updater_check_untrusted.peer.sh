#!/usr/bin/env bash
# The update host of the case, its CA not given to the probe: the updater trusts only
# the system's store. The host stops after the refused handshake.
exec python3 "$(dirname "$0")/../update_https_server.py" "$1" --endpoints 1 --untrusted
