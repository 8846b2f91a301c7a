#include "app/janela/dialogos.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace fentravo::janela {

namespace {

GanchosDialogos* ganchos = nullptr;

// The error box of the old program bore the application's title.
const QString kTituloPrograma = QStringLiteral("Fentravo");

QString TituloDoTipo(TipoMensagem tipo) {
  switch (tipo) {
    case TipoMensagem::mtWarning:
      return QStringLiteral("Warning");
    case TipoMensagem::mtError:
      return QStringLiteral("Error");
    case TipoMensagem::mtInformation:
      return QStringLiteral("Information");
    case TipoMensagem::mtConfirmation:
      return QStringLiteral("Confirm");
    case TipoMensagem::mtCustom:
      break;
  }
  return kTituloPrograma;
}

QMessageBox::Icon IconeDoTipo(TipoMensagem tipo) {
  switch (tipo) {
    case TipoMensagem::mtWarning:
      return QMessageBox::Warning;
    case TipoMensagem::mtError:
      return QMessageBox::Critical;
    case TipoMensagem::mtInformation:
      return QMessageBox::Information;
    case TipoMensagem::mtConfirmation:
      return QMessageBox::Question;
    case TipoMensagem::mtCustom:
      break;
  }
  return QMessageBox::NoIcon;
}

// The merges separate the parts of a message with carriage returns, as the old message boxes did.
QString QuebrasDeLinha(QString texto) {
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return texto;
}

std::unique_ptr<QMessageBox> CriarCaixa(const QString& titulo, QMessageBox::Icon icone, const QString& texto,
                                        QWidget* pai) {
  auto caixa = std::make_unique<QMessageBox>(icone, titulo, QuebrasDeLinha(texto), QMessageBox::Ok, pai);
  caixa->setTextFormat(Qt::PlainText);  // a path may hold "<" and must show as typed
  return caixa;
}

void Mostrar(TipoMensagem tipo, const QString& titulo, QMessageBox::Icon icone, const QString& texto) {
  if (ganchos) {
    if (ganchos->mensagem) ganchos->mensagem(Mensagem{tipo, titulo, QuebrasDeLinha(texto)});
    return;
  }
  CriarCaixa(titulo, icone, texto, QApplication::activeWindow())->exec();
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

std::unique_ptr<QMessageBox> CriarCaixaMensagem(const QString& sMensagem, TipoMensagem tipoMSG, QWidget* pai) {
  return CriarCaixa(TituloDoTipo(tipoMSG), IconeDoTipo(tipoMSG), sMensagem, pai);
}

void MensagemAlerta(const QString& sMensagem, TipoMensagem tipoMSG, const QString& /*ssomalerta*/) {
  Mostrar(tipoMSG, TituloDoTipo(tipoMSG), IconeDoTipo(tipoMSG), sMensagem);
}

void MostrarErro(const QString& mensagem) {
  Mostrar(TipoMensagem::mtError, kTituloPrograma, QMessageBox::Critical, mensagem);
}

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

std::unique_ptr<QFileDialog> CriarDialogoAbrir(QWidget* pai, const QString& nomeAtual) {
  auto dialogo = std::make_unique<QFileDialog>(pai);
  dialogo->setAcceptMode(QFileDialog::AcceptOpen);
  dialogo->setFileMode(QFileDialog::ExistingFile);
  if (!nomeAtual.isEmpty()) dialogo->selectFile(nomeAtual);
  return dialogo;
}

std::optional<QString> PedirArquivoSalvar(QWidget* pai, const QString& nomeProposto) {
  return Executar({true, nomeProposto}, [&] { return CriarDialogoSalvar(pai, nomeProposto); });
}

std::optional<QString> PedirArquivoAbrir(QWidget* pai, const QString& nomeAtual) {
  return Executar({false, nomeAtual}, [&] { return CriarDialogoAbrir(pai, nomeAtual); });
}

void InstalarGanchos(GanchosDialogos* novos) { ganchos = novos; }

}  // namespace fentravo::janela
