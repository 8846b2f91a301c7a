#!/usr/bin/env bash
# The benchmark is run by hand (bench/README.md). Here it runs once, on tiny pairs, so that the
# generator, the script and fentravo-cli's acceptance of generated pairs keep working.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT
bench/medir.sh -b "$build" -n 1 -t "$pasta" 100K 1M
# And the window's stall measurement, on a pair just as small.
if [ -x "$build/bench/fentravo-travamento" ]; then
  bench/travamento.sh -b "$build" -t "$pasta" 1M
fi
