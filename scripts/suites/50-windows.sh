#!/usr/bin/env bash
# Windows: the core, fentravo-cli, the Win32 window and the distribution built with MinGW-w64 and
# tested under Wine on a virtual display, against the Linux build in $1.
set -euo pipefail
exec bash "$(dirname "$0")/../windows.sh" "${1:-build}"
