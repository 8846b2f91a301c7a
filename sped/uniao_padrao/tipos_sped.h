#pragma once
// Each input file is classified once, one byte per line, by the record types the merge looks
// for. Every later pass reads that byte instead of the line, so a pass over a file costs one
// byte per line and a pass for one type is a memchr. The same pass tallies the file's lines by
// record type for the report.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/contagem.h"
#include "common/erro.h"
#include "common/memoria.h"

namespace fentravo::sped {

inline constexpr std::array<std::string_view, 50> kTiposConhecidos = {
    "0000", "0001", "0005", "0100", "0150", "0175", "0190", "0200", "0400", "0450", "0500", "0990", "C100",
    "C110", "C114", "C140", "C141", "C160", "C170", "C172", "C190", "C300", "C310", "C320", "C321", "C350",
    "C370", "C390", "C400", "C405", "C410", "C420", "C425", "C460", "C470", "C490", "C495", "C500", "C590",
    "C990", "D001", "D100", "D190", "D500", "D590", "D990", "H001", "H005", "H010", "H990"};

// The code of a known type; 0 stands for every other line.
constexpr std::uint8_t IdDe(std::string_view tipo) {
  for (std::size_t i = 0; i < kTiposConhecidos.size(); ++i)
    if (kTiposConhecidos[i] == tipo) return static_cast<std::uint8_t>(i + 1);
  return 0;
}
consteval std::uint8_t Id(std::string_view tipo) {
  const std::uint8_t id = IdDe(tipo);
  if (id == 0) throw "tipo desconhecido";
  return id;
}

// Set on a line whose field 1 is a known type although it fails the record-type test (it does
// not begin "|TYPE|"): pGeraSped, which compares field 1, still takes it.
inline constexpr std::uint8_t kSoCampo1 = 0x80;

class IndiceTipos {
 public:
  // Each line added is classified and tallied, as a line of file A or B by origin.
  IndiceTipos(Origem origem, Contagem& contagem) : origem_(origem), contagem_(contagem) {}
  // The file's next line; returns its code as Bruto gives it.
  std::uint8_t Adicionar(std::string_view linha);

  std::size_t size() const { return tipos_.size(); }
  // The record-type test: line i begins with "|" + tipo + "|".
  bool Eh(std::size_t i, std::uint8_t id) const { return tipos_[i] == id; }
  std::uint8_t Tipo(std::size_t i) const { return tipos_[i] & static_cast<std::uint8_t>(~kSoCampo1); }
  std::uint8_t Bruto(std::size_t i) const { return tipos_[i]; }
  // The first line from desde on that passes the record-type test for id, or size().
  std::size_t Primeira(std::uint8_t id, std::size_t desde = 0) const;
  // The first line that passes the test for either type, or size().
  std::size_t Primeira(std::uint8_t a, std::uint8_t b) const;
  // Lines without a record type (empty, without a pipe, or "|" alone): every scan passes them over.
  std::uint64_t SemTipo() const { return semTipo_; }

 private:
  Origem origem_;
  Contagem& contagem_;
  VetorGrande<std::uint8_t> tipos_;
  std::uint64_t semTipo_ = 0;
};

}  // namespace fentravo::sped
