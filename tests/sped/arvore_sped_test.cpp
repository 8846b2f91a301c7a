// The tree of one file: a record's children and the end of its subtree, down to a subtree longer
// than the tree keeps in a line's own bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/contagem.h"
#include "common/lista_linhas.h"
#include "sped/comum/arvore_sped.h"

namespace fentravo::sped {
namespace {

TEST(ArvoreSped, RowAndStateShareALineAndASubtreeOfAnyLength) {
  // The state shares its 16 bits with the row: 12 bits for the row, one value meaning none.
  ASSERT_LT(TabelaLeiaute().size(), std::size_t{0xFFF});

  for (const std::uint32_t itens : {3u, 65533u, 65534u, 65535u, 70000u}) {
    SCOPED_TRACE(itens);
    std::string texto =
        "|0000|017|0|01012023|31012023|EMPRESA|11222333000181||SP|1|3550308|||A|1|\n|0001|0|\n|0990|3|\n"
        "|C001|0|\n|C100|0|1|P1|55|00|1|1||01012023|01012023|10|0|0|0|10|9|0|0|0|0|0|0|0|0|0|0|0|0|\n";
    for (std::uint32_t k = 0; k < itens; ++k)
      texto += "|C170|1|I1||1|UN|10|0|0|0|000|5102||0|0|0|0|0|0||||0|0|0|0|0|0|||0|\n";
    texto += "|C100|0|1|P1|55|00|1|2||01012023|01012023|10|0|0|0|10|9|0|0|0|0|0|0|0|0|0|0|0|0|\nsem tipo\n";
    texto += "|C190|000|5102|0|10|0|0|0|0|0|0||\n|C990|0|\n|9999|0|\n";
    const ListaLinhas lista = ListaLinhas::DeTexto(texto, Origem::Dovrela);
    Contagem contagem;
    Achados achados;
    LinhasNumeradas linhas(LeitorLinhas::DeLista(lista));
    const ArvoreSped arvore(linhas, contagem, achados);

    const std::uint32_t primeiro = 4;
    const std::uint32_t segundo = primeiro + 1 + itens;
    EXPECT_EQ(arvore.Topo('C'), (std::vector<std::uint32_t>{primeiro, segundo}));
    EXPECT_EQ(arvore.Fim(primeiro), segundo);
    EXPECT_EQ(arvore.Fim(segundo), segundo + 3);
    EXPECT_EQ(arvore.Fim(segundo + 1), segundo + 2);
    std::vector<std::uint32_t> filhos;
    arvore.Filhos(primeiro, filhos);
    ASSERT_EQ(filhos.size(), itens);
    EXPECT_EQ(filhos.back(), segundo - 1);
    arvore.Filhos(segundo, filhos);
    EXPECT_EQ(filhos, std::vector<std::uint32_t>{segundo + 2});

    EXPECT_EQ(arvore.Estado(primeiro), EstadoLinha::Registro);
    EXPECT_EQ(arvore.Registro(primeiro), LeiauteDaVersao::Linha("C100"));
    EXPECT_EQ(arvore.Estado(segundo + 1), EstadoLinha::SemTipo);
    EXPECT_EQ(arvore.Registro(segundo + 1), kSemRegistro);
    EXPECT_EQ(arvore.Estado(3), EstadoLinha::Estrutura);
    EXPECT_EQ(arvore.Registro(3), LeiauteDaVersao::Linha("C001"));
  }
}

// A type whose lines are not placed is told why: the layout lacks it, or its parent did not come
// before it (the first reason a type met stays).
TEST(ArvoreSped, WhyLinesOfATypeWereNotPlaced) {
  const std::string texto =
      "|0000|017|0|01012023|31012023|EMPRESA|11222333000181||SP|1|3550308|||A|1|\n|C001|0|\n"
      "|C170|1|I1||1|UN|10|0|0|0|000|5102||0|0|0|0|0|0||||0|0|0|0|0|0|||0|\n|X999|1|\n"
      "|C100|0|1|P1|55|00|1|1||01012023|01012023|10|0|0|0|10|9|0|0|0|0|0|0|0|0|0|0|0|0|\n"
      "|C170|1|I1||1|UN|10|0|0|0|000|5102||0|0|0|0|0|0||||0|0|0|0|0|0|||0|\n|X999|2|\n|C990|0|\n|9999|0|\n";
  const ListaLinhas lista = ListaLinhas::DeTexto(texto, Origem::Dovrela);
  Contagem contagem;
  Achados achados;
  LinhasNumeradas linhas(LeitorLinhas::DeLista(lista));
  const ArvoreSped arvore(linhas, contagem, achados);
  EXPECT_EQ(arvore.Motivo("X999"), "o leiaute não tem este registro");
  EXPECT_EQ(arvore.Motivo("C170"), "o registro pai (C100) não vem antes dele");
  EXPECT_EQ(arvore.Motivo("C100"), std::nullopt);
  EXPECT_EQ(arvore.Motivo("C990"), std::nullopt);
}

TEST(ArvoreSped, EndsOfManySubtreesWithAndWithoutChildren) {
  // Documents with and without items, and lines passed over after some of them, over many
  // hundreds of lines: every line's end as the lines say it.
  std::string texto = "|0000|017|0|01012023|31012023|EMPRESA|11222333000181||SP|1|3550308|||A|1|\n|C001|0|\n";
  const std::string c100 = "|C100|0|1|P1|55|00|1|1||01012023|01012023|10|0|0|0|10|9|0|0|0|0|0|0|0|0|0|0|0|0|\n";
  const std::string c170 = "|C170|1|I1||1|UN|10|0|0|0|000|5102||0|0|0|0|0|0||||0|0|0|0|0|0|||0|\n";
  std::vector<std::uint32_t> esperados = {1, 2};  // Fim of each line
  for (std::uint32_t d = 0; d < 700; ++d) {
    const std::uint32_t inicio = static_cast<std::uint32_t>(esperados.size());
    const std::uint32_t itens = d % 3, soltas = d % 5 == 0 ? 1 : 0;
    texto += c100;
    for (std::uint32_t k = 0; k < itens; ++k) texto += c170;
    for (std::uint32_t k = 0; k < soltas; ++k) texto += "sem tipo\n";
    const std::uint32_t fim = inicio + 1 + itens + soltas;
    esperados.push_back(fim);
    // A line passed over belongs to the innermost record open: the last item's, if any.
    for (std::uint32_t k = 0; k < itens; ++k) esperados.push_back(k + 1 == itens ? fim : inicio + 2 + k);
    for (std::uint32_t k = 0; k < soltas; ++k) esperados.push_back(fim - soltas + k + 1);
  }
  texto += "|C990|0|\n|9999|0|\n";
  esperados.push_back(static_cast<std::uint32_t>(esperados.size()) + 1);
  esperados.push_back(static_cast<std::uint32_t>(esperados.size()) + 1);
  const ListaLinhas lista = ListaLinhas::DeTexto(texto, Origem::Dovrela);
  Contagem contagem;
  Achados achados;
  LinhasNumeradas linhas(LeitorLinhas::DeLista(lista));
  const ArvoreSped arvore(linhas, contagem, achados);
  ASSERT_EQ(arvore.size(), esperados.size());
  for (std::uint32_t i = 0; i < arvore.size(); ++i) ASSERT_EQ(arvore.Fim(i), esperados[i]) << "line " << i;
}

}  // namespace
}  // namespace fentravo::sped
