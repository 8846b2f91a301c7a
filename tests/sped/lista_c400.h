#pragma once
// The ECF group list alone, as the output would get it, for the tests that compare it line by line
// with the plain algorithm.

#include <string>
#include <vector>

#include "common/andamento.h"
#include "sped/uniao_padrao/mesclagem_interna.h"
#include "tests/common/coletor_linhas.h"

namespace fentravo::sped {

inline std::vector<std::string> ListaC400(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR) {
  Contagem contagem;
  EntradaSped a(LeitorLinhas::DeLista(sArquivo_DV), contagem);
  EntradaSped b(LeitorLinhas::DeLista(sArquivo_MR), contagem);
  ColetorLinhas coletor;
  Andamento andamento;
  Mesclagem m(a, b, contagem, coletor, andamento);
  ConsolidarC400(m);
  return std::move(coletor.linhas);
}

}  // namespace fentravo::sped
