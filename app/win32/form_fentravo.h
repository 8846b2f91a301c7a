#pragma once
// The main window: format choice, the two files and OK, with the help panel over it. OK fills a
// request; the core checks it and, once the output is chosen, runs it on a worker thread while the
// window stays responsive and the progress window follows it. The window only shows the result.

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/uniao.h"
#include "app/win32/controles.h"
#include "app/win32/imagens.h"

namespace fentravo::win32 {

class TFJanelaProgress;

// The core call the window runs on its worker thread: Unir, or a stand-in in the tests.
using FuncaoUnir = std::function<Resultado(const Pedido&, const Acompanhar&)>;

class TFormFentravo {
 public:
  explicit TFormFentravo(FuncaoUnir unir = [](const Pedido& p, const Acompanhar& a) { return Unir(p, a); });
  // A merge still running is stopped and waited for.
  ~TFormFentravo();
  TFormFentravo(const TFormFentravo&) = delete;
  TFormFentravo& operator=(const TFormFentravo&) = delete;

  // Shows the window as it opens: "Sintegra" chosen and focused.
  void Mostrar();

  // Called once the window is gone (closed, or after the result of a merge): the program ends there.
  std::function<void()> aoFechar;

  HWND Janela() const { return janela_; }
  // A control by its name in the window's design (btnOk, edtArquivo1, pnlAjuda, Label7...).
  HWND Controle(std::wstring_view nome) const;
  // The controls whose caption does not fit their box at the current font, by name.
  std::vector<std::wstring> TextosCortados() const;
  // A merge is running on the worker thread.
  bool Unindo() const { return trabalho_.joinable(); }
  // The progress window while a merge runs, else nullptr.
  const TFJanelaProgress* JanelaProgresso() const { return progresso_.get(); }

 private:
  template <class T>
  friend LRESULT CALLBACK ProcedimentoDe(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK ProcedimentoPainel(HWND janela, UINT mensagem, WPARAM w, LPARAM l);
  LRESULT Tratar(UINT mensagem, WPARAM w, LPARAM l);
  void Comando(int id);
  void Desenhar(const DRAWITEMSTRUCT& item) const;

  void CriarControles();
  void CriarPainelAjuda();
  void AplicarDpi(UINT dpi);
  void EscolherFonte();
  void AjustarAltura();

  void imgAjudaClick();
  void btnOK_AjudaClick();
  void btnOkClick();
  void btnSelecionar1Click();
  void btnSelecionar2Click();
  void rbFormatoClick();

  Pedido PedidoDosControles() const;
  // The messages of a result, each followed by its focus move.
  void MostrarMensagens(const Resultado& resultado);
  // Starts the run on the worker thread, with the progress window.
  void Iniciar(const Pedido& pedido);
  // Back on the window's thread: the run is over.
  void Concluir();

  FuncaoUnir unir_;
  HWND janela_ = nullptr;
  HWND pnlAjuda_ = nullptr;
  Leiaute formulario_;  // the form proper, hidden while the help panel is open
  Leiaute ajuda_;       // the help panel's controls
  RECT caixaAjuda_;     // the panel's box at 96 DPI: as designed until it is first opened
  UINT dpi_ = 96;
  Fonte fonte_;
  Fonte negrito_;
  Imagem imagemAjuda_;
  Imagem imagemMorlanis_;
  Imagem imagemSeta_;
  HICON icone_ = nullptr;
  HICON iconePequeno_ = nullptr;
  HWND focoSalvo_ = nullptr;
  HWND focoAntesDaAjuda_ = nullptr;
  bool ajudaAberta_ = false;
  bool resultadoAberto_ = false;

  // What each open dialog last returned.
  std::wstring ultimoArquivo1_;
  std::wstring ultimoArquivo2_;

  // The run. The worker only reads cancelar_ and leaves its latest report and its result here;
  // the window's thread takes them when the posted message arrives.
  std::thread trabalho_;
  std::atomic<bool> cancelar_{false};
  std::unique_ptr<TFJanelaProgress> progresso_;
  Pedido pedido_;
  std::mutex mutex_;
  Progresso ultimoRelato_;
  bool relatoPendente_ = false;
  std::optional<Resultado> resultado_;
  // The user closed the window during a run: it closes once the run has stopped.
  bool fecharAoConcluir_ = false;
};

}  // namespace fentravo::win32
