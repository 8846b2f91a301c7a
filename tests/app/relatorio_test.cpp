// The report of every run adds up: on every whole-file case of both formats and on the real files,
// fentravo-cli --json is parsed and each record type's row is held against counts made here, from
// the inputs and the unified file themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/relatorio.h"
#include "common/erro.h"
#include "tests/common/executar.h"
#include "tests/common/json.h"

namespace fentravo {
namespace {

namespace fs = std::filesystem;
using teste::Json;
using teste::LerJson;

// The lines of a file as the program splits them: at CR LF, CR or LF, no empty line for a final
// break. The record types are ASCII, so a UTF-8 mark is all that needs decoding here.
std::vector<std::string> Linhas(const std::string& bytes) {
  std::vector<std::string> linhas;
  std::string atual;
  for (std::size_t i = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      linhas.push_back(atual);
      atual.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      atual += c;
    }
  }
  if (!atual.empty()) linhas.push_back(atual);
  return linhas;
}

// The record type as the report names it; empty for a line without one.
std::string TipoSped(const std::string& linha) {
  const auto primeiro = linha.find('|');
  if (primeiro == std::string::npos || primeiro + 1 >= linha.size()) return {};
  const auto segundo = linha.find('|', primeiro + 1);
  return linha.substr(primeiro + 1, segundo == std::string::npos ? std::string::npos : segundo - primeiro - 1);
}

std::string TipoSintegra(const std::string& linha) {
  if (linha.size() < 2) return {};
  return linha.rfind("60", 0) == 0 || linha.rfind("61R", 0) == 0 ? linha.substr(0, 3) : linha.substr(0, 2);
}

struct Contado {
  std::map<std::string, std::int64_t> porTipo;
  std::int64_t semTipo = 0;
};

Contado Contar(const std::vector<std::string>& linhas, bool sped) {
  Contado c;
  for (const auto& linha : linhas) {
    // The report names a type as a person reads it: UTF-8, control characters hidden.
    const std::string tipo = Citar(sped ? TipoSped(linha) : TipoSintegra(linha));
    // A line "||x|" has a type, the empty one: it is counted under it.
    const bool semTipo = sped ? (linha.find('|') == std::string::npos || linha.find('|') + 1 >= linha.size())
                              : tipo.empty();
    if (semTipo) {
      ++c.semTipo;
    } else {
      ++c.porTipo[tipo];
    }
  }
  return c;
}

// Merges a and b in a fresh folder and holds the report against the files.
void ConferirRelatorio(const std::string& formato, const fs::path& a, const fs::path& b, bool forcar, bool completo = false) {
  PastaTemporaria pasta;
  std::vector<std::string> argumentos{formato, a.string(), b.string(), "-o", "u.txt", "--json"};
  if (forcar) argumentos.push_back("--forcar");
  if (completo) argumentos.push_back("--completo");
  const Execucao e = ExecutarCli(pasta.caminho(), argumentos);
  ASSERT_EQ(e.codigo, 0) << e.saida << e.erros;
  EXPECT_EQ(e.erros, "");
  const Json r = LerJson(e.saida);
  EXPECT_EQ(r["desfecho"].texto, "gerado");
  EXPECT_EQ(r["erro"].tipo, Json::Tipo::Nulo);

  const bool sped = formato == "sped";
  const auto linhasA = Linhas(PastaTemporaria::Ler(a));
  const auto linhasB = Linhas(PastaTemporaria::Ler(b));
  const auto linhasU = Linhas(PastaTemporaria::Ler(pasta.caminho() / "u.txt"));
  const Contado emA = Contar(linhasA, sped), emB = Contar(linhasB, sped), emU = Contar(linhasU, sped);

  EXPECT_EQ(r["linhas"].numero, static_cast<std::int64_t>(linhasU.size()));
  EXPECT_EQ(r["sem_tipo"]["a"].numero, emA.semTipo);
  EXPECT_EQ(r["sem_tipo"]["b"].numero, emB.semTipo);
  std::int64_t escritas = 0;
  std::map<std::string, bool> vistos;
  for (const Json& l : r["registros"].lista) {
    const std::string tipo = l["tipo"].texto;
    SCOPED_TRACE(tipo);
    vistos[tipo] = true;
    const std::int64_t deA = l["de_a"].numero, deB = l["de_b"].numero, gerados = l["gerados"].numero;
    EXPECT_EQ(l["a"].numero, emA.porTipo.count(tipo) ? emA.porTipo.at(tipo) : 0);
    EXPECT_EQ(l["b"].numero, emB.porTipo.count(tipo) ? emB.porTipo.at(tipo) : 0);
    EXPECT_EQ(deA + deB + gerados, emU.porTipo.count(tipo) ? emU.porTipo.at(tipo) : 0);
    EXPECT_EQ(l["a"].numero + l["b"].numero,
              deA + deB + l["repetidos"].numero + l["nao_unidos"].numero + l["recontados"].numero);
    EXPECT_GE(l["nao_unidos"].numero, 0);
    EXPECT_EQ(l["nao_unidos"].numero > 0, !l["motivo"].texto.empty()) << "a reason for what was left out";
    escritas += deA + deB + gerados;
  }
  EXPECT_EQ(escritas, static_cast<std::int64_t>(linhasU.size()));
  for (const Contado* c : {&emA, &emB, &emU})
    for (const auto& [tipo, n] : c->porTipo) EXPECT_TRUE(vistos.count(tipo)) << "no row for " << tipo;
}

std::vector<fs::path> Casos(const fs::path& pasta) {
  std::vector<fs::path> casos;
  std::error_code erro;
  for (const auto& entrada : fs::directory_iterator(pasta, erro))
    if (entrada.is_directory() && fs::exists(entrada.path() / "a.txt") && !fs::exists(entrada.path() / "expected_error.txt"))
      casos.push_back(entrada.path());
  std::sort(casos.begin(), casos.end());
  return casos;
}

TEST(Relatorio, AddsUpOnEveryWholeFileCase) {
  const fs::path dados = FENTRAVO_DADOS_TESTE;
  std::size_t vistos = 0;
  for (const char* formato : {"sped", "sintegra"}) {
    for (const fs::path& caso : Casos(dados / formato)) {
      SCOPED_TRACE(caso.string());
      ConferirRelatorio(formato, caso / "a.txt", caso / "b.txt", false);
      ++vistos;
    }
  }
  for (const fs::path& caso : Casos(dados / "sintegra_completo")) {
    SCOPED_TRACE(caso.string());
    ConferirRelatorio("sintegra", caso / "a.txt", caso / "b.txt", false, true);
    ++vistos;
  }
  EXPECT_GT(vistos, 0u) << "no case found under " << dados;
}

TEST(Relatorio, AddsUpOnTheRealFiles) {
  const fs::path pasta = FENTRAVO_REALDATA;
  if (!fs::is_directory(pasta)) GTEST_SKIP() << "no real files on this machine: " << pasta;
  for (const auto& entrada : fs::directory_iterator(pasta)) {
    const std::string nome = entrada.path().filename().string();
    if (!nome.ends_with(".txt")) continue;
    SCOPED_TRACE(nome);
    ConferirRelatorio(nome.starts_with("sped") ? "sped" : "sintegra", entrada.path(), entrada.path(), true);
    if (nome.starts_with("sintegra")) ConferirRelatorio("sintegra", entrada.path(), entrada.path(), true, true);
  }
}

TEST(Relatorio, ARefusalInJsonToo) {
  PastaTemporaria pasta;
  pasta.Escrever("a.txt", "|0000|017|0|01012024|31012024|A|12345678000190||SP|\r\n");
  pasta.Escrever("b.txt", "|0000|017|0|01022024|29022024|A|12345678000190||SP|\r\n");
  const Execucao e = ExecutarCli(pasta.caminho(), "sped a.txt b.txt -o u.txt --json");
  EXPECT_EQ(e.codigo, 1);
  EXPECT_EQ(e.erros, "");
  const Json r = LerJson(e.saida);
  EXPECT_EQ(r["desfecho"].texto, "recusado");
  EXPECT_EQ(r["erro"]["tipo"].texto, "periodos_diferentes");
  EXPECT_TRUE(r["erro"]["pode_forcar"].booleano);
  EXPECT_EQ(r["erro"]["mensagem"].texto,
            "Os arquivos são de meses diferentes: Dovrela 01/2024, Morlanis 02/2024. Selecione os dois arquivos do "
            "mesmo mês.");
  EXPECT_EQ(r["mensagem"].texto, r["erro"]["mensagem"].texto);

  pasta.Escrever("b.txt", "|0000|017|0|01012024|31012024|A|12345678000190||SP|\r\n|0200|1|\r\n");
  const Execucao linha = ExecutarCli(pasta.caminho(), "sped b.txt a.txt -o u.txt --json");
  EXPECT_EQ(linha.codigo, 1);
  const Json erro = LerJson(linha.saida)["erro"];
  EXPECT_EQ(erro["tipo"].texto, "linha_invalida");
  EXPECT_EQ(erro["arquivo"].texto, "a");
  EXPECT_EQ(erro["caminho"].texto, "b.txt");
  EXPECT_EQ(erro["linha"].numero, 2);
  EXPECT_EQ(erro["registro"].texto, "0200");
  EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "u.txt"));
}

}  // namespace
}  // namespace fentravo

namespace fentravo {
namespace {

// A row's numbers in the order of the table's headers, as the text report and both windows take
// them; "Não unidos" may be negative (lines a merge rebuilt from several).
TEST(Relatorio, ARowsNumbersFollowTheHeaders) {
  LinhaRelatorio l;
  l.tipo = "C400";
  l.a = 1;
  l.b = 2;
  l.deA = 3;
  l.deB = 4;
  l.repetidos = 5;
  l.naoUnidos = -6;
  l.recontados = 7;
  l.gerados = 8;
  EXPECT_EQ(NumerosDaLinha(l), (NumerosRelatorio{1, 2, 3, 4, 5, -6, 7, 8}));
  EXPECT_EQ(std::string(kColunasRelatorio[6]), "Não unidos");

  Relatorio r;
  r.documentosA = 4;
  r.documentosB = 6;
  r.linhas = 12;
  EXPECT_EQ(ResumoDoArquivo(r), "Documentos: 4 do Dovrela, 6 do Morlanis. Linhas do arquivo unificado: 12.");
}

// The text report's table: the reason last, on the rows that have one (no trailing blanks on the
// others), then what each column counts.
TEST(Relatorio, TheTableWithReasonsAndLegend) {
  Pedido pedido;
  pedido.formato = Formato::Sintegra;
  Resultado resultado;
  resultado.desfecho = Desfecho::Gerado;
  resultado.relatorio.registros = {{"10", 1, 1, 1, 0, 0, 1, 0, 0, 0, "os dados da empresa vêm só do arquivo A"},
                                   {"50", 2, 3, 2, 3, 0, 0, 0, 0, 0, {}}};
  const std::string texto = TextoRelatorio(pedido, resultado);
  const std::size_t tabela = texto.find("Registro  ");
  ASSERT_NE(tabela, std::string::npos) << texto;
  EXPECT_EQ(
      texto.substr(tabela),
      "Registro  No Dovrela  No Morlanis  Do Dovrela  Do Morlanis  Repetidos  Não unidos  Recontados  Gerados  Motivo\n"
      "10                 1            1           1            0          0           1           0        0  "
      "os dados da empresa vêm só do arquivo A\n"
      "50                 2            3           2            3          0           0           0        0\n"
      "Total              3            4           3            3          0           1           0        0\n"
      "\n" +
          [] {
            std::string legenda;
            for (const char* frase : kLegendaRelatorio) legenda += std::string(frase) + "\n";
            return legenda;
          }());
  EXPECT_NE(texto.find("Repetidos: linhas deixadas de fora"), std::string::npos);
}

}  // namespace
}  // namespace fentravo
