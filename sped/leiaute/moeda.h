#pragma once
// Currency values as the inventory total uses them: a 64-bit count of ten-thousandths, read and
// written with "," as the decimal separator and no thousands separator.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fentravo::sped {

// "12,56", " -3 ", "1,5E2"... rounded to four decimal places; nothing when the text is not such a
// number (the empty text included) or lies outside the currency range.
std::optional<std::int64_t> TextoParaMoeda(std::string_view texto);

// Amounts summed past the count's range (about 922 trillion reais) come only from a broken file:
// the sum throws, and the merge says which file and line it was at.
class ValorForaDoLimite : public std::range_error {
 public:
  ValorForaDoLimite() : std::range_error("soma de valores fora do limite") {}
};

inline std::int64_t SomaDeValores(std::int64_t a, std::int64_t b) {
  std::int64_t soma;
  if (__builtin_add_overflow(a, b, &soma)) throw ValorForaDoLimite();
  return soma;
}
inline std::int64_t DiferencaDeValores(std::int64_t a, std::int64_t b) {
  std::int64_t diferenca;
  if (__builtin_sub_overflow(a, b, &diferenca)) throw ValorForaDoLimite();
  return diferenca;
}
inline void Acumular(std::int64_t& total, std::int64_t valor) { total = SomaDeValores(total, valor); }
inline void Descontar(std::int64_t& total, std::int64_t valor) { total = DiferencaDeValores(total, valor); }

// What the merge says of the line a sum was at, or of the files when it was at none.
inline constexpr const char* kSomaForaDoLimiteNaLinha =
    "a soma dos valores até esta linha passa do limite de uma soma (cerca de 922 trilhões de reais).";
inline constexpr const char* kSomaForaDoLimite =
    "Os valores dos dois arquivos, somados, passam do limite de uma soma (cerca de 922 trilhões de reais): confira "
    "os valores dos documentos e da apuração.";

// "10,5", "20", "0,3", "-1,25": no trailing fractional zeros, no decimal part for whole values.
std::string MoedaParaTexto(std::int64_t valor);

// As the apuração records write amounts: "460,00", "-1,25"; a value with more than two decimals
// keeps what it has.
std::string TextoDuasCasas(std::int64_t valor);

}  // namespace fentravo::sped
