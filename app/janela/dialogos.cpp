#include "app/janela/dialogos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QFileDialog>
#include <QMessageBox>

namespace fentravo::janela {

namespace {

GanchosDialogos* ganchos = nullptr;

QString Titulo(TipoCaixa tipo) {
  switch (tipo) {
    case TipoCaixa::Informacao:
      return QStringLiteral("Informação");
    case TipoCaixa::Pergunta:
      return QStringLiteral("Confirmação");
    case TipoCaixa::Erro:
      break;
  }
  return QStringLiteral("Fentravo");
}

QMessageBox::Icon Icone(TipoCaixa tipo) {
  switch (tipo) {
    case TipoCaixa::Informacao:
      return QMessageBox::Information;
    case TipoCaixa::Pergunta:
      return QMessageBox::Question;
    case TipoCaixa::Erro:
      break;
  }
  return QMessageBox::Critical;
}

bool Mostrar(TipoCaixa tipo, const QString& texto) {
  if (ganchos) return ganchos->mensagem && ganchos->mensagem(CaixaMostrada{tipo, Titulo(tipo), texto});
  return CriarCaixaMensagem(texto, tipo, QApplication::activeWindow())->exec() == QMessageBox::Yes;
}

template <class Criar>
std::optional<QString> Executar(const PedidoArquivo& pedido, Criar criar) {
  if (ganchos) {
    if (!ganchos->arquivo) return std::nullopt;
    return ganchos->arquivo(pedido);
  }
  const std::unique_ptr<QFileDialog> dialogo = criar();
  if (dialogo->exec() != QDialog::Accepted || dialogo->selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialogo->selectedFiles().constFirst());
}

}  // namespace

std::unique_ptr<QMessageBox> CriarCaixaMensagem(const QString& texto, TipoCaixa tipo, QWidget* pai) {
  const auto botoes = tipo == TipoCaixa::Pergunta ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
  auto caixa = std::make_unique<QMessageBox>(Icone(tipo), Titulo(tipo), texto, botoes, pai);
  caixa->setTextFormat(Qt::PlainText);  // a path may hold "<" and must show as typed
  if (tipo == TipoCaixa::Pergunta) {
    caixa->button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    caixa->button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    caixa->setDefaultButton(QMessageBox::No);
    caixa->setEscapeButton(QMessageBox::No);
  }
  return caixa;
}

void MensagemAlerta(const QString& sMensagem) { Mostrar(TipoCaixa::Informacao, sMensagem); }

void MostrarErro(const QString& mensagem) { Mostrar(TipoCaixa::Erro, mensagem); }

bool Perguntar(const QString& pergunta) { return Mostrar(TipoCaixa::Pergunta, pergunta); }

std::unique_ptr<QFileDialog> CriarDialogoSalvar(QWidget* pai, const QString& nomeProposto) {
  auto dialogo = std::make_unique<QFileDialog>(pai);
  dialogo->setAcceptMode(QFileDialog::AcceptSave);
  dialogo->setFileMode(QFileDialog::AnyFile);
  dialogo->setNameFilter(QStringLiteral("Arquivo texto (*.txt)"));
  dialogo->setDefaultSuffix(QStringLiteral("txt"));
  dialogo->setOption(QFileDialog::DontConfirmOverwrite);
  dialogo->selectFile(nomeProposto);
  return dialogo;
}

std::unique_ptr<QFileDialog> CriarDialogoAbrir(QWidget* pai, const QString& nomeAtual, const QString& pastaInicial) {
  auto dialogo = std::make_unique<QFileDialog>(pai);
  dialogo->setAcceptMode(QFileDialog::AcceptOpen);
  dialogo->setFileMode(QFileDialog::ExistingFile);
  dialogo->setNameFilters({QStringLiteral("Arquivos texto (*.txt)"), QStringLiteral("Todos os arquivos (*)")});
  if (!nomeAtual.isEmpty()) {
    dialogo->selectFile(nomeAtual);
  } else if (!pastaInicial.isEmpty()) {
    dialogo->setDirectory(pastaInicial);
  }
  return dialogo;
}

std::optional<QString> PedirArquivoSalvar(QWidget* pai, const QString& nomeProposto) {
  return Executar({true, nomeProposto}, [&] { return CriarDialogoSalvar(pai, nomeProposto); });
}

std::optional<QString> PedirArquivoAbrir(QWidget* pai, const QString& nomeAtual, const QString& pastaInicial) {
  return Executar({false, nomeAtual, pastaInicial}, [&] { return CriarDialogoAbrir(pai, nomeAtual, pastaInicial); });
}

void AbrirPasta(const QString& arquivo) {
  const QString pasta = QFileInfo(arquivo).absolutePath();
  if (ganchos) {
    if (ganchos->abrirPasta) ganchos->abrirPasta(pasta);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
}

void ExecutarModal(QDialog& janela) {
  if (ganchos) {
    if (ganchos->janela) ganchos->janela(janela);
    return;
  }
  janela.exec();
}

void InstalarGanchos(GanchosDialogos* novos) { ganchos = novos; }

}  // namespace fentravo::janela
