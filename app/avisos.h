#pragma once
// The findings of a written merge that deserve a look before the file goes to the validator, each
// worded once, here.

#include <string>
#include <vector>

#include "app/uniao.h"

namespace fentravo {

std::vector<std::string> Avisos(Formato formato, const Relatorio& relatorio);

// "Arquivo gerado com sucesso.", and the inventory warning as a second paragraph when the total
// was summed.
std::vector<std::string> MensagemDeSucesso(const Relatorio& relatorio);

}  // namespace fentravo
