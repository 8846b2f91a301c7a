#include "sintegra/uniao_sintegra.h"

#include "sintegra/mesclagem_sintegra.h"
#include "sintegra/uniao_completa_sintegra.h"

namespace fentravo::sintegra {

UniaoSintegra::UniaoSintegra(LeitorLinhas& sArquivo_DV, LeitorLinhas& sArquivo_MR, bool completo, Andamento* andamento)
    : completo_(completo),
      A_(sArquivo_DV, contagem_, completo ? Agrupamento::PorGrupoDoLeiaute : Agrupamento::PorEtapa, andamento),
      B_(sArquivo_MR, contagem_, completo ? Agrupamento::PorGrupoDoLeiaute : Agrupamento::PorEtapa, andamento) {}

Relatorio UniaoSintegra::Escrever(SaidaLinhas& saida, Andamento& andamento) {
  return completo_ ? UnirSintegraCompleto(contagem_, A_, B_, saida, andamento)
                   : MesclarSintegra(contagem_, A_, B_, saida, andamento);
}

}  // namespace fentravo::sintegra
