#pragma once
// What the Win32 window tests share: hooks that answer every modal window and record what it
// showed, the stand-in for the core call (tests/app/nucleo_falso.h), a fresh folder per test, the message pump, and clicks and
// keys as a user makes them.

#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/uniao.h"
#include "tests/app/nucleo_falso.h"
#include "app/win32/controles.h"
#include "app/win32/dialogos.h"
#include "app/win32/form_fentravo.h"
#include "app/win32/texto_largo.h"

namespace fentravo::win32::teste {

// Installed for its lifetime: file dialogs take their answers from `respostas` (a cancel when it
// runs out), every box lands in `mensagens`, the result window goes to `aoMostrarJanela`.
class GanchosGravados {
 public:
  GanchosGravados();
  ~GanchosGravados() { InstalarGanchos(nullptr); }
  GanchosGravados(const GanchosGravados&) = delete;
  GanchosGravados& operator=(const GanchosGravados&) = delete;

  std::vector<std::wstring> Textos() const;

  std::deque<std::optional<std::wstring>> respostas;
  std::vector<PedidoArquivo> pedidos;
  std::vector<CaixaMostrada> mensagens;
  // The captions of the answers to give to questions, in order (the default when it runs out).
  std::deque<std::wstring> respostasPergunta;
  std::vector<std::wstring> pastasAbertas;
  int janelasMostradas = 0;
  std::function<void(const PedidoArquivo&)> aoPedirArquivo;
  std::function<void(const CaixaMostrada&)> aoMostrarMensagem;
  std::function<void(HWND)> aoMostrarJanela;

 private:
  GanchosDialogos ganchos_;
};

using fentravo::teste::NucleoFalso;
using fentravo::teste::ResultadoCancelado;
using fentravo::teste::ResultadoGerado;

// A fresh folder for one test's files, with an accent and a blank in its name, so that every path
// goes through the window as UTF-16 and to the core as UTF-8.
class Pasta {
 public:
  Pasta();
  ~Pasta();
  Pasta(const Pasta&) = delete;
  Pasta& operator=(const Pasta&) = delete;

  // Writes the lines, each followed by CR LF; returns the path.
  std::wstring Gravar(const std::wstring& nome, const std::vector<std::string>& linhas) const;
  std::wstring GravarBytes(const std::wstring& nome, const std::string& bytes) const;
  std::string Ler(const std::wstring& nome) const;
  std::wstring Caminho(const std::wstring& nome) const;
  const std::wstring& Raiz() const { return caminho_; }
  std::vector<std::wstring> Arquivos() const;  // sorted

 private:
  std::wstring caminho_;
};

// Runs the window's loop until no message is waiting.
void Bombear();
// Runs the loop until the condition holds; false if it still does not after a long while.
bool Esperar(const std::function<bool()>& condicao, int limiteMs = 60000);

// A left click at the control's centre, as the mouse would give it: refused (false) when the
// control is hidden, disabled or covered there by another window.
bool Clicar(HWND controle);
// Keys pressed in order and released in reverse (VK_MENU, 'O' is Alt+O), through the input queue
// and the window's dialog keyboard, to the window with the focus.
void Teclar(std::initializer_list<WORD> teclas);

// The design name of the form's control that has the focus ("" when none of them).
std::wstring NomeDoFoco(const TFormFentravo& form);
// left, top, width and height in the parent's client area.
RECT CaixaNoPai(HWND controle);
SIZE TamanhoCliente(HWND janela);
// The name a screen reader announces.
std::wstring NomeAcessivel(HWND controle);
bool Marcado(HWND botao);

// A SINTEGRA record: the fields one after the other, blank-filled to 126 columns.
std::string Registro(const std::string& campos);
inline const std::string kLinhaSintegra = Registro("1011222333000181123456789012  EMPRESA TESTE LTDA");
inline const std::string kLinhaSped =
    "|0000|016|0|01072022|31072022|EMPRESA TESTE LTDA|11222333000181||SP|123456789012|3550308|||A|1|";

}  // namespace fentravo::win32::teste
