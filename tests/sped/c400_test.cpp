// The ECF group consolidation against the plain algorithm: a printer looked for from the first
// line of the list for each C400 line of file B, groups ended by scanning, stretches inserted
// into the middle of a vector. The two must agree line for line on any input.

#include <gtest/gtest.h>

#include <random>

#include "sped/comum/linha_sped.h"
#include "tests/sped/lista_c400.h"
#include "tests/sped/c400_plano.h"

namespace fentravo::sped {
namespace {

using V = std::vector<std::string>;

V Literal(const V& A, const V& B) { return *plano::Plano(A, B); }

std::string Juntar(const V& linhas) {
  std::string texto;
  for (const auto& l : linhas) texto += l + "\n";
  return texto;
}

V Consolidar(const V& A, const V& B) {
  return ListaC400(ListaLinhas::DeTexto(Juntar(A), Origem::Dovrela), ListaLinhas::DeTexto(Juntar(B), Origem::Morlanis));
}

const char* const P = "|C400|2D|ECF|P1|1|";
const char* const Q = "|C400|2D|ECF|Q1|2|";
const char* const R = "|C400|2D|ECF|R1|3|";

TEST(C400, WorkedExampleOfTwoFiles) {
  const V A = {P, "|C405|01|", "|C490|a1|", "|C405|02|", "|C490|a2|", Q, "|C405|01q|", "|C490|q1|", "|C990|9|"};
  const V B = {P, "|C405|20|", "|C490|b20|", R, "|C405|21|", "|C490|b21|", "|C500|x|"};
  const V esperado = {P, "|C405|01|",  "|C490|a1|", "|C405|02|", "|C490|a2|", "|C405|20|", "|C490|b20|",
                      Q, "|C405|01q|", "|C490|q1|", R,           "|C405|21|", "|C490|b21|"};
  EXPECT_EQ(Consolidar(A, B), esperado);
  EXPECT_EQ(Literal(A, B), esperado);
}

TEST(C400, EdgeCases) {
  const struct {
    const char* nome;
    V A, B, esperado;
  } casos[] = {
      {"no printers at all", {"|C100|x|"}, {"|C990|1|"}, {}},
      {"file A's item codes padded and rebuilt",
       {P, "|C405|1|", "|C425|123|1|UN|2|0|0|extra|", "|C470|123456789|1|2|3|4|5|6|7|8|9|10|", "|C490|1|",
        "|C495|1|7|3|4|5|6|7|8|9|10|11|12|13|14|15|"},
       {},
       {P, "|C405|1|", "|C425|00000123|1|UN|2|0|0|", "|C470|23456789|1|2|3|4|5|6|7|8|9|", "|C490|1|",
        "|C495|1|00000007|3|4|5|6|7|8|9|10|11|12|13|14|"}},
      {"file A's codes that padding would make one stay as they are; the others are padded",
       {"|0200|123|", "|0200|0123|", P, "|C405|1|", "|C425|123|1|UN|2|0|0|", "|C425|7|1|UN|2|0|0|",
        "|C470|0123|1|2|3|4|5|6|7|8|9|", "|C490|1|", "|C495|1|123|3|4|5|6|7|8|9|10|11|12|13|14|"},
       {},
       {P, "|C405|1|", "|C425|123|1|UN|2|0|0|", "|C425|00000007|1|UN|2|0|0|", "|C470|0123|1|2|3|4|5|6|7|8|9|",
        "|C490|1|", "|C495|1|123|3|4|5|6|7|8|9|10|11|12|13|14|"}},
      {"printers differing in a field are two printers",
       {P, "|C405|1|", "|C490|1|"},
       {"|C400|2D|ECF|P1|9|", "|C405|2|", "|C490|2|"},
       {P, "|C405|1|", "|C490|1|", "|C400|2D|ECF|P1|9|", "|C405|2|", "|C490|2|"}},
      {"group followed by C495: file B's days at the very end",
       {P, "|C405|1|", "|C490|1|", "|C495|1|7|3|4|5|6|7|8|9|10|11|12|13|14|15|"},
       {P, "|C405|2|", "|C490|2|"},
       {P, "|C405|1|", "|C490|1|", "|C495|1|00000007|3|4|5|6|7|8|9|10|11|12|13|14|", "|C405|2|", "|C490|2|"}},
      {"B printer followed by another C400: the stretch starts with it",
       {P, "|C405|1|", "|C490|1|", Q, "|C405|q|", "|C490|q|"},
       {P, R, "|C405|r|", "|C490|r|", "|C500|x|"},
       {P, "|C405|1|", "|C490|1|", R, "|C405|r|", "|C490|r|", "|C405|r|", "|C490|r|", Q, "|C405|q|", "|C490|q|"}},
      {"a stretch whose first line is C500 copies nothing",
       {P, "|C405|1|", "|C490|1|"},
       {P, "|C500|x|", "|C405|z|"},
       {P, "|C405|1|", "|C490|1|"}},
      {"C465 copied only inside a stretch; empty lines never",
       {P, "|C405|1|", "|C465|a|", "|C490|1|"},
       {P, "", "|C405|2|", "|C465|b|", "|", "|C490|2|", "|C990|1|"},
       {P, "|C405|1|", "|C490|1|", "|C405|2|", "|C465|b|", "|C490|2|"}},
      {"B's C400 ending in E counts as marked", {}, {"|C400|2D|ECF|P1|1E", "|C405|1|"}, {}},
      {"C400 of B after its C500: used to insert, never appended",
       {P, "|C405|1|", "|C490|1|"},
       {"|C500|x|", R, "|C405|r|", P, "|C405|2|", "|C490|2|"},
       {P, "|C405|1|", "|C490|1|", "|C405|2|", "|C490|2|"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(Literal(caso.A, caso.B), caso.esperado) << "the fixture itself";
    EXPECT_EQ(Consolidar(caso.A, caso.B), caso.esperado);
  }
}

TEST(C400, FileALineWithTooFewFieldsStopsTheRun) {
  const V A = {P, "|C405|1|", "|C425|123|1|UN|"};
  try {
    Consolidar(A, {});
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    EXPECT_EQ(erro.linha(), 3u);
    EXPECT_NE(std::string(erro.what()).find("registro C425"), std::string::npos) << erro.what();
  }
}

// Many stretches inserted into the same place, each right after the group before it, exhaust the
// room between two order labels: the labels are spread out again and the order must hold.
TEST(C400, ManyInsertionsAtOnePlace) {
  const V A = {P, "|C405|1|", "|C490|1|", Q, "|C405|q|", "|C490|q|"};
  V B;
  for (int i = 0; i < 80; ++i) {
    B.push_back(P);
    B.push_back("|C400|2D|ECF|X" + std::to_string(i) + "|1|");
    B.push_back("|C405|x" + std::to_string(i) + "|");
    B.push_back("|C490|x" + std::to_string(i) + "|");
  }
  EXPECT_EQ(Consolidar(A, B), Literal(A, B));
}

// A printer line repeated in file B is looked for again at each repeat, so crafted files make the
// list grow with the square of their size; far past any real month the run stops with a message.
TEST(C400, RepeatedPrinterLinesCannotExhaustMemory) {
  V B;
  for (int i = 0; i < 3000; ++i) {
    B.push_back(R);
    B.push_back("|C405|" + std::to_string(i) + "|");
  }
  try {
    Consolidar({}, B);
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    EXPECT_NE(std::string(erro.what()).find("Morlanis"), std::string::npos) << erro.what();
    EXPECT_NE(std::string(erro.what()).find("C400"), std::string::npos) << erro.what();
  }
}

// Random files over a small alphabet of group lines, where printers repeat, groups lack their C490,
// stretches begin with C400 or C500 and lines without a record type turn up anywhere.
TEST(C400, AgreesWithThePlainAlgorithmOnRandomFiles) {
  std::mt19937 gerador(20261214);
  const V impressoras = {P, Q, R, "|C400|2D|ECF|P1|1E"};
  bool rodadaLonga = false;
  auto arquivo = [&](char lado) {
    V linhas;
    const int n = static_cast<int>(gerador() % (rodadaLonga ? 60 : 24));
    for (int i = 0; i < n; ++i) {
      const std::string k = std::string(1, lado) + std::to_string(i);
      switch (gerador() % 14) {
        case 0:
        case 1:
        case 2: linhas.push_back(impressoras[gerador() % impressoras.size()]); break;
        case 3: linhas.push_back("|C405|" + k + "|"); break;
        case 4:
        case 5: linhas.push_back("|C490|" + k + "|"); break;
        case 6: linhas.push_back("|C425|" + k + "|1|UN|2|0|0|"); break;
        case 7: linhas.push_back("|C470|" + k + "|1|2|3|4|5|6|7|8|9|"); break;
        case 8: linhas.push_back("|C495|" + k + "|7|3|4|5|6|7|8|9|10|11|12|13|14|15|"); break;
        case 9: linhas.push_back("|C465|" + k + "|"); break;
        case 10: linhas.push_back(gerador() % 2 ? "|C500|" + k + "|" : "|C990|" + k + "|"); break;
        case 11: linhas.push_back(gerador() % 2 ? "" : "|"); break;
        case 12: linhas.push_back("|C420|" + k + "|"); break;
        default: linhas.push_back("|D100|" + k + "|"); break;
      }
    }
    return linhas;
  };
  for (int rodada = 0; rodada < 20000; ++rodada) {
    rodadaLonga = rodada % 4 == 0;
    const V A = arquivo('a');
    const V B = arquivo('b');
    const V esperado = Literal(A, B);
    const V obtido = Consolidar(A, B);
    if (obtido != esperado) {
      ADD_FAILURE() << "round " << rodada << "\nA:\n"
                    << Juntar(A) << "B:\n"
                    << Juntar(B) << "expected:\n"
                    << Juntar(esperado) << "got:\n"
                    << Juntar(obtido);
      return;
    }
  }
}

}  // namespace
}  // namespace fentravo::sped
