#pragma once
// What a merge did, per record type: the lines of each input, where each of them went, and the
// lines the merge built itself. Built from the merge's own tally, never by reading the output again.

#include <cstdint>
#include <string>
#include <vector>

namespace fentravo {

struct LinhaRelatorio {
  std::string tipo;                 // the record type, as the file writes it ("C170", "60M")
  std::uint64_t a = 0;              // lines in file A (Dovrela)
  std::uint64_t b = 0;              // lines in file B (Morlanis)
  std::uint64_t deA = 0;            // written from file A
  std::uint64_t deB = 0;            // written from file B
  std::uint64_t repetidos = 0;      // dropped: the unified file holds that record already
  std::int64_t naoUnidos = 0;       // not carried into the unified file
  std::uint64_t recontados = 0;     // counting and opening lines, which the merge writes anew
  std::uint64_t gerados = 0;        // lines the merge built
  std::string motivo;               // why lines were not carried, when some were
  // a + b = deA + deB + repetidos + naoUnidos + recontados.
};

struct Relatorio {
  std::vector<LinhaRelatorio> registros;  // in the order of the format's blocks
  std::uint64_t linhas = 0;               // lines of the unified file
  std::uint64_t documentosA = 0;          // documents written from each file
  std::uint64_t documentosB = 0;
  std::uint64_t semTipoA = 0;             // lines without a record type, passed over
  std::uint64_t semTipoB = 0;
};

}  // namespace fentravo
