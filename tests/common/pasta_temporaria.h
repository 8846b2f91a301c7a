#pragma once
// A fresh folder per test, removed afterwards: tests never touch the user's folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fentravo {

// The reason an input that is not there cannot be opened: Windows tells a missing file from a
// missing folder, other systems do not.
#ifdef _WIN32
inline constexpr const char* kMotivoArquivoInexistente = "arquivo inexistente";
#else
inline constexpr const char* kMotivoArquivoInexistente = "arquivo ou pasta inexistente";
#endif

class PastaTemporaria {
 public:
  PastaTemporaria() {
    static std::atomic<unsigned> contador{0};
    const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nome = "fentravo-";
    if (teste) nome += std::string(teste->test_suite_name()) + "-" + teste->name() + "-";
    for (char& c : nome)
      if (c == '/') c = '_';
    nome += std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" + std::to_string(contador++);
    caminho_ = std::filesystem::temp_directory_path() / nome;
    std::filesystem::create_directories(caminho_);
  }
  ~PastaTemporaria() {
    std::error_code ignorado;
    std::filesystem::permissions(caminho_, std::filesystem::perms::owner_all, ignorado);
    std::filesystem::remove_all(caminho_, ignorado);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }

  std::filesystem::path Escrever(const std::string& nome, const std::string& bytes) const {
    const auto caminho = caminho_ / nome;
    std::ofstream(caminho, std::ios::binary) << bytes;
    return caminho;
  }

  static std::string Ler(const std::filesystem::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
  }

  // Names of the files in the folder, to show that no temporary file was left behind.
  std::vector<std::string> Arquivos() const {
    std::vector<std::string> nomes;
    for (const auto& entrada : std::filesystem::directory_iterator(caminho_))
      nomes.push_back(entrada.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }

 private:
  std::filesystem::path caminho_;
};

// Lines as a file of the inputs writes them: CR LF after each.
inline std::string JuntarLinhas(const std::vector<std::string>& linhas) {
  std::string texto;
  for (const auto& l : linhas) texto += l + "\r\n";
  return texto;
}

}  // namespace fentravo
