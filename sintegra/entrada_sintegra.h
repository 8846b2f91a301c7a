#pragma once
// What both SINTEGRA merges do with their inputs before and after merging: each input classified
// once (tallied, its findings noted), the prefix of record 90 taken from file A, and the report made
// from the tally.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/contagem.h"
#include "common/lista_linhas.h"
#include "common/memoria.h"
#include "common/relatorio.h"
#include "sintegra/registro_sintegra.h"

namespace fentravo::sintegra {

// An input classified once: every stage reads the byte of each line instead of the line.
class Entrada {
 public:
  Entrada(const ListaLinhas& lista, Contagem& contagem);

  std::size_t size() const { return lista_.size(); }
  TipoRegistro operator()(std::size_t i) const { return static_cast<TipoRegistro>(tipos_[i]); }
  std::string_view operator[](std::size_t i) const { return lista_[i]; }
  const ListaLinhas& lista() const { return lista_; }
  Fonte fonte() const { return lista_.origem() == Origem::Dovrela ? Fonte::A : Fonte::B; }
  std::uint64_t semTipo() const { return semTipo_; }
  std::uint64_t foraDaLargura() const { return foraDaLargura_; }
  const std::string& primeiraData() const { return primeiraData_; }
  const std::string& ultimaData() const { return ultimaData_; }

 private:
  const ListaLinhas& lista_;
  VetorGrande<std::uint8_t> tipos_;
  std::uint64_t semTipo_ = 0;
  std::uint64_t foraDaLargura_ = 0;
  std::string primeiraData_, ultimaData_;
};

// Columns 1-30 of file A's first record 90, which the unified file's record 90 begins with. Throws
// ErroFentravo when file A has none.
std::string_view PrefixoRegistro90(const Entrada& sArquivo_DV);

// The report of a SINTEGRA merge: the tally by type (record 90 written anew), the documents of
// each file, the findings of both inputs; motivo says why the lines of a type were not carried.
Relatorio RelatorioSintegra(const Contagem& contagem, const Entrada& a, const Entrada& b,
                            const std::function<std::string(std::string_view)>& motivo);

}  // namespace fentravo::sintegra
