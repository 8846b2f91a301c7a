#pragma once
// What the window tests share: hooks that answer the dialogs and record the messages, input files
// in a fresh folder, and a watch on the progress window.

#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QThread>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/janela/dialogos.h"
#include "app/janela/form_fentravo.h"
#include "app/janela/janela_progresso.h"

namespace fentravo::janela::teste {

// Installed for its lifetime: file dialogs take their answers from `respostas` (a cancel when it
// runs out) and every box lands in `mensagens`.
class GanchosGravados {
 public:
  GanchosGravados() {
    ganchos_.arquivo = [this](const PedidoArquivo& pedido) -> std::optional<QString> {
      pedidos.push_back(pedido);
      if (aoPedirArquivo) aoPedirArquivo(pedido);
      std::optional<QString> resposta;
      if (!respostas.empty()) {
        resposta.swap(respostas.front());
        respostas.pop_front();
      }
      return resposta;
    };
    ganchos_.mensagem = [this](const CaixaMostrada& mensagem) {
      mensagens.push_back(mensagem);
      if (aoMostrarMensagem) aoMostrarMensagem(mensagem);
      if (mensagem.tipo != TipoCaixa::Pergunta || respostasPergunta.empty()) return -1;  // the default
      const int resposta = int(mensagem.respostas.indexOf(respostasPergunta.front()));
      if (resposta < 0) qWarning("no answer %s", qPrintable(respostasPergunta.front()));
      respostasPergunta.pop_front();
      return resposta;
    };
    ganchos_.abrirPasta = [this](const QString& pasta) { pastasAbertas << pasta; };
    ganchos_.janela = [this](QDialog& janela) {
      ++janelasModais;
      if (aoMostrarJanela) aoMostrarJanela(janela);
    };
    InstalarGanchos(&ganchos_);
  }
  ~GanchosGravados() { InstalarGanchos(nullptr); }
  GanchosGravados(const GanchosGravados&) = delete;
  GanchosGravados& operator=(const GanchosGravados&) = delete;

  QStringList Textos() const {
    QStringList textos;
    for (const CaixaMostrada& m : mensagens) textos << m.texto;
    return textos;
  }

  std::deque<std::optional<QString>> respostas;
  std::vector<PedidoArquivo> pedidos;
  std::vector<CaixaMostrada> mensagens;
  // The captions of the answers to give to questions, in order (the default when it runs out).
  std::deque<QString> respostasPergunta;
  std::function<void(const PedidoArquivo&)> aoPedirArquivo;
  std::function<void(const CaixaMostrada&)> aoMostrarMensagem;
  QStringList pastasAbertas;
  int janelasModais = 0;
  std::function<void(QDialog&)> aoMostrarJanela;

 private:
  GanchosDialogos ganchos_;
};

// A fresh folder for one test's files.
class Pasta {
 public:
  // Writes the lines, each followed by CR LF; returns the path.
  QString Gravar(const QString& nome, const QList<QByteArray>& linhas) const {
    QByteArray conteudo;
    for (const QByteArray& linha : linhas) conteudo += linha + "\r\n";
    return GravarBytes(nome, conteudo);
  }
  QString GravarBytes(const QString& nome, const QByteArray& conteudo) const {
    const QString caminho = Caminho(nome);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size())
      qFatal("cannot write test file");
    return caminho;
  }
  QByteArray Ler(const QString& nome) const {
    QFile arquivo(Caminho(nome));
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
  }
  QString Caminho(const QString& nome) const { return QDir::toNativeSeparators(dir_.filePath(nome)); }
  QStringList Arquivos() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

 private:
  QTemporaryDir dir_;
};

// Counts how often the progress window appears while it is installed.
class VigiaProgresso : public QObject {
 public:
  VigiaProgresso() { QCoreApplication::instance()->installEventFilter(this); }
  ~VigiaProgresso() override { QCoreApplication::instance()->removeEventFilter(this); }
  int exibicoes = 0;

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Show && objeto->objectName() == QLatin1String("FJanelaProgress")) ++exibicoes;
    return false;
  }
};

// Waits, processing events, until the window's run has ended; false on a time-out.
inline bool EsperarConclusao(const TFormFentravo& form, int limiteMs = 60000) {
  QElapsedTimer relogio;
  relogio.start();
  while (form.Unindo() && relogio.elapsed() < limiteMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  // The result is shown by a call queued after the worker's end.
  QCoreApplication::processEvents();
  return !form.Unindo();
}

// A SINTEGRA record: the fields one after the other, blank-filled to 126 columns.
inline QByteArray Registro(const QByteArray& campos) { return campos.leftJustified(126, ' ', true); }

}  // namespace fentravo::janela::teste
