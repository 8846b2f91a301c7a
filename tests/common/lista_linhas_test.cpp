/*
 * Checks line splitting, encoding conversion and file loading of ListaLinhas against tables of
 * cases. Each row runs under its own trace so a failure names the case, and results are compared
 * as whole vectors built by Linhas. The splitting cases fix how each kind of break ends a line and
 * that a final break adds none. The decoding cases fix how a byte order mark picks the encoding
 * and what becomes '?'. The loading cases use a temporary folder and check the exact error
 * sentence for a missing path or a folder.
 */
#include "common/lista_linhas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

// Copies every line out through size() and operator[] so that one EXPECT_EQ compares the whole
// list and prints it on failure.
std::vector<std::string> Linhas(const ListaLinhas& lista) {
  std::vector<std::string> linhas;
  for (std::size_t i = 0; i < lista.size(); ++i) linhas.emplace_back(lista[i]);
  return linhas;
}

using V = std::vector<std::string>;

// CR followed by LF is a single break, but LF followed by CR is two, which is why "a\n\rb" gives
// an empty line between a and b. A break at the very end closes the last line without opening a
// new one, so "\r\n" alone is one empty line and "" is none.
TEST(ListaLinhas, SplitsAtEveryKindOfBreak) {
  const struct {
    const char* nome;
    std::string texto;
    V esperado;
  } casos[] = {
      {"empty", "", {}},
      {"one line, no break", "abc", {"abc"}},
      {"final LF adds no line", "abc\n", {"abc"}},
      {"final CR LF adds no line", "abc\r\n", {"abc"}},
      {"final CR adds no line", "abc\r", {"abc"}},
      {"CR LF", "a\r\nb\r\nc", {"a", "b", "c"}},
      {"CR alone", "a\rb", {"a", "b"}},
      {"mixed", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"empty lines kept", "\n\nx\n\n", {"", "", "x", ""}},
      {"only a break", "\r\n", {""}},
      {"NUL bytes are characters", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(Linhas(ListaLinhas::DeTexto(caso.texto)), caso.esperado);
  }
}

// With no mark the bytes pass through untouched. EF BB BF selects UTF-8, FF FE selects UTF-16
// little-endian and FE FF big-endian, and the mark itself is dropped. For example, UTF-8 E2 82 AC
// and UTF-16 BE 20 AC are both the euro sign, which Windows-1252 holds as 0x80.
TEST(Decodificar, ByteOrderMarksSelectTheEncoding) {
  const struct {
    const char* nome;
    std::string bytes;
    std::string esperado;
  } casos[] = {
      {"no mark: Windows-1252 kept as read", "a\xE7\xE3o", "a\xE7\xE3o"},
      {"UTF-8",
       "\xEF\xBB\xBF"
       "a\xC3\xA7\xC3\xA3o",
       "a\xE7\xE3o"},
      {"UTF-8 euro sign", "\xEF\xBB\xBF\xE2\x82\xAC", "\x80"},
      {"UTF-8 character outside 1252",
       "\xEF\xBB\xBF"
       "a\xE4\xB8\xADz",
       "a?z"},
      {"UTF-8 invalid byte",
       "\xEF\xBB\xBF"
       "a\xFFz",
       "a?z"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", ""},
      {"UTF-16 LE",
       std::string("\xFF\xFE"
                   "a\0\xE7\0\x0D\0\x0A\0",
                   10),
       "a\xE7\r\n"},
      {"UTF-16 BE", std::string("\xFE\xFF\0a\0\xE7\x20\xAC", 8), "a\xE7\x80"},
      {"UTF-16 LE odd last byte",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "a?"},
      {"UTF-16 LE surrogate pair",
       std::string("\xFF\xFE\x3D\xD8\x00\xDE"
                   "b\0",
                   8),
       "?b"},
  };
  // A surrogate pair (D83D then DE00 in the LE case) is one character outside Windows-1252, so it
  // becomes a single '?', not two.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(DecodificarParaWindows1252(caso.bytes), caso.esperado);
  }
}

// The file is UTF-16 LE with its mark: two bytes for the mark plus six code units (1, 0, CR, LF,
// 9, 0), so the list holds "10" and "90" and keeps the origin and path it was loaded with.
TEST(CarregarLinhas, ReadsTheFileWholeAndKeepsItsOrigin) {
  PastaTemporaria pasta;
  // The length 14 is passed explicitly because the literal holds NUL bytes, which would otherwise
  // end the string at the first one.
  const auto caminho = pasta.Escrever("a.txt", std::string("\xFF\xFE"
                                                           "1\0"
                                                           "0\0\r\0\n\0"
                                                           "9\0"
                                                           "0\0",
                                                           14));
  const ListaLinhas lista = CarregarLinhas(caminho, Origem::Morlanis);
  EXPECT_EQ(Linhas(lista), (V{"10", "90"}));
  EXPECT_EQ(lista.origem(), Origem::Morlanis);
  EXPECT_EQ(lista.caminho(), caminho.string());
}

// The reason comes from kMotivoArquivoInexistente, whose wording differs between Windows and other
// systems, so the expected sentence holds on both.
TEST(CarregarLinhas, MissingFileNamesPathAndReason) {
  PastaTemporaria pasta;
  const auto caminho = pasta.caminho() / "nao_existe.txt";
  try {
    CarregarLinhas(caminho, Origem::Dovrela);
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    EXPECT_EQ(std::string(erro.what()), "Não foi possível abrir o arquivo do Dovrela \"" + caminho.string() +
                                            "\": " + kMotivoArquivoInexistente + ".");
  }
}

TEST(CarregarLinhas, FolderIsRefusedWithTheSystemsReason) {
  PastaTemporaria pasta;
  try {
    CarregarLinhas(pasta.caminho(), Origem::Dovrela);
    FAIL() << "a folder was read as a file";
  } catch (const ErroFentravo& erro) {
    const std::string mensagem = erro.what();
    // Linux refuses the read, Windows the opening: the sentence names the action, the box, the path
    // and what the path is in either case.
    EXPECT_EQ(erro.tipo(), TipoErro::ArquivoIlegivel);
    EXPECT_EQ(erro.caminho(), pasta.caminho().string());
    // Either verb is accepted, and the reason is whatever MotivoDoSistema gives for
    // is_a_directory, so the test does not fix that wording.
    EXPECT_TRUE(mensagem == "Não foi possível ler o arquivo do Dovrela \"" + pasta.caminho().string() +
                                "\": " + MotivoDoSistema(std::make_error_code(std::errc::is_a_directory)) + "." ||
                mensagem == "Não foi possível abrir o arquivo do Dovrela \"" + pasta.caminho().string() +
                                "\": " + MotivoDoSistema(std::make_error_code(std::errc::is_a_directory)) + ".")
        << mensagem;
  }
}

}  // namespace
}  // namespace fentravo
