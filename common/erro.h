#pragma once
// The one error type of the system: it says what went wrong, in which file and on which line, in
// words a reseller understands, and carries the same facts apart for a program to read. Every
// message is worded here, once.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace fentravo {

// Which of the two input files a line came from.
enum class Origem { Dovrela, Morlanis };

// "Dovrela" or "Morlanis".
const char* NomeProduto(Origem origem);

enum class TipoErro {
  CaminhoVazio,      // a path box left empty
  AssinaturaErrada,  // a file does not begin like the chosen format
  ArquivoVazio,
  ArquivoIlegivel,    // cannot be opened or read; the system's reason is in the message
  ArquivoInvalido,    // an input as a whole that the merge cannot use (too large, no record 90...)
  SaidaIgualEntrada,  // the output would replace an input
  ArquivosIguais,     // the same file twice, or identical contents
  EmpresasDiferentes,
  PeriodosDiferentes,
  PeriodoIncompleto,  // the two periods together are not one whole month
  ArquivosTrocados,   // every document of file A is later than every one of file B
  LinhaInvalida,      // a line the merge cannot use
  Gravacao,           // the output cannot be written
  Memoria,
  Cancelado,
  Inesperado,  // a fault of the program itself, caught before it could end it
};

class ErroFentravo : public std::runtime_error {
 public:
  ErroFentravo(TipoErro tipo, const std::string& mensagem, std::optional<Origem> origem = std::nullopt,
               std::string caminho = {}, std::size_t linha = 0, std::string registro = {})
      : std::runtime_error(mensagem),
        tipo_(tipo),
        origem_(origem),
        caminho_(std::move(caminho)),
        linha_(linha),
        registro_(std::move(registro)) {}

  TipoErro tipo() const noexcept { return tipo_; }
  // The input concerned, when the error is about one.
  std::optional<Origem> origem() const noexcept { return origem_; }
  // The path of the file concerned (an input or the output), empty when none.
  const std::string& caminho() const noexcept { return caminho_; }
  // The 1-based line number, 0 when the error is not about one line.
  std::size_t linha() const noexcept { return linha_; }
  // The record type of that line, as UTF-8; empty when none.
  const std::string& registro() const noexcept { return registro_; }

 private:
  TipoErro tipo_;
  std::optional<Origem> origem_;
  std::string caminho_;
  std::size_t linha_ = 0;
  std::string registro_;
};

// Text taken from an input file (Windows-1252) as UTF-8.
std::string Utf8De1252(std::string_view texto);

// The same, to be quoted inside a message: control characters become "?".
std::string Citar(std::string_view texto);

// "Arquivo gerado no Dovrela (a.txt)": how every message names an input.
std::string DescricaoArquivo(Origem origem, const std::string& caminho);

// A line of an input file that the merge cannot use. registro is text of the file (Windows-1252).
ErroFentravo ErroNaLinha(Origem origem, const std::string& caminho, std::size_t numeroLinha, std::string_view registro,
                         const std::string& problema);

// An input file as a whole that cannot be used.
ErroFentravo ErroNoArquivo(TipoErro tipo, Origem origem, const std::string& caminho, const std::string& problema);

// A failure of the system while reading or writing a file: the action, the path and the reason.
ErroFentravo ErroDoSistema(TipoErro tipo, const std::string& acao, const std::string& caminho, std::error_code motivo,
                           std::optional<Origem> origem = std::nullopt);

// The system's reason, in Portuguese where the system does not speak it itself.
std::string MotivoDoSistema(std::error_code motivo);

}  // namespace fentravo
