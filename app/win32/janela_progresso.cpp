#include "app/win32/janela_progresso.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "app/win32/acessibilidade.h"
#include "app/win32/texto_largo.h"

namespace fentravo::win32 {

namespace {

constexpr const wchar_t* kClasse = L"TFJanelaProgress";
constexpr int kLargura = 405;
constexpr int kAltura = 100;
constexpr int kPassosBarra = 1000;
constexpr int kIdTexto = 100;
constexpr int kIdEtapa = 101;
constexpr int kIdBarra = 102;

}  // namespace

TFJanelaProgress::TFJanelaProgress(HWND dono, const std::wstring& stexto, std::uint64_t totalBytes)
    : barra_(totalBytes) {
  static const bool registrada = (RegistrarClasse(kClasse, ProcedimentoDe<TFJanelaProgress>), true);
  (void)registrada;
  janela_ = CreateWindowExW(WS_EX_TOPMOST, kClasse, L"Fentravo", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kLargura, kAltura,
                            dono, nullptr, GetModuleHandleW(nullptr), this);
  TratarComoDialogo(janela_);
  controles_.Criar(janela_, L"lblTexto", WC_STATICW, stexto, WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0,
                   Caixa(0, 8, kLargura, 16), kIdTexto);
  controles_.Criar(janela_, L"lProgresso", WC_STATICW, L"", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0,
                   Caixa(0, 26, kLargura, 16), kIdEtapa);
  HWND barra = controles_.Criar(janela_, L"pbProgresso", PROGRESS_CLASSW, L"", WS_VISIBLE, 0, Caixa(4, 46, 396, 18), kIdBarra);
  SendMessageW(barra, PBM_SETRANGE32, 0, kPassosBarra);
  DefinirNomeAcessivel(barra, L"Andamento da união");
  // IDCANCEL: Esc presses it through the dialog keyboard.
  controles_.Criar(janela_, L"btnCancelar", WC_BUTTONW, L"Cancelar", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                   Caixa((kLargura - 75) / 2, 70, 75, 23), IDCANCEL);
  AplicarDpi(DpiDe(dono ? dono : janela_));
}

TFJanelaProgress::~TFJanelaProgress() {
  if (IsWindow(janela_)) DestroyWindow(janela_);
}

void TFJanelaProgress::AplicarDpi(UINT dpi) {
  // Arial 9 points (12 pixels), bold for the text; a font of its metrics where Arial is missing.
  const std::wstring familia = EscolherFamilia({L"Arial", L"Liberation Sans", L"Arimo"});
  negrito_ = CriarFonte(familia, 12, dpi, true);
  normal_ = CriarFonte(familia, 12, dpi, false);
  controles_.DefinirFonte(normal_.get());
  SendMessageW(controles_[L"lblTexto"], WM_SETFONT, reinterpret_cast<WPARAM>(negrito_.get()), TRUE);
  controles_.Posicionar(dpi);
  SetWindowPos(janela_, nullptr, 0, 0, Escalar(kLargura, dpi), Escalar(kAltura, dpi),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentrarNaTela(janela_, GetWindow(janela_, GW_OWNER));
}

void TFJanelaProgress::Mostrar() {
  ShowWindow(janela_, SW_SHOW);
  SetFocus(controles_[L"btnCancelar"]);
  UpdateWindow(janela_);
}

void TFJanelaProgress::Atualizar(const Progresso& p) {
  SendMessageW(controles_[L"pbProgresso"], PBM_SETPOS, static_cast<WPARAM>(barra_.Fracao(p) * kPassosBarra), 0);
  if (!cancelado_) SetWindowTextW(controles_[L"lProgresso"], Largo(TextoDaEtapa(p)).c_str());
}

void TFJanelaProgress::Cancelar() {
  if (cancelado_) return;
  cancelado_ = true;
  EnableWindow(controles_[L"btnCancelar"], FALSE);
  SetWindowTextW(controles_[L"lProgresso"], Largo(kTextoCancelando).c_str());
  if (aoCancelar) aoCancelar();
}

LRESULT TFJanelaProgress::Tratar(UINT mensagem, WPARAM w, LPARAM l) {
  switch (mensagem) {
    case WM_COMMAND:
      if (LOWORD(w) == IDCANCEL) Cancelar();
      return 0;
    case WM_CLOSE: return 0;  // only the owner ends the window, once the run is over
    case WM_PAINT: {
      PAINTSTRUCT pintura;
      HDC dc = BeginPaint(janela_, &pintura);
      RECT caixa;
      GetClientRect(janela_, &caixa);
      FrameRect(dc, &caixa, GetSysColorBrush(COLOR_BTNSHADOW));
      EndPaint(janela_, &pintura);
      return 0;
    }
    case WM_DPICHANGED: AplicarDpi(LOWORD(w)); return 0;
    case WM_NCDESTROY: {
      HWND janela = std::exchange(janela_, nullptr);
      EsquecerDialogo(janela);
      SetWindowLongPtrW(janela, GWLP_USERDATA, 0);
      return DefWindowProcW(janela, mensagem, w, l);
    }
  }
  return DefWindowProcW(janela_, mensagem, w, l);
}

}  // namespace fentravo::win32
