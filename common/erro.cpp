#include "common/erro.h"

namespace fentravo {

const char* NomeProduto(Origem origem) { return origem == Origem::Dovrela ? "Dovrela" : "Morlanis"; }

static std::string DescricaoArquivo(Origem origem, const std::string& caminho) {
  return std::string("Arquivo gerado no ") + NomeProduto(origem) + " (" + caminho + ")";
}

ErroFentravo ErroNaLinha(Origem origem, const std::string& caminho, std::size_t numeroLinha,
                         std::string_view registro, const std::string& problema) {
  std::string mensagem = DescricaoArquivo(origem, caminho) + ", linha " + std::to_string(numeroLinha);
  if (!registro.empty()) {
    mensagem += ", registro ";
    mensagem += registro;
  }
  mensagem += ": " + problema;
  return ErroFentravo(mensagem, caminho, numeroLinha);
}

ErroFentravo ErroNoArquivo(Origem origem, const std::string& caminho, const std::string& problema) {
  return ErroFentravo(DescricaoArquivo(origem, caminho) + ": " + problema, caminho, 0);
}

ErroFentravo ErroDoSistema(const std::string& acao, const std::string& caminho, std::error_code motivo) {
  return ErroFentravo("Não foi possível " + acao + " \"" + caminho + "\": " + motivo.message() + ".",
                      caminho, 0);
}

}  // namespace fentravo
