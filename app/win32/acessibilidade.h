#pragma once
// Names that screen readers announce for controls whose caption says nothing ("...", a picture,
// a bar): the control answers its accessibility object through a proxy of the standard one that
// changes only the name.

#include <windows.h>

#include <string>

namespace fentravo::win32 {

void DefinirNomeAcessivel(HWND controle, std::wstring nome);

}  // namespace fentravo::win32
