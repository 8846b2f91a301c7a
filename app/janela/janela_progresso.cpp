/*
 * Builds the fixed 405 by 100 progress window, borderless and always on top, with hand-placed
 * children: a framed background, a bold centred caption, a normal-weight line for the current
 * stage, a bar without text and a Cancelar button. Atualizar turns each report into a bar position
 * through barra_ and shows the stage's text. Cancelar, reached from the button or from Esc, acts
 * only once: it disables the button, shows the cancelling text and calls aoCancelar if one is set.
 * Close requests are ignored, so the window lasts until its owner destroys it.
 */
#include "app/janela/janela_progresso.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace fentravo::janela {

namespace {

constexpr int kLargura = 405;
constexpr int kAltura = 100;
// The bar runs from 0 to 1000, so each step is a tenth of a percent: a fraction of 0.4567 becomes
// 456.7, truncated to 456.
constexpr int kPassosBarra = 1000;

// Arial where it exists, else a font with its metrics, 9 points (12 pixels) and bold.
QFont FonteProgresso() {
  QFont fonte;
  // The first installed family wins; if none is installed, the default family stays and only the
  // size and boldness change.
  for (const char* familia : {"Arial", "Liberation Sans", "Arimo"}) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(familia))) {
      fonte.setFamily(QString::fromLatin1(familia));
      break;
    }
  }
  fonte.setPixelSize(12);
  fonte.setBold(true);
  return fonte;
}

// The frame around the window: button-face fill, outlined.
class TMoldura : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Button));
    // The -1 keeps the outline's right and bottom edges inside the widget instead of one pixel
    // past them.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

TFJanelaProgress::TFJanelaProgress(const QString& stexto, std::uint64_t totalBytes)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), barra_(totalBytes) {
  setObjectName(QStringLiteral("FJanelaProgress"));
  setFixedSize(kLargura, kAltura);
  setFont(FonteProgresso());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  // Created first, so the labels, bar and button created after it are stacked above it.
  auto* moldura = new TMoldura(this);
  moldura->setObjectName(QStringLiteral("shpMoldura"));
  moldura->setGeometry(0, 0, kLargura, kAltura);

  lblTexto_ = new QLabel(stexto, this);
  lblTexto_->setObjectName(QStringLiteral("lblTexto"));
  lblTexto_->setTextFormat(Qt::PlainText);
  lblTexto_->setAlignment(Qt::AlignCenter);
  lblTexto_->setGeometry(0, 8, kLargura, 16);

  lProgresso_ = new QLabel(this);
  lProgresso_->setObjectName(QStringLiteral("lProgresso"));
  lProgresso_->setTextFormat(Qt::PlainText);
  lProgresso_->setAlignment(Qt::AlignCenter);
  lProgresso_->setGeometry(0, 26, kLargura, 16);
  // The stage line and the button take the window's font without bold, so only the caption is
  // bold.
  QFont normal = font();
  normal.setBold(false);
  lProgresso_->setFont(normal);

  pbProgresso_ = new QProgressBar(this);
  pbProgresso_->setObjectName(QStringLiteral("pbProgresso"));
  // Spans x 4 to 400 within the 405-wide window.
  pbProgresso_->setGeometry(4, 46, 396, 18);
  pbProgresso_->setTextVisible(false);
  pbProgresso_->setRange(0, kPassosBarra);
  pbProgresso_->setValue(0);
  pbProgresso_->setAccessibleName(QStringLiteral("Andamento da união"));

  btnCancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar_->setObjectName(QStringLiteral("btnCancelar"));
  // (405 - 75) / 2 = 165 centres the 75-wide button.
  btnCancelar_->setGeometry((kLargura - 75) / 2, 70, 75, 23);
  btnCancelar_->setFont(normal);
  connect(btnCancelar_, &QPushButton::clicked, this, &TFJanelaProgress::Cancelar);

  // Centred on the primary screen's usable area; with no primary screen the window keeps its
  // default position.
  if (QScreen* tela = QGuiApplication::primaryScreen()) {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), tela->availableGeometry()));
  }
}

void TFJanelaProgress::Atualizar(const Progresso& p) {
  pbProgresso_->setValue(static_cast<int>(barra_.Fracao(p) * kPassosBarra));
  lProgresso_->setText(QString::fromStdString(TextoDaEtapa(p)));
}

void TFJanelaProgress::Cancelar() {
  // The disabled button is the once-only guard: a second Esc or click returns here without calling
  // aoCancelar again.
  if (!btnCancelar_->isEnabled()) return;
  btnCancelar_->setEnabled(false);
  lProgresso_->setText(QString::fromUtf8(kTextoCancelando));
  if (aoCancelar) aoCancelar();
}

void TFJanelaProgress::closeEvent(QCloseEvent* evento) {
  // Only the owner ends the window, by releasing it once the run is over.
  evento->ignore();
}

void TFJanelaProgress::keyPressEvent(QKeyEvent* evento) {
  // Esc cancels instead of reaching QWidget's handling; every other key is passed on.
  if (evento->key() == Qt::Key_Escape) {
    Cancelar();
    return;
  }
  QWidget::keyPressEvent(evento);
}

}  // namespace fentravo::janela
