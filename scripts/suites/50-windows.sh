#!/usr/bin/env bash
# The core and fentravo-cli built for Windows and tested under Wine, against the Linux build in $1.
set -euo pipefail
exec bash "$(dirname "$0")/../windows.sh" "${1:-build}"
