#pragma once
// The modal boxes of the window: messages, the error box, the question and the file dialogs. Each
// can be answered by a hook instead of a person, so that a test never waits on a dialog.

#include <QString>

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

// A question with Sim and Não, Não the default; true for Sim.
bool Perguntar(const QString& pergunta);

// The save dialog: the single filter "Arquivo texto", extension txt added to a name typed without
// one, nomeProposto preset, and no question before an existing file is replaced. The chosen path,
// in the system's own separators, or nothing when cancelled.
std::optional<QString> PedirArquivoSalvar(QWidget* pai, const QString& nomeProposto);

// An open dialog offering text files first and every file second; nomeAtual (the last file chosen
// with it) is preselected, or else the dialog starts in pastaInicial when one is given.
std::optional<QString> PedirArquivoAbrir(QWidget* pai, const QString& nomeAtual, const QString& pastaInicial = {});

// Opens the folder that holds the file in the system's file manager.
void AbrirPasta(const QString& arquivo);

// Runs a window of the program modally (the result window).
void ExecutarModal(QDialog& janela);

// The boxes as built, before they are shown.
std::unique_ptr<QMessageBox> CriarCaixaMensagem(const QString& texto, TipoCaixa tipo, QWidget* pai);
std::unique_ptr<QFileDialog> CriarDialogoSalvar(QWidget* pai, const QString& nomeProposto);
std::unique_ptr<QFileDialog> CriarDialogoAbrir(QWidget* pai, const QString& nomeAtual, const QString& pastaInicial = {});

// Test hooks.
struct CaixaMostrada {
  TipoCaixa tipo;
  QString titulo;
  QString texto;
};

struct PedidoArquivo {
  bool salvar;           // the save dialog, otherwise an open dialog
  QString nomeProposto;  // the preset file name
  QString pasta = {};    // the folder an open dialog starts in, when no file is preset
};

struct GanchosDialogos {
  // Answers a file dialog: a path, or nothing for a cancel. When empty, every dialog is cancelled.
  std::function<std::optional<QString>(const PedidoArquivo&)> arquivo;
  // Receives every box in place of showing it; answers a question (Não when empty).
  std::function<bool(const CaixaMostrada&)> mensagem;
  // Receives the folder to open in place of the file manager.
  std::function<void(const QString&)> abrirPasta;
  // Receives a modal window in place of its loop; it is closed when the call returns.
  std::function<void(QDialog&)> janela;
};

// While hooks are installed no dialog is ever shown; nullptr puts the real dialogs back.
void InstalarGanchos(GanchosDialogos* ganchos);

}  // namespace fentravo::janela
