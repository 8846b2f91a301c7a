/*
 * Reads a decimal amount written with a comma as the decimal mark, an optional sign and an
 * optional E exponent into a signed count of ten-thousandths, rounding half to even. It also
 * writes such a count back as text, either with trailing zero decimals dropped or with two
 * decimals. TextoParaMoeda rejects text that does not read in full or whose value leaves the int64
 * range.
 */
#include "sped/leiaute/moeda.h"

#include <limits>

namespace fentravo::sped {

namespace {

bool Digito(char c) { return c >= '0' && c <= '9'; }

// Digits (no leading zeros) as a number; nothing past 19 digits, which no currency value needs.
std::optional<std::uint64_t> Numero(std::string_view digitos) {
  // Any 19-digit number is below 2^64, so the loop below cannot wrap.
  if (digitos.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : digitos) n = n * 10 + static_cast<unsigned>(c - '0');
  return n;
}

}  // namespace

std::optional<std::int64_t> TextoParaMoeda(std::string_view texto) {
  while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
  while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
  std::size_t i = 0;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
  std::string digitos;
  long long expoente = 0;
  bool algumDigito = false;
  while (i < texto.size() && Digito(texto[i])) {
    digitos += texto[i++];
    algumDigito = true;
  }
  if (i < texto.size() && texto[i] == ',') {
    ++i;
    while (i < texto.size() && Digito(texto[i])) {
      digitos += texto[i++];
      --expoente;
      algumDigito = true;
    }
  }
  // A bare sign, a lone comma or empty text gives nothing; "0" and ",0" read as zero.
  if (!algumDigito) return std::nullopt;
  if (i < texto.size() && (texto[i] == 'E' || texto[i] == 'e')) {
    ++i;
    bool expNegativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) expNegativo = texto[i++] == '-';
    if (i == texto.size() || !Digito(texto[i])) return std::nullopt;
    long long e = 0;
    while (i < texto.size() && Digito(texto[i])) {
      // Digits past the cap are skipped, so a huge exponent cannot overflow e; it then fails the
      // size check or rounds to zero.
      if (e < 100000) e = e * 10 + (texto[i] - '0');
      ++i;
    }
    expoente += expNegativo ? -e : e;
  }
  // Any trailing character, such as a second comma, rejects the whole text.
  if (i != texto.size()) return std::nullopt;

  // The value is digitos x 10^expoente; in ten-thousandths, digitos x 10^(expoente + 4), rounded
  // half to even.
  const std::size_t primeiro = digitos.find_first_not_of('0');
  if (primeiro == std::string::npos) return 0;
  digitos.erase(0, primeiro);
  long long p = expoente + 4;
  std::string inteiro;
  bool arredondarParaCima = false;
  if (p >= 0) {
    if (static_cast<long long>(digitos.size()) + p > 30) return std::nullopt;
    inteiro = digitos + std::string(static_cast<std::size_t>(p), '0');
  } else {
    // Example: "1,23456" gives digitos "123456", p -1, manter 5, inteiro "12345" and resto "6", so
    // 12346. When manter is negative, every digit lies below half a unit and the result is 0.
    const long long manter = static_cast<long long>(digitos.size()) + p;
    if (manter >= 0) {
      inteiro = digitos.substr(0, static_cast<std::size_t>(manter));
      const std::string resto = digitos.substr(static_cast<std::size_t>(manter));
      if (resto[0] > '5') {
        arredondarParaCima = true;
      } else if (resto[0] == '5') {
        const bool exatamenteMetade = resto.find_first_not_of('0', 1) == std::string::npos;
        // An empty inteiro counts as even, so "0,00005" rounds down to 0.
        const bool impar = !inteiro.empty() && (inteiro.back() - '0') % 2 == 1;
        arredondarParaCima = !exatamenteMetade || impar;
      }
    }
    if (inteiro.size() > 30) return std::nullopt;
  }
  auto n = Numero(inteiro);
  if (!n) return std::nullopt;
  if (arredondarParaCima) *n += 1;
  const auto maximo = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // A negative value may reach 2^63, the magnitude of the int64 minimum.
  if (*n > maximo + (negativo ? 1u : 0u)) return std::nullopt;
  // Unsigned negation wraps, and the conversion back yields the negative value, including the
  // int64 minimum.
  if (negativo) return static_cast<std::int64_t>(0u - *n);
  return static_cast<std::int64_t>(*n);
}

std::string MoedaParaTexto(std::int64_t valor) {
  const bool negativo = valor < 0;
  // Negating in unsigned arithmetic keeps the int64 minimum from overflowing.
  unsigned long long absoluto = negativo ? 0ull - static_cast<unsigned long long>(valor)
                                         : static_cast<unsigned long long>(valor);
  std::string texto = std::to_string(absoluto / 10000);
  unsigned long long fracao = absoluto % 10000;
  if (fracao != 0) {
    std::string casas = std::to_string(fracao);
    // The four places are padded first: 12500 gives fracao 2500, which becomes "25", so the text
    // is "1,25".
    casas.insert(0, 4 - casas.size(), '0');
    while (casas.back() == '0') casas.pop_back();
    texto += ',' + casas;
  }
  return negativo ? "-" + texto : texto;
}

std::string TextoDuasCasas(std::int64_t valor) {
  // A value with parts below a cent keeps all its places rather than losing them; 12300 gives
  // centavos 123, so "1,23".
  if (valor % 100 != 0) return MoedaParaTexto(valor);
  const bool negativo = valor < 0;
  const std::uint64_t centavos = (negativo ? 0 - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor)) / 100;
  std::string texto = std::to_string(centavos / 100) + ',';
  texto += static_cast<char>('0' + centavos % 100 / 10);
  texto += static_cast<char>('0' + centavos % 10);
  return negativo ? '-' + texto : texto;
}

}  // namespace fentravo::sped
