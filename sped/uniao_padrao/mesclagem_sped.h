#pragma once
// The SPED Fiscal merge: file A (Dovrela) and file B (Morlanis) into the unified file, block by
// block, in two steps: both inputs are read through first (what the pair's checks and the stages
// need is noted then), and the unified file is written after, each stage reading again by number
// the lines it takes. Memory holds what the merge must remember (the line types, the keys, the
// tally), never the files. It writes the unified lines to the output and never touches the user.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/andamento.h"
#include "common/contagem.h"
#include "common/leitor_linhas.h"
#include "common/linhas_numeradas.h"
#include "common/lista_linhas.h"
#include "common/memoria.h"
#include "common/relatorio.h"
#include "common/saida.h"
#include "sped/comum/relatorio_sped.h"
#include "sped/uniao_padrao/tipos_sped.h"

namespace fentravo::sped {

// An input read through once: its lines' types, and what the merge and its report need of it.
// Afterwards the stages read its lines again by number.
class EntradaSped {
 public:
  // Progress, when asked for, is the bytes read of the file.
  EntradaSped(LeitorLinhas leitor, Contagem& contagem, Andamento* andamento = nullptr);

  // Line i (0-based) again; the view lasts until the next line read from this input.
  std::string_view operator[](std::size_t i) { return linhas_.Linha(static_cast<std::uint32_t>(i)); }
  std::size_t size() const { return linhas_.size(); }
  const IndiceTipos& tipos() const { return tipos_; }
  Origem origem() const { return linhas_.origem(); }
  const std::string& caminho() const { return linhas_.caminho(); }
  std::uint64_t tamanho() const { return linhas_.leitor().tamanho(); }
  // The error for line i (0-based), worded for the user.
  ErroFentravo ErroNaLinha(std::size_t i, std::string_view registro, const std::string& problema) const {
    return linhas_.ErroNaLinha(i, registro, problema);
  }

  // COD_VER of the first 0000 line as written; empty without one or without field 2.
  const std::string& versao() const { return versao_; }
  // The first and last dates (AAAAMMDD) of the invoices (C100) and reductions Z (C405), for the report.
  const std::string& primeiraData() const { return primeiraData_; }
  const std::string& ultimaData() const { return ultimaData_; }
  // The same of every document that orders the two files, for the check that they are not swapped.
  const DatasDosDocumentosDatados& datados() const { return datados_; }
  // File A's item codes (0200) before its first 0990, in file order; empty for file B.
  const std::vector<std::string_view>& codigosDeItens() const { return codigosDeItens_; }

 private:
  LinhasNumeradas linhas_;
  IndiceTipos tipos_;
  std::string versao_;
  std::string primeiraData_, ultimaData_;
  DatasDosDocumentosDatados datados_;
  std::vector<std::string_view> codigosDeItens_;  // in textos_
  ArenaTexto textos_;
};

class UniaoSped {
 public:
  // Reads both files through; progress, when asked for, is the bytes read of each.
  UniaoSped(LeitorLinhas sArquivo_DV, LeitorLinhas sArquivo_MR, Andamento* andamento = nullptr);

  const EntradaSped& A() const { return A_; }
  const EntradaSped& B() const { return B_; }

  // Writes the unified file; once. Returns what it did, record type by record type, and what it
  // noticed. Throws ErroFentravo naming the file when an input changed since it was read.
  Relatorio Escrever(SaidaLinhas& saida, Andamento& andamento);

 private:
  Contagem contagem_;  // before the inputs: reading them tallies them
  EntradaSped A_;
  EntradaSped B_;
};

// The same merge of two line lists in memory.
Relatorio MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                      Andamento& andamento);

}  // namespace fentravo::sped
