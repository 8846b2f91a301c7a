#include "sintegra/mesclagem_sintegra.h"

namespace fentravo::sintegra {

// Not built yet: the stages come with the SINTEGRA merge.
ResultadoSintegra MesclarSintegra(const ListaLinhas&, const ListaLinhas&, SaidaLinhas&) {
  throw ErroFentravo("A união de arquivos do Sintegra ainda não está disponível nesta versão.");
}

}  // namespace fentravo::sintegra
