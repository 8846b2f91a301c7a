#include "common/erro.h"

#include <gtest/gtest.h>

namespace fentravo {
namespace {

TEST(Erro, LineErrorNamesFileLineAndRecordWithInputTextAsUtf8) {
  const ErroFentravo erro = ErroNaLinha(Origem::Morlanis, "b.txt", 7, "C1\xE7\x80", "o problema.");
  EXPECT_EQ(std::string(erro.what()),
            "Arquivo gerado no Morlanis (b.txt), linha 7, registro C1\xC3\xA7\xE2\x82\xAC: o problema.");
  EXPECT_EQ(erro.caminho(), "b.txt");
  EXPECT_EQ(erro.linha(), 7u);
  EXPECT_EQ(Utf8De1252("a\x81z"), "a\xC2\x81z") << "an undefined byte keeps its value, as Windows converts it";
}

TEST(Erro, QuotedInputCannotCarryControlCharacters) {
  EXPECT_EQ(Citar("a\x1B[31mb\x7F\xE7"), "a?[31mb?\xC3\xA7") << "an escape sequence would reach the terminal";
  EXPECT_EQ(Utf8De1252("a\x1B"), "a\x1B") << "the conversion itself keeps every character";
}

TEST(Erro, TheSystemsReasonsInPortuguese) {
  const struct {
    std::errc codigo;
    const char* texto;
  } casos[] = {{std::errc::no_such_file_or_directory, "arquivo ou pasta inexistente"},
               {std::errc::permission_denied, "permissão negada"},
               {std::errc::no_space_on_device, "não há espaço livre no disco"},
               {std::errc::is_a_directory, "é uma pasta"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(MotivoDoSistema(std::make_error_code(caso.codigo)), caso.texto);
#ifndef _WIN32  // there the system category holds Windows' own codes, worded by Windows
    EXPECT_EQ(MotivoDoSistema(std::error_code(static_cast<int>(caso.codigo), std::system_category())), caso.texto);
#endif
  }
  const ErroFentravo erro = ErroDoSistema(TipoErro::Gravacao, "gravar o arquivo", "x.txt",
                                          std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(std::string(erro.what()), "Não foi possível gravar o arquivo \"x.txt\": permissão negada.");
  EXPECT_EQ(erro.tipo(), TipoErro::Gravacao);
}

}  // namespace
}  // namespace fentravo
