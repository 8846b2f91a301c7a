// Takes the screenshots of the documentation from a real X display (scripts/capturas.sh runs it
// under Xvfb): the main window as it opens, with the help panel open, the progress window and the
// result windows of the example SPED pair, merged by default and completely.
//   fentravo-capturas PASTA EXEMPLOS

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "app/uniao.h"
#include "app/janela/dialogos.h"
#include "app/janela/form_fentravo.h"
#include "app/janela/janela_progresso.h"
#include "app/janela/janela_resultado.h"

namespace {

// Lets the window system map and paint the window.
void Esperar(int ms) {
  QEventLoop laco;
  QTimer::singleShot(ms, &laco, &QEventLoop::quit);
  laco.exec();
}

bool Capturar(QWidget& janela, const QString& arquivo) {
  Esperar(400);
  const QPixmap imagem = janela.screen()->grabWindow(janela.winId());
  const bool ok = !imagem.isNull() && imagem.save(arquivo);
  std::printf("%s %dx%d\n", qPrintable(arquivo), imagem.width(), imagem.height());
  return ok;
}

void Clicar(QWidget* alvo) {
  const QPointF centro = QRectF(alvo->rect()).center();
  QMouseEvent aperta(QEvent::MouseButtonPress, centro, alvo->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
  QMouseEvent solta(QEvent::MouseButtonRelease, centro, alvo->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(alvo, &aperta);
  QApplication::sendEvent(alvo, &solta);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "uso: fentravo-capturas PASTA EXEMPLOS\n");
    return 2;
  }
  const QString pasta = QString::fromLocal8Bit(argv[1]);
  const std::string exemplos = argv[2];
  fentravo::janela::TFormFentravo form;
  form.show();
  std::printf("font: %s\n", qPrintable(form.font().toString()));
  bool ok = Capturar(form, pasta + QStringLiteral("/janela-principal.png"));
  Clicar(form.findChild<QWidget*>(QStringLiteral("imgAjuda")));
  ok = Capturar(form, pasta + QStringLiteral("/janela-ajuda.png")) && ok;

  {
    fentravo::janela::TFJanelaProgress progresso(
        QStringLiteral("Por favor, aguarde, unindo os arquivos selecionados..."), 400u << 20);
    progresso.Atualizar({fentravo::Etapa::LendoB, 120u << 20, 200u << 20});
    progresso.show();
    ok = Capturar(progresso, pasta + QStringLiteral("/janela-progresso.png")) && ok;
  }

  // The result window of the example pair, merged into a temporary folder: the default merge,
  // then the complete merge of the same pair.
  QTemporaryDir temporaria;
  for (const bool completo : {false, true}) {
    fentravo::Pedido pedido;
    pedido.formato = fentravo::Formato::Sped;
    pedido.completo = completo;
    pedido.arquivoA = exemplos + "/sped_dovrela.txt";
    pedido.arquivoB = exemplos + "/sped_morlanis.txt";
    pedido.saida = temporaria.filePath(QStringLiteral("Sped_Unificado.txt")).toStdString();
    const fentravo::Resultado resultado = fentravo::Unir(pedido);
    if (resultado.desfecho != fentravo::Desfecho::Gerado) {
      std::fprintf(stderr, "a união dos exemplos falhou\n");
      return 1;
    }
    fentravo::janela::TJanelaResultado janelaResultado(pedido, resultado, !resultado.recusaDoValidador.empty(), &form);
    janelaResultado.show();
    const QString nome = completo ? QStringLiteral("/janela-resultado-completa.png")
                                  : QStringLiteral("/janela-resultado.png");
    ok = Capturar(janelaResultado, pasta + nome) && ok;
  }
  return ok ? 0 : 1;
}
