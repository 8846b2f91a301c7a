/*
 * Pads codes to eight characters with zeros and converts paths to and from UTF-8 bytes.
 */
#include "common/texto.h"


namespace fentravo {

std::string PreencherOitoZeros(std::string_view valor) {
  // "123456789" keeps its last eight characters, "23456789"; "42" gives "00000042".
  if (valor.size() >= 8) return std::string(valor.substr(valor.size() - 8));
  std::string resultado(8 - valor.size(), '0');
  resultado += valor;
  return resultado;
}

std::filesystem::path CaminhoDeUtf8(std::string_view texto) {
  return std::filesystem::path(std::u8string(texto.begin(), texto.end()));
}

std::string Utf8DeCaminho(const std::filesystem::path& caminho) {
  const std::u8string u8 = caminho.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace fentravo
