// fentravo-cli: one merge from the command line. The arguments fill a request, the core runs it,
// and its result becomes the output and the exit code.
//
//   fentravo-cli sped     ARQUIVO_A ARQUIVO_B [-o SAIDA] [--completo] [--forcar] [--relatorio | --json]
//   fentravo-cli sintegra ARQUIVO_A ARQUIVO_B [-o SAIDA] [--completo] [--forcar] [--relatorio | --json]
//
// Exit 0: SAIDA written. Exit 1: refused or failed, SAIDA as it was. Exit 2: wrong usage.

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/relatorio.h"
#include "app/uniao.h"
#include "common/plataforma.h"

namespace {

// Exit code for usage errors, kept apart from 1 (refused or failed) so a caller can tell a bad
// command line from a merge that did not happen.
constexpr int kSaidaUso = 2;

// CLI11 words its errors in English; the names and values it quotes are the user's own.
std::string DescreverErroDeUso(const CLI::ParseError& erro) {
  const std::string texto = erro.what();
  // Returns the part of the message after the marker, or an empty string when the marker is
  // absent; for a message ending in "expected: x y" and the marker "expected: ", the result is "x
  // y".
  const auto depoisDe = [&texto](const std::string& marca) {
    const auto pos = texto.find(marca);
    return pos == std::string::npos ? std::string() : texto.substr(pos + marca.size());
  };
  // A missing subcommand and a missing positional both arrive as RequiredError; only the second
  // names what is missing before " is required", so "ARQUIVO_B is required" becomes "falta
  // ARQUIVO_B".
  if (dynamic_cast<const CLI::RequiredError*>(&erro)) {
    const auto fim = texto.find(" is required");
    if (texto.rfind("A subcommand", 0) == 0 || fim == std::string::npos) return "escolha o formato: sped ou sintegra";
    return "falta " + texto.substr(0, fim);
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&erro)) return "argumentos a mais: " + depoisDe("expected: ");
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&erro)) {
    // The option's name is taken as the text before the first colon; with no colon the whole
    // message is used.
    const auto doisPontos = texto.find(':');
    return "falta o valor de " + (doisPontos == std::string::npos ? texto : texto.substr(0, doisPontos));
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&erro)) return "--relatorio e --json não andam juntos";
  // Any other parse error gets this generic wording rather than CLI11's English text.
  return "argumentos inválidos";
}

// The help in Portuguese: CLI11's own words replaced.
void Traduzir(CLI::App& app) {
  const std::pair<const char*, const char*> rotulos[] = {{"Usage", "Uso"},
                                                         {"OPTIONS", "OPÇÕES"},
                                                         {"SUBCOMMAND", "FORMATO"},
                                                         {"SUBCOMMANDS", "FORMATOS"},
                                                         {"Positionals", "Argumentos"},
                                                         {"REQUIRED", "OBRIGATÓRIO"},
                                                         {"Excludes", "Exclui"},
                                                         {"Needs", "Precisa de"},
                                                         {"Env", "Variável"}};
  // Each pair maps a label CLI11's formatter prints to the word shown in its place.
  for (const auto& [original, traducao] : rotulos) app.get_formatter()->label(original, traducao);
  // Set before any option exists, so the options created after this call are listed under this
  // group.
  app.option_defaults()->group("Opções");
}

}  // namespace

int main(int argc, char** argv) {
  // Prepared before anything is printed, since help, errors and messages may all be written below.
  fentravo::plataforma::PrepararConsole();
  CLI::App app{
      "Fentravo: une o arquivo do Dovrela (arquivo A) e o do Morlanis (arquivo B) do mês da conversão "
      "em um arquivo unificado (SPED Fiscal ou Sintegra).",
      "fentravo-cli"};
  Traduzir(app);
  app.set_version_flag("--version", std::string("fentravo-cli ") + FENTRAVO_VERSAO, "Mostra a versão e sai");
  app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  // Exactly one format must be given; with none, parsing raises the RequiredError that becomes
  // "escolha o formato".
  app.require_subcommand(1);
  // CLI11 takes "/x" for an option on Windows; "/dados/a.txt" is a path there too.
  app.allow_windows_style_options(false);
  app.footer(
      "Saída: 0 arquivo gerado; 1 arquivos recusados ou falha (o arquivo de saída fica como estava); "
      "2 uso incorreto.");

  // These variables are shared by both subcommands; only the subcommand that was parsed writes
  // into them.
  fentravo::Pedido pedido;
  std::optional<std::string> saida;
  bool relatorio = false;
  bool json = false;
  // Both subcommands are built the same way and differ only in their name, description and the
  // formato they record.
  for (const fentravo::Formato formato : {fentravo::Formato::Sped, fentravo::Formato::Sintegra}) {
    const bool ehSped = formato == fentravo::Formato::Sped;
    auto* sub = app.add_subcommand(ehSped ? "sped" : "sintegra", ehSped ? "Une dois arquivos do SPED Fiscal (EFD ICMS/IPI)"
                                                                        : "Une dois arquivos do Sintegra");
    sub->group("Formatos");
    sub->set_help_flag("-h,--help", "Mostra esta ajuda e sai");
    // An empty type name keeps a type tag out of the help line for the positional.
    sub->add_option("ARQUIVO_A", pedido.arquivoA, "Arquivo gerado no Dovrela")->required()->type_name("");
    sub->add_option("ARQUIVO_B", pedido.arquivoB, "Arquivo gerado no Morlanis")->required()->type_name("");
    sub->add_option("-o,--output", saida,
                    std::string("Arquivo unificado (padrão: ") + fentravo::NomeUnificado(formato) + " na pasta atual)")
        ->type_name("SAIDA");
    sub->add_flag("--completo", pedido.completo,
                  "União completa: todos os registros dos dois arquivos, na ordem do leiaute, sem repetições");
    sub->add_flag("--forcar", pedido.forcar,
                  "Une mesmo que os arquivos pareçam de empresas ou meses diferentes ou sejam iguais (nunca "
                  "deixa a saída substituir uma entrada)");
    auto* comRelatorio =
        sub->add_flag("--relatorio", relatorio, "Depois da mensagem, mostra o relatório: o que veio de cada arquivo");
    // Passing both --json and --relatorio makes parsing raise the ExcludesError described above.
    sub->add_flag("--json", json, "Mostra o resultado como um objeto JSON, na saída padrão")->excludes(comRelatorio);
    // Runs during parse, and only for the subcommand that was used, so pedido.formato holds the
    // chosen format before it is read below.
    sub->callback([&pedido, formato] { pedido.formato = formato; });
  }

  // The arguments are parsed from their UTF-8 copies; the pointers refer into argumentos, which
  // must outlive the parse call.
  const std::vector<std::string> argumentos = fentravo::plataforma::ArgumentosEmUtf8(argc, argv);
  std::vector<const char*> ponteiros;
  for (const auto& argumento : argumentos) ponteiros.push_back(argumento.c_str());

  try {
    app.parse(static_cast<int>(ponteiros.size()), ponteiros.data());
  } catch (const CLI::Success& pedidoDeAjuda) {
    // Help and version requests arrive as CLI::Success; app.exit prints them and returns their
    // exit code.
    return app.exit(pedidoDeAjuda);
  } catch (const CLI::ParseError& erro) {
    std::cerr << "fentravo-cli: uso incorreto: " << DescreverErroDeUso(erro) << ".\n"
              << "Uso: fentravo-cli sped|sintegra ARQUIVO_A ARQUIVO_B [-o SAIDA]; veja fentravo-cli --help.\n";
    return kSaidaUso;
  }

  // Without -o, the output is the format's default name in the current folder.
  pedido.saida = saida ? *saida : fentravo::NomeUnificado(pedido.formato);
  const fentravo::Resultado resultado = fentravo::Unir(pedido);
  const bool gerado = resultado.desfecho == fentravo::Desfecho::Gerado;
  // In JSON mode only the object is printed, with the same exit codes as the text modes.
  if (json) {
    std::cout << fentravo::JsonResultado(pedido, resultado) << '\n';
    return gerado ? 0 : 1;
  }
  // A file the validator will refuse: name the option that gives one it accepts.
  const std::string completa = resultado.recusaDoValidador.empty()
                                   ? std::string()
                                   : "Para um arquivo que o validador aceite, una de novo com --completo: "
                                     "fentravo-cli sped ARQUIVO_A ARQUIVO_B --completo.\n";
  // The report replaces the plain messages only for a generated file; a refusal or failure falls
  // through to the messages on stderr.
  if (relatorio && gerado) {
    std::cout << fentravo::TextoRelatorio(pedido, resultado);  // the message comes first in it
    std::cout << (completa.empty() ? "" : "\n") << completa;
    return 0;
  }
  // Messages go to stdout when the file was written and to stderr otherwise, matching the exit
  // code.
  std::ostream& destino = gerado ? std::cout : std::cerr;
  for (const auto& mensagem : resultado.mensagens) destino << fentravo::TextoDosParagrafos(mensagem.paragrafos) << '\n';
  destino << completa;
  return gerado ? 0 : 1;
}
