#pragma once
// Progress of a run, reported through one callback that may also stop it. The loops of the core
// call Avancar once per line or block; the callback itself is reached a few hundred times per stage
// at most, so that a window on another thread can follow without being flooded.

#include <cstdint>
#include <functional>

namespace fentravo {

enum class Etapa : std::uint8_t {
  LendoA,    // reading the Dovrela file: bytes
  LendoB,    // reading the Morlanis file: bytes
  Unindo,    // merging and writing: bytes of the unified file, against the two inputs' size
  Gravando,  // the last write and the rename
};

struct Progresso {
  Etapa etapa = Etapa::LendoA;
  std::uint64_t feito = 0;
  std::uint64_t total = 0;  // 0: not known
};

// Returns false to stop the run; the core then throws Cancelamento and leaves the output as it was.
using Acompanhar = std::function<bool(const Progresso&)>;

// Thrown from Avancar when the callback asks to stop.
struct Cancelamento {};

class Andamento {
 public:
  Andamento() = default;
  explicit Andamento(Acompanhar acompanhar) : acompanhar_(std::move(acompanhar)) {}

  // A new stage: reported at once, at 0 of total.
  void Iniciar(Etapa etapa, std::uint64_t total);

  // n more units done. Cheap: the callback is reached only when the stage has moved by about
  // 1/256 of its total, or after many calls when the total is not known.
  void Avancar(std::uint64_t n = 1) {
    feito_ += n;
    if (feito_ >= proximo_ || (++chamadas_ & 0xFFFF) == 0) Relatar();
  }

  std::uint64_t feito() const { return feito_; }

 private:
  void Relatar();

  Acompanhar acompanhar_;
  Etapa etapa_ = Etapa::LendoA;
  std::uint64_t feito_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t passo_ = UINT64_MAX;
  std::uint64_t proximo_ = UINT64_MAX;
  std::uint32_t chamadas_ = 0;
};

}  // namespace fentravo
