#!/usr/bin/env bash
# The window's worst stall during a merge of generated pairs, on a real X display (Xvfb): see
# bench/travamento.cpp. Run by hand; bench/README.md has the figures of one run.
#
#   bench/travamento.sh [-b BUILD] [-t WORK_DIR] [SIZE]
#
# SIZE is the size of each input file (default 200M). BUILD holds the binaries (default build/).
# WORK_DIR keeps the pairs (default /var/tmp/fentravo-bench, shared with medir.sh).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$raiz/build
trabalho=${FENTRAVO_BENCH_DIR:-/var/tmp/fentravo-bench}
while getopts "b:t:h" opcao; do
  case $opcao in
    b) build=$(realpath "$OPTARG") ;;
    t) trabalho=$OPTARG ;;
    *) sed -n '5,8s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
tamanho=${1:-200M}
programa=$build/bench/fentravo-travamento
[ -x "$programa" ] || { echo "travamento.sh: $programa was not built (is qt6-base-dev installed?)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "travamento.sh: xvfb-run is missing (package xvfb)" >&2; exit 1; }

for formato in sped sintegra; do
  pasta=$trabalho/$formato-$tamanho
  if [ ! -s "$pasta/a.txt" ] || [ ! -s "$pasta/b.txt" ]; then
    "$build/bench/fentravo-gerador" "$formato" --tamanho "$tamanho" --semente 42 --saida "$pasta" >/dev/null
  fi
  echo "== $formato, 2 x $tamanho"
  QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
    "$programa" "$formato" "$pasta/a.txt" "$pasta/b.txt" "$pasta/unido.txt"
  rm -f "$pasta/unido.txt" "$pasta/unido_relatorio.txt"
done
