#pragma once
// The core speaks UTF-8 and Windows speaks UTF-16: texts and paths are converted here, at the
// window's edge, and nowhere else.

#include <string>
#include <string_view>

namespace fentravo::win32 {

std::wstring Largo(std::string_view utf8);
std::string Utf8(std::wstring_view texto);

// Texts break lines at "\n"; Windows' edit and static controls want "\r\n", message boxes "\n".
// Any CR, LF or CR LF becomes the given break.
std::wstring TrocarQuebras(std::wstring_view texto, std::wstring_view quebra);

}  // namespace fentravo::win32
