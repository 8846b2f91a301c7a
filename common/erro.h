#pragma once
// The one error type of the system: it says which file, which line and what is wrong, in words a
// reseller understands. Every message is worded here, once.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace fentravo {

// Which of the two input files a line came from.
enum class Origem { Dovrela, Morlanis };

// "Dovrela" or "Morlanis".
const char* NomeProduto(Origem origem);

class ErroFentravo : public std::runtime_error {
 public:
  explicit ErroFentravo(const std::string& mensagem) : std::runtime_error(mensagem) {}
  ErroFentravo(const std::string& mensagem, std::string caminho, std::size_t linha)
      : std::runtime_error(mensagem), caminho_(std::move(caminho)), linha_(linha) {}

  // The path of the file concerned, empty when none.
  const std::string& caminho() const noexcept { return caminho_; }
  // The 1-based line number, 0 when the error is not about one line.
  std::size_t linha() const noexcept { return linha_; }

 private:
  std::string caminho_;
  std::size_t linha_ = 0;
};

// Text taken from an input file (Windows-1252) as UTF-8, to be quoted inside a message.
std::string Utf8De1252(std::string_view texto);

// A line of an input file that the merge cannot use. registro is text of the file (Windows-1252).
ErroFentravo ErroNaLinha(Origem origem, const std::string& caminho, std::size_t numeroLinha,
                         std::string_view registro, const std::string& problema);

// An input file as a whole that cannot be used (empty, unreadable, too large...).
ErroFentravo ErroNoArquivo(Origem origem, const std::string& caminho, const std::string& problema);

// A failure of the system while reading or writing a file: the action, the path and the reason.
ErroFentravo ErroDoSistema(const std::string& acao, const std::string& caminho, std::error_code motivo);

}  // namespace fentravo
