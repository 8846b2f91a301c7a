// Runs one merge through the window, as a user does it (paths, format, OK, the save dialog
// answered), and measures how long the window's event loop ever went without turning: a timer asks
// for a turn every 5 ms and the longest gap between two turns is the worst stall a user could feel
// (no repaint, no move, no click). bench/travamento.sh runs it under Xvfb on generated pairs.
//
//   fentravo-travamento sped|sintegra A B SAIDA
//
// Prints the longest gap, the number of gaps over 100 ms, the run's time and the outcome.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "app/janela/dialogos.h"
#include "app/janela/form_fentravo.h"

using namespace fentravo::janela;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "uso: fentravo-travamento sped|sintegra A B SAIDA\n");
    return 2;
  }
  const bool sped = QString::fromLocal8Bit(argv[1]) == QStringLiteral("sped");
  const QString saida = QString::fromLocal8Bit(argv[4]);

  GanchosDialogos ganchos;
  ganchos.arquivo = [&](const PedidoArquivo&) -> std::optional<QString> { return saida; };
  QString mensagens;
  ganchos.mensagem = [&](const CaixaMostrada& caixa) {
    mensagens += caixa.texto + QLatin1Char('\n');
    return false;
  };
  ganchos.janela = [](QDialog&) {};  // the result window, closed at once
  InstalarGanchos(&ganchos);

  TFormFentravo form;
  form.show();
  form.findChild<QLineEdit*>(QStringLiteral("edtArquivo1"))->setText(QString::fromLocal8Bit(argv[2]));
  form.findChild<QLineEdit*>(QStringLiteral("edtArquivo2"))->setText(QString::fromLocal8Bit(argv[3]));
  if (sped) form.findChild<QRadioButton*>(QStringLiteral("rbSped"))->setChecked(true);

  QElapsedTimer relogio, execucao;
  qint64 ultimo = 0, maior = 0, acima100 = 0, turnos = 0;
  QTimer pulso;
  pulso.setTimerType(Qt::PreciseTimer);
  QObject::connect(&pulso, &QTimer::timeout, [&] {
    const qint64 agora = relogio.elapsed();
    const qint64 intervalo = agora - ultimo;
    maior = std::max(maior, intervalo);
    acima100 += intervalo > 100;
    ++turnos;
    ultimo = agora;
    // The window is moved now and then, as a user dragging it would.
    if (turnos % 40 == 0) form.move(form.pos() + QPoint(turnos % 80 == 0 ? 8 : -8, 0));
  });

  fentravo::Desfecho desfecho = fentravo::Desfecho::Falhou;
  QObject::connect(&form, &TFormFentravo::Concluido, [&](fentravo::Desfecho d) {
    desfecho = d;
    QTimer::singleShot(0, &app, &QApplication::quit);
  });
  QTimer::singleShot(200, [&] {
    relogio.start();
    execucao.start();
    pulso.start(5);
    form.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
  });
  app.exec();
  const qint64 duracao = execucao.elapsed();
  std::printf("maior intervalo sem atender a janela: %lld ms\n", static_cast<long long>(maior));
  std::printf("intervalos acima de 100 ms: %lld de %lld\n", static_cast<long long>(acima100), static_cast<long long>(turnos));
  std::printf("duração da união pela janela: %.2f s\n", static_cast<double>(duracao) / 1000.0);
  std::printf("desfecho: %s\n", desfecho == fentravo::Desfecho::Gerado ? "gerado" : "não gerado");
  if (!mensagens.isEmpty()) std::printf("mensagens: %s", qPrintable(mensagens));
  return desfecho == fentravo::Desfecho::Gerado ? 0 : 1;
}
