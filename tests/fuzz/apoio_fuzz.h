#pragma once
// What the harnesses share: two input files out of one buffer, the line lists as the loader makes
// them, the unified lines kept in one buffer, the check of an error the merge raises, and the stop
// on a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "common/erro.h"
#include "common/lista_linhas.h"
#include "common/saida.h"

namespace fentravo::fuzz {

// File A, this separator, file B. A buffer without it is file A alone, with an empty file B.
inline constexpr std::string_view kSeparador = "\n#--B--#\n";

inline constexpr const char* kCaminhoA = "dovrela.txt";
inline constexpr const char* kCaminhoB = "morlanis.txt";

struct Par {
  std::string_view a;
  std::string_view b;
};

inline Par DividirEntrada(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string_view tudo(reinterpret_cast<const char*>(dados), tamanho);
  // The separator's middle is looked for, then its line breaks: looking for the whole would compare
  // at every line break of file A.
  constexpr std::string_view kMeio = kSeparador.substr(1, kSeparador.size() - 2);
  for (std::size_t meio = tudo.find(kMeio, 1); meio != std::string_view::npos; meio = tudo.find(kMeio, meio + 1))
    if (tudo[meio - 1] == '\n' && meio + kMeio.size() < tudo.size() && tudo[meio + kMeio.size()] == '\n')
      return {tudo.substr(0, meio - 1), tudo.substr(meio - 1 + kSeparador.size())};
  return {tudo, {}};
}

// The lines as CarregarLinhas gives them for a file of these bytes: a byte-order mark decoded, then
// split at the line breaks.
inline ListaLinhas ListaDeBytes(std::string_view bytes, Origem origem) {
  return ListaLinhas::DeTexto(DecodificarParaWindows1252(bytes), origem, origem == Origem::Dovrela ? kCaminhoA : kCaminhoB);
}

// The unified file's lines, one after the other in one buffer: a line is no allocation of its own,
// and a merge runs thousands of times a second here.
class LinhasEscritas : public SaidaLinhas {
 public:
  // Room for about this many bytes of lines.
  explicit LinhasEscritas(std::size_t bytes) {
    texto_.reserve(bytes);
    fins_.reserve(bytes / 16);
  }
  void Escrever(std::string_view linha) override {
    texto_.append(linha);
    fins_.push_back(texto_.size());
  }
  std::size_t size() const { return fins_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t inicio = i == 0 ? 0 : fins_[i - 1];
    return std::string_view(texto_).substr(inicio, fins_[i] - inicio);
  }

 private:
  std::string texto_;
  std::vector<std::size_t> fins_;
};

// A finding: said on standard error, then an abort, on which libFuzzer keeps the input.
[[noreturn]] inline void Achado(const std::string& descricao) {
  std::fprintf(stderr, "\n==fentravo== ACHADO: %s\n", descricao.c_str());
  std::fflush(stderr);
  std::abort();
}

// An error that stops a merge must say what is wrong, and where: the file by its path and, when it
// is about one line, a line the file has.
inline void ConferirErro(const ErroFentravo& erro, const ListaLinhas& a, const ListaLinhas& b) {
  const std::string mensagem = erro.what();
  if (mensagem.empty()) Achado("erro sem mensagem");
  if (erro.caminho().empty()) return;  // not about one file
  const ListaLinhas* arquivo = erro.caminho() == a.caminho() ? &a : erro.caminho() == b.caminho() ? &b : nullptr;
  if (!arquivo) Achado("erro com um caminho que não é de nenhuma entrada: " + mensagem);
  if (mensagem.find(arquivo->caminho()) == std::string::npos) Achado("a mensagem não nomeia o arquivo: " + mensagem);
  if (erro.linha() > arquivo->size())
    Achado("o erro aponta a linha " + std::to_string(erro.linha()) + " de um arquivo de " +
           std::to_string(arquivo->size()) + " linhas: " + mensagem);
  if (erro.linha() > 0 && mensagem.find(", linha " + std::to_string(erro.linha())) == std::string::npos)
    Achado("a mensagem não diz a linha: " + mensagem);
}

// Runs a merge: a normal end or an ErroFentravo are the only outcomes allowed.
template <class Mesclar>
void ExecutarMesclagem(const ListaLinhas& a, const ListaLinhas& b, Mesclar mesclar) {
  try {
    mesclar();
  } catch (const ErroFentravo& erro) {
    ConferirErro(erro, a, b);
  } catch (const std::exception& erro) {
    Achado(std::string("exceção ") + typeid(erro).name() + " que não é ErroFentravo: " + erro.what());
  }
}

// No written line may hold a line break: the file would not have the lines that were counted.
template <class Linhas>
void ConferirSemQuebras(const Linhas& linhas) {
  for (std::size_t i = 0; i < linhas.size(); ++i)
    if (linhas[i].find_first_of("\r\n") != std::string::npos)
      Achado("a linha " + std::to_string(i + 1) + " escrita tem uma quebra de linha dentro");
}

}  // namespace fentravo::fuzz
