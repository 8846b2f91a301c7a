#include "common/andamento.h"

#include <algorithm>

namespace fentravo {

void Andamento::Iniciar(Etapa etapa, std::uint64_t total) {
  etapa_ = etapa;
  total_ = total;
  feito_ = 0;
  chamadas_ = 0;
  passo_ = total == 0 ? UINT64_MAX : std::max<std::uint64_t>(total / 256, 1);
  proximo_ = 0;
  Relatar();
}

void Andamento::Relatar() {
  if (!acompanhar_) {
    proximo_ = UINT64_MAX;
    return;
  }
  const std::uint64_t mostrado = total_ == 0 ? feito_ : std::min(feito_, total_);
  if (!acompanhar_(Progresso{etapa_, mostrado, total_})) throw Cancelamento{};
  proximo_ = passo_ == UINT64_MAX ? UINT64_MAX : feito_ + passo_;
}

}  // namespace fentravo
