#pragma once
// The main window: format choice, the two files and OK, with the help panel over it, built from the
// form's description. The flow (checks, the save dialog, the run on its worker, the question, the
// result) is the session's; the window shows what the session asks and hands it the user's events.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/formulario.h"
#include "app/sessao.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fentravo::janela {

class TFJanelaProgress;

class TFormFentravo : public QWidget, private Vista {
  Q_OBJECT

 public:
  explicit TFormFentravo(QWidget* pai = nullptr);
  // A merge still running is stopped and waited for.
  ~TFormFentravo() override;

  // The controls whose caption does not fit their box at the current font, by object name.
  QStringList TextosCortados() const;

  // A merge is running on the worker thread.
  bool Unindo() const { return sessao_.Unindo(); }
  // The progress window while a merge runs, else nullptr.
  TFJanelaProgress* JanelaProgresso() const { return progresso_.get(); }

 signals:
  // A run has ended and its result has been shown.
  void Concluido(fentravo::Desfecho desfecho);

 protected:
  void showEvent(QShowEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  void dragEnterEvent(QDragEnterEvent* evento) override;
  void dragMoveEvent(QDragMoveEvent* evento) override;
  void dropEvent(QDropEvent* evento) override;

 private:
  QWidget* CriarControle(QWidget* pai, const formulario::Controle& controle);
  void EscolherFonte();

  void FormShow();
  void imgAjudaClick();
  void btnOK_AjudaClick();
  void btnOkClick();
  void btnSelecionarClick(Origem arquivo);

  // The path box under a point of the window, if any.
  QLineEdit* CaixaEm(const QPoint& ponto) const;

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

  std::unique_ptr<TFJanelaProgress> progresso_;

  // The controls of the form proper, hidden while the help panel is open so that neither the tab
  // key nor the access key of OK reaches them behind it.
  QWidget* pnlFormulario = nullptr;
  QRadioButton* rbSintegra = nullptr;
  QRadioButton* rbSped = nullptr;
  QLineEdit* edtArquivo1 = nullptr;
  QPushButton* btnSelecionar1 = nullptr;
  QLineEdit* edtArquivo2 = nullptr;
  QPushButton* btnSelecionar2 = nullptr;
  QCheckBox* chkCompleto = nullptr;
  QPushButton* btnOk = nullptr;

  QWidget* pnlAjuda = nullptr;
  QPushButton* btnOK_Ajuda = nullptr;
  QPointer<QWidget> focoAntesDaAjuda_;

  // Last: stopped, and its worker waited for, before anything it calls goes.
  Sessao sessao_;
};

}  // namespace fentravo::janela
