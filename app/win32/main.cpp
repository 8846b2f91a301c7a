// fentravo.exe: the desktop program for Windows. It shows the main window and runs until the
// window is closed, or until the window of a merge's result is.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "app/win32/controles.h"
#include "app/win32/form_fentravo.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The file dialogs and Explorer's folder view are COM: one apartment for the window's thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controles{sizeof controles, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controles);

  int saida = 0;
  {
    fentravo::win32::TFormFentravo FormFentravo;
    FormFentravo.aoFechar = [] { PostQuitMessage(0); };
    FormFentravo.Mostrar();
    MSG mensagem;
    while (GetMessageW(&mensagem, nullptr, 0, 0) > 0) fentravo::win32::ProcessarMensagem(mensagem);
    saida = static_cast<int>(mensagem.wParam);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return saida;
}
