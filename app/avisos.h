#pragma once
// The findings of a written merge that deserve a look before the file goes to the validator, each
// worded once, here.

#include <optional>
#include <string>
#include <vector>

#include "app/uniao.h"

namespace fentravo {

std::vector<std::string> Avisos(Formato formato, const Relatorio& relatorio);

// "Arquivo gerado com sucesso.", and the inventory warning as a second paragraph when the total
// was summed.
std::vector<std::string> MensagemDeSucesso(const Relatorio& relatorio);

// Why the validator will refuse the default SPED merge's file, when it breaks rules that the
// complete merge keeps (a block or a mandatory record that either input has, records out of the
// layout's hierarchy or order); empty when it breaks none of them.
std::string RecusaDoValidador(const sped::EstruturaDoArquivo& estrutura, const Relatorio& relatorio);

// The structural check's problems in one warning, when there are any.
std::optional<std::string> AvisoDaEstrutura(const sped::EstruturaDoArquivo& estrutura);

// A forced merge says so, and what it went past.
std::vector<std::string> MensagemDeUniaoForcada(const std::vector<ErroUniao>& achados);

// "linha 12, registro C170 (campos): 13 campos, o leiaute 017 pede 12": one problem as the report
// lists it.
std::string TextoDoProblema(const sped::ProblemaEstrutura& problema);

}  // namespace fentravo
