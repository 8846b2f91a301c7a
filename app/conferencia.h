#pragma once
// The checks a request passes before anything is loaded or written: the output must not be one of
// the inputs, and the two inputs must look like the two halves of one company's month.

#include <optional>
#include <string>
#include <string_view>

#include "app/uniao.h"

namespace fentravo {

// The output would replace an input (the same file by any path that reaches it). Never overridden.
std::optional<ErroFentravo> SaidaEhEntrada(const Pedido& pedido);

// The pair looks wrong: the same file twice or identical contents, another company, another month.
// primeiraA and primeiraB are the files' first lines (record 0000 or record 10). The first finding
// in that order, or nothing.
std::optional<ErroFentravo> ConferirPar(const Pedido& pedido, std::string_view primeiraA, std::string_view primeiraB);

}  // namespace fentravo
