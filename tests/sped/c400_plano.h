#pragma once
// The ECF group consolidation done the plain way: the printer looked for from the first line of the
// list for each C400 line of file B, groups ended by scanning, stretches inserted into the middle of
// a vector. The indexed consolidation must give the same list line for line; the tests and the
// fuzzing harness hold it against this.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/texto.h"
#include "sped/comum/linha_sped.h"

namespace fentravo::sped::plano {

using V = std::vector<std::string>;

// A line of file A with fewer fields than its rebuild reads.
struct Recusa {};

inline bool Eh(const std::string& linha, const char* tipo) {
  return linha.size() >= 6 && linha.compare(0, 6, std::string("|") + tipo + "|") == 0;
}

// File A's item codes (0200, before its 0990) that padding would make equal to another of them.
inline std::set<std::string> CodigosMantidos(const V& A) {
  std::map<std::string, std::set<std::string>> porPreenchido;
  for (const auto& l : A) {
    if (Eh(l, "0990")) break;
    if (!Eh(l, "0200")) continue;
    const Campos campos = DividirCampos(l);
    if (campos.size() > 2) porPreenchido[PreencherOitoZeros(campos[2])].emplace(campos[2]);
  }
  std::set<std::string> mantidos;
  for (const auto& [preenchido, codigos] : porPreenchido)
    if (codigos.size() > 1) mantidos.insert(codigos.begin(), codigos.end());
  return mantidos;
}

// The line from its fields 1 to n, the code field padded unless it is kept: "|" + f1 + "|" + ... +
// fn + "|".
inline std::string Reconstruida(const std::string& linha, std::size_t campo, std::size_t n,
                                const std::set<std::string>& mantidos = {}) {
  const Campos campos = DividirCampos(linha);
  if (campos.size() <= n) throw Recusa{};
  std::string r = "|";
  for (std::size_t k = 1; k <= n; ++k) {
    const bool preencher = k == campo && !mantidos.contains(std::string(campos[k]));
    r += preencher ? PreencherOitoZeros(campos[k]) : std::string(campos[k]);
    r += '|';
  }
  return r;
}

// Nothing when the list grows past limite lines (the plain algorithm is quadratic).
inline std::optional<V> Plano(const V& A, const V& B, std::size_t limite = SIZE_MAX) {
  auto temTipo = [](const std::string& l) {
    const auto p = l.find('|');
    return p != std::string::npos && p + 1 < l.size();
  };
  V L;
  const std::set<std::string> mantidos = CodigosMantidos(A);
  for (const auto& l : A) {
    if (Eh(l, "C990")) break;
    if (Eh(l, "C400") || Eh(l, "C405") || Eh(l, "C410") || Eh(l, "C420") || Eh(l, "C460") || Eh(l, "C490"))
      L.push_back(l);
    else if (Eh(l, "C425")) L.push_back(Reconstruida(l, 2, 7, mantidos));
    else if (Eh(l, "C470")) L.push_back(Reconstruida(l, 2, 11, mantidos));
    else if (Eh(l, "C495")) L.push_back(Reconstruida(l, 3, 15, mantidos));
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
        if (k == y + 1 ? (Eh(B[k], "C500") || Eh(B[k], "C990")) : (Eh(B[k], "C400") || Eh(B[k], "C500") || Eh(B[k], "C990")))
          break;
        L.insert(L.begin() + static_cast<std::ptrdiff_t>(destino++), B[k]);
        if (L.size() > limite) return std::nullopt;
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
      if (Eh(l, "C405") || Eh(l, "C410") || Eh(l, "C420") || Eh(l, "C425") || Eh(l, "C460") || Eh(l, "C470") || Eh(l, "C490"))
        L.push_back(l);
      if (Eh(l, "C500") || Eh(l, "C990") || (Eh(l, "C400") && l != c)) break;
      if (L.size() > limite) return std::nullopt;
    }
  }
  return L;
}

}  // namespace fentravo::sped::plano
