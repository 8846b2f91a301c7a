#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of
# its own (build-san), then a short bounded run of each libFuzzer harness (build-fuzz), so that
# neither rots. $1, the main build folder, is not used: both builds are separate from it.
# FENTRAVO_BUILD_SAN, FENTRAVO_BUILD_FUZZ: other folders; FENTRAVO_FUZZ_SEGUNDOS: seconds per harness.
set -euo pipefail
cd "$(dirname "$0")/../.."
inicio=$SECONDS
san=${FENTRAVO_BUILD_SAN:-build-san}
fuzz=${FENTRAVO_BUILD_FUZZ:-build-fuzz}

echo "== ASan+UBSan build of the tests ($san)"
# -O1: the sanitizers' reports stay exact and the build stays short.
cmake -S . -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DFENTRAVO_SANITIZE=ON -DFENTRAVO_BUILD_GUI=OFF -DFENTRAVO_BUILD_TESTS=ON >/dev/null
cmake --build "$san" --parallel 2
echo "   built in $((SECONDS - inicio)) s"

# Any sanitizer report fails the test that caused it; leaks too.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$san" --output-on-failure -j2 --timeout 600
echo "   tests done at $((SECONDS - inicio)) s"

echo "== bounded fuzzing ($fuzz)"
bash scripts/fuzz.sh -b "$fuzz" -t "${FENTRAVO_FUZZ_SEGUNDOS:-25}"
echo "== sanitizers and fuzzing: $((SECONDS - inicio)) s"
