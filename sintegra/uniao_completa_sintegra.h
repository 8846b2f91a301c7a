#pragma once
// The complete SINTEGRA merge ("união completa"): every record of file A (Dovrela) and file B
// (Morlanis) in the order of the national layout, each record once per key, file A's product codes
// rebuilt, and records 90 counting every type written. A pure function of the two line lists beside
// MesclarSintegra, with the layout facts from sintegra/leiaute_sintegra.

#include "common/andamento.h"
#include "common/contagem.h"
#include "common/lista_linhas.h"
#include "common/relatorio.h"
#include "common/saida.h"

namespace fentravo::sintegra {

// Returns what it did, record type by record type, and what it noticed. Throws ErroFentravo before
// writing anything when file A has no record 90.
Relatorio UnirSintegraCompleto(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                               Andamento& andamento);

class Entrada;
// The same over the two inputs read through once (Agrupamento::PorGrupoDoLeiaute), with the tally
// that reading began.
Relatorio UnirSintegraCompleto(Contagem& contagem, const Entrada& sArquivo_DV, const Entrada& sArquivo_MR,
                               SaidaLinhas& saida, Andamento& andamento);

}  // namespace fentravo::sintegra
