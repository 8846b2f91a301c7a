/*
 * Shows the window's message boxes and file dialogs, or hands each one to the test hooks instead.
 * The file-scope pointer ganchos is the only shared state, and every public function checks it
 * first. A real Qt dialog is built through CriarCaixaMensagem, CriarDialogoSalvar or
 * CriarDialogoAbrir, and run modally, only while that pointer is null. Mostrar turns the button a
 * person clicked back into an answer index, and Executar routes file dialogs the same way.
 */
#include "app/janela/dialogos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace fentravo::janela {

namespace {

// Not owned: InstalarGanchos stores the caller's pointer, so the caller must keep the hooks alive
// until it installs nullptr again.
GanchosDialogos* ganchos = nullptr;

QString Titulo(TipoCaixa tipo) {
  switch (tipo) {
    case TipoCaixa::Informacao: return QStringLiteral("Informação");
    case TipoCaixa::Pergunta: return QStringLiteral("Confirmação");
    // Errors fall through to the program's name as title.
    case TipoCaixa::Erro: break;
  }
  return QStringLiteral("Fentravo");
}

QMessageBox::Icon Icone(TipoCaixa tipo) {
  switch (tipo) {
    case TipoCaixa::Informacao: return QMessageBox::Information;
    case TipoCaixa::Pergunta: return QMessageBox::Question;
    case TipoCaixa::Erro: break;
  }
  return QMessageBox::Critical;
}

// The index of the answer chosen; 0 for a box with OK alone.
int Mostrar(TipoCaixa tipo, const QString& texto, const QStringList& respostas = {}) {
  // The default is the last answer, so three answers give 2; a box with no answers has only OK,
  // which is index 0.
  const int padrao = respostas.isEmpty() ? 0 : int(respostas.size()) - 1;
  if (ganchos) {
    const int escolha = ganchos->mensagem ? ganchos->mensagem(CaixaMostrada{tipo, Titulo(tipo), texto, respostas}) : padrao;
    // A hook's answer outside 0..padrao becomes the default: with three answers, -1 or 5 both give
    // 2.
    return escolha >= 0 && escolha <= padrao ? escolha : padrao;
  }
  const std::unique_ptr<QMessageBox> caixa = CriarCaixaMensagem(texto, tipo, QApplication::activeWindow(), respostas);
  caixa->exec();
  // The clicked button is found by its caption among the answers. An OK box's button is not in the
  // empty list, so indexOf gives -1 and the result falls back to 0.
  const int escolha = caixa->clickedButton() ? int(respostas.indexOf(caixa->clickedButton()->text())) : -1;
  return escolha >= 0 ? escolha : padrao;
}

template <class Criar>
std::optional<QString> Executar(const PedidoArquivo& pedido, Criar criar) {
  // criar is called only without hooks, so no QFileDialog is ever built under test; hooks without
  // arquivo cancel every dialog.
  if (ganchos) {
    if (!ganchos->arquivo) return std::nullopt;
    return ganchos->arquivo(pedido);
  }
  const std::unique_ptr<QFileDialog> dialogo = criar();
  if (dialogo->exec() != QDialog::Accepted || dialogo->selectedFiles().isEmpty()) return std::nullopt;
  // Only the first selected file is kept; on Windows "C:/dados/a.txt" comes back as
  // "C:\dados\a.txt".
  return QDir::toNativeSeparators(dialogo->selectedFiles().constFirst());
}

}  // namespace

std::unique_ptr<QMessageBox> CriarCaixaMensagem(const QString& texto, TipoCaixa tipo, QWidget* pai,
                                                const QStringList& respostas) {
  // NoButton, because the buttons are added below according to the box's kind.
  auto caixa = std::make_unique<QMessageBox>(Icone(tipo), Titulo(tipo), texto, QMessageBox::NoButton, pai);
  caixa->setTextFormat(Qt::PlainText);  // a path may hold "<" and must show as typed
  // Boxes other than a question ignore respostas and get OK alone.
  if (tipo != TipoCaixa::Pergunta) {
    caixa->addButton(QMessageBox::Ok);
    return caixa;
  }
  // Every answer an action of its own, in the order given; the last one, the safe one, is also
  // the default and Esc.
  QPushButton* botao = nullptr;
  for (const QString& resposta : respostas) botao = caixa->addButton(resposta, QMessageBox::ActionRole);
  caixa->setDefaultButton(botao);
  caixa->setEscapeButton(botao);
  return caixa;
}

void MensagemAlerta(const QString& sMensagem) { Mostrar(TipoCaixa::Informacao, sMensagem); }

void MostrarErro(const QString& mensagem) { Mostrar(TipoCaixa::Erro, mensagem); }

int Perguntar(const QString& pergunta, const QStringList& respostas) {
  return Mostrar(TipoCaixa::Pergunta, pergunta, respostas);
}

std::unique_ptr<QFileDialog> CriarDialogoSalvar(QWidget* pai, const QString& titulo, const QString& nomeProposto) {
  auto dialogo = std::make_unique<QFileDialog>(pai, titulo);
  dialogo->setAcceptMode(QFileDialog::AcceptSave);
  dialogo->setFileMode(QFileDialog::AnyFile);
  dialogo->setNameFilter(QStringLiteral("Arquivo texto (*.txt)"));
  dialogo->setDefaultSuffix(QStringLiteral("txt"));
  dialogo->selectFile(nomeProposto);
  return dialogo;
}

std::unique_ptr<QFileDialog> CriarDialogoAbrir(QWidget* pai, const QString& titulo, const QString& nomeAtual,
                                               const QString& pastaInicial) {
  auto dialogo = std::make_unique<QFileDialog>(pai, titulo);
  dialogo->setAcceptMode(QFileDialog::AcceptOpen);
  dialogo->setFileMode(QFileDialog::ExistingFile);
  dialogo->setNameFilters({QStringLiteral("Arquivos texto (*.txt)"), QStringLiteral("Todos os arquivos (*)")});
  // A preselected file wins over the starting folder; pastaInicial is used only when nomeAtual is
  // empty.
  if (!nomeAtual.isEmpty()) {
    dialogo->selectFile(nomeAtual);
  } else if (!pastaInicial.isEmpty()) {
    dialogo->setDirectory(pastaInicial);
  }
  return dialogo;
}

std::optional<QString> PedirArquivoSalvar(QWidget* pai, const QString& titulo, const QString& nomeProposto) {
  // The hook receives the same title and proposed name that the real dialog would show.
  return Executar({true, titulo, nomeProposto}, [&] { return CriarDialogoSalvar(pai, titulo, nomeProposto); });
}

std::optional<QString> PedirArquivoAbrir(QWidget* pai, const QString& titulo, const QString& nomeAtual,
                                         const QString& pastaInicial) {
  return Executar({false, titulo, nomeAtual, pastaInicial},
                  [&] { return CriarDialogoAbrir(pai, titulo, nomeAtual, pastaInicial); });
}

void AbrirPasta(const QString& arquivo) {
  // The folder, not the file: "/home/u/saida/x.txt" opens "/home/u/saida".
  const QString pasta = QFileInfo(arquivo).absolutePath();
  if (ganchos) {
    if (ganchos->abrirPasta) ganchos->abrirPasta(pasta);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
}

void ExecutarModal(QDialog& janela) {
  if (ganchos) {
    // Hooks without janela skip the window entirely, and its loop never runs.
    if (ganchos->janela) ganchos->janela(janela);
    return;
  }
  janela.exec();
}

void InstalarGanchos(GanchosDialogos* novos) { ganchos = novos; }

}  // namespace fentravo::janela
