#pragma once
// The complete SPED merge ("união completa"): every record of file A (Dovrela) and file B
// (Morlanis) through 9999, in the layout's order and hierarchy, each register and document once,
// the periodic groups of one period made one, every count from the lines written. A pure function
// of the two line lists beside MesclarSped: it writes the unified lines to the output and never
// touches the file system or the user.

#include "common/andamento.h"
#include "common/lista_linhas.h"
#include "common/relatorio.h"
#include "common/saida.h"

namespace fentravo::sped {

// Returns what it did, record type by record type, and what it noticed in the inputs. Throws
// ErroFentravo (file, line, record) for an amount it must add up and cannot read.
Relatorio UnirSpedCompleto(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                           Andamento& andamento);

}  // namespace fentravo::sped
