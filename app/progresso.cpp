#include "app/progresso.h"

#include <algorithm>

namespace fentravo {

namespace {

// MB of 1,000,000 bytes, as the system's file windows count them, rounded to the nearest.
std::string Megabytes(std::uint64_t bytes) { return std::to_string((bytes + 500'000) / 1'000'000); }

}  // namespace

std::string TextoDaEtapa(const Progresso& p) {
  switch (p.etapa) {
    case Etapa::LendoA:
    case Etapa::LendoB: {
      const std::string inicio = std::string("Lendo o arquivo do ") + (p.etapa == Etapa::LendoA ? "Dovrela" : "Morlanis");
      if (p.total == 0) return inicio + ": " + Megabytes(p.feito) + " MB";
      return inicio + ": " + Megabytes(p.feito) + " de " + Megabytes(p.total) + " MB";
    }
    case Etapa::Unindo: return "Unindo os registros: " + Megabytes(p.feito) + " MB gravados";
    case Etapa::Gravando: return "Concluindo a gravação do arquivo unificado...";
  }
  return {};
}

BarraDaUniao::BarraDaUniao(std::uint64_t totalBytes) : totalBytes_(std::max<std::uint64_t>(totalBytes, 1)) {}

double BarraDaUniao::Fracao(const Progresso& p) {
  const double total = 2.0 * static_cast<double>(totalBytes_);
  double feito = 0;
  switch (p.etapa) {
    case Etapa::LendoA:
      lidosA_ = p.feito;
      feito = static_cast<double>(p.feito);
      break;
    case Etapa::LendoB: feito = static_cast<double>(lidosA_ + p.feito); break;
    case Etapa::Unindo:
      // The unified file is about as large as the two inputs; past that the bar waits at its end.
      feito = static_cast<double>(totalBytes_) + static_cast<double>(std::min(p.feito, totalBytes_));
      break;
    case Etapa::Gravando: feito = total; break;
  }
  return std::min(feito / total, 1.0);
}

}  // namespace fentravo
