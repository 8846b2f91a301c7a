// End to end, one case per folder of data/sped: fentravo-cli merges a.txt (Dovrela) and b.txt
// (Morlanis) into out.txt, which must equal expected.txt byte for byte. A folder with
// expected_error.txt instead is a refusal: exit 1, every line of that file found in the error
// output, and no out.txt. An optional expected_stdout.txt is the exact final message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "common/mensagens.h"
#include "tests/common/pasta_temporaria.h"
#include "tests/common/executar.h"
#include "tests/sped/apoio_casos.h"
#include "tests/sped/contagens.h"

namespace fentravo {
namespace {

namespace fs = std::filesystem;
using teste::LinhasDoArquivo;
using teste::LinhasNaoVazias;
using teste::SemCR;
using teste::VerificarContagens;

const fs::path kPastaCasos = fs::path(FENTRAVO_DADOS_TESTE) / "sped";

bool TemLinhaH005(const std::vector<std::string>& linhas) {
  return std::any_of(linhas.begin(), linhas.end(), [](const std::string& l) { return l.rfind("|H005|", 0) == 0; });
}

class CasoSped : public ::testing::TestWithParam<std::string> {};

TEST_P(CasoSped, SaidaIgualAoEsperado) {
  const fs::path caso = kPastaCasos / GetParam();
  PastaTemporaria pasta;
  fs::copy_file(caso / "a.txt", pasta.caminho() / "a.txt");
  fs::copy_file(caso / "b.txt", pasta.caminho() / "b.txt");

  const Execucao execucao = ExecutarCli(pasta.caminho(), std::vector<std::string>{"sped", "a.txt", "b.txt", "-o", "out.txt"});
  const int codigo = execucao.codigo;
  const std::string& saida = execucao.saida;
  const std::string& erros = execucao.erros;
  const fs::path saidaGerada = pasta.caminho() / "out.txt";

  if (fs::exists(caso / "expected_error.txt")) {
    EXPECT_EQ(codigo, 1) << erros;
    const auto trechos = LinhasNaoVazias(PastaTemporaria::Ler(caso / "expected_error.txt"));
    ASSERT_FALSE(trechos.empty()) << "expected_error.txt vazio";
    for (const auto& trecho : trechos)
      EXPECT_NE(erros.find(trecho), std::string::npos) << "falta \"" << trecho << "\" em: " << erros;
    EXPECT_FALSE(fs::exists(saidaGerada)) << "arquivo de saída gravado apesar do erro";
    EXPECT_EQ(pasta.Arquivos(), (std::vector<std::string>{"a.txt", "b.txt"}));
    return;
  }

  const std::string esperado = PastaTemporaria::Ler(caso / "expected.txt");
  ASSERT_FALSE(esperado.empty()) << "caso sem expected.txt nem expected_error.txt";
  {
    SCOPED_TRACE("expected.txt");
    VerificarContagens(LinhasDoArquivo(esperado));
  }

  ASSERT_EQ(codigo, 0) << erros;
  EXPECT_EQ(erros, "");
  ASSERT_TRUE(fs::exists(saidaGerada));
  const std::string obtido = PastaTemporaria::Ler(saidaGerada);
  {
    SCOPED_TRACE("out.txt");
    VerificarContagens(LinhasDoArquivo(obtido));
  }
  teste::CompararComEsperado(obtido, esperado);
  EXPECT_EQ(pasta.Arquivos(), (std::vector<std::string>{"a.txt", "b.txt", "out.txt"}));

  // The H005 warning goes with an H005 line in the file, and only then.
  EXPECT_NE(saida.find(kMensagemSucesso), std::string::npos) << saida;
  EXPECT_EQ(saida.find("H005") != std::string::npos, TemLinhaH005(LinhasDoArquivo(esperado))) << saida;
  if (fs::exists(caso / "expected_stdout.txt")) {
    EXPECT_EQ(SemCR(saida), SemCR(PastaTemporaria::Ler(caso / "expected_stdout.txt")));
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, CasoSped, ::testing::ValuesIn(teste::ListarCasos(kPastaCasos)), teste::NomeDoCaso);

// A wrong data folder would leave the suite above with no case at all, and green.
TEST(CasosSped, TheDataFolderHoldsTheCases) {
  EXPECT_FALSE(teste::ListarCasos(kPastaCasos).empty()) << "no whole-file cases found in " << kPastaCasos;
}

}  // namespace
}  // namespace fentravo
