#pragma once
// The SINTEGRA merge: file A (Dovrela) and file B (Morlanis) into the unified file, in eleven
// stages by record type and a newly built totals record 90. A pure function of the two line lists.

#include <cstdint>

#include "common/lista_linhas.h"
#include "common/saida.h"

namespace fentravo::sintegra {

struct ResultadoSintegra {
  std::uint64_t linhas = 0;
};

// Throws ErroFentravo before writing anything when file A has no record 90.
ResultadoSintegra MesclarSintegra(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR,
                                  SaidaLinhas& saida);

}  // namespace fentravo::sintegra
