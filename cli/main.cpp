// fentravo-cli: the same dispatch as the window, driven from the command line.
//
//   fentravo-cli sped     FILE_A FILE_B [-o OUTPUT]
//   fentravo-cli sintegra FILE_A FILE_B [-o OUTPUT]
//
// Exit 0: OUTPUT written. Exit 1: refused or failed, OUTPUT as it was. Exit 2: wrong usage.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/despacho.h"
#include "common/plataforma.h"

namespace {

using fentravo::Controle;
using fentravo::Desfecho;
using fentravo::Dialogo;

constexpr int kSaidaUso = 2;

// The user-interface operations, answered from the arguments. Messages are kept and printed once
// the outcome is known: to standard output on success, to standard error otherwise.
class InterfaceLinhaDeComando : public fentravo::InterfaceUsuario {
 public:
  InterfaceLinhaDeComando(std::string a, std::string b, bool sped, std::optional<std::string> saida)
      : arquivo1_(std::move(a)), arquivo2_(std::move(b)), sped_(sped), saida_(std::move(saida)) {}

  std::string TextoArquivo1() override { return arquivo1_; }
  std::string TextoArquivo2() override { return arquivo2_; }
  void DefinirTextoArquivo1(const std::string& texto) override { arquivo1_ = texto; }
  void DefinirTextoArquivo2(const std::string& texto) override { arquivo2_ = texto; }
  bool SintegraSelecionado() override { return !sped_; }
  bool SpedSelecionado() override { return sped_; }
  void MensagemAlerta(const std::string& texto) override { mensagens.push_back(texto); }
  void MostrarErro(const std::string& texto) override { mensagens.push_back(texto); }
  void MoverFoco(Controle) override {}
  void HabilitarOk(bool) override {}
  void DefinirNomeProposto(const std::string& nome) override { nomeProposto_ = nome; }
  std::optional<std::string> PedirCaminhoSaida() override { return saida_ ? *saida_ : nomeProposto_; }
  std::optional<std::string> EscolherArquivo(Dialogo) override { return std::nullopt; }
  void MostrarProgresso(const std::string&) override {}
  void FecharProgresso() override {}
  void FecharJanela() override {}

  std::vector<std::string> mensagens;

 private:
  std::string arquivo1_, arquivo2_;
  bool sped_;
  std::optional<std::string> saida_;
  std::string nomeProposto_;
};

// Two carriage returns separate the parts of a message box's text; a terminal wants line feeds.
std::string ParaTerminal(std::string texto) {
  std::replace(texto.begin(), texto.end(), '\r', '\n');
  return texto;
}

std::string DescreverErroDeUso(const CLI::ParseError& erro) {
  if (dynamic_cast<const CLI::RequiredError*>(&erro)) return "falta um argumento obrigatório";
  if (dynamic_cast<const CLI::ExtrasError*>(&erro)) return "há argumentos a mais";
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&erro)) return "número errado de argumentos";
  return "argumentos inválidos";
}

}  // namespace

int main(int argc, char** argv) {
  fentravo::plataforma::PrepararConsole();
  CLI::App app{
      "Fentravo: une o arquivo do Dovrela (arquivo A) e o do Morlanis (arquivo B) do mês da conversão "
      "em um arquivo unificado (SPED Fiscal ou Sintegra).",
      "fentravo-cli"};
  app.set_version_flag("--version", std::string("fentravo-cli ") + FENTRAVO_VERSAO, "Mostra a versão e sai");
  app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  app.require_subcommand(1);
  // CLI11 takes "/x" for an option on Windows; "/dados/a.txt" is a path there too.
  app.allow_windows_style_options(false);
  app.footer(
      "Saída: 0 arquivo gerado; 1 arquivos recusados ou falha (o arquivo de saída fica como estava); "
      "2 uso incorreto.");

  std::string arquivoA, arquivoB;
  std::optional<std::string> saida;
  bool sped = false;
  for (const char* formato : {"sped", "sintegra"}) {
    const bool ehSped = std::string(formato) == "sped";
    auto* sub = app.add_subcommand(formato, ehSped ? "Une dois arquivos do SPED Fiscal (EFD ICMS/IPI)"
                                                   : "Une dois arquivos do Sintegra");
    sub->set_help_flag("-h,--help", "Mostra esta ajuda e sai");
    sub->add_option("FILE_A", arquivoA, "Arquivo gerado no Dovrela")->required();
    sub->add_option("FILE_B", arquivoB, "Arquivo gerado no Morlanis")->required();
    sub->add_option("-o,--output", saida,
                    std::string("Arquivo unificado (padrão: ") + (ehSped ? fentravo::kNomeSped : fentravo::kNomeSintegra) +
                        " na pasta atual)");
    sub->callback([&sped, ehSped] { sped = ehSped; });
  }

  const std::vector<std::string> argumentos = fentravo::plataforma::ArgumentosEmUtf8(argc, argv);
  std::vector<const char*> ponteiros;
  for (const auto& argumento : argumentos) ponteiros.push_back(argumento.c_str());

  try {
    app.parse(static_cast<int>(ponteiros.size()), ponteiros.data());
  } catch (const CLI::Success& pedido) {
    return app.exit(pedido);
  } catch (const CLI::ParseError& erro) {
    std::cerr << "fentravo-cli: uso incorreto: " << DescreverErroDeUso(erro) << " (" << erro.what() << ").\n"
              << "Uso: fentravo-cli sped|sintegra ARQUIVO_A ARQUIVO_B [-o SAIDA]; veja fentravo-cli --help.\n";
    return kSaidaUso;
  }

  InterfaceLinhaDeComando ui(arquivoA, arquivoB, sped, saida);
  fentravo::Despacho despacho(ui);
  const Desfecho desfecho = despacho.btnOkClick();
  std::ostream& destino = desfecho == Desfecho::Gerado ? std::cout : std::cerr;
  for (const auto& mensagem : ui.mensagens) destino << ParaTerminal(mensagem) << '\n';
  return desfecho == Desfecho::Gerado ? 0 : 1;
}
