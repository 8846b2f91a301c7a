#pragma once
// The tally a merge keeps while it runs, by record type: how many lines each input holds, how many
// are written from each and how many the merge builds, how many are dropped as repeats. Every count
// the unified file carries (block closings, block 9, record 90) is read from it, so that no count
// can drift from the lines written, and the report is made from it at the end.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/erro.h"
#include "common/relatorio.h"

namespace fentravo {

// Where a written line comes from.
enum class Fonte : std::uint8_t { A, B, Gerada };

struct ContagemTipo {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  std::uint64_t deA = 0;
  std::uint64_t deB = 0;
  std::uint64_t gerados = 0;
  std::uint64_t repetidos = 0;
  std::uint64_t cortados = 0;  // lines of file A written with fields left out
  std::uint64_t Escritas() const { return deA + deB + gerados; }
};

class Contagem {
 public:
  Contagem();

  // The counters of a type, created at zero when new.
  ContagemTipo& operator[](std::string_view tipo);
  // The counters of a type, or nullptr when nothing of it was counted.
  const ContagemTipo* Procurar(std::string_view tipo) const;

  void Entrada(std::string_view tipo, Origem origem, std::uint64_t linhas = 1) {
    (origem == Origem::Dovrela ? (*this)[tipo].a : (*this)[tipo].b) += linhas;
  }
  void Escrita(std::string_view tipo, Fonte fonte, std::uint64_t linhas = 1) {
    ContagemTipo& c = (*this)[tipo];
    (fonte == Fonte::A ? c.deA : fonte == Fonte::B ? c.deB : c.gerados) += linhas;
    linhas_ += linhas;
  }
  void Repetida(std::string_view tipo) { ++(*this)[tipo].repetidos; }

  // Lines written of one type, and in all.
  std::uint64_t Escritas(std::string_view tipo) const {
    const ContagemTipo* c = Procurar(tipo);
    return c ? c->Escritas() : 0;
  }
  std::uint64_t Linhas() const { return linhas_; }

  // Every type counted, in no particular order.
  std::vector<std::pair<std::string, ContagemTipo>> Tipos() const;

  // The report's rows, ordered by `antes`. The lines of the types in `recontados` are counted as
  // written anew; every other line that was neither written nor a repeat is "not carried", with
  // `motivo` as its reason.
  template <class Antes, class Motivo>
  std::vector<LinhaRelatorio> Registros(Antes antes, const std::vector<std::string_view>& recontados, Motivo motivo) const;

 private:
  // Types of up to seven bytes (all but malformed lines) live in an open-addressing table keyed by
  // their bytes and length; longer ones aside. The table holds only keys and places: a merge starts
  // one per call, and its counters are made as types appear, where they stay when the table grows.
  struct Casa {
    std::uint64_t chave;     // 0: free
    std::uint32_t contagem;  // place in contagens_
  };
  static std::uint64_t Chave(std::string_view tipo);
  void Crescer();

  std::vector<Casa> casas_;
  std::deque<ContagemTipo> contagens_;
  std::size_t usadas_ = 0;
  std::map<std::string, ContagemTipo, std::less<>> longos_;
  std::uint64_t ultimaChave_ = 0;  // the type asked for last, found in the table, and its place
  std::uint32_t ultima_ = 0;
  std::uint64_t linhas_ = 0;
};

template <class Antes, class Motivo>
std::vector<LinhaRelatorio> Contagem::Registros(Antes antes, const std::vector<std::string_view>& recontados,
                                                Motivo motivo) const {
  const std::vector<std::pair<std::string, ContagemTipo>> tipos = Tipos();
  std::vector<LinhaRelatorio> linhas;
  linhas.reserve(tipos.size());
  for (const auto& [tipo, c] : tipos) {
    LinhaRelatorio l;
    l.tipo = Citar(tipo);  // text of the file: a reader sees it as UTF-8, its control characters hidden
    l.a = c.a;
    l.b = c.b;
    l.deA = c.deA;
    l.deB = c.deB;
    l.gerados = c.gerados;
    l.repetidos = c.repetidos;
    l.cortados = c.cortados;
    for (std::string_view r : recontados)
      if (r == tipo) l.recontados = c.a + c.b - c.deA - c.deB - c.repetidos;
    l.naoUnidos = static_cast<std::int64_t>(c.a + c.b) -
                  static_cast<std::int64_t>(c.deA + c.deB + c.repetidos + l.recontados);
    if (l.naoUnidos != 0) l.motivo = motivo(l.tipo);
    linhas.push_back(std::move(l));
  }
  std::sort(linhas.begin(), linhas.end(),
            [&](const LinhaRelatorio& x, const LinhaRelatorio& y) { return antes(x.tipo, y.tipo); });
  return linhas;
}

}  // namespace fentravo
