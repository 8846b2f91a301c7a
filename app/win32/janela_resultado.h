#pragma once
// The window that ends a run which wrote the unified file: what the core said, where the file is,
// the documents of each input, the warnings and the table of what went where with the reasons and
// what its columns count, the report to copy or save beside the unified file, and the way on:
// close, a new merge with the files kept, or, where offered, the complete merge of the same files.
// It can be resized; the warnings and the table grow with it.

#include <windows.h>

#include <string_view>

#include "app/sessao.h"
#include "app/win32/controles.h"

namespace fentravo::win32 {

class TFJanelaResultado {
 public:
  TFJanelaResultado(HWND dono, const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta = false);
  ~TFJanelaResultado();
  TFJanelaResultado(const TFJanelaResultado&) = delete;
  TFJanelaResultado& operator=(const TFJanelaResultado&) = delete;

  void Mostrar();
  // Until Fechar, the close button, Esc, Nova união or the complete merge.
  bool Aberta() const { return aberta_; }
  void Fechar(AposResultado escolha = AposResultado::Fechar);
  // How the user left it.
  AposResultado Escolha() const { return escolha_; }

  HWND Janela() const { return janela_; }
  // lblMensagem, edtSaida, btnAbrirPasta, lblDocumentos, edtAvisos, lvRegistros, lblLegenda,
  // btnCopiar, btnSalvar, btnUnirCompleta (when offered), btnNovaUniao, btnFechar.
  HWND Controle(std::wstring_view nome) const { return controles_[nome]; }

 private:
  template <class T>
  friend LRESULT CALLBACK ProcedimentoDe(HWND, UINT, WPARAM, LPARAM);
  LRESULT Tratar(UINT mensagem, WPARAM w, LPARAM l);
  static int CALLBACK Comparar(LPARAM a, LPARAM b, LPARAM dado);
  void AplicarDpi(UINT dpi);
  // Every control to its place in a client area of that size.
  void Dispor(int largura, int altura);
  void PreencherTabela();
  void Ordenar(int coluna);
  void Copiar();
  void Salvar();

  HWND janela_ = nullptr;
  Leiaute controles_;
  Fonte fonte_;
  UINT dpi_ = 96;
  SIZE minimo_{};  // the smallest client area that shows everything
  Pedido pedido_;
  Resultado resultado_;
  bool aberta_ = true;
  AposResultado escolha_ = AposResultado::Fechar;
  int coluna_ = -1;  // the column the table is sorted by, -1 for the core's order
  bool crescente_ = true;
};

// The result window, modal over dono, until the user leaves it; how.
AposResultado MostrarResultado(HWND dono, const Pedido& pedido, const Resultado& resultado,
                               bool oferecerUniaoCompleta = false);

}  // namespace fentravo::win32
