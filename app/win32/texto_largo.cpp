#include "app/win32/texto_largo.h"

#include <windows.h>

namespace fentravo::win32 {

std::wstring Largo(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int tamanho = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring texto(static_cast<std::size_t>(tamanho), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), texto.data(), tamanho);
  return texto;
}

std::string Utf8(std::wstring_view texto) {
  if (texto.empty()) return {};
  const int tamanho =
      WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(tamanho), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), utf8.data(), tamanho, nullptr, nullptr);
  return utf8;
}

std::wstring TrocarQuebras(std::wstring_view texto, std::wstring_view quebra) {
  std::wstring r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == L'\r' || texto[i] == L'\n') {
      if (texto[i] == L'\r' && i + 1 < texto.size() && texto[i + 1] == L'\n') ++i;
      r += quebra;
    } else {
      r += texto[i];
    }
  }
  return r;
}

}  // namespace fentravo::win32
