// fentravo-cli sintegra run whole, in a fresh folder: unified files compared byte for byte with files
// worked out by hand, refusals with their exit code, and the real files merged with themselves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/common/executar.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

namespace fs = std::filesystem;

fs::path PastaDados() { return fs::path(FENTRAVO_DADOS_TESTE) / "sintegra"; }

fs::path PastaExemplos() { return fs::path(FENTRAVO_DADOS_TESTE).parent_path().parent_path() / "examples"; }

// Runs fentravo-cli sintegra inside pasta, as a user would.
Execucao Executar(const PastaTemporaria& pasta, const fs::path& a, const fs::path& b, const fs::path& saida,
                  bool forcar = false) {
  std::vector<std::string> argumentos{"sintegra", a.string(), b.string(), "-o", saida.string()};
  if (forcar) argumentos.push_back("--forcar");
  return ExecutarCli(pasta.caminho(), argumentos);
}

struct CasoArquivos {
  const char* nome;
  fs::path a, b, esperado;
};

TEST(CliSintegra, UnifiedFilesByteForByte) {
  const fs::path dados = PastaDados();
  const CasoArquivos casos[] = {
      // The example pair: every carried type, codes of file A 7 characters long, of file B 8.
      {"exemplo", PastaExemplos() / "sintegra_dovrela.txt", PastaExemplos() / "sintegra_morlanis.txt",
       dados / "exemplo" / "expected.txt"},
      // Lines of 18 to 140 columns, a 137-column 60M kept whole, a record 90 of 20 columns.
      {"colunas", dados / "colunas" / "a.txt", dados / "colunas" / "b.txt", dados / "colunas" / "expected.txt"},
      // Windows-1252 with LF and no final break; UTF-8 with its mark, CR LF and a lone CR; empty lines.
      {"acentos", dados / "acentos" / "a.txt", dados / "acentos" / "b.txt", dados / "acentos" / "expected.txt"},
      // Windows-1252 stretches with CR LF broken by an LF or a lone CR, a short line among them, and
      // file B ending in a line with no break: only what is stored as written goes out as bytes.
      {"quebras", dados / "quebras" / "a.txt", dados / "quebras" / "b.txt", dados / "quebras" / "expected.txt"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ASSERT_TRUE(fs::exists(caso.esperado)) << caso.esperado;
    PastaTemporaria pasta;
    pasta.Escrever("Sintegra_Unificado.txt", "an older file, replaced without a question");
    const Execucao execucao = Executar(pasta, caso.a, caso.b, pasta.caminho() / "Sintegra_Unificado.txt");
    EXPECT_EQ(execucao.codigo, 0) << execucao.erros;
    EXPECT_EQ(PastaTemporaria::Ler(pasta.caminho() / "Sintegra_Unificado.txt"), PastaTemporaria::Ler(caso.esperado));
    EXPECT_EQ(execucao.saida + execucao.erros, "Arquivo gerado com sucesso.\n");
    EXPECT_EQ(pasta.Arquivos(), (std::vector<std::string>{"Sintegra_Unificado.txt"}));
  }
}

TEST(CliSintegra, AccentedCharactersAreSingleBytes) {
  const std::string unificado = [] {
    PastaTemporaria pasta;
    const fs::path dados = PastaDados() / "acentos";
    const Execucao execucao = Executar(pasta, dados / "a.txt", dados / "b.txt", pasta.caminho() / "u.txt");
    EXPECT_EQ(execucao.codigo, 0) << execucao.erros;
    return PastaTemporaria::Ler(pasta.caminho() / "u.txt");
  }();
  EXPECT_NE(unificado.find("A\xC7\xDA"
                           "CAR CRISTAL"),
            std::string::npos);                                // from Windows-1252
  EXPECT_NE(unificado.find("FEIJ\xC3O"), std::string::npos);   // from UTF-8
  EXPECT_NE(unificado.find("1L \x96 CX"), std::string::npos);  // en dash, from UTF-8
  EXPECT_EQ(unificado.find("\xC3\x83"), std::string::npos);
  EXPECT_EQ(unificado.substr(0, 2), "10");  // no byte-order mark
  EXPECT_EQ(unificado.substr(unificado.size() - 3), "1\r\n");
}

TEST(CliSintegra, RefusalsLeaveTheOutputAsItWas) {
  const std::string linha10 = "10" + std::string(124, ' ');
  const std::string linha90 = "90" + std::string(123, ' ') + "1";
  const struct {
    const char* nome;
    std::string a, b, mensagem;
  } casos[] = {
      {"file A without record 90", linha10 + "\r\n", linha10 + "\r\n" + linha90 + "\r\n", "o arquivo não tem o registro 90"},
      {"file B of another format", linha10 + "\r\n" + linha90 + "\r\n", "11" + std::string(124, ' ') + "\r\n",
       "Selecione arquivos do Sintegra."},
      {"file A empty", "", linha10 + "\r\n", "o arquivo está vazio."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    for (const bool existia : {true, false}) {
      PastaTemporaria pasta;
      const fs::path a = pasta.Escrever("a.txt", caso.a);
      const fs::path b = pasta.Escrever("b.txt", caso.b);
      if (existia) pasta.Escrever("u.txt", "as it was\r\n");
      const Execucao execucao = Executar(pasta, a, b, pasta.caminho() / "u.txt");
      EXPECT_EQ(execucao.codigo, 1);
      EXPECT_NE(execucao.erros.find(caso.mensagem), std::string::npos) << execucao.erros;
      if (existia) {
        EXPECT_EQ(PastaTemporaria::Ler(pasta.caminho() / "u.txt"), "as it was\r\n");
        EXPECT_EQ(pasta.Arquivos(), (std::vector<std::string>{"a.txt", "b.txt", "u.txt"}));
      } else {
        EXPECT_EQ(pasta.Arquivos(), (std::vector<std::string>{"a.txt", "b.txt"}));
      }
    }
  }
}

// The unified file's lines split at CR LF; each must end with it.
std::vector<std::string> LinhasCrLf(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    const std::size_t fim = texto.find("\r\n", inicio);
    if (fim == std::string::npos) {
      ADD_FAILURE() << "last line without CR LF";
      linhas.push_back(texto.substr(inicio));
      break;
    }
    linhas.push_back(texto.substr(inicio, fim - inicio));
    inicio = fim + 2;
  }
  return linhas;
}

// Which pair of record 90 counts a written line.
std::string ParDoTipo(const std::string& linha) {
  for (const char* tipo : {"50", "53", "54", "60", "61", "70", "74", "75"})
    if (linha.starts_with(tipo)) return tipo;
  return linha.starts_with("10") || linha.starts_with("11") || linha.starts_with("90") ? "" : "?";
}

TEST(CliSintegra, RealFilesMergedWithThemselves) {
  const fs::path pasta = FENTRAVO_REALDATA;
  std::vector<fs::path> reais;
  if (fs::is_directory(pasta))
    for (const auto& entrada : fs::directory_iterator(pasta))
      if (entrada.path().filename().string().starts_with("sintegra_")) reais.push_back(entrada.path());
  if (reais.empty()) GTEST_SKIP() << "no real SINTEGRA files in " << pasta << ": nothing to check";
  for (const fs::path& real : reais) {
    SCOPED_TRACE(real.filename().string());
    PastaTemporaria temporaria;
    ASSERT_EQ(Executar(temporaria, real, real, temporaria.caminho() / "u.txt", true).codigo, 0);
    const std::vector<std::string> linhas = LinhasCrLf(PastaTemporaria::Ler(temporaria.caminho() / "u.txt"));
    ASSERT_GE(linhas.size(), 2u);
    std::map<std::string, unsigned> contagem;
    for (std::size_t i = 0; i + 1 < linhas.size(); ++i) ++contagem[ParDoTipo(linhas[i])];
    EXPECT_EQ(contagem.count("?"), 0u) << "a line of a type that no stage carries";

    const std::string& totais = linhas.back();
    ASSERT_TRUE(totais.starts_with("90"));
    ASSERT_EQ(totais.size(), 126u) << totais;
    for (std::size_t coluna = 30; coluna < 120; coluna += 10) {
      const std::string tipo = totais.substr(coluna, 2);
      const unsigned esperado = tipo == "99" ? static_cast<unsigned>(linhas.size()) : contagem[tipo];
      EXPECT_EQ(totais.substr(coluna + 2, 8), std::string(8 - std::to_string(esperado).size(), '0') + std::to_string(esperado))
          << "pair " << tipo;
    }
    EXPECT_EQ(totais.substr(120), "     1");
  }
}

}  // namespace
}  // namespace fentravo
