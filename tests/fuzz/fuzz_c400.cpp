// The ECF group consolidation against the plain algorithm over two arbitrary files: the printer
// looked for from the first line of the list for each C400 line of file B, groups ended by
// scanning, stretches inserted into the middle of a vector (as tests/sped/c400_test.cpp has it).
// The indexed consolidation must give the same list line for line, or both must refuse the input.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sped/linha_sped.h"
#include "sped/mesclagem_interna.h"
#include "tests/fuzz/apoio_fuzz.h"

namespace {

using V = std::vector<std::string>;
using fentravo::sped::Campos;

struct Recusa {};

bool Eh(const std::string& linha, const char* tipo) {
  return linha.size() >= 6 && linha.compare(0, 6, std::string("|") + tipo + "|") == 0;
}

std::string Reconstruida(const std::string& linha, std::size_t campo, std::size_t n) {
  Campos campos = fentravo::sped::DividirCampos(linha);
  if (campos.size() <= n) throw Recusa{};
  const std::string codigo = fentravo::sped::CodigoItemPreenchido(campos[campo]);
  campos[campo] = codigo;
  return fentravo::sped::LinhaReconstruida(campos, n);
}

// Lists past this size cost the plain algorithm too long for a fuzzing run; they are not compared.
constexpr std::size_t kLimite = 4000;

std::optional<V> Plano(const V& A, const V& B) {
  auto temTipo = [](const std::string& l) {
    const auto p = l.find('|');
    return p != std::string::npos && p + 1 < l.size();
  };
  V L;
  for (const auto& l : A) {
    if (Eh(l, "C990")) break;
    if (Eh(l, "C400") || Eh(l, "C405") || Eh(l, "C410") || Eh(l, "C420") || Eh(l, "C460") || Eh(l, "C490"))
      L.push_back(l);
    else if (Eh(l, "C425")) L.push_back(Reconstruida(l, 2, 7));
    else if (Eh(l, "C470")) L.push_back(Reconstruida(l, 2, 11));
    else if (Eh(l, "C495")) L.push_back(Reconstruida(l, 3, 15));
  }
  bool bAchouIF = false;
  for (std::size_t y = 0; y < B.size(); ++y) {
    if (!Eh(B[y], "C400")) continue;
    const std::size_t n = L.size();
    for (std::size_t j = 0; j < n; ++j) {
      if (Eh(L[j], "C400") && L[j] == B[y]) bAchouIF = true;
      if (!bAchouIF) continue;
      const std::size_t iPos = j + 1;
      const bool fim = iPos >= L.size() || (Eh(L[j], "C490") && (Eh(L[iPos], "C400") || Eh(L[iPos], "C990")));
      if (!fim) continue;
      std::size_t destino = iPos;
      for (std::size_t k = y + 1; k < B.size(); ++k) {
        if (!temTipo(B[k])) continue;
        if (k == y + 1 ? (Eh(B[k], "C500") || Eh(B[k], "C990"))
                       : (Eh(B[k], "C400") || Eh(B[k], "C500") || Eh(B[k], "C990")))
          break;
        L.insert(L.begin() + static_cast<std::ptrdiff_t>(destino++), B[k]);
        if (L.size() > kLimite) return std::nullopt;
      }
      bAchouIF = false;
    }
  }
  V coletadas;
  for (const auto& l : B) {
    if (Eh(l, "C500") || Eh(l, "C990")) break;
    if (Eh(l, "C400")) coletadas.push_back(l);
  }
  for (auto& c : coletadas)
    for (const auto& l : L)
      if (c == l) c += "E";
  for (const auto& c : coletadas) {
    if (c.back() == 'E') continue;
    bool achou = false;
    for (const auto& l : B) {
      if (l == c) {
        achou = true;
        L.push_back(l);
      }
      if (!achou) continue;
      if (Eh(l, "C405") || Eh(l, "C410") || Eh(l, "C420") || Eh(l, "C425") || Eh(l, "C460") || Eh(l, "C470") ||
          Eh(l, "C490"))
        L.push_back(l);
      if (Eh(l, "C500") || Eh(l, "C990") || (Eh(l, "C400") && l != c)) break;
      if (L.size() > kLimite) return std::nullopt;
    }
  }
  return L;
}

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
    plano = Plano(Linhas(a), Linhas(b));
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
