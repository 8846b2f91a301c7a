#!/usr/bin/env bash
# Takes the screenshots of the window kept in docs/ (main window, help panel, progress and result) on a virtual X
# display. Needs the window built: scripts/capturas.sh [BUILD_FOLDER] (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake --build "$build" --target fentravo-capturas
# A fixed screen and the plain X platform: the pictures do not depend on the desktop they are made on.
QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
  "$build/tests/janela/fentravo-capturas" docs examples
