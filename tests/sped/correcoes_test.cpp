// What the SPED merge keeps that a plain reading of its stages would lose: file A's fields of the
// layout it declares, its items apart, its accounts by their code, and participants written once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/erro.h"
#include "sped/comum/linha_sped.h"
#include "sped/uniao_padrao/mesclagem_sped.h"
#include "tests/common/coletor_linhas.h"

namespace fentravo::sped {
namespace {

using V = std::vector<std::string>;

// Each line gets its own CR LF, the last one too. The origin decides the file name ("a.txt" for
// Dovrela, "b.txt" otherwise), and the error messages checked below expect that name.
ListaLinhas Lista(const V& linhas, Origem origem) {
  std::string texto;
  for (const auto& l : linhas) texto += l + "\r\n";
  return ListaLinhas::DeTexto(texto, origem, origem == Origem::Dovrela ? "a.txt" : "b.txt");
}

// The unified lines of one record type.
V Mesclar(const V& a, const V& b, const std::string& tipo) {
  ColetorLinhas saida;
  Andamento andamento;
  // Runs the full merge. The filter then keeps only lines that start with "|tipo|", where rfind at
  // position 0 acts as a starts-with test, and they stay in output order.
  MesclarSped(Lista(a, Origem::Dovrela), Lista(b, Origem::Morlanis), saida, andamento);
  V r;
  for (const auto& l : saida.linhas)
    if (l.rfind("|" + tipo + "|", 0) == 0) r.push_back(l);
  return r;
}

std::string Abertura(const std::string& versao) {
  // COD_VER is field 2 of this 0000 line, so the version passed in is the layout the merge reads
  // for file A.
  return "|0000|" + versao + "|0|01012024|31012024|EMPRESA|12345678000190||SP|1|3550308|||A|1|";
}

// Each name gives the field count with the record type counted as field 1. For example, k0200De12
// runs from 0200 to 18,00, twelve fields. The 13- and 14-field variants each add one field after
// it.
const std::string k0200De12 = "|0200|7|ITEM|||UN|00|22030000||22||18,00|";
const std::string k0200De13 = "|0200|7|ITEM|||UN|00|22030000||22||18,00|1700100|";
const std::string k0200De14 = "|0200|7|ITEM|||UN|00|22030000||22||18,00|1700100|X|";
const std::string kC170De37 = "|C170|1|7||1|UN|10|0|0|000|5102|5102|10|18|1,8|0|0|0|0|||0|0|0|01|0|0|||0|01|0|0|||0|1|";
const std::string kC170De38 = "|C170|1|7||1|UN|10|0|0|000|5102|5102|10|18|1,8|0|0|0|0|||0|0|0|01|0|0|||0|01|0|0|||0|1|0|";
const std::string kH010De10 = "|H010|7|UN|1|10|10|0||||";
const std::string kH010De11 = "|H010|7|UN|1|10|10|0||||10|";

// A line with its item code padded to eight characters, as file A's lines are written.
std::string Preenchido(const std::string& linha, std::size_t campo) {
  // Walks past campo pipes to reach the start of that field. For "|0200|7|..." with campo 2, the
  // pipes at 0 and 5 leave inicio at 6, and inserting seven zeros turns "7" into "00000007". This
  // pads correctly only when the code is one character long.
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < campo; ++i) inicio = linha.find('|', inicio) + 1;
  return linha.substr(0, inicio) + "0000000" + linha.substr(inicio);
}

// Below a record's threshold version its old count stands; from it on, the extra field is kept when
// the line has it, the old count when it does not, and anything past it is cut.
TEST(CamposDoLeiaute, FileAKeepsTheFieldsOfItsDeclaredVersion) {
  // The case names give the thresholds: 0200 gains its field at 011, C170 at 013 and H010 at 009.
  // A COD_VER that is not three digits falls back to the old count.
  const struct {
    const char* nome;
    std::string versao;
    std::string tipo;
    std::string linha;
    std::size_t campoCodigo;
    std::string esperado;  // as written, before the item code is padded
  } casos[] = {
      {"0200 of 13 fields in 010 is cut to 12", "010", "0200", k0200De13, 2, k0200De12},
      {"0200 of 13 fields in 011 is kept", "011", "0200", k0200De13, 2, k0200De13},
      {"0200 of 12 fields in 011 stays at 12", "011", "0200", k0200De12, 2, k0200De12},
      {"0200 of 14 fields in 020 is cut to 13", "020", "0200", k0200De14, 2, k0200De13},
      {"0200 with a trailing empty field 13 keeps it", "017", "0200", "|0200|7|ITEM|||UN|00|22030000||22||18,00||", 2,
       "|0200|7|ITEM|||UN|00|22030000||22||18,00||"},
      {"a COD_VER that is not three digits: the old count", "11", "0200", k0200De13, 2, k0200De12},
      {"a COD_VER of letters: the old count", "0A1", "0200", k0200De13, 2, k0200De12},
      {"C170 of 38 fields in 012 is cut to 37", "012", "C170", kC170De38, 3, kC170De37},
      {"C170 of 38 fields in 013 is kept", "013", "C170", kC170De38, 3, kC170De38},
      {"C170 of 37 fields in 013 stays at 37", "013", "C170", kC170De37, 3, kC170De37},
      {"H010 of 11 fields in 008 is cut to 10", "008", "H010", kH010De11, 2, kH010De10},
      {"H010 of 11 fields in 009 is kept", "009", "H010", kH010De11, 2, kH010De11},
      {"H010 of 10 fields in 009 stays at 10", "009", "H010", kH010De10, 2, kH010De10},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    V a = {Abertura(caso.versao)};
    // C170 and H010 are given parents first, C100 and H001/H005, so the child line stands under
    // the record it belongs to.
    if (caso.tipo == "C170")
      a.push_back("|C100|0|1||55|00|1|1||01012024|01012024|10|0|0|0|10|0|0|0|0|0|0|0|0|0|0|0|0|0|");
    if (caso.tipo == "H010") {
      a.push_back("|H001|0|");
      a.push_back("|H005|31122023|10|01|");
    }
    a.push_back(caso.linha);
    // File B holds only its opening, so every expected line comes from file A, and exactly one is
    // expected.
    EXPECT_EQ(Mesclar(a, {Abertura("017")}, caso.tipo), V{Preenchido(caso.esperado, caso.campoCodigo)});
  }
}

TEST(CamposDoLeiaute, FewerFieldsThanTheOldCountIsStillAnError) {
  const V a = {Abertura("017"), "|0200|7|ITEM|||UN|00|22030000||22||"};
  try {
    Mesclar(a, {Abertura("017")}, "0200");
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    EXPECT_EQ(std::string(erro.what()),
              "Arquivo gerado no Dovrela (a.txt), linha 2, registro 0200: a linha tem 11 campos e o registro precisa "
              "de pelo menos 12.");
  }
}

std::string Item(const std::string& codigo) { return "|0200|" + codigo + "|ITEM|||UN|00|22030000||22||18,00|"; }

// Codes that padding would make one are kept as they are, so that two items of file A stay two;
// file B's items meet file A's codes as file A's lines now say them.
TEST(CodigosIguais, FileAsItemsStayApart) {
  const struct {
    const char* nome;
    V itensA, itensB, esperados;
    std::size_t pares;  // in the report's warning
  } casos[] = {
      {"two codes, one of eight already", {"7", "00000007"}, {}, {"7", "00000007"}, 1},
      {"123 and 0123; another code is padded", {"123", "0123", "9"}, {}, {"123", "0123", "00000009"}, 1},
      {"three codes", {"5", "05", "005", "6"}, {}, {"5", "05", "005", "00000006"}, 2},
      {"a long code against a short one", {"SC0000002788", "2788", "123456789"}, {}, {"SC0000002788", "2788", "23456789"}, 1},
      {"a code also in file B", {"123", "0123"}, {"123", "00000123", "0123"}, {"123", "0123", "00000123"}, 1},
      {"one code twice is one item", {"7", "7"}, {"00000007"}, {"00000007"}, 0},
  };
  // pares is the number of colliding pairs the report lists. The expectations show padding keeping
  // the last eight characters: 123456789 becomes 23456789, and SC0000002788 would become 00002788,
  // the same as 2788 padded. So both keep their text and count as one pair. The same code twice
  // ("7", "7") is one item and no pair, and it merges with B's 00000007.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    V a = {Abertura("017")}, b = {Abertura("017")};
    for (const auto& codigo : caso.itensA) a.push_back(Item(codigo));
    for (const auto& codigo : caso.itensB) b.push_back(Item(codigo));
    ColetorLinhas saida;
    Andamento andamento;
    const Relatorio r = MesclarSped(Lista(a, Origem::Dovrela), Lista(b, Origem::Morlanis), saida, andamento);
    V codigos;
    for (const auto& l : saida.linhas)
      if (l.rfind("|0200|", 0) == 0) codigos.emplace_back(*Campo(l, 2));
    EXPECT_EQ(codigos, caso.esperados);
    // "a code also in file B": B's 123 and 0123 join A's unpadded codes. B's 00000123 stays a
    // third item because A no longer has a code written that way.
    EXPECT_EQ(r.achados.codigosIguais.size(), caso.pares);
  }
}

TEST(CodigosIguais, AKeptCodeStaysSoInEveryRecordThatNamesIt) {
  // substr(9) drops "|C170|1|7", nine characters, so this C170 names 0123 and is otherwise
  // kC170De37. Code 7, which collides with nothing, is padded everywhere it appears, in the C170
  // and in kH010De10.
  const V a = {Abertura("017"),
               Item("123"),
               Item("0123"),
               Item("7"),
               "|C170|1|0123" + kC170De37.substr(9),
               kC170De37,
               "|C321|123|1|UN|10|0|0|0|0|0|",
               "|C370|1|0123|1|UN|10|0|",
               "|C400|2D|ECF|P1|1|",
               "|C405|01012024|1|1|1|0|0|",
               "|C425|123|1|UN|2|0|0|",
               "|C470|0123|1|2|3|4|5|6|7|8|9|",
               "|C490|1|",
               "|C495|1|123|3|4|5|6|7|8|9|10|11|12|13|14|",
               "|C990|1|",
               "|H001|0|",
               "|H005|31122023|10|01|",
               "|H010|123|UN|1|10|10|0||||",
               "|H010|0123|UN|1|10|10|0||||",
               kH010De10};
  // File B's H010 for 123 must meet A's unpadded 123, while its 00000123 stays an item of its own.
  const V b = {Abertura("017"), "|H001|0|", "|H005|31122023|5|01|", "|H010|123|UN|2|10|20|0||||",
               "|H010|00000123|UN|3|10|30|0||||"};
  ColetorLinhas saida;
  Andamento andamento;
  MesclarSped(Lista(a, Origem::Dovrela), Lista(b, Origem::Morlanis), saida, andamento);
  V codigos;
  for (const auto& l : saida.linhas) {
    // The type is read as the four characters after the first pipe. C170, C370 and C495 carry the
    // item code in field 3, and the others carry it in field 2.
    const std::string tipo = l.substr(1, 4);
    if (tipo == "C170" || tipo == "C370" || tipo == "C495") codigos.push_back(tipo + " " + std::string(*Campo(l, 3)));
    if (tipo == "C321" || tipo == "C425" || tipo == "C470" || tipo == "H010")
      codigos.push_back(tipo + " " + std::string(*Campo(l, 2)));
  }
  EXPECT_EQ(codigos, (V{"C170 0123", "C170 00000007", "C321 123", "C370 0123", "C425 123", "C470 0123", "C495 123",
                        "H010 123", "H010 0123", "H010 00000007", "H010 00000123"}));
}

TEST(Contas, AreOnePerCodeWhateverTheirDates) {
  // Accounts are keyed by code alone. A's second 1.1.01, with a later date and a new name, is
  // dropped; B's 1.1.02 gives way to A's; only B's new 1.1.03 is added.
  const V a = {Abertura("017"), "|0500|01012020|01|A|1|1.1.01|CAIXA|", "|0500|01012020|01|A|1|1.1.02|BANCOS|",
               "|0500|05012024|01|A|1|1.1.01|CAIXA NOVO|"};
  const V b = {Abertura("017"), "|0500|01012020|01|A|1|1.1.02|BANCOS DE B|", "|0500|01012020|01|A|1|1.1.03|APLICACOES|"};
  EXPECT_EQ(Mesclar(a, b, "0500"), (V{"|0500|01012020|01|A|1|1.1.01|CAIXA|", "|0500|01012020|01|A|1|1.1.02|BANCOS|",
                                      "|0500|01012020|01|A|1|1.1.03|APLICACOES|"}));
}

TEST(Contas, ALineWithoutTheCodeStopsTheRun) {
  for (const Origem origem : {Origem::Dovrela, Origem::Morlanis}) {
    // The 0500 line has 5 fields against a minimum of 6. The loop puts the faulty file first on
    // A's side, then on B's side, and the message must name that file's product and file name.
    const V comDefeito = {Abertura("017"), "|0500|01012020|01|A|1|"};
    const V normal = {Abertura("017")};
    try {
      Mesclar(origem == Origem::Dovrela ? comDefeito : normal, origem == Origem::Dovrela ? normal : comDefeito, "0500");
      FAIL() << "no error";
    } catch (const ErroFentravo& erro) {
      EXPECT_EQ(std::string(erro.what()), std::string("Arquivo gerado no ") + NomeProduto(origem) + " (" +
                                              (origem == Origem::Dovrela ? "a.txt" : "b.txt") +
                                              "), linha 2, registro 0500: a linha tem 5 campos e o registro precisa "
                                              "de pelo menos 6.");
    }
  }
}

TEST(Participantes, ARepeatedCodeIsWrittenOnceWithoutTheChangesThatFollowIt) {
  const V a = {Abertura("017"),
               "|0175|01012024|03|ANTES DE TODOS|",
               "|0150|C1|UM|01058|11111111000111|||3550308||R|1||C|",
               "|0175|02012024|03|DO UM|",
               "|0150|C1|UM DE NOVO|01058|11111111000111|||3550308||R|1||C|",
               "|0175|03012024|03|DO UM REPETIDO|",
               "|0190|UN|UNIDADE|",
               "|0150|C9|DEPOIS DA UNIDADE|01058|99999999000199|||3550308||R|1||C|"};
  // B's C1 collides with A's C1. B's C2 is new and arrives with its 0175.
  const V b = {Abertura("017"), "|0150|C1|UM DE B|01058|11111111000111|||3550308||R|1||C|", "|0175|04012024|03|DO UM DE B|",
               "|0150|C2|DOIS|01058|22222222000122|||3550308||R|1||C|", "|0175|05012024|03|DO DOIS|"};
  ColetorLinhas saida;
  Andamento andamento;
  const Relatorio r = MesclarSped(Lista(a, Origem::Dovrela), Lista(b, Origem::Morlanis), saida, andamento);
  V participantes;
  for (const auto& l : saida.linhas)
    if (l.rfind("|0150|", 0) == 0 || l.rfind("|0175|", 0) == 0) participantes.push_back(l);
  // A 0175 that follows a repeated 0150 is dropped with it, while the 0175 before any 0150 is
  // kept.
  EXPECT_EQ(participantes, (V{"|0175|01012024|03|ANTES DE TODOS|",
                              "|0150|C1|UM|01058|11111111000111|||3550308||R|1||C|", "|0175|02012024|03|DO UM|",
                              "|0150|C2|DOIS|01058|22222222000122|||3550308||R|1||C|", "|0175|05012024|03|DO DOIS|"}));
  // Each type has two repeats: for 0150, A's second C1 and B's C1; for 0175, "DO UM REPETIDO" and
  // "DO UM DE B".
  for (const auto& l : r.registros) {
    if (l.tipo == "0150" || l.tipo == "0175") {
      EXPECT_EQ(l.repetidos, 2u) << l.tipo;
    }
  }
}

TEST(Participantes, ACodeMissingStopsTheRunInEitherFile) {
  for (const Origem origem : {Origem::Dovrela, Origem::Morlanis}) {
    const V comDefeito = {Abertura("017"), "|0150|"};
    const V normal = {Abertura("017")};
    try {
      Mesclar(origem == Origem::Dovrela ? comDefeito : normal, origem == Origem::Dovrela ? normal : comDefeito, "0150");
      FAIL() << "no error";
    } catch (const ErroFentravo& erro) {
      EXPECT_EQ(erro.origem(), origem);
      EXPECT_EQ(erro.linha(), 2u);
      EXPECT_EQ(erro.registro(), "0150");
    }
  }
}

}  // namespace
}  // namespace fentravo::sped
