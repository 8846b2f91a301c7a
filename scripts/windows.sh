#!/usr/bin/env bash
# Everything for Windows, cross-built with MinGW-w64 and tested under Wine on a virtual X display:
# the core tests, fentravo-cli.exe merges compared byte for byte with the Linux fentravo-cli, the
# window's tests, a smoke test of fentravo.exe with its screenshots, and the distribution (installer
# and portable zip) installed and uninstalled.
#
#   scripts/windows.sh [LINUX_BUILD]     build and test all (what CI runs)
#   scripts/windows.sh --distribuir      only build the programs and the distribution
#
# LINUX_BUILD is the folder of the Linux build holding cli/fentravo-cli (default: build).
# The distribution comes out in build-windows/dist/: Fentravo-<version>-setup.exe and
# Fentravo-<version>-portatil.zip.
# FENTRAVO_EXEMPLOS names another folder of example pairs (default: examples).
# FENTRAVO_CAPTURAS=docs copies the screenshots of the smoke test into docs/.
set -euo pipefail
raiz=$(realpath "$(dirname "$0")/..")
so_distribuir=false
if [ "${1:-}" = --distribuir ]; then
  so_distribuir=true
  shift
fi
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
command -v x86_64-w64-mingw32-g++-posix >/dev/null || morrer "falta o g++ do MinGW-w64 (pacote g++-mingw-w64-x86-64)."
[ -f /usr/share/cmake/CLI11/CLI11Config.cmake ] || morrer "falta o CLI11 (pacote libcli11-dev)."
command -v makensis >/dev/null || morrer "falta o makensis (pacote nsis)."
command -v zip >/dev/null || morrer "falta o zip (pacote zip)."
if ! $so_distribuir; then
  # Debian's wine64 keeps its launcher in Wine's own folder, off PATH.
  wine=""
  for w in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
    [ -n "$w" ] && [ -x "$w" ] && { wine=$w; break; }
  done
  wineserver=""
  for w in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver || true)"; do
    [ -n "$w" ] && [ -x "$w" ] && { wineserver=$w; break; }
  done
  [ -n "$wine" ] && [ -n "$wineserver" ] || morrer "falta o Wine de 64 bits (pacote wine64)."
  command -v Xvfb >/dev/null || morrer "falta o Xvfb (pacote xvfb)."
  [ -d /usr/share/wine/fonts ] || morrer "faltam as fontes do Wine em /usr/share/wine/fonts (pacote fonts-wine)."
  [ -f /usr/src/googletest/CMakeLists.txt ] || morrer "faltam as fontes do GoogleTest em /usr/src/googletest (pacote googletest)."
  [ -x "$linux_cli" ] || morrer "não achei o fentravo-cli do Linux em $linux_cli (passe a pasta do build do Linux)."
fi

# --- CLI11 and GoogleTest for the MinGW build ---------------------------------------------------
# CLI11 is header-only: a prefix of its own keeps the host's /usr/include off the MinGW build.
cli11=$deps/cli11
if [ ! -f "$cli11/share/cmake/CLI11/CLI11Config.cmake" ]; then
  mkdir -p "$cli11/share/cmake/CLI11" "$cli11/include"
  cp /usr/share/cmake/CLI11/*.cmake "$cli11/share/cmake/CLI11/"
  ln -sfn /usr/include/CLI "$cli11/include/CLI"
fi
opcoes=(-DCLI11_DIR="$cli11/share/cmake/CLI11")
if ! $so_distribuir; then
  prefixo=$deps/prefix
  selo="$(sha256sum "$toolchain" | cut -d' ' -f1) $(dpkg-query -W -f='${Version}' googletest 2>/dev/null || true)"
  if [ "$(cat "$prefixo/.selo" 2>/dev/null)" != "$selo" ]; then
    etapa "GoogleTest para Windows"
    rm -rf "$prefixo" "$deps/obj"
    cmake -S /usr/src/googletest -B "$deps/obj" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$prefixo" >/dev/null
    cmake --build "$deps/obj" --target install -j2 >/dev/null
    echo "$selo" >"$prefixo/.selo"
  fi
  opcoes+=(-DFENTRAVO_BUILD_TESTS=ON -DGTest_DIR="$prefixo/lib/cmake/GTest")
elif [ ! -f "$obra/CMakeCache.txt" ]; then
  opcoes+=(-DFENTRAVO_BUILD_TESTS=OFF)
fi

# --- The build ----------------------------------------------------------------------------------
etapa "build para Windows ($obra)"
cmake -S . -B "$obra" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release -DFENTRAVO_BUILD_GUI=ON \
  "${opcoes[@]}" >/dev/null
if $so_distribuir; then
  cmake --build "$obra" --target fentravo fentravo-cli distribuicao -j2
else
  cmake --build "$obra" -j2
  cmake --build "$obra" --target distribuicao -j2
fi
versao=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$obra/CMakeCache.txt")
instalador=$obra/dist/Fentravo-$versao-setup.exe
portatil=$obra/dist/Fentravo-$versao-portatil.zip

# Linked statically: nothing but DLLs that every Windows has.
for exe in "$obra/cli/fentravo-cli.exe" "$obra/app/win32/fentravo.exe"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  estranhas=$(grep -v -x -E '(kernel32|msvcrt|user32|gdi32|shell32|advapi32|comctl32|comdlg32|ole32|oleaut32|oleacc|msimg32)\.dll|api-ms-win-.*\.dll' <<<"$dlls" || true)
  if [ -z "$estranhas" ]; then
    passou "$(basename "$exe") ($(stat -c %s "$exe") bytes) só usa DLLs do sistema: $(echo $dlls)"
  else
    falhou "$(basename "$exe") depende de DLLs fora do Windows: $(echo $estranhas)"
  fi
done

if $so_distribuir; then
  [ "$falhas" -eq 0 ] || exit 1
  ls -l "$instalador" "$portatil"
  echo "windows.sh: instalador e zip portátil em $obra/dist/"
  exit 0
fi

# --- Wine on a virtual display: a prefix of our own ----------------------------------------------
tmp=$(mktemp -d "${TMPDIR:-/tmp}/fentravo-windows.XXXXXX")
xvfb=""
limpar() {
  "$wineserver" -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap limpar EXIT
etapa "tela virtual e prefixo do Wine"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/tela" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/tela" ] && break; sleep 0.1; done
[ -s "$tmp/tela" ] || { cat "$tmp/xvfb.log" >&2; morrer "o Xvfb não abriu uma tela."; }
export DISPLAY=:$(cat "$tmp/tela") WAYLAND_DISPLAY=""
export WINEPREFIX=$tmp/prefixo WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the arguments' encoding from the locale: UTF-8, as the file names below are.
export LC_ALL=C.UTF-8
"$wine" wineboot -i >/dev/null 2>&1 || morrer "o Wine não conseguiu criar o prefixo $WINEPREFIX."
# A new prefix has no fonts of its own: without Tahoma the window would measure another font.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# Windows that no window manager handles: each top-level window appears at once, and keys go
# where the program sends them.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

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

# --- The window ---------------------------------------------------------------------------------
etapa "testes da janela sob o Wine"
set +e
timeout 300 "$wine" "$obra/tests/win32/fentravo-testes-janela.exe" >"$tmp/janela.log" 2>&1
saida=$?
set -e
resumo=$(tr -d '\r' <"$tmp/janela.log" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -1 || true)
if [ "$saida" -eq 0 ] && [[ "$resumo" =~ ^[0-9]+\ passed,\ 0\ failed$ ]]; then
  passou "janela: $resumo"
else
  tr -d '\r' <"$tmp/janela.log" | grep -v -E '^\[       OK \]|^\[ RUN      \]' >&2
  falhou "testes da janela (saída $saida): ${resumo:-sem resumo}"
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

# Runs a Windows program, with the Wine prefix, from a given folder.
cli_em() {
  local pasta=$1
  shift
  (cd "$pasta" && winexe "$@")
}

cli_exe=$obra/cli/fentravo-cli.exe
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

# --- fentravo.exe itself: a whole SPED merge through its real dialogs, with screenshots ---------
etapa "fentravo.exe de ponta a ponta, com as capturas de tela"
# On drive C:, so that the screenshots show the paths a reseller would see.
fumaca=$WINEPREFIX/drive_c/Contabilidade/Março
mkdir -p "$fumaca" "$tmp/capturas"
cp "$exemplos/sped_dovrela.txt" "$fumaca/Dovrela março.txt"
cp "$exemplos/sped_morlanis.txt" "$fumaca/Morlanis março.txt"
# The merge is made again from its result with the complete merge, which is what the file holds.
"$linux_cli" sped "$exemplos/sped_dovrela.txt" "$exemplos/sped_morlanis.txt" --completo \
  -o "$tmp/sped/linux/completo.txt" >/dev/null 2>&1 || true
if timeout 180 "$wine" "$obra/tests/win32/fentravo-capturas.exe" "$(caminho_z "$obra/app/win32/fentravo.exe")" \
     "$(caminho_z "$tmp/capturas")" 'C:\Contabilidade\Março\Dovrela março.txt' \
     'C:\Contabilidade\Março\Morlanis março.txt' 'C:\Contabilidade\Março\Sped_Unificado.txt' \
     >"$tmp/fumaca.log" 2>&1 &&
   cmp -s "$fumaca/Sped_Unificado.txt" "$tmp/sped/linux/completo.txt"; then
  passou "fentravo.exe abriu, mostrou a ajuda e uma mensagem, uniu pelo diálogo real, uniu de novo com a união completa e fechou; saída igual à do Linux"
  if [ -n "${FENTRAVO_CAPTURAS:-}" ]; then
    cp "$tmp/capturas/"*.png "$FENTRAVO_CAPTURAS/"
    echo "   capturas copiadas para $FENTRAVO_CAPTURAS/"
  fi
else
  tr -d '\r' <"$tmp/fumaca.log" >&2
  falhou "fentravo.exe de ponta a ponta"
fi

# --- The distribution ---------------------------------------------------------------------------
etapa "distribuição: zip portátil, instalação e desinstalação silenciosas"
conteudo=$(zip -sf "$portatil" | sed -n 's/^  //p' | sort | tr '\n' ' ')
if [ "$conteudo" = "Fentravo-$versao/ Fentravo-$versao/fentravo-cli.exe Fentravo-$versao/fentravo.exe " ]; then
  passou "$(basename "$portatil") ($(stat -c %s "$portatil") bytes): $conteudo"
else
  falhou "$(basename "$portatil") contém: $conteudo"
fi

programas="$WINEPREFIX/drive_c/Program Files/Fentravo"
atalho="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Fentravo.lnk"
chave='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Fentravo'
registrado() { "$wine" reg query "$chave" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q "REG_SZ *$versao$"; }
if winexe "$instalador" /S >"$tmp/instalar.log" 2>&1 &&
   [ -x "$programas/fentravo.exe" ] && [ -x "$programas/fentravo-cli.exe" ] && [ -x "$programas/desinstalar.exe" ] &&
   [ -s "$atalho" ] && registrado &&
   [ "$(winexe 'C:\Program Files\Fentravo\fentravo-cli.exe' --version | tr -d '\r')" = "fentravo-cli $versao" ]; then
  passou "$(basename "$instalador") ($(stat -c %s "$instalador") bytes) /S: programas em Program Files, atalho no menu Iniciar, desinstalador registrado"
else
  cat "$tmp/instalar.log" >&2
  ls -la "$programas" >&2 || true
  falhou "instalação silenciosa"
fi
# The uninstaller copies itself elsewhere and returns at once: its work is watched for.
winexe 'C:\Program Files\Fentravo\desinstalar.exe' /S >"$tmp/desinstalar.log" 2>&1 || true
for _ in $(seq 120); do
  if [ ! -e "$programas" ] && [ ! -e "$atalho" ] && ! registrado; then break; fi
  sleep 0.5
done
if [ ! -e "$programas" ] && [ ! -e "$atalho" ] && ! registrado; then
  passou "desinstalação silenciosa: pasta, atalho e registro removidos"
else
  ls -la "$programas" "$atalho" >&2 || true
  falhou "desinstalação silenciosa"
fi

etapa "fim"
if [ "$falhas" -gt 0 ]; then
  echo "windows.sh: $falhas verificação(ões) falharam." >&2
  exit 1
fi
echo "windows.sh: tudo certo."
