// The unified 0000: the union of both files' periods, the version it requires, and the warnings of
// a gap or of a union that is no month; the fields a line of an older layout gets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sped/uniao_completa/abertura_unida.h"
#include "sped/leiaute/leiaute.h"

namespace fentravo::sped {
namespace {

std::string Abertura(const std::string& versao, const std::string& inicio, const std::string& fim) {
  return "|0000|" + versao + "|0|" + inicio + "|" + fim + "|EMPRESA|11222333000181||SP|1|3550308|||A|1|";
}

TEST(AberturaUnida, PeriodoVersaoEAvisos) {
  struct Caso {
    const char* nome;
    std::string a, b;
    std::string linha;
    int versao;
    std::string aviso;  // the start of the warning, empty for none
  };
  const std::vector<Caso> casos = {
      {"o mesmo mês", Abertura("017", "01012023", "31012023"), Abertura("017", "01012023", "31012023"),
       Abertura("017", "01012023", "31012023"), 17, ""},
      {"dias 1 a 15 e 16 a 31", Abertura("017", "01012023", "15012023"), Abertura("017", "16012023", "31012023"),
       Abertura("017", "01012023", "31012023"), 17, ""},
      {"arquivos trocados", Abertura("017", "16012023", "31012023"), Abertura("017", "01012023", "15012023"),
       Abertura("017", "01012023", "31012023"), 17, ""},
      {"uma lacuna", Abertura("017", "01012023", "10012023"), Abertura("017", "16012023", "31012023"),
       Abertura("017", "01012023", "31012023"), 17,
       "Os períodos dos arquivos (Dovrela de 01/01/2023 a 10/01/2023, Morlanis de 16/01/2023 a 31/01/2023) deixam de "
       "fora os dias de 11/01/2023 a 15/01/2023"},
      {"dois meses", Abertura("017", "01012023", "31012023"), Abertura("017", "01022023", "28022023"),
       Abertura("017", "01012023", "28022023"), 17, "O período do arquivo unificado (de 01/01/2023 a 28/02/2023"},
      {"versão que o período pede", Abertura("016", "01012023", "31012023"), Abertura("016", "01012023", "31012023"),
       Abertura("017", "01012023", "31012023"), 17, ""},
      {"sem o 0000 do B", Abertura("017", "01012023", "31012023"), "", Abertura("017", "01012023", "31012023"), 17, ""},
      {"data ilegível", Abertura("017", "01012023", "31012023"), Abertura("017", "XX", "31012023"),
       Abertura("017", "01012023", "31012023"), 17, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const AberturaUnida unida = UnirAberturas(c.a, c.b, VersaoDoCodigo(c.a.substr(6, 3))->numero);
    EXPECT_EQ(unida.linha, c.linha);
    EXPECT_EQ(unida.versao, c.versao);
    EXPECT_EQ(unida.aviso.substr(0, c.aviso.size()), c.aviso);
    EXPECT_EQ(unida.aviso.empty(), c.aviso.empty()) << unida.aviso;
  }
}

TEST(AberturaUnida, CamposQueAVersaoNovaAcrescentaNoFim) {
  EXPECT_EQ(CamposAcrescentados("0200", 10, 11), 1u);  // CEST from 011
  EXPECT_EQ(CamposAcrescentados("0200", 11, 11), 0u);
  EXPECT_EQ(CamposAcrescentados("0200", 11, 10), 0u);  // a newer line is not cut
  EXPECT_EQ(CamposAcrescentados("C170", 12, 13), 1u);  // VL_ABAT_NT from 013
  // E310 of 010 is another record, not a shorter one.
  EXPECT_EQ(CamposAcrescentados("E310", 10, 11), 0u);
  EXPECT_EQ(CamposAcrescentados("XXXX", 10, 11), 0u);
}

}  // namespace
}  // namespace fentravo::sped
