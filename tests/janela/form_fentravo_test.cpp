// The main window on the offscreen platform: its look when shown, the help panel, and the
// dispatch as the user meets it through the window (messages, focus, dialogs, a failed save).

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QMimeData>
#include <QtTest>

#include <functional>
#include <memory>
#include <span>
#include <utility>

#include "app/formulario.h"
#include "app/janela/form_fentravo.h"
#include "apoio_janela.h"

using namespace fentravo::janela;
using namespace fentravo::janela::teste;

namespace {

// A Sintegra first line built through Registro; the refusal rows use it as the file that passes,
// so each message is about the other box only.
const QByteArray kLinhaSintegra = Registro("1011222333000181123456789012  EMPRESA TESTE LTDA");
// A SPED first line that opens with |0000|, the prefix the "sped, B |0000 short" row checks for.
// Under SPED it is a valid input; under Sintegra it is the wrong-format file.
const QByteArray kLinhaSped = "|0000|016|0|01072022|31072022|EMPRESA TESTE LTDA|11222333000181||SP|123456789012|3550308|||A|1|";

// Reads the caption of a label, any button kind or a line edit, and a null string for any other
// widget. A label that holds only a pixmap gives an empty text, which matches the empty caption
// geometria_data gives Imagem entries.
QString TextoDe(const QWidget* controle) {
  if (auto* rotulo = qobject_cast<const QLabel*>(controle)) return rotulo->text();
  if (auto* botao = qobject_cast<const QAbstractButton*>(controle)) return botao->text();
  if (auto* caixa = qobject_cast<const QLineEdit*>(controle)) return caixa->text();
  return QString();
}

// Answers the next modal dialog from inside its own event loop, as a person would.
class Respondedor : public QObject {
 public:
  // Polls every 20 ms for the active modal widget. On the first tick that finds one it runs the
  // action; on any later tick with a modal still up it closes it. It must be built before the
  // blocking call, since its timer fires inside that dialog's own event loop.
  explicit Respondedor(std::function<void(QWidget*)> acao) : acao_(std::move(acao)) {
    connect(&relogio_, &QTimer::timeout, this, [this] {
      QWidget* dialogo = QApplication::activeModalWidget();
      // No modal yet: the dialog has not appeared, so the next tick tries again.
      if (!dialogo) return;
      // Marked before the action runs, so even an action cut short (a failed QVERIFY returns from
      // the lambda) leaves later ticks to the close branch.
      if (!respondeu_) {
        respondeu_ = true;
        acao_(dialogo);
      } else {
        dialogo->close();  // the answer did not close it: never leave a test waiting
      }
    });
    relogio_.start(20);
  }

 private:
  std::function<void(QWidget*)> acao_;
  QTimer relogio_;
  bool respondeu_ = false;
};

}  // namespace

// Each slot gets a new recorder, folder and window from init() and loses them in cleanup(), so no
// state passes from one test to the next.
class TesteFormFentravo : public QObject {
  Q_OBJECT

 private:
  // Finds a child by object name anywhere under the window and aborts the run with qFatal if there
  // is none, so no test goes on with a null pointer. Because T narrows the lookup, a control of
  // another class also counts as absent.
  template <class T = QWidget>
  T* Controle(const QString& nome) {
    T* controle = form_->findChild<T*>(nome);
    if (!controle) qFatal("no control %s", qPrintable(nome));
    return controle;
  }
  // Object name of the window's focus widget, or a null string when nothing inside the window has
  // the focus.
  QString Foco() { return form_->focusWidget() ? form_->focusWidget()->objectName() : QString(); }

  std::unique_ptr<GanchosGravados> ganchos_;
  std::unique_ptr<Pasta> pasta_;
  std::unique_ptr<TFormFentravo> form_;

 private slots:
  // The recorder is created before the window, so the messages and file requests the tests check
  // are the ones made after that point. Waiting for exposure makes the geometry and focus final
  // before any slot reads them.
  void init() {
    ganchos_ = std::make_unique<GanchosGravados>();
    pasta_ = std::make_unique<Pasta>();
    form_ = std::make_unique<TFormFentravo>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  // Reverse of init: the window goes first, while the folder and the recorder it may still report
  // to are alive.
  void cleanup() {
    form_.reset();
    pasta_.reset();
    ganchos_.reset();
  }

  void estadoAoMostrar() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Fentravo"));
    QCOMPARE(form_->size(), QSize(415, 276));
    // Equal minimum and maximum sizes fix the window at 415 by 276, and the missing maximize hint
    // matches that.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form_->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));

    // Sintegra is the format chosen at start, and it also holds the first focus.
    QVERIFY(Controle<QRadioButton>("rbSintegra")->isChecked());
    QVERIFY(!Controle<QRadioButton>("rbSped")->isChecked());
    QCOMPARE(Foco(), QStringLiteral("rbSintegra"));
    QVERIFY(Controle<QLineEdit>("edtArquivo1")->text().isEmpty());
    QVERIFY(Controle<QLineEdit>("edtArquivo2")->text().isEmpty());
    QVERIFY(Controle<QPushButton>("btnOk")->isEnabled());
    QVERIFY(!Controle("pnlAjuda")->isVisible());
    QVERIFY(Controle<QLabel>("Label4")->font().bold());
    QVERIFY(Controle<QLabel>("Label6")->font().bold());

    // OK answers to Alt+O; the buttons that were never shown do not exist at all.
    QCOMPARE(Controle<QPushButton>("btnOk")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
    // findChild searches the whole tree, hidden widgets included, so a null result means no widget
    // of that name was ever created.
    for (const char* nome : {"btnSintegra", "btnSped", "btnC400"}) QVERIFY(!form_->findChild<QWidget*>(nome));
  }

  // Every control of the form's description, where it says and with its caption.
  void geometria_data() {
    // One row per entry of both descriptions, kFormulario and then kAjuda, named after the control
    // so a failing row points straight at it.
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QRect>("caixa");
    QTest::addColumn<QString>("texto");
    using fentravo::formulario::Controle;
    for (const std::span<const Controle> lista : {std::span<const Controle>(fentravo::formulario::kFormulario),
                                                  std::span<const Controle>(fentravo::formulario::kAjuda)}) {
      for (const Controle& c : lista) {
        // Image entries have no caption to compare, so their expected text is empty.
        const bool temTexto = c.tipo != fentravo::formulario::Tipo::Imagem;
        QTest::newRow(c.nome) << QString::fromLatin1(c.nome)
                              << QRect(c.caixa.esquerda, c.caixa.topo, c.caixa.largura, c.caixa.altura)
                              << (temTexto ? QString::fromUtf8(c.texto) : QString());
      }
    }
  }

  // Positions are relative to the window's client area, or to the help panel for its controls.
  void geometria() {
    QFETCH(QString, nome);
    QFETCH(QRect, caixa);
    QFETCH(QString, texto);
    // The default widget type, so any kind of control from the description can be looked up.
    const QWidget* controle = Controle(nome);
    // geometry() is relative to the parent, so the controls of the help panel are checked in the
    // panel's own coordinates.
    QCOMPARE(controle->geometry(), caixa);
    // The offset of the control's parent inside the window: (0, 0) for controls placed on the
    // window and (0, 243) for those on pnlAjuda. For example, a panel control at pos (8, 10) maps
    // to (8, 253) in the window, and subtracting pos leaves (0, 243).
    QCOMPARE(controle->mapTo(form_.get(), QPoint(0, 0)) - controle->pos(),
             controle->parentWidget()->objectName() == QLatin1String("pnlAjuda") ? QPoint(0, 243) : QPoint(0, 0));
    QCOMPARE(TextoDe(controle), texto);
  }

  // The focus chain follows the designed tab order; as on Windows, Tab stops only at the chosen
  // option of the two (the arrow keys move between them).
  void ordemTab() {
    // Goes once around the focus chain from the start widget. It keeps the visible, enabled
    // widgets whose policy holds every bit of politica, so ClickFocus lists what a click can focus
    // and TabFocus lists the Tab stops.
    const auto cadeia = [this](QWidget* inicio, Qt::FocusPolicy politica) {
      QStringList nomes;
      QWidget* w = inicio;
      do {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & politica) == politica) nomes << w->objectName();
        w = w->nextInFocusChain();
      } while (w != inicio);
      return nomes;
    };
    QWidget* inicio = Controle("rbSintegra");
    // Both options take focus by click. The Tab list below leaves out the unchecked one, so the
    // test expects its policy to lack the Tab bit.
    QCOMPARE(cadeia(inicio, Qt::ClickFocus), (QStringList{"rbSintegra", "rbSped", "edtArquivo1", "btnSelecionar1",
                                                          "edtArquivo2", "btnSelecionar2", "chkCompleto", "btnOk"}));
    QVERIFY(Controle("chkCompleto")->isEnabled());
    QCOMPARE(cadeia(inicio, Qt::TabFocus), (QStringList{"rbSintegra", "edtArquivo1", "btnSelecionar1", "edtArquivo2",
                                                        "btnSelecionar2", "chkCompleto", "btnOk"}));
    // The complete merge is offered with either format.
    QTest::mouseClick(Controle("rbSped"), Qt::LeftButton);
    QCOMPARE(cadeia(inicio, Qt::TabFocus), (QStringList{"rbSped", "edtArquivo1", "btnSelecionar1", "edtArquivo2",
                                                        "btnSelecionar2", "chkCompleto", "btnOk"}));

    // With the help panel open, the covered controls are not visible, so the panel's OK button is
    // the only Tab stop left.
    QTest::mouseClick(Controle("imgAjuda"), Qt::LeftButton);
    QCOMPARE(cadeia(Controle("btnOK_Ajuda"), Qt::TabFocus), QStringList{"btnOK_Ajuda"});
  }

  void textosCabem() {
    // Expected empty; the failure text carries the font's description, so a clipped caption can be
    // tied to the font in use.
    const QStringList cortados = form_->TextosCortados();
    QVERIFY2(cortados.isEmpty(),
             qPrintable(QStringLiteral("clipped at %1: %2").arg(form_->font().toString(), cortados.join(QLatin1Char(' ')))));
    qInfo("font: %s", qPrintable(form_->font().toString()));
    // pixelSize() is -1 for a font sized in points, so this also requires the font to be set in
    // pixels, at 10 or more.
    QVERIFY(form_->font().pixelSize() >= 10);
  }

  void imagens_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QSize>("tamanho");
    QTest::newRow("imgAjuda") << QStringLiteral("imgAjuda") << QSize(35, 45);
    QTest::newRow("imgMorlanis") << QStringLiteral("imgMorlanis") << QSize(87, 60);
    // The six arrow images share one size, 20 by 19.
    for (const char* seta : {"Image1", "Image2", "Image3", "Image4", "Image5", "Image6"})
      QTest::newRow(seta) << QString::fromLatin1(seta) << QSize(20, 19);
  }

  void imagens() {
    QFETCH(QString, nome);
    QFETCH(QSize, tamanho);
    const QPixmap imagem = Controle<QLabel>(nome)->pixmap();
    QCOMPARE(imagem.size(), tamanho);
    // qRgb sets full alpha, so the corner pixel must be opaque light gray; a transparent corner
    // would fail.
    QCOMPARE(imagem.toImage().pixel(0, 0), qRgb(240, 240, 240));
    // Top-left alignment without scaling draws the pixmap at its own size from the corner, which
    // keeps the sizes checked above the drawn sizes.
    QCOMPARE(Controle<QLabel>(nome)->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(!Controle<QLabel>(nome)->hasScaledContents());
  }

  void painelAjuda_data() {
    QTest::addColumn<QString>("abridor");
    QTest::newRow("imagem") << QStringLiteral("imgAjuda");
    // Clicking either the image or the description opens the panel.
    QTest::newRow("descrição") << QStringLiteral("Label2");
  }

  void painelAjuda() {
    QFETCH(QString, abridor);
    // Paths, the format and the focus are set before the panel opens, so the checks after it
    // closes show that none of them changed.
    Controle<QLineEdit>("edtArquivo1")->setText(QStringLiteral("a.txt"));
    Controle<QLineEdit>("edtArquivo2")->setText(QStringLiteral("b.txt"));
    QTest::mouseClick(Controle("rbSped"), Qt::LeftButton);
    Controle("edtArquivo2")->setFocus();

    QTest::mouseClick(Controle(abridor), Qt::LeftButton);
    // Taller than designed by the row of the complete merge.
    QCOMPARE(form_->size(), QSize(415, 404));
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(Controle("pnlAjuda")->isVisible());
    // The panel covers the whole client area from the top-left corner.
    QCOMPARE(Controle("pnlAjuda")->geometry(), QRect(0, 0, 415, 404));
    QCOMPARE(Foco(), QStringLiteral("btnOK_Ajuda"));
    QVERIFY(!Controle("btnOk")->isVisible());  // covered: neither Tab nor Alt+O reach it

    // Closing restores the 276-pixel height, shows OK again and puts the focus back on box B.
    QTest::mouseClick(Controle("btnOK_Ajuda"), Qt::LeftButton);
    QVERIFY(!Controle("pnlAjuda")->isVisible());
    QCOMPARE(form_->size(), QSize(415, 276));
    QVERIFY(Controle("btnOk")->isVisible());
    QCOMPARE(Controle<QLineEdit>("edtArquivo1")->text(), QStringLiteral("a.txt"));
    QCOMPARE(Controle<QLineEdit>("edtArquivo2")->text(), QStringLiteral("b.txt"));
    QVERIFY(Controle<QRadioButton>("rbSped")->isChecked());
    QVERIFY(!Controle<QRadioButton>("rbSintegra")->isChecked());
    QCOMPARE(Foco(), QStringLiteral("edtArquivo2"));
    // Opening and closing the panel must raise no message and no file request.
    QVERIFY(ganchos_->mensagens.empty());
    QVERIFY(ganchos_->pedidos.empty());

    // The panel keeps its new place for the next opening.
    QCOMPARE(Controle("pnlAjuda")->geometry(), QRect(0, 0, 415, 404));
  }

  void mensagensEFoco_data() {
    QTest::addColumn<bool>("sped");
    QTest::addColumn<QByteArray>("primeiraA");  // first line of file A; null: the path stays empty
    QTest::addColumn<QByteArray>("primeiraB");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QString>("foco");
    const QString dovrela = QStringLiteral("Selecione o arquivo gerado no Dovrela.");
    const QString morlanis = QStringLiteral("Selecione o arquivo gerado no Morlanis.");
    const QString sintegra = QStringLiteral("Selecione arquivos do Sintegra.");
    const QString sped = QStringLiteral("Selecione arquivos do SPED Fiscal.");
    // With both paths empty, both messages appear in A then B order and the focus lands on B's
    // picker. With only A empty it lands on A's picker.
    QTest::newRow("both paths empty") << false << QByteArray() << QByteArray() << QStringList{dovrela, morlanis}
                                      << "btnSelecionar2";
    QTest::newRow("path B empty") << false << kLinhaSintegra << QByteArray() << QStringList{morlanis} << "btnSelecionar2";
    QTest::newRow("path A empty") << false << QByteArray() << kLinhaSintegra << QStringList{dovrela} << "btnSelecionar1";
    // The refusal names the box and its file ("(A)" and "(B)" stand for the paths) and what to do.
    QTest::newRow("sintegra, A is SPED") << false << kLinhaSped << kLinhaSintegra
                                         << QStringList{sintegra + QStringLiteral(" O arquivo do Dovrela (A) parece um arquivo do SPED Fiscal: marque "
                                                                                  "SPED Fiscal.")}
                                         << "btnSelecionar1";
    // B holds just "11", a first line that does not begin with record 10.
    QTest::newRow("sintegra, B starts 11")
        << false << kLinhaSintegra << QByteArray("11")
        << QStringList{sintegra + QStringLiteral(" O arquivo do Morlanis (B) não começa com o registro 10, como todo "
                                                 "arquivo do Sintegra: selecione o arquivo de texto gerado pelo "
                                                 "Morlanis.")}
        << "btnSelecionar1";
    QTest::newRow("sped, A is SINTEGRA") << true << kLinhaSintegra << kLinhaSped
                                         << QStringList{sped + QStringLiteral(" O arquivo do Dovrela (A) parece um arquivo do Sintegra: marque "
                                                                              "Sintegra.")}
                                         << "btnSelecionar1";
    // "|0000" without the closing bar counts as not starting with |0000|.
    QTest::newRow("sped, B |0000 short")
        << true << kLinhaSped << QByteArray("|0000")
        << QStringList{sped + QStringLiteral(" O arquivo do Morlanis (B) não começa com |0000|, como todo arquivo do "
                                             "SPED Fiscal: selecione o arquivo de texto gerado pelo Morlanis.")}
        << "btnSelecionar1";
  }

  void mensagensEFoco() {
    QFETCH(bool, sped);
    QFETCH(QByteArray, primeiraA);
    QFETCH(QByteArray, primeiraB);
    QFETCH(QStringList, mensagens);
    QFETCH(QString, foco);
    // Boxes get full paths to written files. Only a null entry leaves a box untouched; an empty
    // but non-null one would still be written.
    if (!primeiraA.isNull()) Controle<QLineEdit>("edtArquivo1")->setText(pasta_->Gravar("a.txt", {primeiraA}));
    if (!primeiraB.isNull()) Controle<QLineEdit>("edtArquivo2")->setText(pasta_->Gravar("b.txt", {primeiraB}));
    if (sped) QTest::mouseClick(Controle("rbSped"), Qt::LeftButton);

    QTest::mouseClick(Controle("btnOk"), Qt::LeftButton);
    // The placeholders are swapped after the click with whatever each box holds. For example,
    // "(A)" becomes "(…/a.txt)" with A's full path.
    mensagens.replaceInStrings(QStringLiteral("(A)"), "(" + Controle<QLineEdit>("edtArquivo1")->text() + ")");
    mensagens.replaceInStrings(QStringLiteral("(B)"), "(" + Controle<QLineEdit>("edtArquivo2")->text() + ")");
    QCOMPARE(ganchos_->Textos(), mensagens);
    // Every validation message is an information box titled Informação. A read error is an error
    // box instead, as arquivoRecusado checks.
    for (const CaixaMostrada& m : ganchos_->mensagens) {
      QCOMPARE(m.tipo, TipoCaixa::Informacao);
      QCOMPARE(m.titulo, QStringLiteral("Informação"));
    }
    QCOMPARE(Foco(), foco);
    QVERIFY(ganchos_->pedidos.empty());  // refused before the save dialog
    // A refusal leaves OK enabled for the next try.
    QVERIFY(Controle("btnOk")->isEnabled());
  }

  void arquivoRecusado_data() {
    QTest::addColumn<bool>("existe");
    QTest::addColumn<QString>("trecho");
    QTest::newRow("missing") << false << QString();
    // The missing-file row has a null excerpt; contains() with an empty string is true, so that
    // row checks only that the path appears.
    QTest::newRow("empty") << true << QStringLiteral("o arquivo está vazio.");
  }

  // An input that cannot be used is shown in the error box with its path; OK stays usable.
  void arquivoRecusado() {
    QFETCH(bool, existe);
    QFETCH(QString, trecho);
    // An empty byte list gives a zero-length file. The missing row uses a path in the folder that
    // nothing writes.
    const QString a = existe ? pasta_->GravarBytes("a.txt", {}) : pasta_->Caminho("nao-existe.txt");
    Controle<QLineEdit>("edtArquivo1")->setText(a);
    // B is a valid Sintegra file, so A is the only input that can be refused.
    Controle<QLineEdit>("edtArquivo2")->setText(pasta_->Gravar("b.txt", {kLinhaSintegra}));
    QTest::mouseClick(Controle("btnOk"), Qt::LeftButton);
    // Exactly one box, titled Fentravo rather than Informação, so a read error is not shown as a
    // validation message.
    QCOMPARE(ganchos_->mensagens.size(), std::size_t{1});
    const CaixaMostrada& erro = ganchos_->mensagens.front();
    QCOMPARE(erro.tipo, TipoCaixa::Erro);
    QCOMPARE(erro.titulo, QStringLiteral("Fentravo"));
    QVERIFY2(erro.texto.contains(a), qPrintable(erro.texto));
    QVERIFY2(erro.texto.contains(trecho), qPrintable(erro.texto));
    QVERIFY(Controle("btnOk")->isEnabled());
    QVERIFY(ganchos_->pedidos.empty());
  }

  void seletores() {
    auto* edt1 = Controle<QLineEdit>("edtArquivo1");
    auto* edt2 = Controle<QLineEdit>("edtArquivo2");
    const QString a = pasta_->Caminho("a.txt");
    const QString b = pasta_->Caminho("b.txt");

    // Picker A fills its box and leaves the focus where it was.
    ganchos_->respostas = {a};
    Controle<QPushButton>("btnSelecionar1")->click();
    QCOMPARE(edt1->text(), a);
    QCOMPARE(Foco(), QStringLiteral("rbSintegra"));
    // An open dialog, not a save dialog, titled after the program that made file A, with no
    // proposed name on first use.
    QCOMPARE(ganchos_->pedidos.back().salvar, false);
    QCOMPARE(ganchos_->pedidos.back().titulo, QStringLiteral("Selecione o arquivo gerado no Dovrela"));
    QCOMPARE(ganchos_->pedidos.back().nomeProposto, QString());

    // A cancel puts back the dialog's last file over what was typed.
    edt1->setText(QStringLiteral("digitado"));
    ganchos_->respostas = {std::nullopt};
    Controle<QPushButton>("btnSelecionar1")->click();
    QCOMPARE(edt1->text(), a);
    QCOMPARE(ganchos_->pedidos.back().nomeProposto, a);  // the dialog opens on it

    // Picker B cancelled before any choice empties its box; the focus goes to OK.
    edt2->setText(QStringLiteral("digitado"));
    ganchos_->respostas = {std::nullopt};
    Controle<QPushButton>("btnSelecionar2")->click();
    QCOMPARE(edt2->text(), QString());
    QCOMPARE(Foco(), QStringLiteral("btnOk"));

    // Picker B gets its own title and fills box B. Neither picker raises a message.
    ganchos_->respostas = {b};
    Controle<QPushButton>("btnSelecionar2")->click();
    QCOMPARE(edt2->text(), b);
    QCOMPARE(ganchos_->pedidos.back().titulo, QStringLiteral("Selecione o arquivo gerado no Morlanis"));
    QVERIFY(ganchos_->mensagens.empty());

    // A path longer than its box shows its end, the file's name, and the whole path as tooltip.
    const QString longo = pasta_->Caminho(QString(60, QLatin1Char('p')) + QStringLiteral("/Dovrela março.txt"));
    ganchos_->respostas = {longo};
    Controle<QPushButton>("btnSelecionar1")->click();
    QVERIFY(edt1->fontMetrics().horizontalAdvance(longo) > edt1->width());
    // The cursor sits after the last character, so the end of the path is what scrolls into view.
    QCOMPARE(edt1->cursorPosition(), int(longo.size()));
    edt1->repaint();  // the box scrolls to its cursor as it paints
    // The cursor rectangle's right edge lies within the box width, which shows the text scrolled
    // to the file name.
    QVERIFY(edt1->inputMethodQuery(Qt::ImCursorRectangle).toRect().right() <= edt1->width());
    QCOMPARE(edt1->toolTip(), longo);
    // The complete-merge checkbox also carries a tooltip.
    QVERIFY(!Controle("chkCompleto")->toolTip().isEmpty());
  }

  void cancelarSalvar_data() {
    QTest::addColumn<bool>("sped");
    QTest::addColumn<QString>("nomeProposto");
    QTest::newRow("sintegra") << false << QStringLiteral("Sintegra_Unificado.txt");
    QTest::newRow("sped") << true << QStringLiteral("Sped_Unificado.txt");
  }

  void cancelarSalvar() {
    QFETCH(bool, sped);
    QFETCH(QString, nomeProposto);
    // The same valid first line in both files passes validation, so the click reaches the save
    // dialog.
    const QByteArray primeira = sped ? kLinhaSped : kLinhaSintegra;
    Controle<QLineEdit>("edtArquivo1")->setText(pasta_->Gravar("a.txt", {primeira}));
    Controle<QLineEdit>("edtArquivo2")->setText(pasta_->Gravar("b.txt", {primeira}));
    if (sped) QTest::mouseClick(Controle("rbSped"), Qt::LeftButton);
    bool okDuranteDialogo = true;
    // Runs while the save dialog is up. OK must be disabled then, so a second click cannot start
    // another request.
    ganchos_->aoPedirArquivo = [&](const PedidoArquivo&) { okDuranteDialogo = Controle("btnOk")->isEnabled(); };
    // exibicoes counts progress-window showings; zero below means a cancelled save never starts a
    // run.
    VigiaProgresso vigia;

    QTest::mouseClick(Controle("btnOk"), Qt::LeftButton);
    QCOMPARE(ganchos_->pedidos.size(), std::size_t{1});
    QVERIFY(ganchos_->pedidos.front().salvar);
    QCOMPARE(ganchos_->pedidos.front().nomeProposto, nomeProposto);
    QVERIFY(!okDuranteDialogo);
    QVERIFY(Controle("btnOk")->isEnabled());
    QVERIFY(ganchos_->mensagens.empty());
    QCOMPARE(vigia.exibicoes, 0);
    // Only the two inputs remain: a cancelled save creates no output file.
    QCOMPARE(pasta_->Arquivos(), (QStringList{"a.txt", "b.txt"}));
    QVERIFY(form_->isVisible());
  }

  // A save that cannot be made: the error box names the file, the progress window is gone, OK
  // works again and nothing is left behind.
  void falhaAoGravar() {
    Controle<QLineEdit>("edtArquivo1")->setText(pasta_->Gravar("a.txt", {kLinhaSped}));
    // B carries a second line after |0000| under SPED.
    Controle<QLineEdit>("edtArquivo2")->setText(pasta_->Gravar("b.txt", {kLinhaSped, "|0001|1|"}));
    QTest::mouseClick(Controle("rbSped"), Qt::LeftButton);
    // The target lies inside a folder that does not exist, so writing it must fail.
    const QString saida = pasta_->Caminho(QStringLiteral("nao-existe/saida.txt"));
    ganchos_->respostas = {saida};
    bool progressoAberto = true;
    // Records, at the moment the error box shows, whether the progress window still exists; the
    // test expects it already gone.
    ganchos_->aoMostrarMensagem = [&](const CaixaMostrada&) { progressoAberto = form_->JanelaProgresso() != nullptr; };
    VigiaProgresso vigia;

    QTest::mouseClick(Controle("btnOk"), Qt::LeftButton);
    // The run completes after the click returns, so the checks wait for it first.
    QVERIFY(EsperarConclusao(*form_));
    // One run shows the progress window exactly once.
    QCOMPARE(vigia.exibicoes, 1);
    QCOMPARE(ganchos_->mensagens.size(), std::size_t{1});
    QCOMPARE(ganchos_->mensagens.front().tipo, TipoCaixa::Erro);
    QVERIFY2(ganchos_->mensagens.front().texto.contains(saida), qPrintable(ganchos_->mensagens.front().texto));
    QVERIFY(!progressoAberto);
    QVERIFY(!form_->JanelaProgresso());
    QVERIFY(Controle("btnOk")->isEnabled());
    QVERIFY(form_->isVisible());
    QCOMPARE(pasta_->Arquivos(), (QStringList{"a.txt", "b.txt"}));

    // And OK starts a new request.
    QTest::mouseClick(Controle("btnOk"), Qt::LeftButton);
    QVERIFY(EsperarConclusao(*form_));
    // pedidos reaches 2, showing the second click went back to the save dialog.
    QCOMPARE(ganchos_->pedidos.size(), std::size_t{2});
    QVERIFY(Controle("btnOk")->isEnabled());
  }

  // Enter presses OK from the boxes and options; a button that has the focus takes Enter itself.
  void enterPressionaOk() {
    Controle("edtArquivo1")->setFocus();
    // Both boxes are empty, so Return gives the same two messages as clicking OK.
    QTest::keyClick(Controle("edtArquivo1"), Qt::Key_Return);
    QCOMPARE(ganchos_->Textos(), (QStringList{QStringLiteral("Selecione o arquivo gerado no Dovrela."),
                                              QStringLiteral("Selecione o arquivo gerado no Morlanis.")}));
    ganchos_->mensagens.clear();
    // The keypad Enter key from an option does the same as Return from a box.
    QTest::keyClick(Controle("rbSintegra"), Qt::Key_Enter);
    QCOMPARE(ganchos_->mensagens.size(), std::size_t{2});
  }

  // A file dropped on a path box fills that box; a drop elsewhere does nothing.
  void arrastarArquivo() {
    const QString arquivo = pasta_->Gravar("arrastado.txt", {kLinhaSped});
    const auto soltar = [&](QWidget* alvo) {
      QMimeData dados;
      dados.setUrls({QUrl::fromLocalFile(arquivo)});
      // The center of the target, in window coordinates. The events go to the window itself, so it
      // must find the box under that point.
      const QPointF ponto = alvo->mapTo(form_.get(), alvo->rect().center());
      // QDragEnterEvent takes an integer point while QDropEvent takes a QPointF, hence the
      // conversion here only.
      QDragEnterEvent entra(ponto.toPoint(), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(form_.get(), &entra);
      QDropEvent solta(ponto, Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(form_.get(), &solta);
    };
    soltar(Controle("edtArquivo2"));
    // The box shows the path with native separators, so on Windows the URL's forward slashes come
    // back as backslashes.
    QCOMPARE(Controle<QLineEdit>("edtArquivo2")->text(), QDir::toNativeSeparators(arquivo));
    QVERIFY(Controle<QLineEdit>("edtArquivo1")->text().isEmpty());
    // The image is not a path box: the drop leaves box A empty.
    soltar(Controle("imgMorlanis"));
    QVERIFY(Controle<QLineEdit>("edtArquivo1")->text().isEmpty());
  }

  // The second picker starts in the folder of the file in the first box.
  void segundoSeletorNaPastaDoPrimeiro() {
    Controle<QLineEdit>("edtArquivo1")->setText(pasta_->Caminho(QStringLiteral("a.txt")));
    Controle<QPushButton>("btnSelecionar2")->click();
    // Expected start folder is the absolute directory of A's path, though this test never writes
    // a.txt.
    QCOMPARE(ganchos_->pedidos.back().pasta, QFileInfo(pasta_->Caminho(QStringLiteral("a.txt"))).absolutePath());
  }

  void caixaDeMensagem() {
    // The angle brackets would read as a tag in rich text; the PlainText format checked below
    // keeps them literal.
    const QString texto = QStringLiteral("Arquivo gerado com sucesso.\n\nAtenção: <H005>");
    const auto caixa = CriarCaixaMensagem(texto, TipoCaixa::Informacao, nullptr);
    QCOMPARE(caixa->icon(), QMessageBox::Information);
    QCOMPARE(caixa->windowTitle(), QStringLiteral("Informação"));
    QCOMPARE(caixa->standardButtons(), QMessageBox::Ok);
    QCOMPARE(caixa->textFormat(), Qt::PlainText);
    QCOMPARE(caixa->text(), QStringLiteral("Arquivo gerado com sucesso.\n\nAtenção: <H005>"));

    // A question: its answers as buttons in the order given, the last the default and Esc.
    const auto pergunta = CriarCaixaMensagem(
        QStringLiteral("Unir?"), TipoCaixa::Pergunta, nullptr,
        {QStringLiteral("&Sim"), QStringLiteral("&Trocar os arquivos e unir"), QStringLiteral("&Não")});
    QCOMPARE(pergunta->windowTitle(), QStringLiteral("Confirmação"));
    QStringList botoes;
    for (QAbstractButton* b : pergunta->buttons()) botoes << b->text();
    QCOMPARE(botoes, (QStringList{"&Sim", "&Trocar os arquivos e unir", "&Não"}));
    // The last answer is both default and escape button, so Enter and Esc pick the same answer,
    // Não.
    QCOMPARE(pergunta->defaultButton()->text(), QStringLiteral("&Não"));
    QCOMPARE(pergunta->escapeButton(), static_cast<QAbstractButton*>(pergunta->defaultButton()));

    // Through the hooks, as the SPED merge reports its H005 warning.
    MensagemAlerta(QStringLiteral("Arquivo gerado com sucesso.\n\nAtenção"));
    QCOMPARE(ganchos_->Textos(), QStringList{QStringLiteral("Arquivo gerado com sucesso.\n\nAtenção")});
    QCOMPARE(ganchos_->mensagens.front().tipo, TipoCaixa::Informacao);
  }

  // Without hooks the real boxes are shown; answered from their event loop here.
  void dialogosReais() {
    // With the recorder gone, the calls below open real dialogs, each answered by a Respondedor.
    ganchos_.reset();
    QString texto;
    {
      Respondedor r([&](QWidget* dialogo) {
        auto* caixa = qobject_cast<QMessageBox*>(dialogo);
        // A failed QVERIFY here returns only from the lambda; the QCOMPARE after the block then
        // fails because texto stayed empty.
        QVERIFY(caixa);
        texto = caixa->text();
        caixa->button(QMessageBox::Ok)->click();
      });
      MensagemAlerta(QStringLiteral("a\n\nb"));
    }
    QCOMPARE(texto, QStringLiteral("a\n\nb"));

    const QString base = pasta_->Caminho("unido");
    std::optional<QString> escolhido;
    {
      Respondedor r([&](QWidget* dialogo) {
        auto* arquivo = qobject_cast<QFileDialog*>(dialogo);
        QVERIFY(arquivo);
        // Typed into the name box, as a person does: selectFile is ignored while that box has the
        // focus, which it gets at some moment after the dialog appears.
        auto* nome = arquivo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nome);
        nome->setText(base);
        static_cast<QDialog*>(arquivo)->accept();  // as the Save button does
      });
      escolhido = PedirArquivoSalvar(form_.get(), QStringLiteral("Salvar"), QStringLiteral("Sped_Unificado.txt"));
    }
    // The default suffix is added to the typed name: "unido" comes back as "unido.txt".
    QCOMPARE(escolhido, std::optional<QString>(base + QStringLiteral(".txt")));
    {
      // Rejecting the dialog makes PedirArquivoAbrir return nullopt.
      Respondedor r([](QWidget* dialogo) { qobject_cast<QDialog*>(dialogo)->reject(); });
      escolhido = PedirArquivoAbrir(form_.get(), QStringLiteral("Abrir"), base);
    }
    QCOMPARE(escolhido, std::nullopt);

    // A question's answers are its buttons, in order; Esc gives the last.
    const QStringList respostas = {QStringLiteral("&Sim"), QStringLiteral("&Trocar"), QStringLiteral("&Não")};
    // Pairs of button and expected index: {1, 1} clicks the second button and expects 1; {-1, 2}
    // presses Esc and expects 2, the last answer.
    for (const auto& [botao, esperado] : {std::pair{1, 1}, std::pair{-1, 2}}) {
      // -2 matches no answer index, so an unchanged value shows that Perguntar never returned a
      // choice.
      int escolha = -2;
      {
        // The init-capture copies the structured binding into the lambda.
        Respondedor r([&, botao = botao](QWidget* dialogo) {
          auto* caixa = qobject_cast<QMessageBox*>(dialogo);
          QVERIFY(caixa);
          if (botao < 0) {
            QTest::keyClick(caixa, Qt::Key_Escape);
          } else {
            caixa->buttons().at(botao)->click();
          }
        });
        escolha = Perguntar(QStringLiteral("Unir?"), respostas);
      }
      QCOMPARE(escolha, esperado);
    }
  }

  void dialogosDeArquivo() {
    const auto salvar =
        CriarDialogoSalvar(nullptr, QStringLiteral("Salvar o arquivo unificado"), QStringLiteral("Sped_Unificado.txt"));
    QCOMPARE(salvar->windowTitle(), QStringLiteral("Salvar o arquivo unificado"));
    QCOMPARE(salvar->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(salvar->nameFilters(), QStringList{QStringLiteral("Arquivo texto (*.txt)")});
    QCOMPARE(salvar->defaultSuffix(), QStringLiteral("txt"));
    QVERIFY(!salvar->testOption(QFileDialog::DontConfirmOverwrite));  // a file is replaced only when confirmed
    // The proposed name is preselected when the dialog is built.
    QCOMPARE(QFileInfo(salvar->selectedFiles().value(0)).fileName(), QStringLiteral("Sped_Unificado.txt"));
    // The selectFile check below runs on Qt's own dialog, switched to after construction.
    salvar->setOption(QFileDialog::DontUseNativeDialog);
    salvar->selectFile(QStringLiteral("unido"));
    // defaultSuffix adds ".txt" to a name given without a suffix.
    QCOMPARE(QFileInfo(salvar->selectedFiles().value(0)).fileName(), QStringLiteral("unido.txt"));

    // An empty proposed name, with the folder given as the starting directory.
    const auto abrir = CriarDialogoAbrir(nullptr, QStringLiteral("Selecione o arquivo gerado no Dovrela"), QString(),
                                         pasta_->Caminho(QString()));
    QCOMPARE(abrir->windowTitle(), QStringLiteral("Selecione o arquivo gerado no Dovrela"));
    QCOMPARE(abrir->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(abrir->nameFilters(),
             (QStringList{QStringLiteral("Arquivos texto (*.txt)"), QStringLiteral("Todos os arquivos (*)")}));
    // Compared as QDir, so two spellings of the same folder still match.
    QCOMPARE(QDir(abrir->directory()), QDir(pasta_->Caminho(QString())));
  }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot, with init and
// cleanup around each one.
QTEST_MAIN(TesteFormFentravo)
#include "form_fentravo_test.moc"
