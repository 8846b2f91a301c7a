#pragma once
// File A's item codes as the merges write them: padded to eight characters, except the codes that
// padding would make equal to another item of file A: those keep their own code everywhere, so that
// two items never become one.

#include <string>
#include <string_view>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/memoria.h"
#include "common/relatorio.h"
#include "sped/comum/arvore_sped.h"

namespace fentravo::sped {

// To iguais, each of file A's item codes (given in the file's order) that padding makes equal to
// an earlier, different one: that earlier code, this one, and the padded code. A code given again
// as it is makes no pair.
void ProcurarCodigosIguais(const std::vector<std::string_view>& codigos, std::vector<Achados::CodigosIguais>& iguais);

// The complete merge's codes.
class CodigosDeItem {
 public:
  // From file A's items (0200); each pair of its codes that padding makes one goes to iguais.
  CodigosDeItem(const ArvoreSped& a, std::vector<Achados::CodigosIguais>& iguais);

  // The code as the unified file writes it; buffer holds it when it is not codigo itself. An empty
  // code stays empty.
  std::string_view Escrito(std::string_view codigo, std::string& buffer) const;

 private:
  ConjuntoChaves ambiguos_;  // padded codes that more than one item of file A pads to
  ArenaTexto textos_;
};

}  // namespace fentravo::sped
