#pragma once
// The small progress window that stays on top while a merge runs on its worker thread: the text,
// what is being done, a bar and a button that stops the run.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/win32/controles.h"
#include "app/progresso.h"
#include "common/andamento.h"

namespace fentravo::win32 {

// Borderless, always on top, centred on the screen of its owner. The user cannot close it
// (Alt+F4); Cancelar or Esc asks the run to stop.
class TFJanelaProgress {
 public:
  // totalBytes: the two inputs' size, so that the bar is determinate from the first moment.
  TFJanelaProgress(HWND dono, const std::wstring& stexto, std::uint64_t totalBytes);
  ~TFJanelaProgress();
  TFJanelaProgress(const TFJanelaProgress&) = delete;
  TFJanelaProgress& operator=(const TFJanelaProgress&) = delete;

  void Mostrar();
  // A report of the run; the bar covers reading both files, then writing the unified file.
  void Atualizar(const Progresso& progresso);
  // What Cancelar and Esc do: once, the run is asked to stop and the window says so.
  void Cancelar();

  // Called once when the user asks the run to stop.
  std::function<void()> aoCancelar;

  HWND Janela() const { return janela_; }
  // lblTexto, lProgresso, pbProgresso, btnCancelar.
  HWND Controle(std::wstring_view nome) const { return controles_[nome]; }

 private:
  template <class T>
  friend LRESULT CALLBACK ProcedimentoDe(HWND, UINT, WPARAM, LPARAM);
  LRESULT Tratar(UINT mensagem, WPARAM w, LPARAM l);
  void AplicarDpi(UINT dpi);

  HWND janela_ = nullptr;
  Leiaute controles_;
  Fonte negrito_;
  Fonte normal_;
  BarraDaUniao barra_;
  bool cancelado_ = false;
};


}  // namespace fentravo::win32
