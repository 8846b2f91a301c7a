#pragma once
// Currency values as the inventory total uses them: a 64-bit count of ten-thousandths, read and
// written with "," as the decimal separator and no thousands separator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fentravo::sped {

// "12,56", " -3 ", "1,5E2"... rounded to four decimal places; nothing when the text is not such a
// number (the empty text included) or lies outside the currency range.
std::optional<std::int64_t> TextoParaMoeda(std::string_view texto);

// "10,5", "20", "0,3", "-1,25": no trailing fractional zeros, no decimal part for whole values.
std::string MoedaParaTexto(std::int64_t valor);

// As the apuração records write amounts: "460,00", "-1,25"; a value with more than two decimals
// keeps what it has.
std::string TextoDuasCasas(std::int64_t valor);

}  // namespace fentravo::sped
