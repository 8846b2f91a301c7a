/*
 * Tests the SINTEGRA merge on line lists held in memory, then checks that the file-writing union
 * gives the same result when it reads from disk. Builders produce 126-column records, with each
 * field placed at its column and a mark column that tells file A's lines from file B's. Lista
 * joins records into CR LF text read under file A's or file B's origin, and Mesclar runs
 * MesclarSintegra into a line collector. Totais builds the record 90 a case expects. The last test
 * compares UniaoSintegra, writing to a file, against MesclarSintegra or UnirSintegraCompleto
 * reading LF-only text line by line, over seeded random files.
 */
#include "sintegra/mesclagem_sintegra.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/leitor_linhas.h"
#include "sintegra/uniao_completa_sintegra.h"
#include "sintegra/uniao_sintegra.h"
#include "tests/common/coletor_linhas.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo::sintegra {
namespace {

using Linhas = std::vector<std::string>;

// A 126-column line of blanks with each text placed from its column.
std::string Registro(std::initializer_list<std::pair<std::size_t, std::string_view>> campos) {
  // Columns are 1-based, so column c starts at index c - 1. A text that fits overwrites blanks and
  // keeps the length at 126; for example, {31, "5000000001"} fills columns 31 to 40.
  std::string s(126, ' ');
  for (const auto& [coluna, texto] : campos) s.replace(coluna - 1, texto.size(), texto);
  return s;
}

// Records with the fields the merge reads in their columns, and a mark to tell them apart.
std::string R10(std::string_view marca) { return Registro({{1, "10"}, {3, "11222333000181"}, {31, marca}}); }
// Record 11 carries its mark at column 87. R places any type at column 1 and its mark at column
// 60, which no stage below rewrites.
std::string R11(std::string_view marca) { return Registro({{1, "11"}, {3, "RUA DAS PALMEIRAS"}, {87, marca}}); }
std::string R(std::string_view tipo, std::string_view marca) { return Registro({{1, tipo}, {60, marca}}); }
// The product code goes in the 14 columns from 38 to 51, with the value at 52. Stages shows that
// file A's codes come out with a leading 0 (1234 becomes 01234) and file B's come out as given.
std::string R54(std::string_view documento, std::string_view codigo) {
  return Registro(
      {{1, "54"}, {3, "44555666000177"}, {17, "551"}, {22, documento}, {28, "1102"}, {38, codigo}, {52, "00000100000"}});
}
// For 60D the code sits at column 32, and for 60I at column 43. Both take the same date at column
// 4.
std::string R60D(std::string_view codigo) { return Registro({{1, "60D"}, {4, "20240305"}, {32, codigo}, {46, "QTD"}}); }
std::string R60I(std::string_view codigo) { return Registro({{1, "60I"}, {4, "20240305"}, {43, codigo}, {57, "QTD"}}); }
// 60R and 61R share one layout: a month and year at column 4, the code at 10 and an optional mark
// at 80 that sets apart lines with the same key.
std::string R60R(std::string_view codigo, std::string_view marca = "") {
  return Registro({{1, "60R"}, {4, "032024"}, {10, codigo}, {24, "QTD"}, {80, marca}});
}
std::string R61R(std::string_view codigo, std::string_view marca = "") {
  return Registro({{1, "61R"}, {4, "032024"}, {10, codigo}, {24, "QTD"}, {80, marca}});
}
// For 74 the code is at column 11 and the mark at 90.
std::string R74(std::string_view codigo, std::string_view marca = "") {
  return Registro({{1, "74"}, {3, "20240331"}, {11, codigo}, {25, "QTD"}, {90, marca}});
}
// The description at column 41 works as the mark, and the code takes the 14 columns from 19.
std::string R75(std::string_view codigo, std::string_view descricao) {
  return Registro({{1, "75"}, {3, "2024030120240331"}, {19, codigo}, {33, "19052090"}, {41, descricao}});
}

// The prefix is 30 columns long, so the first pair of record 90 starts at column 31.
const std::string kPrefixoA = "9011222333000181123456789110  ";
// "5000000001" is one pair, type 50 with a count of 1, and the "1" at column 126 ends the record.
// Stages shows these input counts are not copied: the output recomputes them.
std::string R90(std::string_view prefixo) { return Registro({{1, prefixo}, {31, "5000000001"}, {126, "1"}}); }

// The record 90 expected: the prefix, then each pair as type and eight digits, five blanks and "1".
std::string Totais(const std::string& prefixo, std::initializer_list<unsigned> contagens) {
  // The nine types appear in the order their counts are given, and 99 is the grand total. With the
  // 30-column prefix: 30 + 9 × 10 + 6 = 126.
  const char* tipos[] = {"50", "53", "54", "60", "61", "70", "74", "75", "99"};
  std::string s = prefixo;
  std::size_t i = 0;
  for (unsigned n : contagens) {
    char par[16];
    // Each pair is the type followed by the count padded to eight digits, so 3 after 99 gives
    // "9900000003".
    std::snprintf(par, sizeof par, "%s%08u", tipos[i++], n);
    s += par;
  }
  return s + "     1";
}

// Every line, the last included, gets CR LF. The path follows the origin, and the refusal test
// expects that path in the error.
ListaLinhas Lista(const Linhas& linhas, Origem origem) {
  std::string texto;
  for (const auto& linha : linhas) texto += linha + "\r\n";
  return ListaLinhas::DeTexto(texto, origem, origem == Origem::Dovrela ? "/dados/a.txt" : "/dados/b.txt");
}

// The progress object only feeds the call. The check ties the report's line count to the lines
// actually collected, for every case.
Linhas Mesclar(const Linhas& a, const Linhas& b) {
  ColetorLinhas saida;
  Andamento andamento;
  const Relatorio relatorio = MesclarSintegra(Lista(a, Origem::Dovrela), Lista(b, Origem::Morlanis), saida, andamento);
  EXPECT_EQ(relatorio.linhas, saida.linhas.size());
  return saida.linhas;
}

struct Caso {
  const char* nome;
  Linhas a, b, esperado;
};

TEST(MesclarSintegra, Stages) {
  const std::string p = kPrefixoA;
  // A blank 14-column code for R54. It shows that a blank code still counts as a key in file A.
  const std::string blank(14, ' ');
  // The expected lists show that file A's 10 and 11 lead, and after them each stage writes A's
  // lines before B's. The count for 60 includes 60M, 60A, 60D, 60I and 60R lines, and the count
  // for 61 includes 61R, as in 2, 2, 2, 4, 4 in the full case. The total counts every written
  // line, record 90 included.
  const Caso casos[] = {
      {"only 10, 11 and 90: zero counts and a total of 3",
       {R10("A"), R11("A"), R90(p)},
       {R10("B"), R11("B"), R90("90B")},
       {R10("A"), R11("A"), Totais(p, {0, 0, 0, 0, 0, 0, 0, 0, 3})}},

      {"the leading run of 10 and 11 ends at the first other line; the total counts every line written",
       {R10("A"), R11("A1"), R11("A2"), R("50", "N1"), R11("A3"), R90(p)},
       {R10("B")},
       {R10("A"), R11("A1"), R11("A2"), R("50", "N1"), Totais(p, {1, 0, 0, 0, 0, 0, 0, 0, 5})}},

      {"empty lines are passed over by every stage",
       {R10("A"), "", R11("A"), "", R("50", "N1"), "", R90(p)},
       {R10("B"), "", R60R("P1"), "", R75("P2", "B"), ""},
       {R10("A"), R11("A"), R("50", "N1"), R60R("P1"), R75("P2", "B"), Totais(p, {1, 0, 0, 1, 0, 0, 0, 1, 6})}},

      {"every stage in its order, whatever the order of the input; other types and B's 10, 11, 90 dropped",
       {R10("A"), R11("A"), R("60M", "A"), R75("P1", "A"), R74("P1"), R("70", "A"), R61R("P1"), R("61", "A"), R60R("P1"),
        R54("000001", "P1"), R("53", "A"), R("51", "A"), R("50", "A"), R("88", "A"), R("60X", "A"), R90(p), R90("90SEGUNDO")},
       {R10("B"), R11("B"), R("50", "B"), R("53", "B"), R54("000002", "P2"), R("55", "B"), R("60M", "B"), R("60X", "B"),
        R60R("P2"), R("61", "B"), R61R("P2"), R("70", "B"), R74("P2"), R75("P2", "B"), R("88", "B"), R90("90B")},
       {R10("A"),
        R11("A"),
        R("50", "A"),
        R("50", "B"),
        R("53", "A"),
        R("53", "B"),
        R54("000001", "0P1"),
        R54("000002", "P2"),
        R("60M", "A"),
        R("60M", "B"),
        R60R("0P1"),
        R60R("P2"),
        R("61", "A"),
        R("61", "B"),
        R61R("0P1"),
        R61R("P2"),
        R("70", "A"),
        R("70", "B"),
        R74("0P1"),
        R74("P2"),
        R75("0P1", "A"),
        R75("P2", "B"),
        Totais(p, {2, 2, 2, 4, 4, 2, 2, 2, 23})}},

      {"54: file A de-duplicated by code alone, blank codes included; file B all kept",
       {R10("A"), R11("A"), R54("000001", "1234"), R54("000002", "1234"), R54("000001", blank), R54("000002", blank),
        R54("000003", "5678"), R90(p)},
       {R54("000009", "1234"), R54("000009", "1234"), R54("000010", "01234")},
       {R10("A"), R11("A"), R54("000001", "01234"), R54("000001", blank), R54("000003", "05678"), R54("000009", "1234"),
        R54("000009", "1234"), R54("000010", "01234"), Totais(p, {0, 0, 6, 0, 0, 0, 0, 0, 9})}},

      {"75: A's rebuilt key wins over B's equal key; equal codes as exported differ once A's is rebuilt",
       {R10("A"), R11("A"), R75("XYZ123", "A1"), R75("ABC", "A2"), R90(p)},
       {R75("0XYZ123", "B1"), R75("ABC", "B2"), R75("ABC", "B3")},
       {R10("A"), R11("A"), R75("0XYZ123", "A1"), R75("0ABC", "A2"), R75("ABC", "B2"),
        Totais(p, {0, 0, 0, 0, 0, 0, 0, 3, 6})}},

      {"the key is 13 columns: codes that differ in their last characters are one product",
       {R10("A"), R11("A"), R75("ABCDEFGHIJKLMN", "A1"), R75("ABCDEFGHIJKLZZ", "A2"), R90(p)},
       {R75("0ABCDEFGHIJKLX", "B1"), R75("0ABCDEFGHIJKM", "B2")},
       {R10("A"), R11("A"), R75("0ABCDEFGHIJKLM", "A1"), R75("0ABCDEFGHIJKM", "B2"), Totais(p, {0, 0, 0, 0, 0, 0, 0, 2, 5})}},

      {"60: file A's scan stops at its first 60R; file B's does not; 60D and 60I rebuilt for A only",
       {R10("A"), R11("A"), R("60M", "A1"), R("60A", "A1"), R60D("P1"), R60I("P2"), R60R("P1", "A"), R("60M", "A2"),
        R("60A", "A2"), R60D("P3"), R90(p)},
       {R60R("P9"), R("60M", "B1"), R("60A", "B1"), R60D("P1"), R60I("P2"), R60R("0P1", "B")},
       {R10("A"), R11("A"), R("60M", "A1"), R("60A", "A1"), R60D("0P1"), R60I("0P2"), R("60M", "B1"), R("60A", "B1"),
        R60D("P1"), R60I("P2"), R60R("0P1", "A"), R60R("P9"), Totais(p, {0, 0, 0, 10, 0, 0, 0, 0, 13})}},

      {"60: a 70 or a 75 in file A also ends its scan",
       {R10("A"), R11("A"), R("70", "A"), R("60M", "A"), R60D("P1"), R90(p)},
       {R10("B")},
       {R10("A"), R11("A"), R("70", "A"), Totais(p, {0, 0, 0, 0, 0, 1, 0, 0, 4})}},
      {"60: a 75 in file A ends its scan",
       {R10("A"), R11("A"), R("60M", "A1"), R75("P1", "A"), R("60M", "A2"), R90(p)},
       {R10("B")},
       {R10("A"), R11("A"), R("60M", "A1"), R75("0P1", "A"), Totais(p, {0, 0, 0, 1, 0, 0, 0, 1, 5})}},

      {"61R only in its own stage, de-duplicated across both files",
       {R10("A"), R11("A"), R61R("P1", "A"), R("61", "A"), R90(p)},
       {R("61", "B"), R61R("0P1", "B"), R61R("P2", "B"), R61R("P2", "B2")},
       {R10("A"), R11("A"), R("61", "A"), R("61", "B"), R61R("0P1", "A"), R61R("P2", "B"),
        Totais(p, {0, 0, 0, 0, 4, 0, 0, 0, 7})}},

      {"74 repeated in file A and in file B",
       {R10("A"), R11("A"), R74("P1", "A1"), R74("P1", "A2"), R90(p)},
       {R74("P1", "B1"), R74("0P1", "B2")},
       {R10("A"), R11("A"), R74("0P1", "A1"), R74("P1", "B1"), Totais(p, {0, 0, 0, 0, 0, 0, 2, 0, 5})}},

      {"a type present in file B alone",
       {R10("A"), R11("A"), R90(p)},
       {R10("B"), R("70", "B1"), R("70", "B2")},
       {R10("A"), R11("A"), R("70", "B1"), R("70", "B2"), Totais(p, {0, 0, 0, 0, 0, 2, 0, 0, 5})}},

      {"the first record 90 of file A gives the prefix; a short one moves the pairs left",
       {R10("A"), R11("A"), "9011222333000181", R90(p)},
       {R10("B")},
       {R10("A"), R11("A"), Totais("9011222333000181", {0, 0, 0, 0, 0, 0, 0, 0, 3})}},
  };
  // The trace names the case that fails, because all cases share one assertion.
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(Mesclar(caso.a, caso.b), caso.esperado);
  }
}

TEST(MesclarSintegra, FileAWithoutRecord90IsRefusedBeforeAnyLine) {
  ColetorLinhas saida;
  Andamento andamento;
  const ListaLinhas a = Lista({R10("A"), R11("A"), R("50", "A")}, Origem::Dovrela);
  const ListaLinhas b = Lista({R10("B"), R("50", "B"), R90("90B")}, Origem::Morlanis);
  // The merge must throw ErroFentravo; reaching the next line fails the test.
  try {
    MesclarSintegra(a, b, saida, andamento);
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    // The message names the origin and the path given to Lista for file A.
    EXPECT_EQ(std::string(erro.what()),
              "Arquivo gerado no Dovrela (/dados/a.txt): o arquivo não tem o registro 90 (totalização), de onde "
              "o arquivo unificado tira o CNPJ e a inscrição estadual. Gere o arquivo do Sintegra novamente no "
              "Dovrela, completo, e tente de novo.");
    EXPECT_EQ(erro.caminho(), "/dados/a.txt");
  }
  // Nothing was collected, so the check for record 90 comes before any line is emitted.
  EXPECT_TRUE(saida.linhas.empty());
}

// Record 90's grand total is the unified file's line count: many 10 and 11 lines, many lines per
// type and a count read back from the record itself.
TEST(MesclarSintegra, GrandTotalIsTheLineCount) {
  Linhas a = {R10("A"), R11("A1"), R11("A2"), R11("A3")};
  Linhas b = {R10("B")};
  // 1500 iterations over 700 codes: P0 to P99 appear three times and the rest twice, so each file
  // repeats every key.
  for (int i = 0; i < 1500; ++i) {
    const std::string codigo = "P" + std::to_string(i % 700);
    // File A's codes get a 0 when rebuilt, so "P5" becomes "0P5". They never equal file B's "P5",
    // which are kept as exported.
    a.push_back(R75(codigo, "A"));
    b.push_back(R75(codigo, "B"));
    // B's 74 codes already carry the 0 and collapse to 700 lines.
    b.push_back(R74("0" + codigo));
  }
  a.push_back(R90(kPrefixoA));
  const Linhas unificado = Mesclar(a, b);
  // A: 700 codes rebuilt with a 0; B: the same 700 as exported, which differ from them. 74: 700.
  ASSERT_EQ(unificado.size(), 4u + 700 + 1400 + 1);
  EXPECT_EQ(unificado.back(), Totais(kPrefixoA, {0, 0, 0, 0, 0, 0, 700, 1400, 2105}));
}

// Into a file, a stretch of lines stored as the unified file writes them (CR LF after each) goes
// out as its bytes, tallied at once, and a stretch of lines alike is read again by place. Over
// seeded pairs of every type in runs, with CR LF, LF and lone CR breaks, short, long and empty
// lines and sometimes no last break, both merges write the lines, report and findings they give
// when every line ends in LF alone and is read again line by line, and as much progress as bytes.
TEST(MesclarSintegra, StretchesCopiedOrReadByPlaceAreTheLinesReadOneByOne) {
  // "99" is a type that no stage carries, and "" yields an empty line. Both must be passed over
  // alike on both paths.
  const char* const tipos[] = {"10", "11", "50", "53", "54",  "60M", "60A", "60D", "60I",
                               "60R", "61", "61R", "70", "74", "75",  "99",  ""};
  // CR LF takes four draws in six, and LF and lone CR take one each.
  const char* const quebras[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r"};
  // Flattening each report row into a tuple lets one EXPECT_EQ compare every count and print the
  // row that differs.
  auto linhasDoRelatorio = [](const Relatorio& r) {
    std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                           std::int64_t, std::uint64_t, std::uint64_t, std::uint64_t>>
        linhas;
    for (const LinhaRelatorio& l : r.registros)
      linhas.emplace_back(l.tipo, l.a, l.b, l.deA, l.deB, l.repetidos, l.naoUnidos, l.recontados, l.gerados, l.cortados);
    return linhas;
  };
  // Repeated-key examples (origin, line, record, detail), then conflicts per type, then the
  // repeated-key total, all as text.
  auto achados = [](const Relatorio& r) {
    std::vector<std::string> texto;
    for (const auto& e : r.achados.chavesRepetidas.exemplos)
      texto.push_back(std::to_string(static_cast<int>(e.arquivo)) + ":" + std::to_string(e.linha) + ":" + e.registro +
                      ":" + e.detalhe);
    for (const auto& c : r.achados.conflitos) texto.push_back(c.tipo + ":" + std::to_string(c.quantidade));
    texto.push_back(std::to_string(r.achados.chavesRepetidas.quantidade));
    return texto;
  };
  // The same lines, each ending in LF alone.
  auto soLf = [](const std::string& texto) {
    std::string lf;
    for (std::size_t i = 0; i < texto.size(); ++i) {
      // The CR of a CR LF pair is dropped, and its LF is copied on the next pass.
      if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') continue;
      lf += texto[i] == '\r' ? '\n' : texto[i];
    }
    return lf;
  };
  PastaTemporaria pasta;
  // Fixed seeds make each random file reproducible, and the trace below reports the seed.
  for (unsigned semente = 1; semente <= 150; ++semente) {
    std::mt19937 gerador(semente);
    // A draw in [0, n) taken from the seeded generator.
    auto sorteio = [&](std::size_t n) { return static_cast<std::size_t>(gerador() % n); };
    // 1 to 12 runs, each with 1 to 6 lines of one type. A digit from 0 to 2 at column 12 makes
    // some lines equal, and the mark at 60 records the origin.
    auto arquivo = [&](bool deA) {
      std::string texto;
      for (std::size_t trechos = 1 + sorteio(12); trechos > 0; --trechos) {
        const std::string_view tipo = tipos[sorteio(std::size(tipos))];
        for (std::size_t n = 1 + sorteio(6); n > 0; --n) {
          std::string linha;
          if (!tipo.empty()) {
            linha = Registro({{1, tipo}, {12, std::string(1, static_cast<char>('0' + sorteio(3)))}, {60, deA ? "A" : "B"}});
            // One line in eight is cut short or padded with X, to between 2 and 151 columns.
            if (sorteio(8) == 0) linha.resize(2 + sorteio(150), 'X');
          }
          texto += linha + quebras[sorteio(std::size(quebras))];
        }
      }
      // File A always ends with a record 90, so neither merge refuses it. File B gets none.
      if (deA) texto += R90(kPrefixoA) + "\r\n";
      // One file in three drops every trailing break, which leaves the last line unterminated.
      if (sorteio(3) == 0)
        while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
      return texto;
    };
    const std::string a = arquivo(true), b = arquivo(false);
    const std::string aLf = soLf(a), bLf = soLf(b);
    for (const bool completo : {false, true}) {
      SCOPED_TRACE(std::to_string(semente) + (completo ? " complete" : " default"));
      ColetorLinhas umaAUma;
      Andamento semAndamento;
      const ListaLinhas listaA = ListaLinhas::DeTexto(aLf, Origem::Dovrela, "a.txt");
      const ListaLinhas listaB = ListaLinhas::DeTexto(bLf, Origem::Morlanis, "b.txt");
      // The reference: the LF-only text read line by line into a collector.
      const Relatorio esperado = completo ? UnirSintegraCompleto(listaA, listaB, umaAUma, semAndamento)
                                          : MesclarSintegra(listaA, listaB, umaAUma, semAndamento);

      // The original bytes, mixed breaks and all, are written to disk and read back through
      // LeitorLinhas.
      LeitorLinhas leitorA = LeitorLinhas::Abrir(pasta.Escrever("a.txt", a), Origem::Dovrela);
      LeitorLinhas leitorB = LeitorLinhas::Abrir(pasta.Escrever("b.txt", b), Origem::Morlanis);
      UniaoSintegra uniao(leitorA, leitorB, completo);
      Andamento andamento;
      Relatorio obtido;
      {
        ArquivoAtomico saida(pasta.caminho() / "u.txt");
        obtido = uniao.Escrever(saida, andamento);
        saida.Confirmar();
      }
      const std::string unificado = PastaTemporaria::Ler(pasta.caminho() / "u.txt");
      // The bytes on disk must equal the reference lines joined.
      EXPECT_EQ(unificado, JuntarLinhas(umaAUma.linhas));
      EXPECT_EQ(linhasDoRelatorio(obtido), linhasDoRelatorio(esperado));
      EXPECT_EQ(achados(obtido), achados(esperado));
      EXPECT_EQ(obtido.linhas, esperado.linhas);
      // Progress must advance once per byte of the unified file.
      EXPECT_EQ(andamento.feito(), unificado.size());
    }
  }
}

}  // namespace
}  // namespace fentravo::sintegra
