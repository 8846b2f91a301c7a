/*
 * Tests the line helpers of SPED records: splitting a pipe-separated line into fields, reading its
 * record type, padding item codes to eight characters, rebuilding a line around a padded code, and
 * counting fields with a scan that checks eight bytes at a time, compared here against a plain
 * byte loop. Tests of pGeraSped build a two-input merge and check which lines reach the collector,
 * which keys it records and what per-type counts it keeps. Currency text read as ten-thousandths
 * and the layout's block order are tested last.
 */
#include "sped/comum/linha_sped.h"

#include <gtest/gtest.h>

#include "common/texto.h"
#include "sped/leiaute/moeda.h"
#include "sped/uniao_padrao/mesclagem_interna.h"
#include "tests/common/coletor_linhas.h"

namespace fentravo::sped {
namespace {

using V = std::vector<std::string>;

// Copies each field into a std::string so the result can be compared with a V literal.
V Texto(const Campos& campos) { return V(campos.begin(), campos.end()); }

// A leading pipe gives an empty field 0, a closing pipe adds no field, and an empty line gives no
// field at all, while "|" gives one.
TEST(LinhaSped, FieldListAsTheSplitGivesIt) {
  const struct {
    const char* linha;
    V campos;
  } casos[] = {
      {"|0200|A|B||C|", {"", "0200", "A", "B", "", "C"}},
      {"|0200|A", {"", "0200", "A"}},
      {"", {}},
      {"|", {""}},
      {"||", {"", ""}},
      {"sem pipes", {"sem pipes"}},
      {"X|0200|", {"X", "0200"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linha);
    EXPECT_EQ(Texto(DividirCampos(caso.linha)), caso.campos);
  }
}

// EhRegistro needs the line to start with a pipe and the type to be closed by a second pipe,
// compared case by case; TipoDoRegistro reads field 1 even when field 0 is not empty.
TEST(LinhaSped, RecordTypeTestAndFieldOne) {
  EXPECT_TRUE(EhRegistro("|C100|x|", "C100"));
  EXPECT_TRUE(EhRegistro("|C100|", "C100"));
  EXPECT_FALSE(EhRegistro("|C100", "C100"));
  EXPECT_FALSE(EhRegistro("|c100|x|", "C100"));
  EXPECT_FALSE(EhRegistro("X|C100|", "C100"));

  EXPECT_EQ(TipoDoRegistro("|0200|A|"), "0200");
  EXPECT_EQ(TipoDoRegistro("X|0200|A|"), "0200");
  for (const char* semTipo : {"", "|", "sem pipes", "A|"}) {
    SCOPED_TRACE(semTipo);
    EXPECT_FALSE(TemTipo(semTipo));
  }
}

// Keeps the last eight characters and pads on the left with '0': "123456789" loses its leading
// '1', and letters pass unchanged.
TEST(LinhaSped, PaddedItemCode) {
  EXPECT_EQ(PreencherOitoZeros("7"), "00000007");
  EXPECT_EQ(PreencherOitoZeros("00000007"), "00000007");
  EXPECT_EQ(PreencherOitoZeros("123456789"), "23456789");
  EXPECT_EQ(PreencherOitoZeros(""), "00000000");
  EXPECT_EQ(PreencherOitoZeros("ABC"), "00000ABC");
}

TEST(LinhaSped, RebuildCutsExtraFieldsAndRefusesMissingOnes) {
  const ListaLinhas lista = ListaLinhas::DeTexto("|0200|7|X||a|b|\n|0200|1|X|\n", Origem::Dovrela, "a.txt");
  std::string linha;
  // Code field 2 is padded and the line is cut to four fields after the leading empty one: "a" and
  // "b" are dropped, the empty field 4 kept.
  ReconstruirComCodigo(lista, 0, "0200", 2, 4, linha);
  EXPECT_EQ(linha, "|0200|00000007|X||");
  ReconstruirComCodigo(ListaLinhas::DeTexto("|C425|123456789|1"), 0, "C425", 2, 3, linha);
  EXPECT_EQ(linha, "|C425|23456789|1|") << "a last field without its closing pipe";
  try {
    // The second line has three fields (0200, 1, X); the message counts lines from 1.
    ReconstruirComCodigo(lista, 1, "0200", 2, 12, linha);
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    EXPECT_EQ(std::string(erro.what()),
              "Arquivo gerado no Dovrela (a.txt), linha 2, registro 0200: a linha tem 3 campos e o registro "
              "precisa de pelo menos 12.");
  }
}

TEST(LinhaSped, FieldCount) {
  // Counts the fields after the empty one before the first pipe: 0200, A, B, an empty one and C
  // give 5.
  EXPECT_EQ(ContarCampos("|0200|A|B||C|"), 5u);
  EXPECT_EQ(ContarCampos("|0200|A"), 2u);
  EXPECT_EQ(ContarCampos("|"), 0u);
  EXPECT_EQ(ContarCampos(""), 0u);
}

// Pipes are found eight bytes at a time: every place in and across a word, next to bytes whose
// high bit is set, gives what the plain split gives.
TEST(LinhaSped, PipesFoundEightBytesAtATime) {
  // '\x7C' is the pipe written as a byte value, beside bytes with the high bit set, so a byte-wise
  // mask cannot confuse them.
  const char bytes[] = {'|', 'a', '\xFC', '\x7C', '\x80', '\xFF', '0'};
  std::uint64_t estado = 42;
  for (int caso = 0; caso < 3000; ++caso) {
    // Linear congruential step from a fixed seed, so every run draws the same 3000 lines.
    estado = estado * 6364136223846793005ull + 1442695040888963407ull;
    // The top five bits give lengths 0 to 31: shorter than one word, or spanning up to four.
    std::string linha(static_cast<std::size_t>(estado >> 59), ' ');
    for (char& c : linha) {
      estado = estado * 6364136223846793005ull + 1442695040888963407ull;
      c = bytes[(estado >> 33) % sizeof bytes];
    }
    SCOPED_TRACE(linha);
    const Campos campos = DividirCampos(linha);
    EXPECT_EQ(ContarCampos(linha), campos.empty() ? 0 : campos.size() - 1);
    std::vector<std::size_t> barras;
    // The callback returns true to keep the scan going to the end of the line.
    ParaCadaBarra(linha, [&](std::size_t k) { return barras.push_back(k), true; });
    std::vector<std::size_t> esperadas;
    for (std::size_t k = 0; k < linha.size(); ++k)
      if (linha[k] == '|') esperadas.push_back(k);
    EXPECT_EQ(barras, esperadas);
  }
}

TEST(LinhaSped, TemMovimento) {
  const ListaLinhas lista = ListaLinhas::DeTexto("|D001|1|\n|D001|\n|D001|0|\n");
  // Only the line equal to the given text gives true; "|D001|1|" and a line without field 2 give
  // false.
  EXPECT_FALSE(TemMovimento(lista, "|D001|0|", 0));
  EXPECT_FALSE(TemMovimento(lista, "|D001|0|", 1));
  EXPECT_TRUE(TemMovimento(lista, "|D001|0|", 2));
}

// pGeraSped runs inside a merge of two inputs; these tests call it on the merge's own state.
struct MesclagemDeTeste {
  // Members are built in declaration order, so contagem exists before A and B take it, and m comes
  // last, after every member it refers to.
  MesclagemDeTeste(const ListaLinhas& a, const ListaLinhas& b)
      : A(LeitorLinhas::DeLista(a), contagem),
        B(LeitorLinhas::DeLista(b), contagem),
        m(A, B, contagem, coletor, andamento) {}
  Contagem contagem;
  EntradaSped A;
  EntradaSped B;
  ColetorLinhas coletor;
  Andamento andamento;
  Mesclagem m;
};

TEST(PGeraSped, FirstLineOfEachKeyWinsAcrossCallsAndWithinOne) {
  const ListaLinhas a = ListaLinhas::DeTexto("|0190|UN|Unidade|\n|0190|UN|Outra|\n\n|\n|0190|KG|Quilo|\n");
  const ListaLinhas b = ListaLinhas::DeTexto("|0190|KG|De B|\n|0190|CX|Caixa|\n|0200|UN|item|\n", Origem::Morlanis);
  MesclagemDeTeste t(a, b);
  pGeraSped(t.m, t.A, "0190");
  EXPECT_EQ(t.coletor.linhas.size(), 2u);
  pGeraSped(t.m, t.B, "0190");
  EXPECT_EQ(t.coletor.linhas.size(), 3u);
  pGeraSped(t.m, t.B, "0400");
  EXPECT_EQ(t.coletor.linhas.size(), 3u);
  EXPECT_EQ(t.coletor.linhas, (V{"|0190|UN|Unidade|", "|0190|KG|Quilo|", "|0190|CX|Caixa|"}));
  EXPECT_TRUE(t.m.registros.ExisteRegSped("0190", "KG"));
  EXPECT_FALSE(t.m.registros.ExisteRegSped("0200", "UN")) << "keys belong to their type";
  const ContagemTipo& c = t.m.contagem["0190"];
  // Three 0190 lines are read from A (blank and bare-pipe lines excluded) and two from B; the
  // repeats are A's second UN and B's KG.
  EXPECT_EQ(c.a, 3u);
  EXPECT_EQ(c.b, 2u);
  EXPECT_EQ(c.deA, 2u);
  EXPECT_EQ(c.deB, 1u);
  EXPECT_EQ(c.repetidos, 2u);
}

TEST(PGeraSped, KeysCompareAsTextAndAMissingKeyIsAnError) {
  const ListaLinhas a = ListaLinhas::DeTexto("|0200|123|x|\n|0200||vazia|\n");
  const ListaLinhas sem = ListaLinhas::DeTexto("|0000|017|\n|0190|\n", Origem::Morlanis, "b.txt");
  MesclagemDeTeste t(a, sem);
  pGeraSped(t.m, t.A, "0200");
  // "123" is stored as written, not padded, and an empty key field still counts as a key.
  EXPECT_FALSE(t.m.registros.ExisteRegSped("0200", "00000123"));
  EXPECT_TRUE(t.m.registros.ExisteRegSped("0200", ""));
  try {
    pGeraSped(t.m, t.B, "0190");
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    EXPECT_EQ(std::string(erro.what()),
              "Arquivo gerado no Morlanis (b.txt), linha 2, registro 0190: a linha tem 1 campo e o registro "
              "precisa de pelo menos 2.");
    EXPECT_EQ(erro.tipo(), TipoErro::LinhaInvalida);
    EXPECT_EQ(erro.origem(), Origem::Morlanis);
    EXPECT_EQ(erro.linha(), 2u);
    EXPECT_EQ(erro.registro(), "0190");
  }
}

// Values are ten-thousandths: "100,5" gives 1005000. Rounding at the fifth decimal goes to even:
// 12345.5 gives 12346 and 12346.5 also gives 12346.
TEST(Moeda, ReadsAndWritesTheRegionalForm) {
  const struct {
    const char* texto;
    std::int64_t valor;
  } validos[] = {{"100,5", 1005000},
                 {"200,25", 2002500},
                 {"20", 200000},
                 {"0,3", 3000},
                 {" -1,25 ", -12500},
                 {"+7", 70000},
                 {",5", 5000},
                 {"1,23456", 12346},
                 {"1,23455", 12346},
                 {"1,23465", 12346},
                 {"1,5E2", 1500000},
                 {"000012,50", 125000},
                 {"922337203685477,5807", INT64_MAX}};
  for (const auto& caso : validos) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(TextoParaMoeda(caso.texto), caso.valor);
  }
  // A dot separator, more than one comma, an exponent with no mantissa or digits, and one unit
  // past INT64_MAX are all refused.
  for (const char* invalido : {"", " ", "abc", "12.56", "1.000,00", "1,2,3", "E5", "1E", "922337203685478"}) {
    SCOPED_TRACE(invalido);
    EXPECT_EQ(TextoParaMoeda(invalido), std::nullopt);
  }
  // Trailing zeros and a bare comma are dropped: 200000 gives "20".
  EXPECT_EQ(MoedaParaTexto(3007500), "300,75");
  EXPECT_EQ(MoedaParaTexto(200000), "20");
  EXPECT_EQ(MoedaParaTexto(3000), "0,3");
  EXPECT_EQ(MoedaParaTexto(-12500), "-1,25");
  EXPECT_EQ(MoedaParaTexto(0), "0");
}

// Block 9 closes the file: a type of no known block (a malformed line) comes before it.
TEST(OrdemDoBlocoSped, BlocksInTheLayoutsOrderAndUnknownBeforeBlock9) {
  // Blocks 0, B, C, D, E, G, H, K and 1 take orders 0 to 8, and 9900 takes 10.
  const struct {
    std::string_view tipo;
    int ordem;
  } casos[] = {{"0000", 0}, {"B001", 1}, {"C100", 2}, {"D100", 3}, {"E110", 4}, {"G110", 5}, {"H010", 6},
               {"K200", 7}, {"1010", 8}, {"X123", 9}, {"", 9},     {"a", 9},    {"9900", 10}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    EXPECT_EQ(OrdemDoBlocoSped(c.tipo), c.ordem);
  }
}

}  // namespace
}  // namespace fentravo::sped
