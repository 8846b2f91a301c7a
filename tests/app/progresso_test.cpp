// What every progress window shows of a run: the stage in words and one bar over the whole run.

#include "app/progresso.h"

#include <gtest/gtest.h>

namespace fentravo {
namespace {

// Megabytes of 1,000,000 bytes, as Windows Explorer and the file managers count them, rounded to
// the nearest.
TEST(TextoDaEtapa, SaysWhatIsBeingDone) {
  const struct {
    Progresso progresso;
    const char* texto;
  } casos[] = {
      {{Etapa::LendoA, 499'999, 3'000'000}, "Lendo o arquivo do Dovrela: 0 de 3 MB"},
      {{Etapa::LendoA, 500'000, 3'000'000}, "Lendo o arquivo do Dovrela: 1 de 3 MB"},
      {{Etapa::LendoA, 3u << 20, 3u << 20}, "Lendo o arquivo do Dovrela: 3 de 3 MB"},
      {{Etapa::LendoB, 0, 0}, "Lendo o arquivo do Morlanis: 0 MB"},
      {{Etapa::Unindo, 5ull << 30, 1}, "Unindo os registros: 5369 MB gravados"},
      {{Etapa::Gravando, 0, 0}, "Concluindo a gravação do arquivo unificado..."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(TextoDaEtapa(caso.progresso), caso.texto);
  }
}

// Reading both files fills the first half, writing the unified file the second; a unified file
// larger than the inputs waits at the end.
TEST(BarraDaUniao, CoversTheWholeRun) {
  BarraDaUniao barra(200);
  const struct {
    Progresso progresso;
    double fracao;
  } passos[] = {{{Etapa::LendoA, 0, 120}, 0.0},    {{Etapa::LendoA, 120, 120}, 0.3}, {{Etapa::LendoB, 40, 80}, 0.4},
                {{Etapa::Unindo, 100, 200}, 0.75}, {{Etapa::Unindo, 400, 200}, 1.0}, {{Etapa::Gravando, 0, 0}, 1.0}};
  for (const auto& passo : passos) EXPECT_DOUBLE_EQ(barra.Fracao(passo.progresso), passo.fracao);
  EXPECT_DOUBLE_EQ(BarraDaUniao(0).Fracao({Etapa::LendoA, 0, 0}), 0.0) << "empty inputs divide by nothing";
}

}  // namespace
}  // namespace fentravo
