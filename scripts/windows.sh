#!/usr/bin/env bash
# Builds the core, fentravo-cli and the core tests for 64-bit Windows with MinGW-w64 and runs them
# under Wine: the core tests, then fentravo-cli.exe merges of both formats compared byte for byte
# with the Linux fentravo-cli's output on the same inputs.
#
#   scripts/windows.sh [LINUX_BUILD]
#
# LINUX_BUILD is the folder of the Linux build holding cli/fentravo-cli (default: build).
# FENTRAVO_EXEMPLOS names another folder of example pairs (default: examples).
set -euo pipefail
raiz=$(realpath "$(dirname "$0")/..")
linux_cli=$(realpath -m "${1:-$raiz/build}")/cli/fentravo-cli
exemplos=$(realpath -m "${FENTRAVO_EXEMPLOS:-$raiz/examples}")
cd "$raiz"
obra=$raiz/build-windows
deps=$raiz/build-windows-gtest
toolchain=$raiz/cmake/mingw-w64-x86_64.cmake
inicio=$SECONDS

falhas=0
etapa() { echo "== $* [$((SECONDS - inicio)) s]"; }
falhou() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }
passou() { echo "ok: $*"; }
morrer() { echo "windows.sh: $*" >&2; exit 1; }

# --- What is needed ---------------------------------------------------------------------------
wine=""
for w in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
  [ -n "$w" ] && [ -x "$w" ] && { wine=$w; break; }
done
wineserver=""
for w in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver || true)"; do
  [ -n "$w" ] && [ -x "$w" ] && { wineserver=$w; break; }
done
command -v x86_64-w64-mingw32-g++-posix >/dev/null || morrer "falta o g++ do MinGW-w64 (pacote g++-mingw-w64-x86-64)."
[ -n "$wine" ] && [ -n "$wineserver" ] || morrer "falta o Wine de 64 bits (pacote wine64)."
[ -f /usr/src/googletest/CMakeLists.txt ] || morrer "faltam as fontes do GoogleTest em /usr/src/googletest (pacote googletest)."
[ -f /usr/share/cmake/CLI11/CLI11Config.cmake ] || morrer "falta o CLI11 (pacote libcli11-dev)."
[ -x "$linux_cli" ] || morrer "não achei o fentravo-cli do Linux em $linux_cli (passe a pasta do build do Linux)."

# --- GoogleTest, built once with the same toolchain -------------------------------------------
# CLI11 is header-only: a prefix of its own keeps the host's /usr/include off the MinGW build.
prefixo=$deps/prefix
selo="$(sha256sum "$toolchain" | cut -d' ' -f1) $(dpkg-query -W -f='${Version}' googletest 2>/dev/null || true)"
if [ "$(cat "$prefixo/.selo" 2>/dev/null)" != "$selo" ]; then
  etapa "GoogleTest para Windows"
  rm -rf "$deps"
  cmake -S /usr/src/googletest -B "$deps/obj" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$prefixo" >/dev/null
  cmake --build "$deps/obj" --target install -j2 >/dev/null
  mkdir -p "$prefixo/share/cmake/CLI11" "$prefixo/include"
  cp /usr/share/cmake/CLI11/*.cmake "$prefixo/share/cmake/CLI11/"
  ln -sfn /usr/include/CLI "$prefixo/include/CLI"
  echo "$selo" >"$prefixo/.selo"
fi

# --- The core, fentravo-cli and the core tests --------------------------------------------------
etapa "build para Windows ($obra)"
cmake -S . -B "$obra" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DFENTRAVO_BUILD_GUI=OFF -DFENTRAVO_BUILD_TESTS=ON \
  -DGTest_DIR="$prefixo/lib/cmake/GTest" -DCLI11_DIR="$prefixo/share/cmake/CLI11" >/dev/null
cmake --build "$obra" -j2
cli_exe=$obra/cli/fentravo-cli.exe

# Linked statically: nothing but DLLs that every Windows has.
dlls=$(x86_64-w64-mingw32-objdump -p "$cli_exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
estranhas=$(grep -v -x -E 'kernel32\.dll|msvcrt\.dll|user32\.dll|shell32\.dll|advapi32\.dll|api-ms-win-.*\.dll' <<<"$dlls" || true)
if [ -z "$estranhas" ]; then
  passou "fentravo-cli.exe só usa DLLs do sistema: $(echo $dlls)"
else
  falhou "fentravo-cli.exe depende de DLLs fora do Windows: $(echo $estranhas)"
fi

# --- Wine: a prefix of our own, no display ----------------------------------------------------
tmp=$(mktemp -d "${TMPDIR:-/tmp}/fentravo-windows.XXXXXX")
export WINEPREFIX=$tmp/prefixo WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="" WAYLAND_DISPLAY=""
# Wine takes the arguments' encoding from the locale: UTF-8, as the file names below are.
export LC_ALL=C.UTF-8
limpar() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap limpar EXIT
etapa "prefixo do Wine ($WINEPREFIX)"
"$wine" wineboot -i >/dev/null 2>&1 || morrer "o Wine não conseguiu criar o prefixo $WINEPREFIX."

winexe() { "$wine" "$@"; }
# Z: is the Linux root under Wine.
caminho_z() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }

# --- Core tests ---------------------------------------------------------------------------------
etapa "testes do núcleo sob o Wine"
if ctest --test-dir "$obra" --output-on-failure -j2 --timeout 300; then
  passou "testes do núcleo"
else
  falhou "testes do núcleo sob o Wine"
fi

# The system's error texts as a Portuguese Windows gives them, with accents: UTF-8 in the messages.
if LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8 winexe "$obra/tests/common/testes_common.exe" \
   --gtest_filter='Substituir.*' >"$tmp/pt.log" 2>&1 && grep -q '^\[  PASSED  \] 1 test' "$tmp/pt.log"; then
  passou "mensagens de erro do Windows em português chegam em UTF-8"
else
  cat "$tmp/pt.log" >&2
  falhou "mensagens de erro do Windows em português"
fi

# --- End-to-end merges --------------------------------------------------------------------------
# Checks that a file is all CR LF lines: no LF without its CR, no CR without its LF.
so_crlf() {
  local lf cr crlf fim
  lf=$(tr -cd '\n' <"$1" | wc -c)
  cr=$(tr -cd '\r' <"$1" | wc -c)
  crlf=$(LC_ALL=C grep -c $'\r$' "$1" || true)
  fim=$(tail -c 2 "$1" | od -An -tx1 | tr -d ' \n')
  [ "$lf" -gt 0 ] && [ "$lf" = "$cr" ] && [ "$lf" = "$crlf" ] && [ "$fim" = 0d0a ]
}

# Runs fentravo-cli.exe, with the Wine prefix, from a given folder.
cli_em() {
  local pasta=$1
  shift
  (cd "$pasta" && winexe "$@")
}

fundir() {
  local formato=$1 a=$exemplos/${1}_dovrela.txt b=$exemplos/${1}_morlanis.txt
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    echo "AVISO: $(basename "$a") e $(basename "$b") não estão em $exemplos: a fusão $formato sob o Wine foi pulada."
    return 0
  fi
  etapa "fusão $formato: fentravo-cli.exe contra o fentravo-cli do Linux"
  local d=$tmp/$formato
  mkdir -p "$d/linux" "$d/unidade" "$d/existente" "$d/protegido" "$d/nua/entrada"

  if ! "$linux_cli" "$formato" "$a" "$b" -o "$d/linux/saida.txt" >"$d/linux.log" 2>&1; then
    cat "$d/linux.log" >&2
    falhou "$formato: o fentravo-cli do Linux não uniu os exemplos"
    return 0
  fi
  local esperado=$d/linux/saida.txt

  # Drive letter and backslashes everywhere.
  local saida=$d/unidade/saida.txt
  if cli_em "$d" "$cli_exe" "$formato" "$(caminho_z "$a")" "$(caminho_z "$b")" -o "$(caminho_z "$saida")" \
       >"$d/unidade.log" 2>&1 && cmp -s "$esperado" "$saida"; then
    passou "$formato: caminhos Z:\\... iguais ao Linux, byte a byte ($(wc -c <"$saida") bytes)"
  else
    cat "$d/unidade.log" >&2
    falhou "$formato: com caminhos Z:\\... a saída difere da do Linux"
  fi

  if so_crlf "$saida"; then
    passou "$formato: toda linha termina em CR LF"
  else
    falhou "$formato: há quebra de linha que não é CR LF"
  fi
  # Windows-1252 exactly: file A in UTF-8 with a byte-order mark must give the very same bytes.
  if { printf '\xEF\xBB\xBF'; iconv -f WINDOWS-1252 -t UTF-8 "$a"; } >"$d/a_utf8.txt" 2>/dev/null; then
    if cli_em "$d" "$cli_exe" "$formato" "$(caminho_z "$d/a_utf8.txt")" "$(caminho_z "$b")" \
         -o "$(caminho_z "$d/unidade/utf8.txt")" >"$d/utf8.log" 2>&1 && cmp -s "$esperado" "$d/unidade/utf8.txt"; then
      passou "$formato: Windows-1252 exato ($(LC_ALL=C tr -cd '\200-\377' <"$saida" | wc -c) bytes acima de 127 na saída)"
    else
      cat "$d/utf8.log" >&2
      falhou "$formato: o arquivo A em UTF-8 não deu os mesmos bytes em Windows-1252"
    fi
  else
    echo "AVISO: $formato: $(basename "$a") tem bytes que o Windows-1252 não define; teste UTF-8 pulado."
  fi

  # The atomic save over an existing, larger file: replaced whole, nothing left beside it.
  saida=$d/existente/saida.txt
  head -c 3000000 /dev/zero | tr '\0' 'x' >"$saida"
  if cli_em "$d" "$cli_exe" "$formato" "$(caminho_z "$a")" "$(caminho_z "$b")" -o "$(caminho_z "$saida")" \
       >"$d/existente.log" 2>&1 && cmp -s "$esperado" "$saida" && [ "$(ls -A "$d/existente")" = saida.txt ]; then
    passou "$formato: substitui um arquivo existente, sem sobras"
  else
    cat "$d/existente.log" >&2
    ls -A "$d/existente" >&2
    falhou "$formato: a substituição do arquivo existente falhou"
  fi

  # A read-only output is refused and kept as it was.
  saida=$d/protegido/saida.txt
  echo antes >"$saida"
  chmod a-w "$saida"
  if cli_em "$d" "$cli_exe" "$formato" "$(caminho_z "$a")" "$(caminho_z "$b")" -o "$(caminho_z "$saida")" \
       >"$d/protegido.log" 2>&1; then
    falhou "$formato: gravou sobre um arquivo somente leitura"
  elif [ "$(cat "$saida")" = antes ] && [ "$(ls -A "$d/protegido")" = saida.txt ]; then
    passou "$formato: recusa um arquivo somente leitura e o deixa como estava"
  else
    falhou "$formato: o arquivo somente leitura mudou ou sobrou temporário"
  fi
  chmod u+w "$saida"

  # A bare folder: the .exe alone, relative backslash paths, names with accents and blanks, and
  # the default output name in the current folder.
  cp "$cli_exe" "$d/nua/"
  cp "$a" "$d/nua/entrada/Março Dovrela.txt"
  cp "$b" "$d/nua/entrada/Março Morlanis.txt"
  local padrao=Sped_Unificado.txt
  [ "$formato" = sintegra ] && padrao=Sintegra_Unificado.txt
  if cli_em "$d/nua" 'fentravo-cli.exe' "$formato" 'entrada\Março Dovrela.txt' '.\entrada\Março Morlanis.txt' \
       >"$d/nua.log" 2>&1 && cmp -s "$esperado" "$d/nua/$padrao"; then
    passou "$formato: .exe numa pasta vazia, caminhos relativos com acento, saída $padrao"
  else
    cat "$d/nua.log" >&2
    falhou "$formato: .exe numa pasta vazia com caminhos relativos"
  fi
}

fundir sped
fundir sintegra

etapa "fim"
if [ "$falhas" -gt 0 ]; then
  echo "windows.sh: $falhas verificação(ões) falharam." >&2
  exit 1
fi
echo "windows.sh: tudo certo."
