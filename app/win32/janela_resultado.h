#pragma once
// The window that ends a run which wrote the unified file: what the core said, where the file is,
// the documents of each input, the warnings and the table of what went where, with the report to
// copy or save beside the unified file.

#include <windows.h>

#include <string_view>

#include "app/uniao.h"
#include "app/win32/controles.h"

namespace fentravo::win32 {

class TFJanelaResultado {
 public:
  TFJanelaResultado(HWND dono, const Pedido& pedido, const Resultado& resultado);
  ~TFJanelaResultado();
  TFJanelaResultado(const TFJanelaResultado&) = delete;
  TFJanelaResultado& operator=(const TFJanelaResultado&) = delete;

  void Mostrar();
  // Until Fechar, the close button or Esc.
  bool Aberta() const { return aberta_; }
  void Fechar();

  HWND Janela() const { return janela_; }
  // lblMensagem, edtSaida, btnAbrirPasta, lblDocumentos, edtAvisos, lvRegistros, btnCopiar,
  // btnSalvar, btnFechar.
  HWND Controle(std::wstring_view nome) const { return controles_[nome]; }

 private:
  template <class T>
  friend LRESULT CALLBACK ProcedimentoDe(HWND, UINT, WPARAM, LPARAM);
  LRESULT Tratar(UINT mensagem, WPARAM w, LPARAM l);
  static int CALLBACK Comparar(LPARAM a, LPARAM b, LPARAM dado);
  void AplicarDpi(UINT dpi);
  void PreencherTabela();
  void Ordenar(int coluna);
  void Copiar();
  void Salvar();

  HWND janela_ = nullptr;
  Leiaute controles_;
  Fonte fonte_;
  Pedido pedido_;
  Resultado resultado_;
  bool aberta_ = true;
  int coluna_ = -1;  // the column the table is sorted by, -1 for the core's order
  bool crescente_ = true;
};

// The result window, modal over dono, until the user closes it.
void MostrarResultado(HWND dono, const Pedido& pedido, const Resultado& resultado);

}  // namespace fentravo::win32
