#pragma once
// The result of a run in the forms people and scripts read: the report as an aligned text (printed
// by fentravo-cli --relatorio, copied and saved from the windows) and the whole result as JSON.

#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include "app/uniao.h"

namespace fentravo {

// The messages of a result as one text, a line apart, their paragraphs a blank line apart.
std::string TextoDasMensagens(const Resultado& resultado);

// The whole report: the message, the unified file, the documents of each file, the warnings and
// the table. UTF-8, lines ending with "\n".
std::string TextoRelatorio(const Pedido& pedido, const Resultado& resultado);

// One JSON object: {"desfecho", "mensagem", "avisos", "saida", "linhas", "documentos", "registros",
// "erro"...}; "erro" is null when the file was written.
std::string JsonResultado(const Pedido& pedido, const Resultado& resultado);

// Where the windows save the report: beside the unified file, named after it.
std::string CaminhoRelatorio(const std::string& saida);

// "Relatório salvo em CAMINHO.", what the windows say once it is written.
std::string RelatorioSalvoEm(const std::string& caminho);

// Writes the report's text there as UTF-8 with a byte-order mark and CR LF line ends, so that any
// Windows editor shows its accents; atomically, like the unified file. Throws ErroFentravo.
void GravarRelatorio(const std::string& caminho, const std::string& texto);

// The report's table: the column headers, then a row per record type, its type and its numbers
// in the order of the headers after the first. The text report, and the windows' tables, from here.
inline constexpr const char* kColunasRelatorio[] = {"Registro",   "No Dovrela",  "No Morlanis",
                                                    "Do Dovrela", "Do Morlanis", "Repetidos",
                                                    "Não unidos", "Recontados",  "Gerados"};
using NumerosRelatorio = std::array<std::int64_t, std::size(kColunasRelatorio) - 1>;
// The column after the numbers: why lines of the type were not carried, when some were not.
inline constexpr const char* kColunaMotivo = "Motivo";
// What the columns count, a sentence each, under the table wherever it is shown.
inline constexpr const char* kLegendaRelatorio[] = {
    "No Dovrela, No Morlanis: as linhas de cada arquivo.",
    "Do Dovrela, Do Morlanis: as linhas de cada arquivo gravadas no arquivo unificado.",
    "Repetidos: linhas deixadas de fora porque o arquivo unificado já tem o mesmo registro.",
    "Não unidos: linhas que não foram levadas ao arquivo unificado (o motivo está na coluna Motivo).",
    "Recontados: linhas de abertura, de encerramento e de contagem, que a união escreve de novo com as "
    "contagens do arquivo unificado.",
    "Gerados: linhas que a união montou e que não estão em nenhum dos arquivos."};
NumerosRelatorio NumerosDaLinha(const LinhaRelatorio& linha);

// "Documentos: 4 do Dovrela, 6 do Morlanis. Linhas do arquivo unificado: 12.", as the result
// windows say it.
std::string ResumoDoArquivo(const Relatorio& relatorio);

}  // namespace fentravo
