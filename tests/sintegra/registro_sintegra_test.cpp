/*
 * Tests the fixed-column helpers of SINTEGRA records. Colunas takes 1-based column slices clipped
 * at the line's end, and ClassificarRegistro maps a line's first columns to a TipoRegistro.
 * ReconstruirCodigo and ReconstruirRegistro54 append a line whose product-code field has been
 * widened by a leading zero and cut to 126 columns. MontarRegistro90 lays out record 90 from a
 * prefix, the counters and a total. The cases are tables, and SCOPED_TRACE names the failing case.
 */
#include "sintegra/registro_sintegra.h"

#include <gtest/gtest.h>

#include <string>

namespace fentravo::sintegra {
namespace {

// Columns count from 1: a start past the end gives an empty result, and a count running past the
// end keeps only what exists. For example, start 5 with 13 columns of "60Rabc" gives "bc".
TEST(Colunas, ClipsAtTheEndOfTheLine) {
  const struct {
    const char* linha;
    std::size_t inicio, quantidade;
    const char* esperado;
  } casos[] = {
      {"60Rabc", 1, 3, "60R"}, {"60Rabc", 4, 3, "abc"}, {"60Rabc", 5, 13, "bc"}, {"60Rabc", 6, 1, "c"},
      {"60Rabc", 7, 1, ""},    {"60Rabc", 40, 13, ""},  {"", 1, 2, ""},          {"6", 1, 2, "6"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.linha) + " @" + std::to_string(caso.inicio));
    EXPECT_EQ(Colunas(caso.linha, caso.inicio, caso.quantidade), caso.esperado);
  }
}

// Only exact leading columns classify. "60r", a leading blank, a lone "5" or "60" with nothing
// after are all Outro, and only the empty line is Vazia. "61X" is R61 but "61R" is R61R.
TEST(ClassificarRegistro, ComparesTheFirstColumnsExactly) {
  const struct {
    const char* linha;
    TipoRegistro tipo;
  } casos[] = {{"60R032024", TipoRegistro::R60R}, {"54", TipoRegistro::R54},
               {"61R", TipoRegistro::R61R},  // the 61 stage never takes 61R
               {"61X", TipoRegistro::R61},        {"60", TipoRegistro::Outro},
               {"60r", TipoRegistro::Outro},      {"60X", TipoRegistro::Outro},
               {"5", TipoRegistro::Outro},        {"", TipoRegistro::Vazia},
               {" 54", TipoRegistro::Outro},      {"90", TipoRegistro::R90}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linha);
    EXPECT_EQ(ClassificarRegistro(caso.linha), caso.tipo);
  }
}

// A 126-column line of blanks with each text placed from its column.
std::string Registro(std::initializer_list<std::pair<std::size_t, std::string_view>> campos, std::size_t largura = 126) {
  std::string s(largura, ' ');
  // The column is 1-based, hence the minus one. Exactly texto.size() characters are overwritten,
  // so the width stays largura when the text fits.
  for (const auto& [coluna, texto] : campos) s.replace(coluna - 1, texto.size(), texto);
  return s;
}

// The code field is 14 columns wide. The result puts "0" at coluna, then the field's first 13
// characters, dropping the 14th, then the line from coluna+14 on, cut at 126. For example,
// "ABCDEFGHIJKLMN" becomes "0ABCDEFGHIJKLM", and a line ending before the field just gains a
// trailing "0".
TEST(ReconstruirCodigo, ZeroAndTheFirstThirteenCharactersInTheField) {
  const std::string datas = "2024030120240331";
  const struct {
    const char* nome;
    std::string linha;
    std::size_t coluna;
    std::string esperado;
  } casos[] = {
      {"75 code shorter than the field", Registro({{1, "75"}, {3, datas}, {19, "XYZ123"}, {33, "19052090"}}), 19,
       Registro({{1, "75"}, {3, datas}, {19, "0XYZ123"}, {33, "19052090"}})},
      {"the 14th character is lost", Registro({{1, "75"}, {19, "ABCDEFGHIJKLMN"}, {33, "NCM"}}), 19,
       Registro({{1, "75"}, {19, "0ABCDEFGHIJKLM"}, {33, "NCM"}})},
      {"60D", Registro({{1, "60D"}, {32, "0000101"}, {46, "QTD"}}), 32,
       Registro({{1, "60D"}, {32, "00000101"}, {46, "QTD"}})},
      {"60I", Registro({{1, "60I"}, {43, "0000101"}, {57, "QTD"}}), 43,
       Registro({{1, "60I"}, {43, "00000101"}, {57, "QTD"}})},
      {"60R and 61R", Registro({{1, "61R"}, {4, "032024"}, {10, "AB"}, {24, "QTD"}}), 10,
       Registro({{1, "61R"}, {4, "032024"}, {10, "0AB"}, {24, "QTD"}})},
      {"74", Registro({{1, "74"}, {3, "20240331"}, {11, "77"}, {25, "QTD"}}), 11,
       Registro({{1, "74"}, {3, "20240331"}, {11, "077"}, {25, "QTD"}})},
      {"cut after column 126", Registro({{1, "75"}, {19, "XYZ"}, {124, "ABCDEFG"}}, 130), 19,
       Registro({{1, "75"}, {19, "0XYZ"}, {124, "ABC"}})},
      {"ends before the field: the line and 0", "75" + datas, 19, "75" + datas + "0"},
      {"ends inside the field", "75" + datas + "XYZ", 19, "75" + datas + "0XYZ"},
      {"ends at the 13th code column", "75" + datas + "ABCDEFGHIJKLM", 19, "75" + datas + "0ABCDEFGHIJKLM"},
      {"ends at the 14th code column", "75" + datas + "ABCDEFGHIJKLMN", 19, "75" + datas + "0ABCDEFGHIJKLM"},
      {"one column after the field", "75" + datas + "ABCDEFGHIJKLMNZ", 19, "75" + datas + "0ABCDEFGHIJKLMZ"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The buffer starts non-empty to prove the call appends to it rather than replacing it.
    std::string reconstruida = "kept|";  // appends: what the buffer held stays
    ReconstruirCodigo(caso.linha, caso.coluna, reconstruida);
    EXPECT_EQ(reconstruida, "kept|" + caso.esperado);
  }
}

// Record 54's code field starts at column 38. If all 14 of its columns are blank, the line is only
// cut to 126. A line ending before column 51, or any non-blank in the field, gets the zero. An "X"
// at column 51 is the dropped 14th character, leaving "0" and blanks.
TEST(ReconstruirRegistro54, BlankCodeKeepsItsFieldAndIsOnlyCut) {
  const std::string inicio = "5444555666000177551  0045211102000001";  // columns 1-37
  ASSERT_EQ(inicio.size(), 37u);
  const struct {
    const char* nome;
    std::string linha;
    std::string esperado;
  } casos[] = {
      {"code rebuilt", Registro({{1, inicio}, {38, "0000101"}, {52, "00000100000"}}),
       Registro({{1, inicio}, {38, "00000101"}, {52, "00000100000"}})},
      {"blank code unchanged", Registro({{1, inicio}, {52, "00000100000"}, {123, "1800"}}),
       Registro({{1, inicio}, {52, "00000100000"}, {123, "1800"}})},
      {"blank code cut after 126", Registro({{1, inicio}, {123, "1800ZZ"}}, 128), Registro({{1, inicio}, {123, "1800"}})},
      {"blank code up to column 51 exactly", inicio + std::string(14, ' '), inicio + std::string(14, ' ')},
      {"fewer than 14 blanks is rebuilt", inicio + std::string(8, ' '), inicio + "0" + std::string(8, ' ')},
      {"13 blanks and a character", Registro({{1, inicio}, {51, "X"}}), Registro({{1, inicio}, {38, "0"}})},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::string reconstruida;
    ReconstruirRegistro54(caso.linha, reconstruida);
    EXPECT_EQ(reconstruida, caso.esperado);
  }
}

// Record 90 is a 30-column prefix, then ten-column pairs of type and eight-digit count for 50, 53,
// 54, 60, 61, 70, 74, 75 and 99 (the total). Five blanks follow, and column 126 holds how many
// records 90 there are. The ruler strings let a reader align the expected line.
TEST(MontarRegistro90, TheExampleLineColumnByColumn) {
  // clang-format off
  const std::string regua =
      "        10        20        30        40        50        60        70        80        90       100       110       120      ";
  const std::string colunas =
      "123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456";
  const std::string esperado =
      "909999999999999988888888888888500000001253000000005400000040600000002561000000037000000000740000015075000001809900000413     1";
  // clang-format on
  ASSERT_EQ(regua.size(), 126u);
  ASSERT_EQ(colunas.size(), 126u);
  ContadoresSintegra c;
  c.iCont50 = 12;
  c.iCont54 = 40;
  c.iCont60 = 25;
  c.iCont61 = 3;
  c.iCont74 = 150;
  c.iCont75 = 180;
  // The prefix is "90" plus 28 characters, 30 columns in all.
  const std::string linha = MontarRegistro90("90" + std::string(14, '9') + std::string(14, '8'), c, 413);
  EXPECT_EQ(linha, esperado);
  EXPECT_EQ(linha.substr(110, 10), "9900000413");  // columns 111-120
  EXPECT_EQ(linha[125], '1');
}

// Zero counters still write every pair. Counts over eight digits keep only their last eight, so
// 123456789 is written as 23456789 and 1234567890 as 34567890.
TEST(MontarRegistro90, ZerosShortPrefixAndLongCounts) {
  const ContadoresSintegra zeros;
  EXPECT_EQ(MontarRegistro90("90" + std::string(28, 'P'), zeros, 3),
            "90" + std::string(28, 'P') + "5000000000530000000054000000006000000000610000000070000000007400000000750000000099" +
                "00000003" + "     1");
  // A prefix of 20 columns moves every pair ten columns to the left.
  EXPECT_EQ(MontarRegistro90("90112223330001811234", zeros, 3),
            "90112223330001811234"
            "500000000053000000005400000000600000000061000000007000000000740000000075000000009900000003     1");
  ContadoresSintegra grandes;
  grandes.iCont60 = 123456789;
  grandes.iCont75 = 99999999;
  const std::string linha = MontarRegistro90("", grandes, 1234567890);
  EXPECT_EQ(linha.substr(30, 10), "6023456789");
  EXPECT_EQ(linha.substr(70, 10), "7599999999");
  EXPECT_EQ(linha.substr(80, 10), "9934567890");
  // An empty prefix leaves nine ten-column pairs, five blanks and the final "1": 96 characters.
  EXPECT_EQ(linha.size(), 96u);
}

}  // namespace
}  // namespace fentravo::sintegra
