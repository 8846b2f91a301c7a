// The progress window's four modes, its refusal to be closed by the user, and when it lets pending
// window events through.

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include "app/janela/janela_progresso.h"

using namespace fentravo::janela;

namespace {

QLabel* Rotulo(const char* nome) { return FJanelaProgress->findChild<QLabel*>(QString::fromLatin1(nome)); }

// Counts the posted events it has received: tells whether the queue was processed.
class Receptor : public QObject {
 public:
  int recebidos = 0;
  bool event(QEvent* evento) override {
    if (evento->type() != QEvent::User) return QObject::event(evento);
    ++recebidos;
    return true;
  }
};

}  // namespace

class TesteJanelaProgresso : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    LiberarFormProgresso();
    QFile::remove(CaminhoAnimacao());
  }

  void somenteTexto() {
    CriaFormProgresso(0, QStringLiteral("Por favor, aguarde, unindo os arquivos selecionados..."), false, false);
    QVERIFY(FJanelaProgress);
    QVERIFY(FJanelaProgress->isVisible());
    QCOMPARE(FJanelaProgress->size(), QSize(405, 70));
    QVERIFY(FJanelaProgress->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(FJanelaProgress->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(FJanelaProgress->font().bold());
    QCOMPARE(FJanelaProgress->font().pixelSize(), 12);
    QCOMPARE(FJanelaProgress->findChild<QWidget*>("shpMoldura")->geometry(), QRect(0, 0, 405, 70));
    QLabel* texto = Rotulo("lblTexto");
    QCOMPARE(texto->text(), QStringLiteral("Por favor, aguarde, unindo os arquivos selecionados..."));
    QCOMPARE(texto->pos(), QPoint(4, 30));
    QCOMPARE(texto->width(), 405);
    QVERIFY(texto->sizeHint().width() <= 405);
    QVERIFY(!FJanelaProgress->findChild<QProgressBar*>());
    QVERIFY(!Rotulo("lProgresso"));
  }

  void barraAvancaEFecha() {
    CriaFormProgresso(3, QStringLiteral("Lendo"), true, false);
    QCOMPARE(Rotulo("lblTexto")->y(), 10);
    auto* barra = FJanelaProgress->findChild<QProgressBar*>();
    QVERIFY(barra);
    QCOMPARE(barra->geometry(), QRect(4, 40, 396, 23));
    QCOMPARE(barra->maximum(), 3);
    QCOMPARE(barra->value(), 0);
    QCOMPARE(Rotulo("lProgresso")->text(), QStringLiteral("Lidos 0 de um total de 3 registros..."));
    QCOMPARE(Rotulo("lProgresso")->pos(), QPoint(4, 20));
    for (int i = 1; i <= 3; ++i) {
      CriaFormProgresso(0, QString(), true, false);
      QCOMPARE(barra->value(), i);
      QCOMPARE(Rotulo("lProgresso")->text(), QStringLiteral("Lidos %1 de um total de 3 registros...").arg(i));
    }
    CriaFormProgresso(0, QString(), true, false);  // the bar was full
    QVERIFY(!FJanelaProgress);
  }

  void modosComJanela() {
    // Closing when no window exists creates one instead.
    CriaFormProgresso(0, QStringLiteral("A"), false, true);
    QVERIFY(FJanelaProgress);
    // A new text is not taken; an advance without a bar changes nothing.
    CriaFormProgresso(0, QStringLiteral("B"), false, false);
    CriaFormProgresso(0, QStringLiteral("C"), true, false);
    QVERIFY(FJanelaProgress);
    QCOMPARE(Rotulo("lblTexto")->text(), QStringLiteral("A"));
    CriaFormProgresso(0, QString(), false, true);
    QVERIFY(!FJanelaProgress);
  }

  void usuarioNaoFecha() {
    CriaFormProgresso(0, QStringLiteral("A"), false, false);
    QVERIFY(!FJanelaProgress->close());
    QVERIFY(FJanelaProgress->isVisible());
  }

  void animacao_data() {
    QTest::addColumn<bool>("arquivoPresente");
    QTest::newRow("gaugeac.avi present") << true;
    QTest::newRow("gaugeac.avi missing") << false;
  }

  void animacao() {
    QFETCH(bool, arquivoPresente);
    QFile::remove(CaminhoAnimacao());
    if (arquivoPresente) {
      QFile arquivo(CaminhoAnimacao());
      QVERIFY(arquivo.open(QIODevice::WriteOnly));
    }
    CriaFormProgresso(0, QStringLiteral("Lendo"), true, false);
    QVERIFY(FJanelaProgress);
    QWidget* animacao = FJanelaProgress->findChild<QWidget*>("aniProgresso");
    QCOMPARE(animacao != nullptr, arquivoPresente);
    QCOMPARE(Rotulo("lblTexto")->y(), arquivoPresente ? 10 : 30);
    if (animacao) {
      QCOMPARE(animacao->pos(), QPoint(144, 40));
      QCOMPARE(animacao->height(), 30);
    }
    QVERIFY(!FJanelaProgress->findChild<QProgressBar*>());
  }

  // Pending events go through on creating, on every 50th step and on closing, and at no other step.
  void processaEventos() {
    Receptor receptor;
    const auto processou = [&receptor](auto chamada) {
      const int antes = receptor.recebidos;
      QCoreApplication::postEvent(&receptor, new QEvent(QEvent::User));
      chamada();
      const bool sim = receptor.recebidos > antes;
      QCoreApplication::sendPostedEvents(&receptor, QEvent::User);  // nothing left for the next step
      return sim;
    };
    QVERIFY(processou([] { CriaFormProgresso(120, QStringLiteral("Lendo"), true, false); }));
    QList<int> passos;
    for (int passo = 1; passo <= 121; ++passo) {
      if (processou([] { CriaFormProgresso(0, QString(), true, false); })) passos << passo;
    }
    QCOMPARE(passos, (QList<int>{50, 100, 121}));
    QVERIFY(!FJanelaProgress);
  }
};

QTEST_MAIN(TesteJanelaProgresso)
#include "janela_progresso_test.moc"
