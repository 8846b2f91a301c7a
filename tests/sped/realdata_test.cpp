// Real SPED files, where the machine has them: each is merged with itself and with a copy written
// the way Morlanis writes the same month (8-digit item codes, other days of the same printers),
// and the unified file's counts must agree with its lines. The files stay where they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/andamento.h"
#include "common/lista_linhas.h"
#include "sped/mesclagem_sped.h"
#include "tests/common/coletor_linhas.h"
#include "tests/common/executar.h"
#include "tests/common/pasta_temporaria.h"
#include "tests/sped/apoio_casos.h"
#include "tests/sped/contagens.h"

namespace fentravo {
namespace {

namespace fs = std::filesystem;
using teste::LinhasDoArquivo;
using teste::ArquivosSpedReais;
using teste::VerificarContagens;

// Field k of "|f1|f2|...|" replaced by novo; the line as it was when it has no field k.
std::string TrocarCampo(std::string_view linha, std::size_t k, std::string_view novo) {
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < k; ++i) {
    inicio = linha.find('|', inicio);
    if (inicio == std::string_view::npos) return std::string(linha);
    ++inicio;
  }
  const auto fim = linha.find('|', inicio);
  if (fim == std::string_view::npos) return std::string(linha);
  return std::string(linha.substr(0, inicio)) + std::string(novo) + std::string(linha.substr(fim));
}

std::string_view Campo(std::string_view linha, std::size_t k) {
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < k; ++i) {
    inicio = linha.find('|', inicio);
    if (inicio == std::string_view::npos) return {};
    ++inicio;
  }
  const auto fim = linha.find('|', inicio);
  return fim == std::string_view::npos ? std::string_view() : linha.substr(inicio, fim - inicio);
}

std::string OitoDigitos(std::string_view codigo) {
  const std::string preenchido = "00000000" + std::string(codigo);
  return preenchido.substr(preenchido.size() - 8);
}

// The same month as Morlanis would write it: item codes of eight characters, and each reduction Z
// moved to another day (day d becomes 29 - d), so that the printers' days differ from file A's.
// Lines are rewritten only where they have the record type; anything else (a signature trailer)
// goes through untouched, with its own line breaks.
std::string ComoMorlanis(const std::string& bytes) {
  std::string copia;
  copia.reserve(bytes.size() + bytes.size() / 8);
  std::size_t inicio = 0;
  while (inicio < bytes.size()) {
    auto fim = bytes.find('\n', inicio);
    if (fim == std::string::npos) fim = bytes.size();
    std::string_view linha(bytes.data() + inicio, fim - inicio);
    std::string_view quebra;
    if (!linha.empty() && linha.back() == '\r') {
      linha.remove_suffix(1);
      quebra = "\r";
    }
    std::string nova(linha);
    auto Tipo = [&](const char* tipo) { return linha.substr(0, 6) == std::string("|") + tipo + "|"; };
    if (Tipo("0200") || Tipo("C425") || Tipo("C470") || Tipo("H010")) {
      nova = TrocarCampo(linha, 2, OitoDigitos(Campo(linha, 2)));
    } else if (Tipo("C170")) {
      nova = TrocarCampo(linha, 3, OitoDigitos(Campo(linha, 3)));
    } else if (Tipo("C405")) {
      const auto data = Campo(linha, 2);
      if (data.size() == 8 && std::isdigit(static_cast<unsigned char>(data[0])) &&
          std::isdigit(static_cast<unsigned char>(data[1]))) {
        const int dia = (data[0] - '0') * 10 + (data[1] - '0');
        const int outro = 29 - dia < 1 ? 1 : 29 - dia;
        std::string novaData(data);
        novaData[0] = static_cast<char>('0' + outro / 10);
        novaData[1] = static_cast<char>('0' + outro % 10);
        nova = TrocarCampo(linha, 2, novaData);
      }
    }
    copia += nova;
    copia += quebra;
    if (fim < bytes.size()) copia += '\n';
    inicio = fim + 1;
  }
  return copia;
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
      return static_cast<std::size_t>(std::count_if(linhas.begin(), linhas.end(), [&](const std::string& l) {
        return std::string_view(l).substr(0, 6) == tipo;
      }));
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
    const auto itens = std::find_if(r.registros.begin(), r.registros.end(),
                                    [](const LinhaRelatorio& l) { return l.tipo == "0200"; });
    ASSERT_NE(itens, r.registros.end());
    EXPECT_EQ(itens->deA, codigos.size());
  }
}

}  // namespace
}  // namespace fentravo
