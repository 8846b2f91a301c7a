#pragma once
// A SINTEGRA merge of two files, default or complete, in two steps: both inputs are read through
// first (what the pair's checks need is noted then), and the unified file is written after, from
// the stretches of the inputs read again. Memory holds what the merge must remember (keys, the
// tally, where the stretches are), never the files.

#include "common/andamento.h"
#include "common/contagem.h"
#include "common/leitor_linhas.h"
#include "common/relatorio.h"
#include "common/saida.h"
#include "sintegra/entrada_sintegra.h"

namespace fentravo::sintegra {

class UniaoSintegra {
 public:
  // Reads both files through; progress, when asked for, is the bytes read of each. The readers
  // must outlive this.
  UniaoSintegra(LeitorLinhas& sArquivo_DV, LeitorLinhas& sArquivo_MR, bool completo, Andamento* andamento = nullptr);

  const Entrada& A() const { return A_; }
  const Entrada& B() const { return B_; }

  // Writes the unified file; once. Returns what it did, record type by record type, and what it
  // noticed. Throws ErroFentravo before writing anything when file A has no record 90, and naming
  // the file when an input changed since it was read.
  Relatorio Escrever(SaidaLinhas& saida, Andamento& andamento);

 private:
  bool completo_;
  Contagem contagem_;  // before the inputs: reading them tallies them
  Entrada A_;
  Entrada B_;
};

}  // namespace fentravo::sintegra
