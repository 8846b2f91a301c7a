// The ECF group consolidation against the plain algorithm over two arbitrary files: the printer
// looked for from the first line of the list for each C400 line of file B, groups ended by
// scanning, stretches inserted into the middle of a vector (tests/sped/c400_plano.h).
// The indexed consolidation must give the same list line for line, or both must refuse the input.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sped/comum/linha_sped.h"
#include "tests/sped/lista_c400.h"
#include "tests/fuzz/apoio_fuzz.h"
#include "tests/sped/c400_plano.h"

namespace {

using fentravo::sped::plano::Plano;
using fentravo::sped::plano::Recusa;
using fentravo::sped::plano::V;

// Lists past this size cost the plain algorithm too long for a fuzzing run; they are not compared.
constexpr std::size_t kLimite = 4000;

V Linhas(const fentravo::ListaLinhas& lista) {
  V linhas;
  for (std::size_t i = 0; i < lista.size(); ++i) linhas.emplace_back(lista[i]);
  return linhas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace fentravo;
  const fuzz::Par par = fuzz::DividirEntrada(dados, tamanho);
  const ListaLinhas a = fuzz::ListaDeBytes(par.a, Origem::Dovrela);
  const ListaLinhas b = fuzz::ListaDeBytes(par.b, Origem::Morlanis);

  std::optional<V> plano;
  bool planoRecusou = false;
  try {
    plano = Plano(Linhas(a), Linhas(b), kLimite);
    if (!plano) return 0;
  } catch (const Recusa&) {
    planoRecusou = true;
  }
  std::optional<V> obtido;
  fuzz::ExecutarMesclagem(a, b, [&] { obtido = sped::ListaC400(a, b); });
  if (planoRecusou != !obtido.has_value())
    fuzz::Achado(planoRecusou ? "o algoritmo simples recusa uma linha curta que a consolidação aceitou"
                              : "a consolidação recusou uma entrada que o algoritmo simples aceita");
  if (!obtido) return 0;
  if (*obtido != *plano) {
    std::size_t i = 0;
    while (i < obtido->size() && i < plano->size() && (*obtido)[i] == (*plano)[i]) ++i;
    fuzz::Achado("a lista do C400 difere do algoritmo simples na linha " + std::to_string(i + 1) + " (" +
                 std::to_string(obtido->size()) + " linhas, esperadas " + std::to_string(plano->size()) + ")");
  }
  return 0;
}
