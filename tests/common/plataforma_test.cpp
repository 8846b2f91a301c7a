#include "common/plataforma.h"

#include <gtest/gtest.h>

#include <string>

#include "common/texto.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

// Windows' reasons in Portuguese on every installation, each with what to do where the user can do
// something; an unknown code says its number, never the system's own text.
TEST(MotivoDoWindows, EveryKnownCodeInPortuguese) {
  const struct {
    unsigned long codigo;
    const char* texto;
  } casos[] = {
      {2, "arquivo inexistente"},
      {3, "pasta inexistente"},
      {5,
       "acesso negado: o arquivo pode ser somente leitura, estar numa pasta protegida ou aberto em outro programa "
       "(feche-o no outro programa)"},
      {32, "o arquivo está aberto em outro programa: feche-o no outro programa e tente de novo"},
      {33, "o arquivo está aberto em outro programa: feche-o no outro programa e tente de novo"},
      {1224, "o arquivo está aberto em outro programa: feche-o no outro programa e tente de novo"},
      {112, "não há espaço livre no disco"},
      {19, "o disco está protegido contra gravação"},
      {53, "caminho de rede inexistente"},
      {123, "nome de arquivo inválido"},
      {206, "nome de arquivo longo demais"},
      {99999, "erro 99999 do Windows"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.codigo);
    EXPECT_EQ(plataforma::MotivoDoWindows(caso.codigo), caso.texto);
  }
}

#ifdef _WIN32
// The system's error codes reach the messages in Portuguese, as UTF-8.
TEST(Substituir, WindowsErrorsCompareAsErrcAndReadAsUtf8) {
  PastaTemporaria pasta;
  const auto de = pasta.Escrever("de.txt", "x");
  const auto erro = plataforma::Substituir(de, pasta.caminho() / "nao_existe" / "para.txt");
  EXPECT_EQ(erro, std::errc::no_such_file_or_directory) << erro.message();
  const std::string texto = erro.message();
  EXPECT_EQ(texto, "pasta inexistente");
  EXPECT_NE(texto.back(), '.') << texto;
  EXPECT_NO_THROW(CaminhoDeUtf8(texto)) << "not UTF-8: " << texto;
  EXPECT_EQ(PastaTemporaria::Ler(de), "x");
}
#endif

}  // namespace
}  // namespace fentravo
