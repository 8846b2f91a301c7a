// Real SPED files, where the machine has them: each is merged with itself and with a copy written
// the way Morlanis writes the same month (8-digit item codes, other days of the same printers),
// and the unified file's counts must agree with its lines; the structural check of the real 2017
// pair after both merges. The files stay where they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/uniao.h"
#include "common/andamento.h"
#include "common/lista_linhas.h"
#include "sped/uniao_padrao/mesclagem_sped.h"
#include "tests/common/coletor_linhas.h"
#include "tests/common/executar.h"
#include "tests/common/pasta_temporaria.h"
#include "tests/sped/apoio_casos.h"
#include "tests/sped/como_morlanis.h"
#include "tests/sped/contagens.h"
#include "tests/sped/estrutura_sped.h"

namespace fentravo {
namespace {

namespace fs = std::filesystem;
using teste::ArquivosSpedReais;
using teste::Campo;
using teste::ComoMorlanis;
using teste::LinhasDoArquivo;
using teste::OitoDigitos;
using teste::VerificarContagens;

// An input's lines as the program splits them.
std::vector<std::string> Linhas(const std::string& bytes) {
  const ListaLinhas lista = ListaLinhas::DeTexto(bytes);
  std::vector<std::string> linhas;
  for (std::size_t i = 0; i < lista.size(); ++i) linhas.emplace_back(lista[i]);
  return linhas;
}

class DadosReais : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(FENTRAVO_REALDATA))
      GTEST_SKIP() << "sem arquivos reais nesta máquina: a pasta " << FENTRAVO_REALDATA << " não existe";
    arquivos_ = ArquivosSpedReais();
    if (arquivos_.empty()) GTEST_SKIP() << "nenhum arquivo do SPED Fiscal em " << FENTRAVO_REALDATA;
  }

  // The unified file's lines, its counts checked. A file merged with itself is no pair a reseller
  // would make: the checks of the pair are skipped.
  static std::vector<std::string> Unir(const fs::path& a, const fs::path& b, const PastaTemporaria& pasta) {
    const Execucao execucao = ExecutarCli(
        pasta.caminho(), std::vector<std::string>{"sped", a.string(), b.string(), "-o", "out.txt", "--forcar"});
    EXPECT_EQ(execucao.codigo, 0) << execucao.erros;
    if (execucao.codigo != 0) return {};
    const auto linhas = LinhasDoArquivo(PastaTemporaria::Ler(pasta.caminho() / "out.txt"));
    VerificarContagens(linhas);
    return linhas;
  }

  std::vector<fs::path> arquivos_;
};

TEST_F(DadosReais, ArquivoUnidoComEleMesmo) {
  for (const auto& arquivo : arquivos_) {
    SCOPED_TRACE(arquivo.filename().string());
    PastaTemporaria pasta;
    Unir(arquivo, arquivo, pasta);
  }
}

TEST_F(DadosReais, ArquivoUnidoComOMesmoMesDoMorlanis) {
  for (const auto& arquivo : arquivos_) {
    SCOPED_TRACE(arquivo.filename().string());
    PastaTemporaria pasta;
    const std::string bytes = PastaTemporaria::Ler(arquivo);
    const auto copia = pasta.Escrever("morlanis.txt", ComoMorlanis(bytes));
    const auto linhas = Unir(arquivo, copia, pasta);
    if (linhas.empty()) continue;

    // Every printer of file B is one of file A's, so B adds days to A's groups and no group; and
    // every item of B is an item of A with its code as A's becomes, save where codes of A pad to one
    // code: A keeps them as they are, and B's padded code is one item more.
    std::size_t impressorasA = 0, diasA = 0;
    std::map<std::string, std::set<std::string>> codigosA;  // padded code -> file A's codes that pad to it
    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
      auto fim = bytes.find('\n', inicio);
      if (fim == std::string::npos) fim = bytes.size();
      std::string_view linha(bytes.data() + inicio, fim - inicio);
      if (linha.substr(0, 6) == "|0990|") break;
      if (linha.substr(0, 6) == "|0200|") codigosA[OitoDigitos(Campo(linha, 2))].emplace(Campo(linha, 2));
      inicio = fim + 1;
    }
    std::set<std::string> itens;
    for (const auto& [preenchido, codigos] : codigosA) {
      itens.insert(preenchido);
      if (codigos.size() > 1) itens.insert(codigos.begin(), codigos.end());
    }
    for (inicio = 0; inicio < bytes.size();) {
      auto fim = bytes.find('\n', inicio);
      if (fim == std::string::npos) fim = bytes.size();
      std::string_view linha(bytes.data() + inicio, fim - inicio);
      impressorasA += linha.substr(0, 6) == "|C400|";
      diasA += linha.substr(0, 6) == "|C405|";
      inicio = fim + 1;
    }
    auto Contar = [&](std::string_view tipo) {
      return static_cast<std::size_t>(std::count_if(
          linhas.begin(), linhas.end(), [&](const std::string& l) { return std::string_view(l).substr(0, 6) == tipo; }));
    };
    EXPECT_EQ(Contar("|C400|"), impressorasA);
    EXPECT_EQ(Contar("|C405|"), 2 * diasA);
    EXPECT_EQ(Contar("|0200|"), itens.size());
  }
}

// Two items of file A never become one: each code of its items is written from file A (in the 2017
// sample 1,502 items, "2788" and "SC0000002788" among them, which padding would make one).
TEST_F(DadosReais, CadaItemDoDovrelaContinuaUmItem) {
  for (const auto& arquivo : arquivos_) {
    SCOPED_TRACE(arquivo.filename().string());
    const ListaLinhas a = CarregarLinhas(arquivo, Origem::Dovrela);
    const ListaLinhas b = CarregarLinhas(arquivo, Origem::Morlanis);
    std::set<std::string_view> codigos;
    for (std::size_t i = 0; i < a.size() && a[i].substr(0, 6) != "|0990|"; ++i)
      if (a[i].substr(0, 6) == "|0200|") codigos.insert(Campo(a[i], 2));
    ColetorLinhas saida;
    Andamento andamento;
    const Relatorio r = sped::MesclarSped(a, b, saida, andamento);
    const auto itens =
        std::find_if(r.registros.begin(), r.registros.end(), [](const LinhaRelatorio& l) { return l.tipo == "0200"; });
    ASSERT_NE(itens, r.registros.end());
    EXPECT_EQ(itens->deA, codigos.size());
  }
}

// The real 2017 month and its Morlanis copy through the core call, both ways. The default merge's
// file lacks block K and the records every file carries, which both inputs have: the result says
// the validator will refuse it and why. The complete merge's file breaks no rule its inputs do not
// break already (accounts that no 0500 defines, in the real file itself).
TEST_F(DadosReais, EstruturaDoPar2017NasDuasUnioes) {
  const auto real = std::find_if(arquivos_.begin(), arquivos_.end(), [](const fs::path& p) {
    return p.filename().string().find("2017-01") != std::string::npos;
  });
  if (real == arquivos_.end()) GTEST_SKIP() << "sem o arquivo real de 2017";
  PastaTemporaria pasta;
  const std::string bytesA = PastaTemporaria::Ler(*real);
  const std::string bytesB = ComoMorlanis(bytesA);
  Pedido pedido;
  pedido.formato = Formato::Sped;
  pedido.arquivoA = real->string();
  pedido.arquivoB = pasta.Escrever("morlanis.txt", bytesB).string();
  pedido.saida = (pasta.caminho() / "u.txt").string();

  const Resultado padrao = fentravo::Unir(pedido);
  ASSERT_EQ(padrao.desfecho, Desfecho::Gerado) << (padrao.erro ? padrao.erro->mensagem : "");
  std::set<std::pair<std::string, std::string>> regras;
  for (const auto& p : padrao.estrutura.problemas) regras.emplace(p.regra, p.registro);
  // Both files carry each document: the default merge writes them twice (C100's key repeated).
  const std::set<std::pair<std::string, std::string>> esperadas = {
      {"bloco", "K001"}, {"obrigatorio", "E100"}, {"obrigatorio", "E110"}, {"obrigatorio", "1010"},
      {"chave", "C100"}, {"codigo", "C170"},      {"codigo", "D100"},      {"codigo", "D500"}};
  EXPECT_EQ(regras, esperadas);
  EXPECT_EQ(padrao.recusaDoValidador,
            "O validador do SPED vai recusar este arquivo: faltam o bloco K e os registros obrigatórios E100, E110 e "
            "1010. A união completa leva todos os registros dos dois arquivos, na ordem do leiaute, e não tem esses "
            "problemas.");
  const std::vector<std::string>& paragrafos = padrao.mensagens.at(0).paragrafos;
  EXPECT_NE(std::find(paragrafos.begin(), paragrafos.end(), padrao.recusaDoValidador), paragrafos.end());

  pedido.completo = true;
  const Resultado completa = fentravo::Unir(pedido);
  ASSERT_EQ(completa.desfecho, Desfecho::Gerado) << (completa.erro ? completa.erro->mensagem : "");
  EXPECT_EQ(completa.recusaDoValidador, "");
  const auto linhas = LinhasDoArquivo(PastaTemporaria::Ler(pasta.caminho() / "u.txt"));
  VerificarContagens(linhas);
  const auto novos = teste::ProblemasNovos(teste::ProblemasEstruturais(linhas), teste::ProblemasEstruturais(Linhas(bytesA)),
                                           teste::ProblemasEstruturais(Linhas(bytesB)));
  for (const auto& p : novos) ADD_FAILURE() << p.Texto();
  EXPECT_GT(completa.estrutura.total, 0u);
  for (const auto& p : completa.estrutura.problemas) EXPECT_EQ(p.regra, "codigo") << p.mensagem;
}

}  // namespace
}  // namespace fentravo
