#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time on a seed corpus made from the test
# fixtures (tests/data/) and the examples (examples/). Prints, per harness, the seconds, the
# executions, the corpus size and the findings; exit 1 when there is a finding.
#
#   scripts/fuzz.sh [-b BUILD] [-t SECONDS] [-l MAX_LEN] [HARNESS...]
#
# HARNESS: carregar, sped, completo, sintegra, sintegra_completo, c400 (default: all; completo and
# sintegra_completo are the complete merges; c400 checks the ECF group consolidation against the plain algorithm). BUILD: the build folder (default build-fuzz).
# SECONDS: the time of each harness (default 120). MAX_LEN: the largest input in bytes (default
# 4096 for loading, 16384 for the merges, whose inputs hold two files). The corpus grown by earlier
# runs is kept in BUILD/corpus/HARNESS and used again; the inputs of a finding go to
# BUILD/achados/HARNESS/. To replay one input: BUILD/tests/fuzz/fuzz_HARNESS FILE
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(pwd)

build=build-fuzz
segundos=120
tamanhoMaximo=
while getopts "b:t:l:h" opcao; do
  case $opcao in
    b) build=$OPTARG ;;
    t) segundos=$OPTARG ;;
    l) tamanhoMaximo=$OPTARG ;;
    h) sed -n '6,14s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) sed -n '6,14s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
arneses=("$@")
[ ${#arneses[@]} -gt 0 ] || arneses=(carregar sped completo sintegra sintegra_completo c400)
[[ $segundos =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: SECONDS must be a positive integer" >&2; exit 2; }
for a in "${arneses[@]}"; do
  case $a in carregar | sped | completo | sintegra | sintegra_completo | c400) ;; *) echo "fuzz.sh: unknown harness: $a" >&2; exit 2 ;; esac
done
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (Debian packages clang, libclang-rt-14-dev)" >&2; exit 1; }
case $build in /*) ;; *) build=$raiz/$build ;; esac

# -O1 keeps the sanitizers' reports exact and builds fast; the harnesses link only the core.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DFENTRAVO_FUZZ=ON -DFENTRAVO_SANITIZE=ON -DFENTRAVO_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --parallel 2 --target $(printf 'fuzz_%s ' "${arneses[@]}")

separador=$'\n#--B--#\n'  # as in tests/fuzz/apoio_fuzz.h

# Seeds: every fixture; for the merges each pair A, B of a case folder, A with itself and the
# examples; for loading each file also with CR and with LF line ends, with each byte-order mark,
# and the marks alone and cut short.
sementes_carregar() {
  local destino=$1 n=0 f
  while IFS= read -r -d '' f; do
    n=$((n + 1))
    cp "$f" "$destino/$n"
    tr -d '\r' <"$f" >"$destino/$n-lf"
    tr -d '\r' <"$f" | tr '\n' '\r' >"$destino/$n-cr"
    { printf '\xef\xbb\xbf'; iconv -f CP1252 -t UTF-8 "$f" 2>/dev/null || true; } >"$destino/$n-utf8"
    { printf '\xff\xfe'; iconv -f CP1252 -t UTF-16LE "$f" 2>/dev/null || true; } >"$destino/$n-utf16le"
    { printf '\xfe\xff'; iconv -f CP1252 -t UTF-16BE "$f" 2>/dev/null || true; } >"$destino/$n-utf16be"
    head -c -1 "$destino/$n-utf16le" >"$destino/$n-utf16-impar"
  done < <(find tests/data examples -type f -name '*.txt' -size -64k -print0 | sort -z)
  printf '\xef\xbb\xbf' >"$destino/bom-utf8"
  printf '\xff\xfe' >"$destino/bom-utf16le"
  printf '\xfe\xff\x00' >"$destino/bom-utf16be-impar"
  printf 'a\r\r\nb\n\rc\r' >"$destino/quebras"
}

sementes_mesclagem() {
  local destino=$1 formato=$2 n=0 pasta
  for pasta in tests/data/"$formato"/*/ ${3:+tests/data/"$3"/*/}; do
    [ -f "$pasta/a.txt" ] || continue
    n=$((n + 1))
    if [ -f "$pasta/b.txt" ]; then
      { cat "$pasta/a.txt"; printf '%s' "$separador"; cat "$pasta/b.txt"; } >"$destino/$n"
    fi
    { cat "$pasta/a.txt"; printf '%s' "$separador"; cat "$pasta/a.txt"; } >"$destino/$n-aa"
  done
  { cat "examples/${formato}_dovrela.txt"; printf '%s' "$separador"; cat "examples/${formato}_morlanis.txt"; } \
    >"$destino/exemplo"
}

achados_total=0
resumo=()
for a in "${arneses[@]}"; do
  sementes=$build/sementes/$a
  corpus=$build/corpus/$a
  achados=$build/achados/$a
  registro=$build/fuzz-$a.log
  rm -rf "$sementes"
  mkdir -p "$sementes" "$corpus" "$achados"
  case $a in
    carregar) sementes_carregar "$sementes" ;;
    c400) sementes_mesclagem "$sementes" sped ;;
    completo) sementes_mesclagem "$sementes" sped sped_completo ;;
    sintegra_completo) sementes_mesclagem "$sementes" sintegra sintegra_completo ;;
    *) sementes_mesclagem "$sementes" "$a" ;;
  esac
  antes=$(find "$achados" -type f | wc -l)
  maximo=${tamanhoMaximo:-$([ "$a" = carregar ] && echo 4096 || echo 16384)}

  echo "== fuzz_$a: ${segundos} s, $(ls "$sementes" | wc -l) seeds, $(ls "$corpus" | wc -l) inputs kept from earlier runs"
  set +e
  # A unit may take 30 s: a crafted pair whose printer line repeats makes the ECF group grow with the
  # product of the repeats, as the consolidation's rules say (a 16 KB pair: about 5 s here).
  # A quarantine of 16 MB (256 by default) still holds what hundreds of inputs free (the complete
  # merge allocates about 55 KB per input), so a use after free within an input is still caught,
  # and the allocator reuses warm pages: the complete merge runs about 1.5x the inputs a second.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/fuzz/fuzz_$a" "$corpus" "$sementes" \
    -max_total_time="$segundos" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -max_len="$maximo" -dict="tests/fuzz/$(case $a in c400 | completo) echo sped ;; sintegra_completo) echo sintegra ;; *) echo "$a" ;; esac).dict" -print_final_stats=1 \
    -artifact_prefix="$achados/" >"$registro" 2>&1
  codigo=$?
  set -e

  execucoes=$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro" | tail -1)
  segundos_gastos=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$registro" | tail -1)
  novos=$(($(find "$achados" -type f | wc -l) - antes))
  if [ "$codigo" -ne 0 ] && [ "$novos" -eq 0 ]; then novos=1; fi  # libFuzzer itself failed
  achados_total=$((achados_total + novos))
  linha="fuzz_$a: ${segundos_gastos:-?} s, ${execucoes:-?} executions, corpus $(ls "$corpus" | wc -l), findings $novos"
  resumo+=("$linha")
  echo "$linha"
  if [ "$novos" -ne 0 ]; then
    grep -E '==fentravo== ACHADO|ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error|SUMMARY' "$registro" | head -5
    find "$achados" -type f -newer "$sementes" -printf '  input: %p\n'
    echo "  log: $registro"
  fi
done

echo "== fuzz summary"
printf '%s\n' "${resumo[@]}"
[ "$achados_total" -eq 0 ]
