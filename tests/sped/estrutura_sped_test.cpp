// The structural check of the product (sped/leiaute/verificacao_estrutura.h), which every SPED merge runs on
// its unified file and the complete merge's tests lean on: a valid file has no problem, and each
// near-copy that breaks one rule of the layout is caught by that rule, its line named.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sped/estrutura_sped.h"

namespace fentravo::teste {
namespace {

// A small valid file of January 2023 (layout 017): the records every file carries, its counts right.
const std::vector<std::string> kValido = {
    "|0000|017|0|01012023|31012023|EMPRESA EXEMPLO LTDA|11222333000181||SP|110042490114|3550308|||A|1|",
    "|0001|0|",
    "|0005|EXEMPLO|01001000|RUA A|1||CENTRO|1133334444|||",
    "|0100|CONTADOR|12345678909|SP123456||01001000|RUA B|2||CENTRO||||3550308|",
    "|0150|P1|CLIENTE UM|01058|11111111000191|||3550308||RUA C|3||CENTRO|",
    "|0190|UN|UNIDADE|",
    "|0200|00000007|PARAFUSO|||UN|00|73181500||73|||1234567|",
    "|0990|8|",
    "|B001|1|",
    "|B990|2|",
    "|C001|0|",
    "|C100|0|1|P1|55|00|1|100||05012023|05012023|10,00|0|||10,00|9|||||||||||||",
    "|C170|1|00000007||1|UN|10,00||0|000|1102||||||||||||||||||||||||||||",
    "|C190|000|1102|0|10,00|0|0|0|0|0|0||",
    "|C990|5|",
    "|D001|1|",
    "|D990|2|",
    "|E001|0|",
    "|E100|01012023|31012023|",
    "|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|",
    "|E990|4|",
    "|G001|1|",
    "|G990|2|",
    "|H001|1|",
    "|H990|2|",
    "|K001|1|",
    "|K990|2|",
    "|1001|0|",
    "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|",
    "|1990|3|",
    "|9001|0|",
    "|9900|0000|1|",
    "|9900|0001|1|",
    "|9900|0005|1|",
    "|9900|0100|1|",
    "|9900|0150|1|",
    "|9900|0190|1|",
    "|9900|0200|1|",
    "|9900|0990|1|",
    "|9900|B001|1|",
    "|9900|B990|1|",
    "|9900|C001|1|",
    "|9900|C100|1|",
    "|9900|C170|1|",
    "|9900|C190|1|",
    "|9900|C990|1|",
    "|9900|D001|1|",
    "|9900|D990|1|",
    "|9900|E001|1|",
    "|9900|E100|1|",
    "|9900|E110|1|",
    "|9900|E990|1|",
    "|9900|G001|1|",
    "|9900|G990|1|",
    "|9900|H001|1|",
    "|9900|H990|1|",
    "|9900|K001|1|",
    "|9900|K990|1|",
    "|9900|1001|1|",
    "|9900|1010|1|",
    "|9900|1990|1|",
    "|9900|9001|1|",
    "|9900|9900|34|",
    "|9900|9990|1|",
    "|9900|9999|1|",
    "|9990|37|",
    "|9999|67|",
};

// The index of the first line that begins with inicio.
std::size_t Indice(const std::string& inicio) {
  const auto i = std::find_if(kValido.begin(), kValido.end(), [&](const std::string& l) { return l.starts_with(inicio); });
  EXPECT_NE(i, kValido.end()) << inicio;
  return static_cast<std::size_t>(i - kValido.begin());
}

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
  const std::string kC190 = "|C190|000|1102|0|10,00|0|0|0|0|0|0||";
  struct Caso {
    const char* nome;
    std::vector<std::string> linhas;
    Problema esperado;
  };
  const Caso casos[] = {
      {"um campo a mais",
       Trocar(kValido, Indice("|C190|"), kC190 + "|"),
       {"campos", "C190", "13 campos, o leiaute 017 pede 12", Indice("|C190|") + 1}},
      {"registro que a versão não tem",
       Inserir(kValido, Indice("|0990|"), "|0210|00000007|1|0|"),
       {"versao", "0210", "fora do leiaute 017", Indice("|0990|") + 1}},
      {"registro que o leiaute não tem",
       Inserir(kValido, Indice("|C990|"), "|C999|X|"),
       {"desconhecido", "C999", "registro fora do leiaute", Indice("|C990|") + 1}},
      {"filho sem o pai",
       Inserir(kValido, Indice("|C100|"), kC190),
       {"hierarquia", "C190", "sem o registro C100 antes dele", Indice("|C100|") + 1}},
      {"filhos fora da ordem da tabela",
       Inserir(Tirar(kValido, Indice("|C190|")), Indice("|C170|"), kC190),
       {"ordem", "C170", "depois de C190 sob C100", Indice("|C170|") + 2}},
      {"registro único repetido sob o pai",
       Inserir(Inserir(kValido, Indice("|C190|"), "|C172|0|0|0|"), Indice("|C190|"), "|C172|0|0|0|"),
       {"ocorrencia", "C172", "mais de uma vez sob C170", Indice("|C190|") + 2}},
      {"chave repetida",
       Inserir(kValido, Indice("|0190|"), kValido[Indice("|0150|")]),
       {"chave", "0150", "chave repetida sob 0001: P1|", Indice("|0190|") + 1}},
      {"código sem cadastro",
       Trocar(kValido, Indice("|C100|"), "|C100|0|1|P9|55|00|1|100||05012023|05012023|10,00|0|||10,00|9|||||||||||||"),
       {"codigo", "C100", "COD_PART \"P9\" sem 0150", Indice("|C100|") + 1}},
      {"bloco que o período pede", Tirar(kValido, Indice("|K001|"), 2), {"bloco", "K001", "bloco ausente", 0}},
      {"bloco fora da ordem",
       Inserir(Inserir(Tirar(kValido, Indice("|D001|"), 2), Indice("|B001|"), "|D990|2|"), Indice("|B001|"), "|D001|1|"),
       {"bloco", "B001", "o bloco B depois do bloco D", Indice("|B001|") + 3}},
      {"indicador de movimento que não confere",
       Trocar(kValido, Indice("|C001|"), "|C001|1|"),
       {"bloco", "C001", "indicador de movimento 1 em bloco com registros", Indice("|C001|") + 1}},
      {"bloco sem encerramento", Tirar(kValido, Indice("|D990|")), {"bloco", "D990", "bloco sem encerramento", 0}},
      {"registro que todo arquivo tem",
       Tirar(kValido, Indice("|0005|")),
       {"obrigatorio", "0005", "registro obrigatório ausente", 0}},
      {"1010 em todo arquivo", Tirar(kValido, Indice("|1010|")), {"obrigatorio", "1010", "registro obrigatório ausente", 0}},
      {"período de apuração sem a sua apuração",
       Tirar(kValido, Indice("|E110|")),
       {"obrigatorio", "E100", "sem o registro E110 abaixo dele", Indice("|E100|") + 1}},
      {"0000 fora do início", Inserir(kValido, 0, "|0001|0|"), {"obrigatorio", "0000", "fora da primeira linha do arquivo", 2}},
      {"contagem de um bloco",
       Trocar(kValido, Indice("|C990|"), "|C990|6|"),
       {"contagem", "C990", "informa 6 linhas, o bloco C tem 5", Indice("|C990|") + 1}},
      {"contagem ilegível",
       Trocar(kValido, Indice("|C990|"), "|C990|cinco|"),
       {"contagem", "C990", "contagem ilegível: \"cinco\"", Indice("|C990|") + 1}},
      {"9900 que não confere",
       Trocar(kValido, Indice("|9900|C170|"), "|9900|C170|2|"),
       {"contagem", "9900", "C170 com 2 linhas, o arquivo tem 1", Indice("|9900|C170|") + 1}},
      {"tipo sem 9900", Tirar(kValido, Indice("|9900|C190|")), {"contagem", "C190", "sem linha 9900", 0}},
      {"9900 repetida",
       Inserir(kValido, Indice("|9900|C190|"), "|9900|C190|1|"),
       {"contagem", "9900", "segunda linha 9900 de C190", Indice("|9900|C190|") + 2}},
      {"9900 de um tipo ausente",
       Inserir(kValido, Indice("|9900|C190|"), "|9900|C195|1|"),
       {"contagem", "9900", "C195 com 1 linhas, o arquivo tem 0", Indice("|9900|C190|") + 1}},
      {"9999 que não confere",
       Trocar(kValido, kValido.size() - 1, "|9999|68|"),
       {"contagem", "9999", "informa 68 linhas, o arquivo tem 67", kValido.size()}},
      {"9990 que não confere",
       Trocar(kValido, kValido.size() - 2, "|9990|36|"),
       {"contagem", "9990", "informa 36 linhas, o bloco 9 tem 37", kValido.size() - 1}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto problemas = ProblemasEstruturais(c.linhas);
    bool achado = false;
    for (const Problema& p : problemas)
      achado = achado || (p.Identidade() == c.esperado.Identidade() && p.linha == c.esperado.linha);
    EXPECT_TRUE(achado) << "esperado: " << c.esperado.Texto();
    if (!achado)
      for (const Problema& p : problemas) ADD_FAILURE() << "achado: " << p.Texto();
  }
}

// A file that breaks a rule on every line lists the first problems of each rule and counts them
// all; a rule broken late (what the file lacks) is listed still.
TEST(EstruturaSped, ListaLimitadaPorRegraContaTodos) {
  std::vector<std::string> linhas = Tirar(kValido, Indice("|1010|"));
  for (int i = 0; i < 50; ++i) linhas.insert(linhas.begin() + 1, "|XXXX|");
  std::vector<std::string_view> vistas(linhas.begin(), linhas.end());
  const auto estrutura = teste::VerificarEstrutura(vistas, 10);
  const auto desconhecidos = std::count_if(estrutura.problemas.begin(), estrutura.problemas.end(),
                                           [](const sped::ProblemaEstrutura& p) { return p.regra == "desconhecido"; });
  EXPECT_EQ(desconhecidos, 10);
  EXPECT_GT(estrutura.total, 50u);
  EXPECT_TRUE(std::any_of(estrutura.problemas.begin(), estrutura.problemas.end(),
                          [](const sped::ProblemaEstrutura& p) { return p.registro == "1010"; }));
}

// A code missing from block 0 is said once per record and field, at its first use.
TEST(EstruturaSped, CodigoAusenteUmaVezPorCampo) {
  const std::string semCadastro = "|C100|0|1|P9|55|00|1|100||05012023|05012023|10,00|0|||10,00|9|||||||||||||";
  std::vector<std::string> linhas = Trocar(kValido, Indice("|C100|"), semCadastro);
  const auto problemas =
      ProblemasEstruturais(Inserir(Inserir(linhas, Indice("|C990|"), semCadastro), Indice("|C990|"), semCadastro));
  const auto codigos =
      std::count_if(problemas.begin(), problemas.end(), [](const Problema& p) { return p.regra == "codigo"; });
  EXPECT_EQ(codigos, 1);
}


// A second C190 under the C100 of kValido, and how many repeated keys it makes.
struct CasoChave {
  const char* nome;
  std::string segunda;
  std::size_t repetidas;
};
const CasoChave kCasosChave[] = {
    {"a mesma chave", "|C190|000|1102|0|10,00|0|0|0|0|0|0||", 1},
    {"a mesma chave, os outros campos diferentes", "|C190|000|1102|0|99,00|1|1|1|1|1|1||", 1},
    {"os mesmos caracteres, divididos noutro lugar", "|C190|0001|102|0|10,00|0|0|0|0|0|0||", 0},
    {"um campo a mais na chave", "|C190|000|1102|00|10,00|0|0|0|0|0|0||", 0},
};

// A repeated key is found, and only a repeated one, whether the check may keep views of the lines
// (they outlive it) or must copy the keys (each line comes in one buffer, rewritten after it).
TEST(EstruturaSped, ChaveRepetidaComVistasOuCopias) {
  for (const CasoChave& caso : kCasosChave) {
    SCOPED_TRACE(caso.nome);
    const std::vector<std::string> linhas = Inserir(kValido, Indice("|C190|") + 1, caso.segunda);
    const auto Repetidas = [](const std::vector<sped::ProblemaEstrutura>& problemas) {
      return static_cast<std::size_t>(std::count_if(
          problemas.begin(), problemas.end(), [](const sped::ProblemaEstrutura& p) { return p.regra == "chave"; }));
    };
    const auto comVistas = ProblemasEstruturais(linhas);
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(comVistas.begin(), comVistas.end(),
                                                     [](const Problema& p) { return p.regra == "chave"; })),
              caso.repetidas);

    sped::VerificacaoEstrutura copiando;
    std::string buffer;
    for (const std::string& linha : linhas) {
      buffer = linha;
      copiando.Linha(buffer);
      std::fill(buffer.begin(), buffer.end(), '|');
    }
    EXPECT_EQ(Repetidas(copiando.Concluir().problemas), caso.repetidas);

    std::string texto;
    for (const std::string& linha : linhas) texto += linha + '\n';
    sped::VerificacaoEstrutura comDuradouro;
    comDuradouro.Duradouro(texto);
    for (std::size_t inicio = 0, fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
      comDuradouro.Linha(std::string_view(texto).substr(inicio, fim - inicio));
    const auto problemas = comDuradouro.Concluir().problemas;
    EXPECT_EQ(Repetidas(problemas), caso.repetidas);
    for (const auto& p : problemas) {
      if (p.regra == "chave") {
        EXPECT_EQ(p.mensagem, "chave repetida sob C100: 000|1102|0|");
      }
    }
  }
}

// The check fed as a merge feeds it: each line in one buffer, rewritten after it, and the lines read
// back from the file written (each followed by CR LF); mascara cuts the keys' digests.
std::vector<sped::ProblemaEstrutura> ProblemasRelidos(const std::vector<std::string>& linhas, std::uint64_t mascara) {
  class Escritas : public sped::LinhasEscritas {
   public:
    std::string texto;
    std::uint64_t Posicao() const override { return texto.size(); }
    std::string_view Reler(std::uint64_t posicao, std::size_t tamanho) override {
      return std::string_view(texto).substr(posicao, tamanho);
    }
  };
  Escritas escritas;
  sped::VerificacaoEstrutura verificacao;
  verificacao.Reler(escritas);
  verificacao.CortarResumos(mascara);
  std::string buffer;
  for (const std::string& linha : linhas) {
    buffer = linha;
    verificacao.Linha(buffer);
    escritas.texto += buffer + "\r\n";
    std::fill(buffer.begin(), buffer.end(), '|');
  }
  return verificacao.Concluir().problemas;
}

// Keys remembered by their line's place in the file written and read back from it to be compared:
// with their digests whole, and with every digest made one, so that each lookup compares texts.
TEST(EstruturaSped, ChaveRepetidaRelidaDoArquivoEscrito) {
  for (const std::uint64_t mascara : {~0ull, 0ull}) {
    for (const CasoChave& caso : kCasosChave) {
      SCOPED_TRACE(std::string(caso.nome) + (mascara == 0 ? ", um resumo só" : ""));
      std::vector<std::string> repetidas;
      for (const auto& p : ProblemasRelidos(Inserir(kValido, Indice("|C190|") + 1, caso.segunda), mascara))
        if (p.regra == "chave") repetidas.push_back(p.mensagem);
      EXPECT_EQ(repetidas.size(), caso.repetidas);
      for (const std::string& mensagem : repetidas) EXPECT_EQ(mensagem, "chave repetida sob C100: 000|1102|0|");
    }
  }
}

// A key is compared a few lines after its own, yet the problems come out as if at once: a line that
// breaks two rules lists them in the order the lines tell them (the key when the line comes, the
// missing child when its record closes), and a file that ends on a repeated key still has it,
// read back from the file written once the line's buffer is gone.
TEST(EstruturaSped, ChaveComparadaDepoisDaSuaLinha) {
  for (const std::uint64_t mascara : {~0ull, 0ull}) {
    SCOPED_TRACE(mascara == 0 ? "um resumo só" : "resumos inteiros");
    // A second E100 of the same period, without its E110.
    const std::size_t segundoE100 = Indice("|E110|") + 1;
    std::vector<std::string> regras;
    for (const auto& p : ProblemasRelidos(Inserir(kValido, segundoE100, "|E100|01012023|31012023|"), mascara))
      if (p.linha == segundoE100 + 1) regras.push_back(p.regra);
    EXPECT_EQ(regras, (std::vector<std::string>{"chave", "obrigatorio"}));

    // The file cut after a repeated analytical record.
    std::vector<std::string> cortado(kValido.begin(), kValido.begin() + static_cast<std::ptrdiff_t>(Indice("|C190|") + 1));
    cortado.push_back(kValido[Indice("|C190|")]);
    std::vector<std::string> repetidas;
    for (const auto& p : ProblemasRelidos(cortado, mascara))
      if (p.regra == "chave") repetidas.push_back(p.registro + " " + p.mensagem + " " + std::to_string(p.linha));
    EXPECT_EQ(repetidas, (std::vector<std::string>{"C190 chave repetida sob C100: 000|1102|0| " + std::to_string(cortado.size())}));
  }
}

}  // namespace
}  // namespace fentravo::teste
