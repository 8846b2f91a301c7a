#pragma once
// The result of a run in the forms people and scripts read: the report as an aligned text (printed
// by fentravo-cli --relatorio, copied and saved from the windows) and the whole result as JSON.

#include <string>

#include "app/uniao.h"

namespace fentravo {

// The report's table alone: one row per record type, a row of totals, columns aligned.
std::string TabelaRelatorio(const Relatorio& relatorio);

// The whole report: the message, the unified file, the documents of each file, the warnings and
// the table. UTF-8, lines ending with "\n".
std::string TextoRelatorio(const Pedido& pedido, const Resultado& resultado);

// One JSON object: {"desfecho", "mensagem", "avisos", "saida", "linhas", "documentos", "registros",
// "erro"...}; "erro" is null when the file was written.
std::string JsonResultado(const Pedido& pedido, const Resultado& resultado);

// Where the windows save the report: beside the unified file, named after it.
std::string CaminhoRelatorio(const std::string& saida);

// Writes the report's text there as UTF-8 with a byte-order mark and CR LF line ends, so that any
// Windows editor shows its accents; atomically, like the unified file. Throws ErroFentravo.
void GravarRelatorio(const std::string& caminho, const std::string& texto);

// The column headers and the numbers of one row, as the windows show the table.
inline constexpr const char* kColunasRelatorio[] = {"Registro",  "No Dovrela", "No Morlanis",
                                                    "Do Dovrela", "Do Morlanis", "Repetidos",
                                                    "Não unidos", "Recontados", "Gerados"};

}  // namespace fentravo
