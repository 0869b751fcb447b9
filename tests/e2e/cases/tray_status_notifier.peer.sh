#!/usr/bin/env bash
# A StatusNotifier watcher on the case's session bus, as a desktop panel has one.
exec /usr/bin/python3 "$(dirname "$0")/../status_notifier_watcher.py" "$1"
