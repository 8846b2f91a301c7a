#pragma once
// What a progress window shows of a run, the same in every window: a line saying what is being
// done, and one bar over the whole run (reading both files is its first half, writing the unified
// file the second), determinate from the first moment.

#include <cstdint>
#include <string>

#include "common/andamento.h"

namespace fentravo {

// "Lendo o arquivo do Dovrela: 12 de 200 MB" (MB of 1,000,000 bytes), and so on for each stage. UTF-8.
std::string TextoDaEtapa(const Progresso& progresso);

// What the line says once the run is asked to stop.
inline constexpr const char* kTextoCancelando = "Cancelando...";

class BarraDaUniao {
 public:
  // totalBytes: the two inputs' size, known before the run starts.
  explicit BarraDaUniao(std::uint64_t totalBytes);

  // How much of the whole run is done after this report, from 0 to 1.
  double Fracao(const Progresso& progresso);

 private:
  std::uint64_t totalBytes_;
  std::uint64_t lidosA_ = 0;
};

}  // namespace fentravo
