#pragma once
// The SPED Fiscal merge: file A (Dovrela) and file B (Morlanis) into the unified file, block by
// block. A pure function of the two line lists: it writes the unified lines to the output and
// never touches the file system or the user.

#include "common/lista_linhas.h"
#include "common/saida.h"

namespace fentravo::sped {

struct ResultadoSped {
  // The unified file holds an H005 line: the user is asked to check its total.
  bool avisoH005 = false;
  std::uint64_t linhas = 0;
};

ResultadoSped MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida);

// The message shown when the unified file is written.
std::string MensagemFinal(const ResultadoSped& resultado);

}  // namespace fentravo::sped
