#!/usr/bin/env bash
# Installs what the build needs, builds once and runs every test suite against that build:
# the unit and end-to-end tests (ctest), then each script of scripts/suites/ in name order.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  faltam=$(for p in $(cat scripts/pacotes.txt scripts/pacotes-testes.txt | grep -v '^#'); do
    dpkg -s "$p" >/dev/null 2>&1 || echo "$p"
  done)
  if [ -n "$faltam" ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $faltam >/dev/null
  fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2

for suite in scripts/suites/*.sh; do
  [ -e "$suite" ] || continue
  echo "== $suite"
  bash "$suite" build
done
