#include "app/win32/controles.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

namespace fentravo::win32 {

namespace {

constexpr const wchar_t* kPropriedadeDialogo = L"Fentravo.Dialogo";

// Functions of Windows 10 looked up at run time, so that the program still starts on Windows 7.
template <class Funcao>
Funcao FuncaoDoUser32(const char* nome) {
  FARPROC endereco = GetProcAddress(GetModuleHandleW(L"user32.dll"), nome);
  return reinterpret_cast<Funcao>(reinterpret_cast<void (*)()>(endereco));
}

int MetricaDoSistema(int indice, UINT dpi) {
  using Funcao = int(WINAPI*)(int, UINT);
  static const auto funcao = FuncaoDoUser32<Funcao>("GetSystemMetricsForDpi");
  if (funcao) return funcao(indice, dpi);
  return MulDiv(GetSystemMetrics(indice), static_cast<int>(dpi), static_cast<int>(DpiDe(nullptr)));
}

bool FamiliaInstalada(const wchar_t* familia) {
  LOGFONTW procurada{};
  procurada.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(procurada.lfFaceName, familia, LF_FACESIZE - 1);
  bool achou = false;
  HDC tela = GetDC(nullptr);
  EnumFontFamiliesExW(
      tela, &procurada,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM dado) -> int {
        *reinterpret_cast<bool*>(dado) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&achou), 0);
  ReleaseDC(nullptr, tela);
  return achou;
}

std::wstring NomeDaClasse(HWND janela) {
  wchar_t nome[64] = {};
  GetClassNameW(janela, nome, 64);
  return nome;
}

// The size of a text at a control's font: on one line, or wrapped at `largura` when it is > 0.
SIZE MedirTexto(HWND controle, const std::wstring& texto, UINT formato, int largura) {
  HDC dc = GetDC(controle);
  HGDIOBJ antiga = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(controle, WM_GETFONT, 0, 0)));
  RECT caixa{0, 0, largura > 0 ? largura : 0, 0};
  DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &caixa,
            formato | DT_CALCRECT | (largura > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, antiga);
  ReleaseDC(controle, dc);
  return {caixa.right - caixa.left, caixa.bottom - caixa.top};
}

}  // namespace

int Escalar(int valor, UINT dpi) { return MulDiv(valor, static_cast<int>(dpi), 96); }

UINT DpiDe(HWND janela) {
  using Funcao = UINT(WINAPI*)(HWND);
  static const auto funcao = FuncaoDoUser32<Funcao>("GetDpiForWindow");
  if (funcao && janela) {
    if (const UINT dpi = funcao(janela)) return dpi;
  }
  HDC tela = GetDC(nullptr);
  const int dpi = GetDeviceCaps(tela, LOGPIXELSY);
  ReleaseDC(nullptr, tela);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

std::wstring EscolherFamilia(std::initializer_list<const wchar_t*> familias) {
  for (const wchar_t* familia : familias) {
    if (FamiliaInstalada(familia)) return familia;
  }
  NONCLIENTMETRICSW metricas{};
  metricas.cbSize = sizeof metricas;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metricas, &metricas, 0);
  return metricas.lfMessageFont.lfFaceName;
}

Fonte CriarFonte(const std::wstring& familia, int pixels, UINT dpi, bool negrito) {
  LOGFONTW descricao{};
  descricao.lfHeight = -Escalar(pixels, dpi);
  descricao.lfWeight = negrito ? FW_BOLD : FW_NORMAL;
  descricao.lfCharSet = DEFAULT_CHARSET;
  descricao.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy(descricao.lfFaceName, familia.c_str(), LF_FACESIZE - 1);
  return Fonte(CreateFontIndirectW(&descricao));
}

std::wstring FamiliaDaFonte(HWND controle) {
  LOGFONTW descricao{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(controle, WM_GETFONT, 0, 0)), sizeof descricao, &descricao);
  return descricao.lfFaceName;
}

int AlturaDaFonte(HWND controle) {
  LOGFONTW descricao{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(controle, WM_GETFONT, 0, 0)), sizeof descricao, &descricao);
  return std::abs(descricao.lfHeight);
}

std::wstring TextoDe(HWND janela) {
  std::wstring texto(static_cast<std::size_t>(GetWindowTextLengthW(janela)) + 1, L'\0');
  texto.resize(static_cast<std::size_t>(GetWindowTextW(janela, texto.data(), static_cast<int>(texto.size()))));
  return texto;
}

bool TextoCabe(HWND controle, UINT dpi) {
  const std::wstring texto = TextoDe(controle);
  if (texto.empty()) return true;
  RECT caixa{};
  GetClientRect(controle, &caixa);
  const int largura = caixa.right, altura = caixa.bottom;
  const auto estilo = static_cast<DWORD>(GetWindowLongPtrW(controle, GWL_STYLE));
  const std::wstring classe = NomeDaClasse(controle);

  if (_wcsicmp(classe.c_str(), WC_STATICW) == 0) {
    const DWORD tipo = estilo & SS_TYPEMASK;
    if (tipo == SS_OWNERDRAW || tipo == SS_ETCHEDHORZ || tipo == SS_BITMAP || tipo == SS_ICON) return true;
    const UINT formato = (estilo & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    if (tipo == SS_LEFTNOWORDWRAP || tipo == SS_SIMPLE) {
      const SIZE medida = MedirTexto(controle, texto, formato, 0);
      return medida.cx <= largura && medida.cy <= altura;
    }
    const SIZE medida = MedirTexto(controle, texto, formato | DT_EXPANDTABS, largura);
    return medida.cx <= largura && medida.cy <= altura;
  }
  if (_wcsicmp(classe.c_str(), WC_BUTTONW) == 0) {
    const DWORD tipo = estilo & BS_TYPEMASK;
    const SIZE medida = MedirTexto(controle, texto, 0, 0);
    if (tipo == BS_PUSHBUTTON || tipo == BS_DEFPUSHBUTTON) {
      // The themed frame and the focus rectangle take about three pixels each side.
      return medida.cx <= largura - Escalar(6, dpi) && medida.cy <= altura - Escalar(4, dpi);
    }
    // A check box or option button: the mark, then a gap, then the caption.
    const int marca = MetricaDoSistema(SM_CXMENUCHECK, dpi) + Escalar(4, dpi);
    return medida.cx <= largura - marca && medida.cy <= altura;
  }
  return true;
}

HWND Leiaute::Criar(HWND pai, const wchar_t* nome, const wchar_t* classe, const std::wstring& texto, DWORD estilo,
                    DWORD estiloEx, RECT caixa, int id) {
  const UINT dpi = DpiDe(pai);
  HWND janela = CreateWindowExW(estiloEx, classe, texto.c_str(), WS_CHILD | WS_CLIPSIBLINGS | estilo,
                                Escalar(caixa.left, dpi), Escalar(caixa.top, dpi), Escalar(caixa.right, dpi),
                                Escalar(caixa.bottom, dpi), pai, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
  controles_.push_back({nome, janela, caixa});
  return janela;
}

HWND Leiaute::operator[](std::wstring_view nome) const {
  for (const Controle& c : controles_) {
    if (c.nome == nome) return c.janela;
  }
  return nullptr;
}

void Leiaute::Posicionar(UINT dpi) const {
  for (const Controle& c : controles_) {
    MoveWindow(c.janela, Escalar(c.caixa.left, dpi), Escalar(c.caixa.top, dpi), Escalar(c.caixa.right, dpi),
               Escalar(c.caixa.bottom, dpi), TRUE);
  }
}

void Leiaute::Mover(HWND controle, RECT caixa, UINT dpi) {
  for (Controle& c : controles_) {
    if (c.janela != controle) continue;
    c.caixa = caixa;
    MoveWindow(c.janela, Escalar(caixa.left, dpi), Escalar(caixa.top, dpi), Escalar(caixa.right, dpi),
               Escalar(caixa.bottom, dpi), TRUE);
  }
}

void Leiaute::DefinirFonte(HFONT fonte) const {
  for (const Controle& c : controles_) SendMessageW(c.janela, WM_SETFONT, reinterpret_cast<WPARAM>(fonte), TRUE);
}

void DefinirTamanhoCliente(HWND janela, int largura, int altura) {
  // The frame is measured rather than computed: its size depends on the theme and the DPI.
  for (int tentativa = 0; tentativa < 2; ++tentativa) {
    RECT fora{}, dentro{};
    GetWindowRect(janela, &fora);
    GetClientRect(janela, &dentro);
    if (dentro.right == largura && dentro.bottom == altura) return;
    SetWindowPos(janela, nullptr, 0, 0, (fora.right - fora.left) - dentro.right + largura,
                 (fora.bottom - fora.top) - dentro.bottom + altura, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CentrarNaTela(HWND janela, HWND referencia) {
  HMONITOR monitor = referencia ? MonitorFromWindow(referencia, MONITOR_DEFAULTTOPRIMARY)
                                : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  RECT caixa{};
  GetWindowRect(janela, &caixa);
  const int largura = caixa.right - caixa.left, altura = caixa.bottom - caixa.top;
  const RECT& area = info.rcWork;
  SetWindowPos(janela, nullptr, area.left + std::max(0L, (area.right - area.left - largura) / 2),
               area.top + std::max(0L, (area.bottom - area.top - altura) / 2), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TratarComoDialogo(HWND janela) { SetPropW(janela, kPropriedadeDialogo, reinterpret_cast<HANDLE>(1)); }

void EsquecerDialogo(HWND janela) { RemovePropW(janela, kPropriedadeDialogo); }

void ProcessarMensagem(MSG& mensagem) {
  HWND raiz = mensagem.hwnd ? GetAncestor(mensagem.hwnd, GA_ROOT) : nullptr;
  // IsDialogMessage translates and dispatches whatever is not a dialog key. Windows' own dialog
  // boxes (class #32770) are dialogs too when this loop happens to run under them.
  if (raiz && (GetPropW(raiz, kPropriedadeDialogo) || NomeDaClasse(raiz) == L"#32770") && IsDialogMessageW(raiz, &mensagem))
    return;
  TranslateMessage(&mensagem);
  DispatchMessageW(&mensagem);
}

void ExecutarEnquanto(const std::function<bool()>& aberta) {
  MSG mensagem;
  while (aberta()) {
    const BOOL obtida = GetMessageW(&mensagem, nullptr, 0, 0);
    if (obtida == 0) {
      PostQuitMessage(static_cast<int>(mensagem.wParam));
      return;
    }
    if (obtida < 0) return;
    ProcessarMensagem(mensagem);
  }
}

void RegistrarClasse(const wchar_t* nome, WNDPROC procedimento, HICON icone) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = procedimento;
  c.hInstance = GetModuleHandleW(nullptr);
  c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  c.lpszClassName = nome;
  c.hIcon = icone;
  RegisterClassExW(&c);
}

}  // namespace fentravo::win32
