#include "common/plataforma.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/texto.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

TEST(CaminhoDoPrograma, IsThisTestProgramByItsFullPath) {
  const auto programa = plataforma::CaminhoDoPrograma();
  EXPECT_TRUE(programa.is_absolute()) << programa;
  EXPECT_EQ(programa.stem().string().rfind("testes_common", 0), 0u) << programa;
}

// scripts/windows.sh copies this program to D:\app\bin\ and to D:\ and names that folder here, so
// that the drive letter and the backslashes of the real program path are checked on Windows itself.
TEST(CaminhoExecutavel, GivesTheFolderThatHoldsTheProgram) {
  const char* esperada = std::getenv("FENTRAVO_PASTA_PROGRAMA");
  if (esperada == nullptr) GTEST_SKIP() << "FENTRAVO_PASTA_PROGRAMA not set";
  const std::string pasta = esperada;
  EXPECT_EQ(CaminhoExecutavel(false), pasta);
  // The parent; the root of a drive is its own.
  const auto separador = pasta.size() < 2 ? std::string::npos : pasta.find_last_of("\\/", pasta.size() - 2);
  EXPECT_EQ(CaminhoExecutavel(true), separador == std::string::npos ? pasta : pasta.substr(0, separador + 1));
}

#ifdef _WIN32
// The system's error texts come in the user's language; they must reach the messages as UTF-8.
// scripts/windows.sh also runs this under a Portuguese Wine, whose texts have accents.
TEST(Substituir, WindowsErrorsCompareAsErrcAndReadAsUtf8) {
  PastaTemporaria pasta;
  const auto de = pasta.Escrever("de.txt", "x");
  const auto erro = plataforma::Substituir(de, pasta.caminho() / "nao_existe" / "para.txt");
  EXPECT_EQ(erro, std::errc::no_such_file_or_directory) << erro.message();
  const std::string texto = erro.message();
  ASSERT_FALSE(texto.empty());
  EXPECT_NE(texto.back(), '.') << texto;
  EXPECT_NO_THROW(CaminhoDeUtf8(texto)) << "not UTF-8: " << texto;
  EXPECT_EQ(PastaTemporaria::Ler(de), "x");
}
#endif

}  // namespace
}  // namespace fentravo
