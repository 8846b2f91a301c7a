#pragma once
// An input file read through once, whose lines can then be read again by number without the file
// being held in memory: the place of every 16th line is kept (half a byte per line) and a line is
// read from the nearest such place before it. Reading lines in order, or skipping a few ahead,
// costs what reading them the first time did.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/leitor_linhas.h"

namespace fentravo {

class LinhasNumeradas {
 public:
  explicit LinhasNumeradas(LeitorLinhas leitor) : leitor_(std::move(leitor)) {}

  // The first reading: the next line, as LeitorLinhas::Proxima gives it, until false. Stopping
  // early is allowed: the lines are then those read so far.
  bool Proxima(std::string_view& linha);
  // Lines read by Proxima.
  std::uint32_t size() const { return tamanho_; }

  // Line i (0-based, below size()) again, without its break. The view lasts until the next call
  // of Linha or Proxima on this object: a line kept beyond that is copied.
  std::string_view Linha(std::uint32_t i);

  // Where line i begins and where the line after it begins, as the reader counts places; only for
  // the line that Linha or Proxima gave last.
  std::uint64_t InicioDaUltima() const { return leitor_.inicio(); }
  std::uint64_t FimDaUltima() const { return leitor_.fim(); }

  LeitorLinhas& leitor() { return leitor_; }
  const LeitorLinhas& leitor() const { return leitor_; }
  Origem origem() const { return leitor_.origem(); }
  const std::string& caminho() const { return leitor_.caminho(); }
  // The error for line i (0-based), worded for the user.
  ErroFentravo ErroNaLinha(std::size_t i, std::string_view registro, const std::string& problema) const {
    return leitor_.ErroNaLinha(i + 1, registro, problema);
  }

 private:
  static constexpr std::uint32_t kPasso = 16;
  static constexpr std::size_t kMarcosIniciais = 64;  // 1,024 lines

  LeitorLinhas leitor_;
  std::vector<std::uint64_t> marcos_;  // where lines 0, 16, 32... begin
  std::uint32_t tamanho_ = 0;
  std::uint64_t fim_ = 0;      // where the last line read through ends
  bool relendo_ = false;       // the first reading is over
  std::uint32_t proxima_ = 0;  // the line the reader gives next while reading again
};

}  // namespace fentravo
