#pragma once
// The main window: format choice, the two files and OK, with the help panel over it, built from the
// form's description. The flow (checks, the save dialog, the run on its worker, the question, the
// result) is the session's; the window shows what the session asks and hands it the user's events.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/formulario.h"
#include "app/sessao.h"
#include "app/win32/controles.h"
#include "app/win32/imagens.h"

namespace fentravo::win32 {

class TFJanelaProgress;

class TFormFentravo : private Vista {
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
  // The tooltips of the form's controls: the complete merge's box, and the whole path of each box.
  HWND Dicas() const { return dicas_; }
  std::wstring TextoDaDica(HWND controle) const;
  // A merge is running on the worker thread.
  bool Unindo() const { return sessao_.Unindo(); }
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
  void CriarDicas();
  HWND CriarControle(Leiaute& leiaute, HWND pai, const formulario::Controle& controle, bool iniciaGrupo, bool paradaTab);
  void AplicarDpi(UINT dpi);
  void EscolherFonte();
  void AjustarAltura();

  void imgAjudaClick();
  void btnOK_AjudaClick();
  void btnOkClick();
  void btnSelecionarClick(Origem arquivo);
  void rbFormatoClick();

  // Vista
  void MostrarMensagem(const std::vector<std::string>& paragrafos, TipoMensagem tipo) override;
  std::size_t Perguntar(const Pergunta& pergunta) override;
  void MostrarPedido(const Pedido& pedido) override;
  void Focar(Foco foco) override;
  void HabilitarOk(bool habilitado) override;
  std::optional<std::string> PedirCaminho(const PedidoCaminho& pedido) override;
  void AbrirProgresso(const std::string& texto, std::uint64_t totalBytes) override;
  void AtualizarProgresso(const Progresso& progresso) override;
  void ProgressoCancelando() override;
  void FecharProgresso() override;
  AposResultado MostrarResultado(const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta) override;
  void Fechar() override;
  void Acordar() override;

  HWND janela_ = nullptr;
  HWND janelaDoTrabalho_ = nullptr;  // the same window, as the worker reaches it (set once)
  HWND pnlAjuda_ = nullptr;
  HWND dicas_ = nullptr;
  std::wstring textoDaDica_;  // the path a box's tooltip shows, while it shows
  Leiaute formulario_;        // the form proper, hidden while the help panel is open
  Leiaute ajuda_;             // the help panel's controls
  RECT caixaAjuda_;           // the panel's box at 96 DPI: as designed until it is first opened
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
  std::unique_ptr<TFJanelaProgress> progresso_;

  // Last: stopped, and its worker waited for, before anything it calls goes.
  Sessao sessao_;
};

}  // namespace fentravo::win32
