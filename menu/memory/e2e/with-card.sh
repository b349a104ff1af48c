#!/bin/sh
# Runs a command with QV_SD_CARD set to a card folder of its own: a fresh
# folder under /tmp (short, so that the records' 40-character folder names
# hold it) with the card's type folders, removed afterwards.
set -u
card=$(mktemp -d /tmp/qvcard.XXXXXX) || exit 1
for sub in STILL CLIP SHOT EVENT SETUP PLUGIN UPGRADE LOG; do mkdir "$card/$sub" || exit 1; done
QV_SD_CARD=$card "$@"
status=$?
rm -rf "$card"
exit $status
