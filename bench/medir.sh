#!/usr/bin/env bash
# Times fentravo-cli against `cat A B > OUT` on the same generated pairs: cat reads both inputs and
# writes as many bytes, the floor that a merge of two files cannot beat. Run by hand; the method and
# the figures of one run are in bench/README.md.
#
#   bench/medir.sh [-b BUILD] [-n RUNS] [-t WORK_DIR] [-f "sped sintegra"] [-s SEED] [SIZE...]
#
# FORMAT sped-completo and sintegra-completo are the complete merges (--completo) on the pairs of
# their format.
# SIZE is the size of each input file, with K, M or G (powers of 1000); default "20M 200M".
# BUILD holds the binaries (default $FENTRAVO_BUILD, else build/ at the root). WORK_DIR keeps the pairs
# between runs (default $FENTRAVO_BENCH_DIR or /var/tmp/fentravo-bench). Exit 1 when fentravo-cli
# refuses a generated pair or a tool is missing; a missed target is reported, not an error.
set -euo pipefail
export LC_ALL=C  # a decimal point in EPOCHREALTIME and in awk, whatever the user's locale

raiz=$(cd "$(dirname "$0")/.." && pwd)
build=${FENTRAVO_BUILD:-$raiz/build}
repeticoes=5
trabalho=${FENTRAVO_BENCH_DIR:-}
formatos="sped sintegra"
semente=42

uso() {
  sed -n '6,14s/^# \{0,1\}//p' "$0"
  exit "${1:-2}"
}

while getopts "b:n:t:f:s:h" opcao; do
  case $opcao in
    b) build=$OPTARG ;;
    n) repeticoes=$OPTARG ;;
    t) trabalho=$OPTARG ;;
    f) formatos=$OPTARG ;;
    s) semente=$OPTARG ;;
    h) uso 0 ;;
    *) uso ;;
  esac
done
shift $((OPTIND - 1))
tamanhos=("$@")
[ ${#tamanhos[@]} -gt 0 ] || tamanhos=(20M 200M)

falhar() {
  echo "medir.sh: $*" >&2
  exit 1
}

[[ $repeticoes =~ ^[1-9][0-9]*$ ]] || falhar "the number of runs must be a positive integer: $repeticoes"
for f in $formatos; do
  [[ $f == sped || $f == sped-completo || $f == sintegra || $f == sintegra-completo ]] ||
    falhar "unknown format: $f (sped, sped-completo, sintegra or sintegra-completo)"
done

# Bytes of a size such as 200M, as the generator reads it.
bytes_de() {
  local t=$1 m=1
  case $t in
    *[Kk]) m=1000 ;;
    *[Mm]) m=1000000 ;;
    *[Gg]) m=1000000000 ;;
  esac
  [ "$m" = 1 ] || t=${t%?}
  [[ $t =~ ^[1-9][0-9]*$ ]] || falhar "invalid size: $1"
  echo $((t * m))
}
for t in "${tamanhos[@]}"; do bytes_de "$t" >/dev/null; done

case $build in /*) ;; *) build=$PWD/$build ;; esac
gerador=$build/bench/fentravo-gerador
cli=$build/cli/fentravo-cli
[ -x "$gerador" ] && [ -x "$cli" ] ||
  falhar "no fentravo-gerador or fentravo-cli in $build (build it first: cmake --build $build)"
[ -x /usr/bin/time ] || falhar "/usr/bin/time is missing (Debian package: time)"
[ -n "${EPOCHREALTIME:-}" ] || falhar "bash 5 or later is needed (EPOCHREALTIME)"

# The pairs and outputs go to a real disk: a small or memory-backed /tmp would time the RAM, or fill.
if [ -z "$trabalho" ]; then
  trabalho=/var/tmp/fentravo-bench
  [ -d /var/tmp ] && [ -w /var/tmp ] || trabalho=$HOME/.cache/fentravo-bench
fi
mkdir -p "$trabalho"
trabalho=$(cd "$trabalho" && pwd)
necessario=0 maior=0
for t in "${tamanhos[@]}"; do
  b=$(bytes_de "$t")
  for f in $formatos; do necessario=$((necessario + 2 * b)); done
  [ "$b" -gt "$maior" ] && maior=$b
done
necessario=$((necessario + 4 * maior + 100000000))  # the output, its temporary copy, some slack
livre=$(($(df -Pk "$trabalho" | awk 'NR == 2 { print $4 }') * 1024))
if [ "$livre" -lt "$necessario" ]; then
  falhar "$trabalho has $((livre / 1000000)) MB free; this run needs up to $((necessario / 1000000)) MB (use -t)"
fi
if [ "$(df -PT "$trabalho" 2>/dev/null | awk 'NR == 2 { print $2 }')" = tmpfs ]; then
  echo "medir.sh: warning: $trabalho is in memory (tmpfs): the times leave out the disk" >&2
fi

saida=$trabalho/saida.txt
tempo=$trabalho/tempo.txt
registro=$trabalho/registro.txt
resultados=$trabalho/resultados.txt
anonima=$trabalho/anonima.txt
: >"$resultados"
trap 'rm -f "$saida" "$tempo" "$registro"' EXIT

# What the generator and fentravo-cli are given for a format: a complete merge merges its format's pairs.
gerado() { echo "${1%-completo}"; }
argumentos() { [ "$1" != "${1%-completo}" ] && echo "${1%-completo} --completo" || echo "$1"; }

# Generated pairs are kept; a pair made by another generator binary is made again.
id_gerador=$(cksum <"$gerador")
preparar_par() {
  local formato=$(gerado "$1") tamanho=$2
  local pasta=$trabalho/pares/$formato-$tamanho-s$semente
  if [ ! -f "$pasta/a.txt" ] || [ ! -f "$pasta/b.txt" ] || [ "$(cat "$pasta/gerador.id" 2>/dev/null)" != "$id_gerador" ]; then
    echo "generating $formato pair of 2 x $tamanho in $pasta ..." >&2
    rm -rf "$pasta"
    "$gerador" "$formato" --tamanho "$tamanho" --semente "$semente" --saida "$pasta" >&2
    echo "$id_gerador" >"$pasta/gerador.id"
  fi
  echo "$pasta"
}

# One timed run: wall time from bash's microsecond clock (the 10 ms of /usr/bin/time's %e are too
# coarse for cat on small files), peak resident memory and CPU time from /usr/bin/time; on a shared
# machine the CPU time shows what the wall time owes to other people's load. Each run starts with
# no dirty pages left by the one before, and with no output file. The "base" run times the launch
# of /usr/bin/time itself, which the report takes off the other two.
medir() {
  local programa=$1 formato=$2 tamanho=$3 pasta=$4 inicio fim
  rm -f "$saida"
  sync
  inicio=$EPOCHREALTIME
  if [ "$programa" = base ]; then
    /usr/bin/time -f "%M %U %S" -o "$tempo" true
  elif [ "$programa" = cat ]; then
    /usr/bin/time -f "%M %U %S" -o "$tempo" cat "$pasta/a.txt" "$pasta/b.txt" >"$saida" 2>"$registro" || return 1
  else
    # shellcheck disable=SC2046  # the format's words, split on purpose
    /usr/bin/time -f "%M %U %S" -o "$tempo" "$cli" $(argumentos "$formato") "$pasta/a.txt" "$pasta/b.txt" -o "$saida" \
      >"$registro" 2>&1 || return 1
  fi
  fim=$EPOCHREALTIME
  echo "$formato $tamanho $programa $(awk -v i="$inicio" -v f="$fim" 'BEGIN { printf "%.6f", f - i }')" \
    "$(tail -n 1 "$tempo" | awk '{ print $1, $2 + $3 }')" >>"$resultados"
}

# Runs a command and samples the peak of its anonymous memory (RssAnon in /proc: the heap and the
# like, without the page cache of the files it reads, which is the system's to reclaim) every few
# milliseconds; writes it, in kB, to $anonima. A peak shorter than the interval can be missed, so
# the run is not timed.
pico_anonimo() {
  local pid pico=0 nome valor
  "$@" &
  pid=$!
  while [ -r "/proc/$pid/status" ]; do
    valor=
    while read -r nome valor _; do [ "$nome" = RssAnon: ] && break; valor=; done <"/proc/$pid/status" 2>/dev/null
    [ -n "$valor" ] || break  # a process that has ended shows no memory
    ((valor > pico)) && pico=$valor
    sleep 0.002
  done
  wait "$pid"
  local codigo=$?
  echo "$pico" >"$anonima"
  return "$codigo"
}

houve_falha=0
carga_inicial=$(cut -d' ' -f1-3 /proc/loadavg)
for formato in $formatos; do
  for tamanho in "${tamanhos[@]}"; do
    pasta=$(preparar_par "$formato" "$tamanho")
    entrada=$(($(wc -c <"$pasta/a.txt") + $(wc -c <"$pasta/b.txt")))
    echo "$formato $tamanho entrada $entrada" >>"$resultados"
    echo "timing $formato 2 x $tamanho: $repeticoes timed runs each of cat and fentravo-cli ..." >&2
    # Warm the cache, and make sure fentravo-cli takes the pair before timing it; that run samples
    # the peak of its heap.
    cat "$pasta/a.txt" "$pasta/b.txt" >/dev/null
    rm -f "$saida"
    # shellcheck disable=SC2046
    if ! pico_anonimo "$cli" $(argumentos "$formato") "$pasta/a.txt" "$pasta/b.txt" -o "$saida" >"$registro" 2>&1; then
      echo "medir.sh: fentravo-cli $formato refused the generated pair $pasta:" >&2
      sed 's/^/  /' "$registro" >&2
      echo "$formato $tamanho falhou" >>"$resultados"
      houve_falha=1
      continue
    fi
    echo "$formato $tamanho anonima $(cat "$anonima")" >>"$resultados"
    for ((i = 1; i <= repeticoes; i++)); do
      medir base "$formato" "$tamanho" "$pasta"
      medir cat "$formato" "$tamanho" "$pasta" || falhar "cat failed on $pasta"
      medir fentravo "$formato" "$tamanho" "$pasta" || {
        echo "medir.sh: fentravo-cli $formato failed on run $i:" >&2
        sed 's/^/  /' "$registro" >&2
        houve_falha=1
        break
      }
    done
  done
done

# The report.
# The sources the binaries were built from, which need not be this script's checkout.
fontes=$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
fontes=${fontes:-$raiz}
if commit=$(git -C "$fontes" rev-parse --short HEAD 2>/dev/null); then
  [ -z "$(git -C "$fontes" status --porcelain -- common sped sintegra app cli 2>/dev/null)" ] ||
    commit="$commit with uncommitted changes"
else
  commit="unknown ($fontes is not a git checkout)"
fi
tipo_build=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
memoria=$(awk '/^MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo 2>/dev/null || true)
echo
echo "Fentravo benchmark, $(date '+%Y-%m-%d %H:%M')"
echo "machine:  ${cpu:-unknown CPU}, $(nproc) cores, ${memoria:-? GB} RAM, $(uname -sr)"
echo "disk:     $(df -PT "$trabalho" | awk 'NR == 2 { print $2 }') at $trabalho"
echo "load:     $carga_inicial at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end (1, 5, 15 min averages)"
echo "build:    $build (${tipo_build:-unknown type}) from $fontes, commit $commit"
echo "method:   timed runs: $repeticoes each of cat and fentravo-cli, alternately; warm cache; sync before each run; seed $semente"
awk -v formatos="$formatos" -v tamanhos="${tamanhos[*]}" '
  function mediana(lista,    v, n, i, j, t) {
    n = split(lista, v, " ")
    for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function Liquido(t) { return t - base > 0.0001 ? t - base : 0.0001 }
  function bytes(t,    m) {
    m = 1
    if (t ~ /[Kk]$/) m = 1e3; else if (t ~ /[Mm]$/) m = 1e6; else if (t ~ /[Gg]$/) m = 1e9
    if (m > 1) t = substr(t, 1, length(t) - 1)
    return t * m
  }
  $3 == "entrada" { entrada[$1, $2] = $4; next }
  $3 == "falhou"  { falhou[$1, $2] = 1; next }
  $3 == "anonima" { anonima[$1, $2] = $4; next }
  {
    chave = $1 SUBSEP $2 SUBSEP $3
    tempos[chave] = tempos[chave] " " $4
    cpus[chave] = cpus[chave] " " $6
    if ($5 > pico[chave]) pico[chave] = $5
  }
  END {
    nf = split(formatos, F, " "); nt = split(tamanhos, T, " ")
    # The launch of /usr/bin/time is no part of either program: its median is taken off both.
    for (i = 1; i <= nf; i++) for (j = 1; j <= nt; j++) todas = todas tempos[F[i], T[j], "base"]
    base = todas == "" ? 0 : mediana(todas)
    printf "          times less %.1f ms, the median launch of /usr/bin/time (measured alongside)\n\n", base * 1000
    printf "%-13s %-7s %9s  %-9s %9s %7s %8s %9s %8s %8s %8s\n", "format", "size", "inputs", "program", "median s", "x cat",
           "cpu s", "peak MB", "x inputs", "heap MB", "x inputs"
    for (i = 1; i <= nf; i++) for (j = 1; j <= nt; j++) {
      f = F[i]; t = T[j]; mb = entrada[f, t] / 1e6
      if (falhou[f, t]) { printf "%-13s %-7s %6.1f MB  fentravo-cli refused the pair\n", f, "2x" t, mb; continue }
      mc = Liquido(mediana(tempos[f, t, "cat"]))
      for (k = 1; k <= 2; k++) {
        p = k == 1 ? "cat" : "fentravo"
        if (tempos[f, t, p] == "") continue
        m = Liquido(mediana(tempos[f, t, p])); mediano[f, t, p] = m
        printf "%-13s %-7s %6.1f MB  %-9s %9.3f %7.2f %8.2f %9.1f %8.2f", f, "2x" t, mb, p, m, m / mc,
               mediana(cpus[f, t, p]), pico[f, t, p] / 1024, pico[f, t, p] * 1024 / entrada[f, t]
        if (p == "fentravo" && (f, t) in anonima)
          printf " %8.1f %8.2f", anonima[f, t] / 1024, anonima[f, t] * 1024 / entrada[f, t]
        printf "\n"
      }
    }
    print ""
    for (i = 1; i <= nf; i++) for (j = 1; j <= nt; j++) for (k = 1; k <= nt; k++) {
      f = F[i]; a = T[j]; b = T[k]
      if (bytes(b) != 10 * bytes(a) || mediano[f, a, "fentravo"] == "" || mediano[f, b, "fentravo"] == "") continue
      e = mediano[f, b, "fentravo"] / mediano[f, a, "fentravo"]
      printf "scaling %-13s 2x%s over 2x%s: fentravo-cli %.2f x the time (cat %.2f x); target <= 11: %s\n", f, b, a, e,
             mediano[f, b, "cat"] / mediano[f, a, "cat"], e <= 11 ? "met" : "MISSED"
    }
    grande = T[1]
    for (j = 2; j <= nt; j++) if (bytes(T[j]) > bytes(grande)) grande = T[j]
    for (i = 1; i <= nf; i++) {
      f = F[i]
      if (mediano[f, grande, "fentravo"] == "") continue
      rt = mediano[f, grande, "fentravo"] / mediano[f, grande, "cat"]
      rm = pico[f, grande, "fentravo"] * 1024 / entrada[f, grande]
      ra = anonima[f, grande] * 1024 / entrada[f, grande]
      printf "targets %-13s at 2x%s: time %.2f x cat (<= 2: %s), peak memory %.2f x inputs (<= 1.25: %s), heap %.2f x inputs (<= 0.25: %s)\n",
             f, grande, rt, rt <= 2 ? "met" : "MISSED", rm, rm <= 1.25 ? "met" : "MISSED", ra, ra <= 0.25 ? "met" : "MISSED"
    }
  }' "$resultados"

exit "$houve_falha"
