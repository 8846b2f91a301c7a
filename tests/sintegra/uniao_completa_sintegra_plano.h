#pragma once
// The complete SINTEGRA merge done the obvious way: both files' lines of known types in one list,
// file A's first, file A's product codes rebuilt; a stable sort by the type's group; then each
// line kept unless a line of the other file with its key was kept before it (a scan of what was
// kept); then records 90 counted from the kept lines. Slow and plain; the merge must agree with it
// line for line.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/texto.h"
#include "sintegra/leiaute_sintegra.h"
#include "sintegra/mesclagem_sintegra.h"

namespace fentravo::sintegra::plano_completo {

using V = std::vector<std::string>;

inline std::string Cols(const std::string& linha, std::size_t inicio, std::size_t quantidade) {
  if (inicio == 0 || inicio > linha.size()) return {};
  return linha.substr(inicio - 1, quantidade);
}

struct Linha {
  std::string texto;
  std::size_t registro;  // place in the table
  bool deB;
};

inline std::vector<std::string> Chave(const Linha& l) {
  const RegistroSintegra& r = RegistrosSintegra()[l.registro];
  if (r.chaveLinhaInteira) return {l.texto};
  std::vector<std::string> partes;
  for (const Faixa& f : r.chave)
    if (f.quantidade) partes.push_back(Cols(l.texto, f.inicio, f.quantidade));
  return partes;
}

inline V Unir(const V& a, const V& b) {
  std::vector<Linha> todas;
  for (const bool deB : {false, true}) {
    for (const std::string& linha : deB ? b : a) {
      const int r = ProcurarRegistroSintegra(TipoParaRelatorio(linha));
      if (r < 0) continue;
      const RegistroSintegra& d = RegistrosSintegra()[static_cast<std::size_t>(r)];
      if (deB && d.soDoDovrela) continue;
      std::string texto = linha;
      if (!deB && d.colunaCodigo) {
        const std::size_t k = d.colunaCodigo;
        const bool branco = Cols(linha, k, 14) == std::string(14, ' ');
        texto = d.codigoEmBrancoMantido && branco
                    ? Cols(linha, 1, 126)
                    : Cols(linha, 1, k - 1) + "0" + Cols(linha, k, 13) + Cols(linha, k + 14, 126 - (k + 13));
      }
      todas.push_back({texto, static_cast<std::size_t>(r), deB});
    }
  }
  std::stable_sort(todas.begin(), todas.end(), [](const Linha& x, const Linha& y) {
    return RegistrosSintegra()[x.registro].grupo < RegistrosSintegra()[y.registro].grupo;
  });

  std::vector<Linha> mantidas;
  for (const Linha& l : todas) {
    bool deixada = false;
    for (const Linha& m : mantidas) {
      if (RegistrosSintegra()[m.registro].grupo == RegistrosSintegra()[l.registro].grupo && m.registro == l.registro &&
          Chave(m) == Chave(l)) {
        deixada = m.deB != l.deB;
        break;
      }
    }
    if (!deixada) mantidas.push_back(l);
  }

  V saida;
  std::vector<std::pair<std::string, std::uint64_t>> pares;
  for (const Linha& l : mantidas) {
    saida.push_back(l.texto);
    const std::string tipo(RegistrosSintegra()[l.registro].totalizado);
    if (tipo.empty()) continue;
    auto par = std::find_if(pares.begin(), pares.end(), [&](const auto& p) { return p.first == tipo; });
    if (par == pares.end()) pares.push_back({tipo, 1});
    else ++par->second;
  }
  std::string prefixo;
  for (const std::string& linha : a)
    if (linha.rfind("90", 0) == 0) {
      prefixo = Cols(linha, 1, 30);
      break;
    }
  const std::size_t registros90 = pares.size() / 9 + 1;
  pares.push_back({"99", saida.size() + registros90});
  for (std::size_t r = 0; r < registros90; ++r) {
    std::string linha = prefixo;
    for (std::size_t k = 9 * r; k < pares.size() && k < 9 * r + 9; ++k)
      linha += pares[k].first + PreencherOitoZeros(std::to_string(pares[k].second));
    linha.resize(prefixo.size() + 95, ' ');
    saida.push_back(linha + std::to_string(registros90));
  }
  return saida;
}

}  // namespace fentravo::sintegra::plano_completo
