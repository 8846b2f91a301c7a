#pragma once
// The SPED Fiscal merge: file A (Dovrela) and file B (Morlanis) into the unified file, block by
// block. A pure function of the two line lists: it writes the unified lines to the output and
// never touches the file system or the user.

#include <string>
#include <string_view>
#include <vector>

#include "common/andamento.h"
#include "common/lista_linhas.h"
#include "common/relatorio.h"
#include "common/saida.h"

namespace fentravo::sped {

// Returns what it did, record type by record type, and what it noticed.
Relatorio MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                      Andamento& andamento);

}  // namespace fentravo::sped
