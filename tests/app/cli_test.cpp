// fentravo-cli as a user runs it: exit codes, where messages go, and the output path.

#include <gtest/gtest.h>

#include "tests/common/executar.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

// The cases cover no arguments, an unknown format, one file, three files, an unknown option, and
// -o without a value. Each must exit 2 and say "uso incorreto".
TEST(Cli, UsageErrorsExitWithTwo) {
  PastaTemporaria pasta;
  for (const char* argumentos : {"", "zip a b", "sped a.txt", "sped a b c", "sped a b --nada", "sped a b -o"}) {
    SCOPED_TRACE(argumentos);
    const Execucao e = ExecutarCli(pasta.caminho(), argumentos);
    EXPECT_EQ(e.codigo, 2);
    EXPECT_NE(e.erros.find("uso incorreto"), std::string::npos) << e.erros;
  }
  // No usage error may create any file in the folder.
  EXPECT_TRUE(pasta.Arquivos().empty());
}

// Help works both before a subcommand and after it; the version line is exactly the program name
// and FENTRAVO_VERSAO.
TEST(Cli, HelpAndVersion) {
  PastaTemporaria pasta;
  Execucao e = ExecutarCli(pasta.caminho(), "--help");
  EXPECT_EQ(e.codigo, 0);
  EXPECT_NE(e.saida.find("sintegra"), std::string::npos) << e.saida;
  e = ExecutarCli(pasta.caminho(), "sped --help");
  EXPECT_EQ(e.codigo, 0);
  EXPECT_NE(e.saida.find("ARQUIVO_A"), std::string::npos) << e.saida;
  e = ExecutarCli(pasta.caminho(), "--version");
  EXPECT_EQ(e.codigo, 0);
  EXPECT_EQ(e.saida, std::string("fentravo-cli ") + FENTRAVO_VERSAO + "\n");
}

// saida.txt starts as "antes", so any write to the output path would show up in the check below.
TEST(Cli, RefusalsExitWithOneAndLeaveTheOutputAlone) {
  PastaTemporaria pasta;
  pasta.Escrever("sped.txt", "|0000|017|\r\n");
  pasta.Escrever("outro.txt", "|0000|017|\r\n|0001|0|\r\n");
  pasta.Escrever("sintegra.txt", "10xyz\r\n");
  pasta.Escrever("vazio.txt", "");
  pasta.Escrever("saida.txt", "antes");
  const struct {
    const char* argumentos;
    std::string mensagem;
  } casos[] = {
      {"sped sintegra.txt sped.txt -o saida.txt",
       "Selecione arquivos do SPED Fiscal. O arquivo do Dovrela (sintegra.txt) parece um arquivo do Sintegra: marque "
       "Sintegra.\n"},
      {"sintegra sintegra.txt sped.txt -o saida.txt",
       "Selecione arquivos do Sintegra. O arquivo do Morlanis (sped.txt) parece um arquivo do SPED Fiscal: marque SPED "
       "Fiscal.\n"},
      {"sped '' sped.txt -o saida.txt", "Selecione o arquivo gerado no Dovrela.\n"},
      {"sped '' '' -o saida.txt", "Selecione o arquivo gerado no Dovrela.\nSelecione o arquivo gerado no Morlanis.\n"},
      {"sped vazio.txt sped.txt -o saida.txt", "Arquivo gerado no Dovrela (vazio.txt): o arquivo está vazio.\n"},
      {"sped sped.txt nada.txt -o saida.txt",
       std::string("Não foi possível abrir o arquivo do Morlanis \"nada.txt\": ") + kMotivoArquivoInexistente + ".\n"},
      {"sped sped.txt outro.txt -o pasta_nao_existe/saida.txt",
       "Não foi possível gravar o arquivo \"pasta_nao_existe/saida.txt\": arquivo ou pasta inexistente.\n"},
  };
  // The '' arguments stand for empty file names. When both are empty, both boxes are named, one
  // per line, Dovrela first. The last case fails only at writing, into a folder that does not
  // exist.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.argumentos);
    const Execucao e = ExecutarCli(pasta.caminho(), caso.argumentos);
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.erros, caso.mensagem);
    // Refusals write nothing to standard output; everything goes to the error stream.
    EXPECT_EQ(e.saida, "");
    EXPECT_EQ(PastaTemporaria::Ler(pasta.caminho() / "saida.txt"), "antes");
    // The folder must hold exactly the files written above, so no refusal leaves a stray or
    // partial file.
    EXPECT_EQ(pasta.Arquivos(), (V{"outro.txt", "saida.txt", "sintegra.txt", "sped.txt", "vazio.txt"}));
  }
}

// Without -o, the merge is written as Sped_Unificado.txt in the folder the CLI runs in, next to
// a.txt and b.txt.
TEST(Cli, SuccessWritesTheProposedNameInTheCurrentFolder) {
  PastaTemporaria pasta;
  pasta.Escrever("a.txt", "|0000|017|\r\n");
  pasta.Escrever("b.txt", "|0000|017|\r\n|0001|0|\r\n");
  const Execucao e = ExecutarCli(pasta.caminho(), "sped a.txt b.txt");
  EXPECT_EQ(e.codigo, 0);
  // A file this bare breaks the layout: the success says so, and names the complete merge.
  EXPECT_TRUE(e.saida.starts_with("Arquivo gerado com sucesso.\n\nO validador do SPED vai recusar este arquivo: "))
      << e.saida;
  EXPECT_TRUE(e.saida.ends_with("una de novo com --completo: fentravo-cli sped ARQUIVO_A ARQUIVO_B --completo.\n"))
      << e.saida;
  EXPECT_EQ(e.erros, "");
  EXPECT_EQ(pasta.Arquivos(), (V{"Sped_Unificado.txt", "a.txt", "b.txt"}));
}

}  // namespace
}  // namespace fentravo
