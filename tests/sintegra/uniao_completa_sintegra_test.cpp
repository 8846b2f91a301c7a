// The complete SINTEGRA merge end to end. Whole-file cases, one rule per folder of
// data/sintegra_completo, worked out by hand: fentravo-cli sintegra a.txt b.txt -o out.txt
// --completo must write expected.txt byte for byte (or refuse, with expected_error.txt), with the
// warnings of expected_avisos.txt. Then the real samples, merged with themselves and split at a day
// into a Dovrela and a Morlanis file; then the merge against the plain one over seeded pairs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/saida.h"
#include "sintegra/leiaute_sintegra.h"
#include "sintegra/mesclagem_sintegra.h"
#include "sintegra/registro_sintegra.h"
#include "sintegra/uniao_completa_sintegra.h"
#include "tests/common/coletor_linhas.h"
#include "tests/common/executar.h"
#include "tests/common/json.h"
#include "tests/common/pasta_temporaria.h"
#include "tests/fuzz/contagens_fuzz.h"
#include "tests/sintegra/uniao_completa_sintegra_plano.h"
#include "tests/sped/apoio_casos.h"

namespace fentravo {
namespace {

namespace fs = std::filesystem;
using teste::Json;
using teste::LinhasNaoVazias;
using V = std::vector<std::string>;

const fs::path kPastaCasos = fs::path(FENTRAVO_DADOS_TESTE) / "sintegra_completo";

struct Uniao {
  int codigo = -1;
  Json resultado;
  V linhas;  // of the unified file, when written
};

Uniao UnirCompleto(const PastaTemporaria& pasta, const std::string& a, const std::string& b) {
  const Execucao execucao =
      ExecutarCli(pasta.caminho(), {"sintegra", a, b, "-o", "out.txt", "--completo", "--forcar", "--json"});
  Uniao u;
  u.codigo = execucao.codigo;
  EXPECT_EQ(execucao.erros, "");
  u.resultado = teste::LerJson(execucao.saida);
  if (fs::exists(pasta.caminho() / "out.txt"))
    u.linhas = LinhasNaoVazias(PastaTemporaria::Ler(pasta.caminho() / "out.txt"));
  return u;
}

// The lines of a text as the merge reads them, empty ones included.
V LinhasDe(const std::string& texto) {
  V linhas;
  const ListaLinhas lista = ListaLinhas::DeTexto(texto);
  for (std::size_t i = 0; i < lista.size(); ++i) linhas.emplace_back(lista[i]);
  return linhas;
}

std::string ProblemaDoArquivo(const V& linhas, const std::string& a) {
  return fuzz::ProblemaSintegraCompleto(linhas, ListaLinhas::DeTexto(a));
}

class CasoSintegraCompleto : public ::testing::TestWithParam<std::string> {};

TEST_P(CasoSintegraCompleto, SaidaIgualAoEsperado) {
  const fs::path caso = kPastaCasos / GetParam();
  PastaTemporaria pasta;
  fs::copy_file(caso / "a.txt", pasta.caminho() / "a.txt");
  fs::copy_file(caso / "b.txt", pasta.caminho() / "b.txt");
  const std::string a = PastaTemporaria::Ler(caso / "a.txt");
  const Uniao u = UnirCompleto(pasta, "a.txt", "b.txt");

  if (fs::exists(caso / "expected_error.txt")) {
    EXPECT_EQ(u.codigo, 1);
    teste::ConferirRecusaEsperada(caso, u.resultado["erro"]["mensagem"].texto);
    EXPECT_EQ(pasta.Arquivos(), (V{"a.txt", "b.txt"}));
    return;
  }
  const std::string esperado = PastaTemporaria::Ler(caso / "expected.txt");
  ASSERT_FALSE(esperado.empty()) << "caso sem expected.txt nem expected_error.txt";
  EXPECT_EQ(ProblemaDoArquivo(LinhasNaoVazias(esperado), a), "") << "expected.txt";

  ASSERT_EQ(u.codigo, 0) << u.resultado["erro"]["mensagem"].texto;
  EXPECT_EQ(u.resultado["formato"].texto, "sintegra_completo");
  teste::CompararComEsperado(PastaTemporaria::Ler(pasta.caminho() / "out.txt"), esperado);
  teste::ConferirAvisosEsperados(caso, u.resultado);
}

INSTANTIATE_TEST_SUITE_P(Casos, CasoSintegraCompleto, ::testing::ValuesIn(teste::ListarCasos(kPastaCasos)), teste::NomeDoCaso);

// ------------------------------------------------------------------------------------------------
// The real samples.

std::vector<fs::path> ArquivosSintegraReais() {
  std::vector<fs::path> arquivos;
  std::error_code erro;
  for (const auto& entrada : fs::directory_iterator(FENTRAVO_REALDATA, erro))
    if (entrada.is_regular_file() && entrada.path().filename().string().starts_with("sintegra"))
      arquivos.push_back(entrada.path());
  std::sort(arquivos.begin(), arquivos.end());
  return arquivos;
}

int Registro(const std::string& linha) {
  return sintegra::ProcurarRegistroSintegra(sintegra::TipoParaRelatorio(linha));
}

// A line of file A as the unified file writes it: its product code rebuilt.
std::string ComoDoDovrela(const std::string& linha) {
  const int r = Registro(linha);
  if (r < 0) return linha;
  const sintegra::RegistroSintegra& d = sintegra::RegistrosSintegra()[static_cast<std::size_t>(r)];
  if (d.colunaCodigo == 0) return linha;
  std::string reconstruida;
  if (d.codigoEmBrancoMantido) sintegra::ReconstruirCodigoOuBranco(linha, d.colunaCodigo, reconstruida);
  else sintegra::ReconstruirCodigo(linha, d.colunaCodigo, reconstruida);
  return reconstruida;
}

std::string Texto(const V& linhas) {
  std::string texto;
  for (const std::string& l : linhas) texto += l + "\r\n";
  return texto;
}

// The day of a record, AAAAMMDD, where it has one: the printers' days from column 4, documents
// from 31.
std::string Dia(const std::string& linha) {
  const std::string tipo(sintegra::TipoParaRelatorio(linha));
  if (tipo.starts_with("60") && tipo != "60R") return linha.substr(3, 8);
  if (tipo == "50" || tipo == "51" || tipo == "53" || tipo == "61" || tipo == "70") return linha.substr(30, 8);
  return {};
}

TEST(SintegraCompletoReais, OArquivoComEleMesmo) {
  const auto arquivos = ArquivosSintegraReais();
  if (arquivos.empty()) GTEST_SKIP() << "no real files on this machine";
  for (const fs::path& arquivo : arquivos) {
    SCOPED_TRACE(arquivo.filename().string());
    PastaTemporaria pasta;
    const Uniao u = UnirCompleto(pasta, arquivo.string(), arquivo.string());
    ASSERT_EQ(u.codigo, 0) << u.resultado["erro"]["mensagem"].texto;
    const std::string bytes = PastaTemporaria::Ler(arquivo);
    EXPECT_EQ(ProblemaDoArquivo(u.linhas, bytes), "");
    // Every line of a known type is there, file A's as the unified file writes it; file B's only
    // where the rebuilt code makes it another record.
    std::multiset<std::string> escritas(u.linhas.begin(), u.linhas.end());
    for (const std::string& linha : LinhasDe(bytes)) {
      if (Registro(linha) < 0) continue;
      const auto achada = escritas.find(ComoDoDovrela(linha));
      ASSERT_NE(achada, escritas.end()) << linha;
      escritas.erase(achada);
    }
    for (const std::string& sobra : escritas) {
      if (sobra.starts_with("90")) continue;
      EXPECT_NE(ComoDoDovrela(sobra), sobra) << "linha de B repetida: " << sobra;
    }
  }
}

// Split at a day, the first days in Dovrela's file, the rest and the products in Morlanis's, each
// with the sample's records 10, 11 and 90: merged, they give the sample's lines back (file A's
// codes rebuilt), type by type, with records 90 that count them.
TEST(SintegraCompletoReais, DivididoNumDiaVoltaAoArquivo) {
  const auto arquivos = ArquivosSintegraReais();
  if (arquivos.empty()) GTEST_SKIP() << "no real files on this machine";
  for (const fs::path& arquivo : arquivos) {
    SCOPED_TRACE(arquivo.filename().string());
    const V linhas = LinhasDe(PastaTemporaria::Ler(arquivo));
    std::vector<std::string> dias;
    for (const std::string& l : linhas)
      if (!Dia(l).empty()) dias.push_back(Dia(l));
    ASSERT_FALSE(dias.empty());
    std::sort(dias.begin(), dias.end());
    const std::string corte = dias[dias.size() / 2];

    V a, b, esperadasA, esperadasB;
    bool documentoDoDovrela = false;
    for (const std::string& l : linhas) {
      const int r = Registro(l);
      if (l.starts_with("10") || l.starts_with("11") || l.starts_with("90")) {
        a.push_back(l);
        b.push_back(l);
        if (!l.starts_with("90")) esperadasA.push_back(l);
        continue;
      }
      if (r < 0) continue;  // what follows the records 90 (a signature)
      // An item goes with its document; the products and the month's summaries to Morlanis.
      if (!Dia(l).empty()) documentoDoDovrela = Dia(l) <= corte;
      const bool doDovrela = Dia(l).empty() ? l.starts_with("54") && documentoDoDovrela : documentoDoDovrela;
      (doDovrela ? a : b).push_back(l);
      (doDovrela ? esperadasA : esperadasB).push_back(doDovrela ? ComoDoDovrela(l) : l);
    }
    PastaTemporaria pasta;
    pasta.Escrever("a.txt", Texto(a));
    pasta.Escrever("b.txt", Texto(b));
    const Uniao u = UnirCompleto(pasta, "a.txt", "b.txt");
    ASSERT_EQ(u.codigo, 0) << u.resultado["erro"]["mensagem"].texto;
    EXPECT_EQ(ProblemaDoArquivo(u.linhas, Texto(a)), "");
    V corpo;
    for (const std::string& l : u.linhas)
      if (!l.starts_with("90")) corpo.push_back(l);
    // Group by group, file A's lines as file A has them, then file B's: the PAF sample, which lists
    // all its 60M first, keeps its order.
    V esperadas = esperadasA;
    esperadas.insert(esperadas.end(), esperadasB.begin(), esperadasB.end());
    std::stable_sort(esperadas.begin(), esperadas.end(), [](const std::string& x, const std::string& y) {
      return sintegra::RegistrosSintegra()[static_cast<std::size_t>(Registro(x))].grupo <
             sintegra::RegistrosSintegra()[static_cast<std::size_t>(Registro(y))].grupo;
    });
    EXPECT_EQ(corpo, esperadas);
  }
}

// ------------------------------------------------------------------------------------------------
// Against the plain merge.

// A random line of a type of the layout (or now and then of none), from a small alphabet so that
// keys meet, mostly 126 columns long, sometimes shorter or longer.
std::string LinhaAleatoria(std::mt19937& gerador) {
  const auto tabela = sintegra::RegistrosSintegra();
  std::uniform_int_distribution<std::size_t> registro(0, tabela.size());
  std::uniform_int_distribution<int> cento(0, 99);
  std::string tipo = registro(gerador) == tabela.size() ? std::string("6") + "0X9E"[cento(gerador) % 4]
                                                        : std::string(tabela[registro(gerador) % tabela.size()].tipo);
  static const char kLetras[] = "00 1A";
  const std::size_t tamanho = cento(gerador) < 85 ? 126 : static_cast<std::size_t>(cento(gerador)) * 2;
  std::string linha = tipo;
  while (linha.size() < tamanho) linha += kLetras[static_cast<std::size_t>(cento(gerador)) % 5];
  return linha.substr(0, std::max(tamanho, tipo.size()));
}

// A file of random lines, sorted as the layout orders them half of the time.
V ArquivoAleatorio(std::mt19937& gerador, const std::string& r90) {
  std::uniform_int_distribution<int> quantas(0, 40);
  V linhas;
  const int n = quantas(gerador);
  for (int i = 0; i < n; ++i) linhas.push_back(LinhaAleatoria(gerador));
  if (quantas(gerador) % 2) std::sort(linhas.begin(), linhas.end());
  linhas.push_back(r90);
  return linhas;
}

TEST(SintegraCompletoPlano, IgualAoPlanoEmParesSorteados) {
  const std::string r90a = "90" + std::string(14, '1') + std::string(14, '2') + std::string(96, ' ');
  for (std::uint32_t semente = 1; semente <= 500; ++semente) {
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 gerador(semente);
    V a = ArquivoAleatorio(gerador, r90a);
    V b = ArquivoAleatorio(gerador, "90" + std::string(124, '3'));
    // Some of file B's lines are file A's, as Morlanis would write them, or with one column changed.
    for (std::size_t i = 0; i + 1 < a.size() && i < 10; i += 2) {
      std::string copia = ComoDoDovrela(a[i]);
      if (i % 4 == 2 && copia.size() > 60) copia[60] = copia[60] == '1' ? '0' : '1';
      b.insert(b.begin() + static_cast<std::ptrdiff_t>(i / 2), copia);
    }
    const ListaLinhas la = ListaLinhas::DeTexto(Texto(a), Origem::Dovrela);
    const ListaLinhas lb = ListaLinhas::DeTexto(Texto(b), Origem::Morlanis);
    ColetorLinhas saida;
    Andamento andamento;
    const Relatorio relatorio = sintegra::UnirSintegraCompleto(la, lb, saida, andamento);
    const V esperadas = sintegra::plano_completo::Unir(LinhasDe(Texto(a)), LinhasDe(Texto(b)));
    ASSERT_EQ(saida.linhas, esperadas);
    EXPECT_EQ(relatorio.linhas, saida.linhas.size());
    EXPECT_EQ(fuzz::ProblemaSintegraCompleto(saida.linhas, la), "");
  }
}

// The merge keeps a digest of each key and the place of its line, and reads the line again from
// its file when a digest matches: lines as long as or longer than the place's length field holds
// (32,767 bytes with the break) are read again whole, from the file as from memory.
TEST(SintegraCompletoPlano, LinhasLongasRelidas) {
  // The company's records and record 90 of a whole-file case, which the command line asks for.
  const V modelo = LinhasNaoVazias(PastaTemporaria::Ler(kPastaCasos / "mesma_chave" / "a.txt"));
  auto longa = [](const std::string& tipo, std::size_t colunas, char recheio) {
    std::string linha = tipo + std::string(colunas - tipo.size(), recheio);
    linha[colunas - 1] = 'F';
    return linha;
  };
  struct Caso {
    const char* nome;
    V a, b;
  };
  const std::string m = longa("88", 32765, '7');  // with its break, just the longest the field holds
  const Caso casos[] = {
      {"88 made one with file A's, just under the field", {longa("88", 32764, '7')}, {longa("88", 32764, '7')}},
      {"88 made one with file A's, the field's limit", {m}, {m}},
      {"88 made one with file A's, far beyond", {longa("88", 40000, '7')}, {longa("88", 40000, '7'), longa("88", 40000, '8')}},
      {"88 repeated in file A", {m, m, longa("88", 40000, '7')}, {m}},
      {"54 of file A's key, other columns",
       {longa("54", 33000, '1')},
       {longa("54", 33000, '1').substr(0, 60) + longa("54", 33000, '2').substr(60)}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    V a = {modelo[0], modelo[1]}, b = a;
    a.insert(a.end(), c.a.begin(), c.a.end());
    b.insert(b.end(), c.b.begin(), c.b.end());
    a.push_back(modelo.back());
    b.push_back(modelo.back());
    const V esperadas = sintegra::plano_completo::Unir(LinhasDe(Texto(a)), LinhasDe(Texto(b)));
    const ListaLinhas la = ListaLinhas::DeTexto(Texto(a), Origem::Dovrela);
    const ListaLinhas lb = ListaLinhas::DeTexto(Texto(b), Origem::Morlanis);
    ColetorLinhas saida;
    Andamento andamento;
    sintegra::UnirSintegraCompleto(la, lb, saida, andamento);
    EXPECT_EQ(saida.linhas, esperadas) << "from memory";

    PastaTemporaria pasta;
    pasta.Escrever("a.txt", Texto(a));
    pasta.Escrever("b.txt", Texto(b));
    const Uniao u = UnirCompleto(pasta, "a.txt", "b.txt");
    ASSERT_EQ(u.codigo, 0) << u.resultado["erro"]["mensagem"].texto;
    EXPECT_EQ(u.linhas, esperadas) << "from the files";
  }
}

}  // namespace
}  // namespace fentravo
