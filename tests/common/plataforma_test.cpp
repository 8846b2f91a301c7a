#include "common/plataforma.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/texto.h"

namespace fentravo {
namespace {

TEST(CaminhoDoPrograma, IsThisTestProgramByItsFullPath) {
  const auto programa = plataforma::CaminhoDoPrograma();
  EXPECT_TRUE(programa.is_absolute()) << programa;
  EXPECT_EQ(programa.stem().string().rfind("testes_common", 0), 0u) << programa;
}

// scripts/windows.sh copies this program to D:\app\bin\ and names that folder here, so that the
// drive letter and the backslashes of the real program path are checked on Windows itself.
TEST(CaminhoExecutavel, GivesTheFolderThatHoldsTheProgram) {
  const char* esperada = std::getenv("FENTRAVO_PASTA_PROGRAMA");
  if (esperada == nullptr) GTEST_SKIP() << "FENTRAVO_PASTA_PROGRAMA not set";
  const std::string pasta = esperada;
  EXPECT_EQ(CaminhoExecutavel(false), pasta);
  const std::string acima = pasta.substr(0, pasta.find_last_of("\\/", pasta.size() - 2) + 1);
  EXPECT_EQ(CaminhoExecutavel(true), acima);
}

}  // namespace
}  // namespace fentravo
