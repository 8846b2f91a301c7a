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
  ColetorLinhas coletor;
  Andamento andamento;
  Mesclagem m(sArquivo_DV, sArquivo_MR, coletor, andamento);
  ConsolidarC400(m);
  return std::move(coletor.linhas);
}

}  // namespace fentravo::sped
