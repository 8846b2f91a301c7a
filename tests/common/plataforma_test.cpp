#include "common/plataforma.h"

#include <gtest/gtest.h>

#include <string>

#include "common/texto.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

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
