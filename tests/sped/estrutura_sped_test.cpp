// The structural checker the complete merge's tests lean on: a valid file has no problem, and each
// near-copy that breaks one rule of the layout is caught by that rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sped/estrutura_sped.h"

namespace fentravo::teste {
namespace {

// A small valid file of January 2023 (layout 017), its counts right.
const std::vector<std::string> kValido = {
    "|0000|017|0|01012023|31012023|EMPRESA EXEMPLO LTDA|11222333000181||SP|110042490114|3550308|||A|1|",
    "|0001|0|",
    "|0150|P1|CLIENTE UM|01058|11111111000191|||3550308||RUA C|3||CENTRO|",
    "|0190|UN|UNIDADE|",
    "|0200|00000007|PARAFUSO|||UN|00|73181500||73|||1234567|",
    "|0990|6|",
    "|B001|1|",
    "|B990|2|",
    "|C001|0|",
    "|C100|0|1|P1|55|00|1|100||05012023|05012023|10,00|0|||10,00|9|||||||||||||",
    "|C170|1|00000007||1|UN|10,00||0|000|1102||||||||||||||||||||||||||||",
    "|C190|000|1102|0|10,00|0|0|0|0|0|0||",
    "|C990|5|",
    "|D001|1|",
    "|D990|2|",
    "|E001|1|",
    "|E990|2|",
    "|G001|1|",
    "|G990|2|",
    "|H001|1|",
    "|H990|2|",
    "|K001|1|",
    "|K990|2|",
    "|1001|1|",
    "|1990|2|",
    "|9001|0|",
    "|9990|3|",
    "|9999|29|",
};

std::vector<std::string> Trocar(std::vector<std::string> linhas, std::size_t i, std::string nova) {
  linhas[i] = std::move(nova);
  return linhas;
}
std::vector<std::string> Inserir(std::vector<std::string> linhas, std::size_t i, std::string nova) {
  linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(i), std::move(nova));
  return linhas;
}
std::vector<std::string> Tirar(std::vector<std::string> linhas, std::size_t i, std::size_t n = 1) {
  linhas.erase(linhas.begin() + static_cast<std::ptrdiff_t>(i), linhas.begin() + static_cast<std::ptrdiff_t>(i + n));
  return linhas;
}

TEST(EstruturaSped, ArquivoValidoNaoTemProblemas) {
  for (const Problema& p : ProblemasEstruturais(kValido)) ADD_FAILURE() << p.Texto();
}

TEST(EstruturaSped, CadaRegraQuebradaEAchada) {
  struct Caso {
    const char* nome;
    std::vector<std::string> linhas;
    Problema esperado;
  };
  const Caso casos[] = {
      {"um campo a mais", Trocar(kValido, 11, "|C190|000|1102|0|10,00|0|0|0|0|0|0|||"),
       {"campos", "C190", "13 campos, o leiaute 017 pede 12"}},
      {"registro que a versão não tem", Inserir(kValido, 5, "|0210|00000007|1|0|"),
       {"versao", "0210", "fora do leiaute 017"}},
      {"registro que o leiaute não tem", Inserir(kValido, 12, "|C999|X|"), {"desconhecido", "C999", "registro fora do leiaute"}},
      {"filho sem o pai", Inserir(kValido, 9, "|C190|000|1102|0|10,00|0|0|0|0|0|0||"),
       {"hierarquia", "C190", "sem o registro C100 antes dele"}},
      {"filhos fora da ordem da tabela", Inserir(Tirar(kValido, 11), 10, "|C190|000|1102|0|10,00|0|0|0|0|0|0||"),
       {"ordem", "C170", "depois de C190 sob C100"}},
      {"registro único repetido sob o pai", Inserir(Inserir(kValido, 11, "|C172|0|0|0|"), 11, "|C172|0|0|0|"),
       {"ocorrencia", "C172", "mais de uma vez sob C170"}},
      {"chave repetida", Inserir(kValido, 3, "|0150|P1|CLIENTE UM|01058|11111111000191|||3550308||RUA C|3||CENTRO|"),
       {"chave", "0150", "chave repetida sob 0001: P1|"}},
      {"código sem cadastro", Trocar(kValido, 9, "|C100|0|1|P9|55|00|1|100||05012023|05012023|10,00|0|||10,00|9|||||||||||||"),
       {"codigo", "C100", "COD_PART \"P9\" sem 0150"}},
      {"bloco que o período pede", Tirar(kValido, 21, 2), {"bloco", "K001", "bloco ausente"}},
      {"bloco fora da ordem", Inserir(Inserir(Tirar(kValido, 13, 2), 6, "|D990|2|"), 6, "|D001|1|"),
       {"bloco", "B001", "o bloco B depois do bloco D"}},
      {"indicador de movimento que não confere", Trocar(kValido, 8, "|C001|1|"),
       {"bloco", "C001", "indicador de movimento 1 em bloco com registros"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto problemas = ProblemasEstruturais(c.linhas);
    bool achado = false;
    for (const Problema& p : problemas) achado = achado || p.Identidade() == c.esperado.Identidade();
    EXPECT_TRUE(achado) << "esperado: " << c.esperado.Texto();
    if (!achado)
      for (const Problema& p : problemas) ADD_FAILURE() << "achado: " << p.Texto();
  }
}

}  // namespace
}  // namespace fentravo::teste
