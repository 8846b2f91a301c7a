#pragma once
// The main window: format choice, the two files and OK, with the help panel over it. Everything OK
// and the pickers do is the dispatch's; the window only answers its user-interface operations.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>

#include "app/despacho.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fentravo::janela {

// A label that reports a click, as the help image and the description text do.
class TRotuloClicavel;

class TFormFentravo : public QWidget, public InterfaceUsuario {
  Q_OBJECT

 public:
  explicit TFormFentravo(QWidget* pai = nullptr);
  ~TFormFentravo() override;

  // The controls whose caption does not fit their box at the current font, by object name.
  QStringList TextosCortados() const;

  // InterfaceUsuario
  std::string TextoArquivo1() override;
  std::string TextoArquivo2() override;
  void DefinirTextoArquivo1(const std::string& texto) override;
  void DefinirTextoArquivo2(const std::string& texto) override;
  bool SintegraSelecionado() override;
  bool SpedSelecionado() override;
  void MensagemAlerta(const std::string& sMensagem) override;
  void MostrarErro(const std::string& mensagem) override;
  void MoverFoco(Controle controle) override;
  void HabilitarOk(bool habilitado) override;
  void DefinirNomeProposto(const std::string& nome) override;
  std::optional<std::string> PedirCaminhoSaida() override;
  std::optional<std::string> EscolherArquivo(Dialogo dialogo) override;
  void MostrarProgresso(const std::string& stexto) override;
  void FecharProgresso() override;
  void FecharJanela() override;

 protected:
  void showEvent(QShowEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;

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

  // Errors that reach the window are shown, never let out of a handler.
  template <class Acao>
  void Protegido(Acao acao);

  Despacho despacho_;
  // OK's work is running: the one moment the progress window lets the user's input through.
  bool bUnindo_ = false;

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
  QPushButton* btnOk = nullptr;

  QWidget* pnlAjuda = nullptr;
  QPushButton* btnOK_Ajuda = nullptr;
  QPointer<QWidget> focoAntesDaAjuda_;

  // What the save dialog proposes, and what each open dialog last returned.
  QString nomeProposto_;
  QString ultimoArquivo1_;
  QString ultimoArquivo2_;
};

}  // namespace fentravo::janela
