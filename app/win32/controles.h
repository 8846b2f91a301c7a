#pragma once
// What the windows of the program share: sizes at any DPI, fonts, child controls kept by name with
// their boxes at 96 DPI, and the message loop that gives each of our windows the keyboard of a
// dialog box (Tab, arrows, Enter, Esc, access keys).

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fentravo::win32 {

// The window procedure of a class whose objects own one window each: the object comes as the
// creation parameter of CreateWindowExW, is kept with the window, learns its handle (janela_) and
// is handed every message (Tratar). The class declares this template its friend.
template <class T>
LRESULT CALLBACK ProcedimentoDe(HWND janela, UINT mensagem, WPARAM w, LPARAM l) {
  if (mensagem == WM_NCCREATE) {
    auto* criada = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(janela, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(criada->lpCreateParams));
    static_cast<T*>(criada->lpCreateParams)->janela_ = janela;
  }
  auto* eu = reinterpret_cast<T*>(GetWindowLongPtrW(janela, GWLP_USERDATA));
  return eu ? eu->Tratar(mensagem, w, l) : DefWindowProcW(janela, mensagem, w, l);
}

// Registers a window class of the program: the arrow cursor and the button-face background of a
// dialog, with its procedure and icon.
void RegistrarClasse(const wchar_t* nome, WNDPROC procedimento, HICON icone = nullptr);

// A length designed at 96 DPI, in pixels at dpi.
int Escalar(int valor, UINT dpi);
// The DPI of the monitor the window is on (the system's where Windows cannot tell).
UINT DpiDe(HWND janela);

struct ApagarObjetoGdi {
  void operator()(HGDIOBJ objeto) const noexcept { DeleteObject(objeto); }
};
using Fonte = std::unique_ptr<std::remove_pointer_t<HFONT>, ApagarObjetoGdi>;

// The first of the families that is installed, else the family of the system's message font.
std::wstring EscolherFamilia(std::initializer_list<const wchar_t*> familias);
// pixels: the character height at 96 DPI (8 points are 11 pixels).
Fonte CriarFonte(const std::wstring& familia, int pixels, UINT dpi, bool negrito = false);
// The family and character height of a window's font.
std::wstring FamiliaDaFonte(HWND controle);
int AlturaDaFonte(HWND controle);

std::wstring TextoDe(HWND janela);

// Whether a control's caption fits its box at its font: a label on one line or wrapped, a push
// button, a check box or option button beside its mark (of its size at dpi). Controls without a
// caption fit.
bool TextoCabe(HWND controle, UINT dpi);

// The child controls of a window, by name, with their boxes at 96 DPI.
class Leiaute {
 public:
  struct Controle {
    std::wstring nome;
    HWND janela;
    RECT caixa;  // left, top, width and height at 96 DPI
  };

  HWND Criar(HWND pai, const wchar_t* nome, const wchar_t* classe, const std::wstring& texto, DWORD estilo,
             DWORD estiloEx, RECT caixa, int id);
  HWND operator[](std::wstring_view nome) const;  // nullptr when there is none
  // Every control to its box, scaled to dpi.
  void Posicionar(UINT dpi) const;
  // A new box for a control, applied at dpi.
  void Mover(HWND controle, RECT caixa, UINT dpi);
  void DefinirFonte(HFONT fonte) const;
  const std::vector<Controle>& Controles() const { return controles_; }

 private:
  std::vector<Controle> controles_;
};

// A box given as left, top, width and height, as the window's design gives it.
constexpr RECT Caixa(int esquerda, int topo, int largura, int altura) { return {esquerda, topo, largura, altura}; }

// Sets the size of the client area in pixels, whatever the frame around it.
void DefinirTamanhoCliente(HWND janela, int largura, int altura);
// Centres a top-level window in the work area of the monitor that holds `referencia` (the
// primary one when referencia is nullptr).
void CentrarNaTela(HWND janela, HWND referencia);

// Gives a top-level window the keyboard of a dialog box in ProcessarMensagem.
void TratarComoDialogo(HWND janela);
// Before the window is destroyed.
void EsquecerDialogo(HWND janela);
// One message of the loop: to the dialog keyboard of its window when that is one of ours, else
// translated and dispatched.
void ProcessarMensagem(MSG& mensagem);
// Runs the message loop while aberta() holds; a WM_QUIT ends it and is passed on.
void ExecutarEnquanto(const std::function<bool()>& aberta);

}  // namespace fentravo::win32
