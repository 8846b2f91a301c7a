#include "common/linhas_numeradas.h"

#include <stdexcept>

namespace fentravo {

bool LinhasNumeradas::Proxima(std::string_view& linha) {
  if (relendo_) throw std::logic_error("leitura direta depois de reler");
  if (!leitor_.Proxima(linha)) return false;
  if (tamanho_ % kPasso == 0) {
    // A small file's places in one allocation, not one per doubling from the first.
    if (marcos_.empty()) marcos_.reserve(kMarcosIniciais);
    marcos_.push_back(leitor_.inicio());
  }
  ++tamanho_;
  fim_ = leitor_.fim();
  return true;
}

std::string_view LinhasNumeradas::Linha(std::uint32_t i) {
  if (i >= tamanho_) throw std::logic_error("linha além das lidas");
  if (!relendo_) {
    relendo_ = true;
    // A stretch is read again only from a file read to its end, which is then watched for change.
    for (std::string_view resto; leitor_.Proxima(resto);) {
    }
    leitor_.Reler(marcos_[0], fim_, 1);
    proxima_ = 0;
  }
  // Ahead within the same stretch of kPasso lines, the lines between are read and passed over;
  // anywhere else the reader moves to the place kept before line i.
  const std::uint32_t marco = i / kPasso;
  if (i < proxima_ || marco > proxima_ / kPasso) {
    leitor_.Saltar(marcos_[marco], std::uint64_t{marco} * kPasso + 1);
    proxima_ = marco * kPasso;
  }
  std::string_view linha;
  for (; proxima_ <= i; ++proxima_)
    if (!leitor_.Proxima(linha)) leitor_.Mudou();
  return linha;
}

}  // namespace fentravo
