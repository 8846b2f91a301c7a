#pragma once
// The SINTEGRA merge: file A (Dovrela) and file B (Morlanis) into the unified file, in eleven
// stages by record type and a newly built totals record 90. A pure function of the two line lists.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/andamento.h"
#include "common/contagem.h"
#include "common/lista_linhas.h"
#include "common/relatorio.h"
#include "common/saida.h"

namespace fentravo::sintegra {

// Returns what it did, record type by record type, and what it noticed. Throws ErroFentravo before
// writing anything when file A has no record 90.
Relatorio MesclarSintegra(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                          Andamento& andamento);

class Entrada;
// The same over the two inputs read through once (Agrupamento::PorEtapa), with the tally that
// reading began.
Relatorio MesclarSintegra(Contagem& contagem, const Entrada& sArquivo_DV, const Entrada& sArquivo_MR,
                          SaidaLinhas& saida, Andamento& andamento);

// The record type of a line as the report names it: columns 1-2, or 1-3 for the subtyped records
// 60x and 61R. Empty for a line too short to have one.
std::string_view TipoParaRelatorio(std::string_view linha);

// The order of record types in a SINTEGRA file: by their number, the subtypes of 60 together.
bool AntesSintegra(std::string_view x, std::string_view y);

}  // namespace fentravo::sintegra
