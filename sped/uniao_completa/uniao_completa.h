#pragma once
// The complete SPED merge ("união completa"): every record of file A (Dovrela) and file B
// (Morlanis) through 9999, in the layout's order and hierarchy, each register and document once,
// the periodic groups of one period made one, every count from the lines written. A pure function
// of the two inputs beside MesclarSped: it writes the unified lines to the output and never
// touches the file system or the user but to read its inputs.

#include <memory>
#include <string_view>

#include "common/andamento.h"
#include "common/leitor_linhas.h"
#include "common/lista_linhas.h"
#include "common/relatorio.h"
#include "common/saida.h"
#include "sped/comum/arvore_sped.h"

namespace fentravo::sped {

namespace completa {
struct Entradas;
}

// The merge of two files that it does not hold: each is read through once, then its lines are read
// again by number as the unified file is written.
class UniaoSpedCompleta {
 public:
  // Reads both files through; progress, when asked for, is the bytes read of each.
  UniaoSpedCompleta(LeitorLinhas sArquivo_DV, LeitorLinhas sArquivo_MR, Andamento* andamento = nullptr);
  UniaoSpedCompleta(UniaoSpedCompleta&&) noexcept;
  ~UniaoSpedCompleta();

  // Each input as read through: its path, and the dates of its documents that order the pair.
  const ArvoreSped& A() const;
  const ArvoreSped& B() const;

  // Writes the unified file; once. Returns what it did, record type by record type, and what it
  // noticed in the inputs. Throws ErroFentravo (file, line, record) for an amount it must add up and
  // cannot read, and naming the file when an input changed since it was read.
  Relatorio Escrever(SaidaLinhas& saida, Andamento& andamento);

 private:
  std::unique_ptr<completa::Entradas> entradas_;
};

// The same of two files in memory.
Relatorio UnirSpedCompleto(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                           Andamento& andamento);

}  // namespace fentravo::sped
