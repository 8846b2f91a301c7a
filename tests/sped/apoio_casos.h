#pragma once
// What the whole-file tests of the merges share: the case folders, the lines of a small text file, a
// case's name for GoogleTest, a case's expected refusal, file and warnings, and the real samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/common/json.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo::teste {

// The folders of a folder of cases, by name.
inline std::vector<std::string> ListarCasos(const std::filesystem::path& pasta) {
  std::vector<std::string> casos;
  std::error_code erro;
  for (const auto& entrada : std::filesystem::directory_iterator(pasta, erro))
    if (entrada.is_directory()) casos.push_back(entrada.path().filename().string());
  std::sort(casos.begin(), casos.end());
  return casos;
}

inline std::string SemCR(std::string texto) {
  texto.erase(std::remove(texto.begin(), texto.end(), '\r'), texto.end());
  return texto;
}

// The lines of a text, whatever its line ends, empty ones left out.
inline std::vector<std::string> LinhasNaoVazias(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  const std::string limpo = SemCR(texto);
  while (inicio <= limpo.size()) {
    auto fim = limpo.find('\n', inicio);
    if (fim == std::string::npos) fim = limpo.size();
    if (fim > inicio) linhas.push_back(limpo.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  return linhas;
}

// A case's folder name as a GoogleTest name.
inline std::string NomeDoCaso(const ::testing::TestParamInfo<std::string>& info) {
  std::string nome = info.param;
  for (char& c : nome)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return nome;
}

// A refused case: the message holds each line of the case's expected_error.txt.
inline void ConferirRecusaEsperada(const std::filesystem::path& caso, const std::string& mensagem) {
  for (const auto& trecho : LinhasNaoVazias(PastaTemporaria::Ler(caso / "expected_error.txt")))
    EXPECT_NE(mensagem.find(trecho), std::string::npos) << "falta \"" << trecho << "\" em: " << mensagem;
}

// The unified file byte for byte, and where it differs first when it does.
inline void CompararComEsperado(const std::string& obtido, const std::string& esperado) {
  if (obtido == esperado) return;
  const std::vector<std::string> e = LinhasNaoVazias(esperado), o = LinhasNaoVazias(obtido);
  for (std::size_t i = 0; i < std::max(e.size(), o.size()); ++i) {
    const std::string le = i < e.size() ? e[i] : "(fim do arquivo)";
    const std::string lo = i < o.size() ? o[i] : "(fim do arquivo)";
    if (le != lo) {
      ADD_FAILURE() << "primeira diferença na linha " << i + 1 << "\n  esperada: " << le << "\n  obtida:   " << lo;
      break;
    }
  }
  EXPECT_EQ(obtido, esperado) << "os bytes diferem";
}

// Each warning of the case's expected_avisos.txt, when it has one, among the result's.
inline void ConferirAvisosEsperados(const std::filesystem::path& caso, const Json& resultado) {
  if (!std::filesystem::exists(caso / "expected_avisos.txt")) return;
  std::set<std::string> avisos;
  for (const Json& aviso : resultado["avisos"].lista) avisos.insert(aviso.texto);
  for (const auto& aviso : LinhasNaoVazias(PastaTemporaria::Ler(caso / "expected_avisos.txt")))
    EXPECT_TRUE(avisos.count(aviso)) << "falta o aviso: " << aviso;
}

// The SPED files among the real samples.
inline std::vector<std::filesystem::path> ArquivosSpedReais() {
  std::vector<std::filesystem::path> arquivos;
  std::error_code erro;
  for (const auto& entrada : std::filesystem::directory_iterator(FENTRAVO_REALDATA, erro)) {
    if (!entrada.is_regular_file()) continue;
    if (PastaTemporaria::Ler(entrada.path()).rfind("|0000|", 0) == 0) arquivos.push_back(entrada.path());
  }
  std::sort(arquivos.begin(), arquivos.end());
  return arquivos;
}

}  // namespace fentravo::teste
