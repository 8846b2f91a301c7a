#pragma once
// A real SPED month as Morlanis would write it, to pair with the file itself: the real files'
// tests and the structural check's share it.

#include <cctype>
#include <string>
#include <string_view>

namespace fentravo::teste {

// Field k of "|f1|f2|...|" replaced by novo; the line as it was when it has no field k.
inline std::string TrocarCampo(std::string_view linha, std::size_t k, std::string_view novo) {
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < k; ++i) {
    inicio = linha.find('|', inicio);
    if (inicio == std::string_view::npos) return std::string(linha);
    ++inicio;
  }
  const auto fim = linha.find('|', inicio);
  if (fim == std::string_view::npos) return std::string(linha);
  return std::string(linha.substr(0, inicio)) + std::string(novo) + std::string(linha.substr(fim));
}

inline std::string_view Campo(std::string_view linha, std::size_t k) {
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < k; ++i) {
    inicio = linha.find('|', inicio);
    if (inicio == std::string_view::npos) return {};
    ++inicio;
  }
  const auto fim = linha.find('|', inicio);
  return fim == std::string_view::npos ? std::string_view() : linha.substr(inicio, fim - inicio);
}

inline std::string OitoDigitos(std::string_view codigo) {
  const std::string preenchido = "00000000" + std::string(codigo);
  return preenchido.substr(preenchido.size() - 8);
}

// The same month as Morlanis would write it: item codes of eight characters, and each reduction Z
// moved to another day (day d becomes 29 - d), so that the printers' days differ from file A's.
// Lines are rewritten only where they have the record type; anything else (a signature trailer)
// goes through untouched, with its own line breaks.
inline std::string ComoMorlanis(const std::string& bytes) {
  std::string copia;
  copia.reserve(bytes.size() + bytes.size() / 8);
  std::size_t inicio = 0;
  while (inicio < bytes.size()) {
    auto fim = bytes.find('\n', inicio);
    if (fim == std::string::npos) fim = bytes.size();
    std::string_view linha(bytes.data() + inicio, fim - inicio);
    std::string_view quebra;
    if (!linha.empty() && linha.back() == '\r') {
      linha.remove_suffix(1);
      quebra = "\r";
    }
    std::string nova(linha);
    auto Tipo = [&](const char* tipo) { return linha.substr(0, 6) == std::string("|") + tipo + "|"; };
    if (Tipo("0200") || Tipo("C425") || Tipo("C470") || Tipo("H010")) {
      nova = TrocarCampo(linha, 2, OitoDigitos(Campo(linha, 2)));
    } else if (Tipo("C170")) {
      nova = TrocarCampo(linha, 3, OitoDigitos(Campo(linha, 3)));
    } else if (Tipo("C405")) {
      const auto data = Campo(linha, 2);
      if (data.size() == 8 && std::isdigit(static_cast<unsigned char>(data[0])) &&
          std::isdigit(static_cast<unsigned char>(data[1]))) {
        const int dia = (data[0] - '0') * 10 + (data[1] - '0');
        const int outro = 29 - dia < 1 ? 1 : 29 - dia;
        std::string novaData(data);
        novaData[0] = static_cast<char>('0' + outro / 10);
        novaData[1] = static_cast<char>('0' + outro % 10);
        nova = TrocarCampo(linha, 2, novaData);
      }
    }
    copia += nova;
    copia += quebra;
    if (fim < bytes.size()) copia += '\n';
    inicio = fim + 1;
  }
  return copia;
}

}  // namespace fentravo::teste
