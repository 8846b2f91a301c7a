#include "common/erro.h"

#include <gtest/gtest.h>

namespace fentravo {
namespace {

TEST(Erro, LineErrorNamesFileLineAndRecordWithInputTextAsUtf8) {
  const ErroFentravo erro = ErroNaLinha(Origem::Morlanis, "b.txt", 7, "C1\xE7\x80", "o problema.");
  EXPECT_EQ(std::string(erro.what()), "Arquivo gerado no Morlanis (b.txt), linha 7, registro C1\xC3\xA7\xE2\x82\xAC: o problema.");
  EXPECT_EQ(erro.caminho(), "b.txt");
  EXPECT_EQ(erro.linha(), 7u);
  EXPECT_EQ(Utf8De1252("a\x81z"), "a\xC2\x81z") << "an undefined byte keeps its value, as Windows converts it";
}

}  // namespace
}  // namespace fentravo
