#include "common/erro.h"

#include "common/windows1252.h"

namespace fentravo {

const char* NomeProduto(Origem origem) { return origem == Origem::Dovrela ? "Dovrela" : "Morlanis"; }

std::string Utf8De1252(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (const char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    char32_t u = b;
    if (b >= 0x80 && b < 0xA0) u = kAltos1252[b - 0x80];
    // Control characters quoted from a file could move a terminal's cursor or change its colours.
    if (b < 0x20 || b == 0x7F) u = '?';
    if (u < 0x80) {
      r += static_cast<char>(u);
    } else if (u < 0x800) {
      r += static_cast<char>(0xC0 | (u >> 6));
      r += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      r += static_cast<char>(0xE0 | (u >> 12));
      r += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return r;
}

std::string DescricaoArquivo(Origem origem, const std::string& caminho) {
  return std::string("Arquivo gerado no ") + NomeProduto(origem) + " (" + caminho + ")";
}

ErroFentravo ErroNaLinha(Origem origem, const std::string& caminho, std::size_t numeroLinha,
                         std::string_view registro, const std::string& problema) {
  std::string mensagem = DescricaoArquivo(origem, caminho) + ", linha " + std::to_string(numeroLinha);
  if (!registro.empty()) {
    mensagem += ", registro ";
    mensagem += Utf8De1252(registro);
  }
  mensagem += ": " + problema;
  return ErroFentravo(TipoErro::LinhaInvalida, mensagem, origem, caminho, numeroLinha, Utf8De1252(registro));
}

ErroFentravo ErroNoArquivo(TipoErro tipo, Origem origem, const std::string& caminho, const std::string& problema) {
  return ErroFentravo(tipo, DescricaoArquivo(origem, caminho) + ": " + problema, origem, caminho);
}

ErroFentravo ErroDoSistema(TipoErro tipo, const std::string& acao, const std::string& caminho, std::error_code motivo,
                           std::optional<Origem> origem) {
  return ErroFentravo(tipo, "Não foi possível " + acao + " \"" + caminho + "\": " + MotivoDoSistema(motivo) + ".",
                      origem, caminho);
}

std::string MotivoDoSistema(std::error_code motivo) { return motivo.message(); }

}  // namespace fentravo
