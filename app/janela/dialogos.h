#pragma once
// The modal boxes of the window: messages, the error box, the question and the file dialogs. Each
// can be answered by a hook instead of a person, so that a test never waits on a dialog.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace fentravo::janela {

enum class TipoCaixa { Informacao, Erro, Pergunta };

// A modal information box with one OK button, centred.
void MensagemAlerta(const QString& sMensagem);

// The error box for an error that stopped a request: the program's name as title, OK only.
void MostrarErro(const QString& mensagem);

// A question with its answers in order (captions with their access keys), the last the default
// and what Esc gives; the index of the answer chosen.
int Perguntar(const QString& pergunta, const QStringList& respostas);

// The save dialog: the single filter "Arquivo texto", extension txt added to a name typed without
// one, nomeProposto preset, and a question before an existing file is replaced. The chosen path,
// in the system's own separators, or nothing when cancelled.
std::optional<QString> PedirArquivoSalvar(QWidget* pai, const QString& titulo, const QString& nomeProposto);

// An open dialog offering text files first and every file second; nomeAtual (the last file chosen
// with it) is preselected, or else the dialog starts in pastaInicial when one is given.
std::optional<QString> PedirArquivoAbrir(QWidget* pai, const QString& titulo, const QString& nomeAtual,
                                         const QString& pastaInicial = {});

// Opens the folder that holds the file in the system's file manager.
void AbrirPasta(const QString& arquivo);

// Runs a window of the program modally (the result window).
void ExecutarModal(QDialog& janela);

// The boxes as built, before they are shown; a question's answers are its buttons, in order.
std::unique_ptr<QMessageBox> CriarCaixaMensagem(const QString& texto, TipoCaixa tipo, QWidget* pai,
                                                const QStringList& respostas = {});
std::unique_ptr<QFileDialog> CriarDialogoSalvar(QWidget* pai, const QString& titulo, const QString& nomeProposto);
std::unique_ptr<QFileDialog> CriarDialogoAbrir(QWidget* pai, const QString& titulo, const QString& nomeAtual,
                                               const QString& pastaInicial = {});

// Test hooks.
struct CaixaMostrada {
  TipoCaixa tipo;
  QString titulo;
  QString texto;
  QStringList respostas = {};  // a question's answers
};

struct PedidoArquivo {
  bool salvar;           // the save dialog, otherwise an open dialog
  QString titulo;        // the dialog's title
  QString nomeProposto;  // the preset file name
  QString pasta = {};    // the folder an open dialog starts in, when no file is preset
};

struct GanchosDialogos {
  // Answers a file dialog: a path, or nothing for a cancel. When empty, every dialog is cancelled.
  std::function<std::optional<QString>(const PedidoArquivo&)> arquivo;
  // Receives every box in place of showing it; answers a question with the index of an answer
  // (the last, the default, when empty).
  std::function<int(const CaixaMostrada&)> mensagem;
  // Receives the folder to open in place of the file manager.
  std::function<void(const QString&)> abrirPasta;
  // Receives a modal window in place of its loop; it is closed when the call returns.
  std::function<void(QDialog&)> janela;
};

// While hooks are installed no dialog is ever shown; nullptr puts the real dialogs back.
void InstalarGanchos(GanchosDialogos* ganchos);

}  // namespace fentravo::janela
