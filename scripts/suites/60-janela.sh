#!/usr/bin/env bash
# The desktop program on a real X display (Xvfb): it starts, shows its window and keeps running
# until it is stopped, and the screenshots of docs/ can be taken. The window's behaviour itself is
# tested by ctest on the offscreen platform.
set -euo pipefail
build=${1:-build}
programa="$build/app/janela/fentravo"
capturas="$build/tests/janela/fentravo-capturas"
[ -x "$programa" ] || { echo "janela: $programa was not built (is qt6-base-dev installed?)" >&2; exit 1; }

tela=(--auto-servernum --server-args="-screen 0 1024x768x24")
set +e
QT_QPA_PLATFORM=xcb xvfb-run "${tela[@]}" timeout 5 "$programa"
saida=$?
set -e
if [ "$saida" -ne 124 ]; then
  echo "janela: fentravo ended on its own (exit $saida) instead of waiting for the user" >&2
  exit 1
fi

pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT
exemplos=$(cd "$(dirname "$0")/../.." && pwd)/examples
QT_QPA_PLATFORM=xcb xvfb-run "${tela[@]}" "$capturas" "$pasta" "$exemplos" >/dev/null
for imagem in janela-principal janela-ajuda janela-progresso janela-resultado; do
  [ -s "$pasta/$imagem.png" ] || { echo "janela: no screenshot $imagem.png" >&2; exit 1; }
done
echo "janela: the program starts on X and its screenshots can be taken"
