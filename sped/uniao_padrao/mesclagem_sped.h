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

// The records that stand for one document each, for the report's count of documents.
inline constexpr std::string_view kDocumentosSped[] = {"C100", "C350", "C405", "C500", "D100", "D500"};

// Widens [primeira, ultima] (AAAAMMDD) with the date of an invoice (C100 DT_DOC) or a reduction Z
// (C405 DT_DOC), written DDMMAAAA; other lines, and dates that do not read, are passed over.
void RegistrarDataDoDocumento(std::string_view linha, std::string& primeira, std::string& ultima);

// Returns what it did, record type by record type, and what it noticed.
Relatorio MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                      Andamento& andamento);

}  // namespace fentravo::sped
