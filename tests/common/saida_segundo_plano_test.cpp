#include "common/saida_segundo_plano.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/common/coletor_linhas.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

// A destination that stops at its falha-th line (1-based), as a full disk would.
class DestinoQueFalha : public ColetorLinhas {
 public:
  explicit DestinoQueFalha(std::size_t falha) : falha_(falha) {}
  void Escrever(std::string_view linha) override {
    ColetorLinhas::Escrever(linha);
    if (linhas.size() == falha_) throw std::runtime_error("disco cheio na linha " + std::to_string(falha_));
  }

 private:
  std::size_t falha_;
};

V Linhas(std::size_t n) {
  V linhas;
  for (std::size_t i = 0; i < n; ++i) linhas.push_back(i % 7 == 3 ? "" : "|C170|" + std::to_string(i) + "|");
  return linhas;
}

TEST(SaidaEmSegundoPlano, PassesEveryLineOnInOrderWhateverTheBatchSize) {
  const V linhas = [] {
    V l = Linhas(5000);
    l.insert(l.begin() + 10, std::string(3000, 'L'));  // longer than a batch
    return l;
  }();
  for (const std::size_t lote : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 18}) {
    SCOPED_TRACE(lote);
    ColetorLinhas destino;
    {
      SaidaEmSegundoPlano saida(destino, lote);
      for (const std::string& linha : linhas) saida.Escrever(linha);
      saida.Concluir();
      EXPECT_EQ(destino.linhas, linhas) << "all there once Concluir returns";
    }
  }
}

// What a direct write would throw first is thrown: the destination's failure on an earlier line
// before the writer's own, and the writer's own only once the destination has the lines before it.
TEST(SaidaEmSegundoPlano, ThrowsTheFailureADirectWriteWouldHaveMetFirst) {
  struct Caso {
    const char* nome;
    std::size_t falhaDoDestino;  // 0: never
    std::size_t falhaDoEscritor;  // lines written before the writer throws; 0: never
    const char* esperado;
    std::size_t recebidas;
  };
  const Caso casos[] = {
      {"destination fails", 300, 0, "disco cheio na linha 300", 300},
      {"destination fails before the writer", 300, 2000, "disco cheio na linha 300", 300},
      {"writer fails first", 3000, 2000, "entrada inválida", 2000},
      {"writer fails alone", 0, 2000, "entrada inválida", 2000},
  };
  const V linhas = Linhas(4000);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    DestinoQueFalha destino(caso.falhaDoDestino);
    try {
      EscreverEmSegundoPlano(destino, [&](SaidaLinhas& saida) {
        for (std::size_t i = 0; i < linhas.size(); ++i) {
          if (i == caso.falhaDoEscritor && i > 0) throw std::runtime_error("entrada inválida");
          saida.Escrever(linhas[i]);
        }
        return 0;
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& erro) {
      EXPECT_STREQ(erro.what(), caso.esperado);
    }
    EXPECT_EQ(destino.linhas, V(linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(caso.recebidas)));
  }
}

}  // namespace
}  // namespace fentravo
