#pragma once
// The SINTEGRA layout as the complete merge reads it: every record type of the national layout,
// in the order a file must hold them, with the columns that identify one record (its key), where
// its product code stands and which type record 90 totals it under. Facts only, in one table;
// sintegra/LEIAUTE.md says where each came from.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fentravo::sintegra {

// Columns inicio to inicio+quantidade-1 of a record.
struct Faixa {
  std::uint8_t inicio = 0;
  std::uint8_t quantidade = 0;
};

inline constexpr std::size_t kMaximoFaixas = 4;

struct RegistroSintegra {
  std::string_view tipo;        // as TipoParaRelatorio reads it: "50", "60M", "61R"
  std::string_view totalizado;  // the type its lines are counted under in record 90; empty: none
  // The types of one group are written together, each file's lines in its own order, file A's
  // first (60M, 60A, 60D and 60I: each 60M followed by its day's records as the file has them).
  std::uint8_t grupo = 0;
  Faixa chave[kMaximoFaixas] = {};     // none: the record is one per file
  bool chaveLinhaInteira = false;      // no key known: a record is made one only with an equal line
  std::uint8_t colunaCodigo = 0;       // the 14-column product code; 0: none
  bool codigoEmBrancoMantido = false;  // an item without a code keeps its blanks (and is cut after 126)
  bool soDoDovrela = false;            // company records: file A's only
};

// The record types, in the order of the file. Record 90 is not among them: the merge writes it.
std::span<const RegistroSintegra> RegistrosSintegra();

// The place in RegistrosSintegra() of a type as TipoParaRelatorio reads it, or -1.
int ProcurarRegistroSintegra(std::string_view tipo);

}  // namespace fentravo::sintegra
