// The progress window: its look, the bar over the stages of a run (determinate from the first
// moment), the stop asked once from its button or Esc, and its refusal to be closed by the user.

#include <cstdint>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "app/janela/janela_progresso.h"

using namespace fentravo;
using namespace fentravo::janela;

class TesteJanelaProgresso : public QObject {
  Q_OBJECT

 private:
  static QLabel* Rotulo(const TFJanelaProgress& janela, const char* nome) {
    return janela.findChild<QLabel*>(QString::fromLatin1(nome));
  }

 private slots:
  void aparencia() {
    TFJanelaProgress janela(QStringLiteral("Por favor, aguarde, unindo os arquivos selecionados..."), 1000);
    janela.show();
    QVERIFY(janela.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(janela.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(janela.width(), 405);
    QVERIFY(janela.font().bold());
    QCOMPARE(Rotulo(janela, "lblTexto")->text(), QStringLiteral("Por favor, aguarde, unindo os arquivos selecionados..."));
    QVERIFY(Rotulo(janela, "lblTexto")->sizeHint().width() <= 405);
    auto* barra = janela.findChild<QProgressBar*>();
    QVERIFY(barra);
    QCOMPARE(barra->value(), 0);
    QVERIFY(barra->maximum() > 0);  // determinate before the first report
    QVERIFY(janela.findChild<QPushButton*>("btnCancelar")->isEnabled());
  }

  // Reading both files fills the first half of the bar, writing the unified file the second.
  void barraPelasEtapas() {
    constexpr std::uint64_t kMB = 1000000;  // sizes are shown in MB of a million bytes
    TFJanelaProgress janela(QString(), 200ull * kMB);
    auto* barra = janela.findChild<QProgressBar*>();
    const auto fracao = [barra] { return double(barra->value()) / barra->maximum(); };
    const struct {
      Progresso progresso;
      double esperado;
      const char* texto;
    } passos[] = {
        {{Etapa::LendoA, 0, 120ull * kMB}, 0.0, "Lendo o arquivo do Dovrela: 0 de 120 MB"},
        {{Etapa::LendoA, 120ull * kMB, 120ull * kMB}, 0.3, "Lendo o arquivo do Dovrela: 120 de 120 MB"},
        {{Etapa::LendoB, 40ull * kMB, 80ull * kMB}, 0.4, "Lendo o arquivo do Morlanis: 40 de 80 MB"},
        {{Etapa::Unindo, 100ull * kMB, 200ull * kMB}, 0.75, "Unindo os registros: 100 MB gravados"},
        {{Etapa::Unindo, 400ull * kMB, 200ull * kMB}, 1.0, "Unindo os registros: 400 MB gravados"},
        {{Etapa::Gravando, 0, 0}, 1.0, "Concluindo a gravação do arquivo unificado..."},
    };
    for (const auto& passo : passos) {
      janela.Atualizar(passo.progresso);
      QVERIFY2(qAbs(fracao() - passo.esperado) < 0.002, passo.texto);
      QCOMPARE(Rotulo(janela, "lProgresso")->text(), QString::fromUtf8(passo.texto));
    }
  }

  void cancelarUmaVez() {
    TFJanelaProgress janela(QString(), 10);
    janela.show();
    int pedidos = 0;
    janela.aoCancelar = [&pedidos] { ++pedidos; };
    auto* botao = janela.findChild<QPushButton*>("btnCancelar");
    QTest::mouseClick(botao, Qt::LeftButton);
    QTest::keyClick(&janela, Qt::Key_Escape);
    QCOMPARE(pedidos, 1);
    QVERIFY(!botao->isEnabled());
    QCOMPARE(Rotulo(janela, "lProgresso")->text(), QStringLiteral("Cancelando..."));

    TFJanelaProgress outra(QString(), 10);
    outra.aoCancelar = [&pedidos] { ++pedidos; };
    QTest::keyClick(&outra, Qt::Key_Escape);
    QCOMPARE(pedidos, 2);
  }

  void usuarioNaoFecha() {
    TFJanelaProgress janela(QString(), 10);
    janela.show();
    QVERIFY(!janela.close());  // Alt+F4 and the like: the window ends only with its run
    QVERIFY(janela.isVisible());
  }
};

QTEST_MAIN(TesteJanelaProgresso)
#include "janela_progresso_test.moc"
