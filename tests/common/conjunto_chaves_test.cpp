// The digest table of keys too many to keep their text: a matching digest is a match only when the
// caller says the keys are equal.

#include "common/conjunto_chaves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fentravo {
namespace {

// Both widths: the short one keeps only the digests' upper half, where these tests make them meet.
template <class Tabela>
class ResumosChavesTeste : public ::testing::Test {};
using Larguras = ::testing::Types<ResumosChaves, ResumosChavesCurtos>;
TYPED_TEST_SUITE(ResumosChavesTeste, Larguras);

TYPED_TEST(ResumosChavesTeste, DigestoIgualNaoEhChaveIgual) {
  // The keys' texts stand where the caller would read them again; the digests are made to meet.
  const std::vector<std::string> textos = {"A", "B", "A", "C", "B"};
  auto resumo = [](const std::string& t) { return (t == "C" ? std::uint64_t{7} : std::uint64_t{42}) << 40; };
  TypeParam tabela;
  std::vector<std::uint64_t> achados;
  std::vector<bool> novos;
  for (std::uint64_t i = 0; i < textos.size(); ++i) {
    const auto achado = tabela.Inserir(resumo(textos[i]), i, [&](std::uint64_t j) { return textos[j] == textos[i]; });
    achados.push_back(achado.valor);
    novos.push_back(achado.novo);
  }
  EXPECT_EQ(achados, (std::vector<std::uint64_t>{0, 1, 0, 3, 1}));
  EXPECT_EQ(novos, (std::vector<bool>{true, true, false, true, false}));
}

TYPED_TEST(ResumosChavesTeste, CrescerELimparGuardamOQueDevem) {
  for (const bool reservada : {false, true}) {
    SCOPED_TRACE(reservada ? "reserved" : "grown");
    TypeParam tabela;
    const std::uint64_t n = 5000;
    if (reservada) tabela.Reservar(n);
    // Digests of few values, so that probes run into one another and across the table's end.
    auto resumo = [](std::uint64_t i) { return ~std::uint64_t{0} - (i % 97 << 40); };
    for (std::uint64_t i = 0; i < n; ++i)
      ASSERT_TRUE(tabela.Inserir(resumo(i), i, [](std::uint64_t) { return false; }).novo) << i;
    for (std::uint64_t i = 0; i < n; ++i) {
      const auto achado = tabela.Inserir(resumo(i), n + i, [&](std::uint64_t j) { return j == i; });
      ASSERT_FALSE(achado.novo) << i;
      EXPECT_EQ(achado.valor, i);
    }
    tabela.Limpar();
    EXPECT_TRUE(tabela.Inserir(resumo(3), 3, [](std::uint64_t) { return true; }).novo);
  }
}

TEST(TextosNumerados, CadaTextoUmNumeroNaOrdemEmQueVeio) {
  TextosNumerados textos;
  EXPECT_FALSE(textos.Procurar("").has_value());
  // Enough texts for the table to grow many times; prefixes of one another, and the empty text.
  std::vector<std::string> dados = {"", "0"};
  for (int i = 0; i < 3000; ++i) dados.push_back("00" + std::to_string(i));
  for (std::uint32_t k = 0; k < dados.size(); ++k) {
    const auto achado = textos.Inserir(dados[k]);
    ASSERT_TRUE(achado.novo) << dados[k];
    ASSERT_EQ(achado.numero, k);
  }
  for (std::uint32_t k = 0; k < dados.size(); ++k) {
    SCOPED_TRACE(dados[k]);
    EXPECT_FALSE(textos.Inserir(dados[k]).novo);
    EXPECT_EQ(textos.Procurar(dados[k]), k);
    EXPECT_EQ(textos[k], dados[k]);
  }
  EXPECT_EQ(textos.size(), dados.size());
  EXPECT_FALSE(textos.Contem("00"));
  EXPECT_FALSE(textos.Contem("003000"));
}

// Keys kept in place answer as a plain set does: over seeded keys of every length it takes, with
// zero and high bytes, alike in their first eight bytes, prefixes of one another and keys that
// differ only by a zero at the end, many enough to grow the table, and again after Limpar.
TEST(ConjuntoChavesCurtas, ComoUmConjuntoComum) {
  ConjuntoChavesCurtas conjunto;
  std::mt19937 gerador(7);
  for (int rodada = 0; rodada < 2; ++rodada) {
    SCOPED_TRACE(rodada);
    std::set<std::string> plano;
    for (int i = 0; i < 20000; ++i) {
      std::string chave(gerador() % (ConjuntoChavesCurtas::kTamanhoMaximo + 1), '\0');
      for (char& c : chave) c = "\0 0A\xC7\xFF"[gerador() % 6];
      if (i % 3 == 1 && chave.size() >= 8) chave.replace(0, 8, "0AAA 0AA");  // alike in the first word
      if (i % 5 == 0) chave = plano.empty() ? "" : *plano.begin() + std::string(gerador() % 2, '\0');
      if (chave.size() > ConjuntoChavesCurtas::kTamanhoMaximo) chave.pop_back();
      conjunto.Antecipar(chave);
      ASSERT_EQ(conjunto.Inserir(chave), plano.insert(chave).second) << i;
    }
    conjunto.Limpar();
  }
  EXPECT_THROW(conjunto.Inserir(std::string(ConjuntoChavesCurtas::kTamanhoMaximo + 1, 'x')), std::length_error);
}

// Emptied, a table numbers from 0 again and knows none of the texts before, whether it kept its
// memory (a few texts) or gave it back (many, or long ones).
TEST(TextosNumerados, EsvaziadaComecaDeNovo) {
  struct Caso {
    const char* nome;
    std::size_t textos;
    std::size_t tamanho;
  };
  for (const Caso& caso : {Caso{"poucos", 5, 3}, Caso{"muitos", 3000, 4}, Caso{"longos", 8, 5000}}) {
    SCOPED_TRACE(caso.nome);
    TextosNumerados textos;
    const auto Texto = [&](std::size_t k, char letra) {
      std::string texto = std::to_string(k);
      return texto.append(caso.tamanho, letra);
    };
    for (int rodada = 0; rodada < 3; ++rodada) {
      const char letra = static_cast<char>('a' + rodada);
      for (std::size_t k = 0; k < caso.textos; ++k) {
        const auto achado = textos.Inserir(Texto(k, letra));
        ASSERT_TRUE(achado.novo);
        ASSERT_EQ(achado.numero, k);
      }
      EXPECT_EQ(textos.size(), caso.textos);
      EXPECT_EQ(textos[static_cast<std::uint32_t>(caso.textos - 1)], Texto(caso.textos - 1, letra));
      textos.Esvaziar();
      EXPECT_EQ(textos.size(), 0u);
      EXPECT_FALSE(textos.Contem(Texto(0, letra)));
    }
  }
}

}  // namespace
}  // namespace fentravo
