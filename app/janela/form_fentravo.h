#pragma once
// The main window: format choice, the two files and OK, with the help panel over it. OK fills a
// request; the core checks it and, once the output is chosen, runs it on a worker thread while the
// window stays responsive and the progress window follows it. The window only shows the result.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/uniao.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fentravo::janela {

// A label that reports a click, as the help image and the description text do.
class TRotuloClicavel;

class TFJanelaProgress;

class TFormFentravo : public QWidget {
  Q_OBJECT

 public:
  explicit TFormFentravo(QWidget* pai = nullptr);
  // A merge still running is stopped and waited for.
  ~TFormFentravo() override;

  // The controls whose caption does not fit their box at the current font, by object name.
  QStringList TextosCortados() const;

  // A merge is running on the worker thread.
  bool Unindo() const { return trabalho_.joinable(); }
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
  void CriarControles();
  void CriarPainelAjuda();
  void DefinirOrdemTab();
  void EscolherFonte();

  void FormShow();
  void imgAjudaClick();
  void btnOK_AjudaClick();
  void btnOkClick();
  void btnSelecionar1Click();
  void btnSelecionar2Click();

  Pedido PedidoDosControles() const;
  // The path box under a point of the window, if any.
  QLineEdit* CaixaEm(const QPoint& ponto) const;
  // The messages of a result, each followed by its focus move.
  void MostrarMensagens(const Resultado& resultado);
  // Starts the run on the worker thread, with the progress window.
  void Iniciar(const Pedido& pedido);
  // Back on the window's thread: the run is over.
  void Concluir(Pedido pedido, Resultado resultado);

  std::thread trabalho_;
  std::atomic<bool> cancelar_{false};
  std::unique_ptr<TFJanelaProgress> progresso_;
  // The user closed the window during a run: it closes once the run has stopped.
  bool fecharAoConcluir_ = false;

  // The controls of the form proper, hidden while the help panel is open so that neither the tab
  // key nor the access key of OK reaches them behind it.
  QWidget* pnlFormulario = nullptr;
  TRotuloClicavel* imgAjuda = nullptr;
  TRotuloClicavel* Label2 = nullptr;
  QFrame* Panel4 = nullptr;
  QLabel* Label4 = nullptr;
  QRadioButton* rbSintegra = nullptr;
  QRadioButton* rbSped = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* edtArquivo1 = nullptr;
  QPushButton* btnSelecionar1 = nullptr;
  QLabel* imgMorlanis = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* edtArquivo2 = nullptr;
  QPushButton* btnSelecionar2 = nullptr;
  QCheckBox* chkCompleto = nullptr;
  QPushButton* btnOk = nullptr;

  QWidget* pnlAjuda = nullptr;
  QPushButton* btnOK_Ajuda = nullptr;
  QPointer<QWidget> focoAntesDaAjuda_;

  // What each open dialog last returned.
  QString ultimoArquivo1_;
  QString ultimoArquivo2_;
};

}  // namespace fentravo::janela
