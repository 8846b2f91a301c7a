#include "app/janela/janela_progresso.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <utility>

#include "common/texto.h"

namespace fentravo::janela {

TFJanelaProgress* FJanelaProgress = nullptr;

namespace {

constexpr int kLargura = 405;
constexpr int kAltura = 70;

// Arial where it exists, else a font with its metrics, 9 points (12 pixels) and bold.
QFont FonteProgresso() {
  QFont fonte;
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
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// Stands in for the video "gaugeac.avi": playing it would take a multimedia library, so a gauge
// is drawn in a loop instead, shown only when the file is there as before.
class TAnimacao : public QWidget {
 public:
  explicit TAnimacao(QWidget* pai) : QWidget(pai) {
    connect(&relogio_, &QTimer::timeout, this, [this] {
      quadro_ = (quadro_ + 1) % kQuadros;
      update();
    });
    relogio_.start(120);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect area = rect().adjusted(0, 6, -1, -7);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(area);
    const int passo = area.width() / kQuadros;
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Highlight));
    for (int i = 0; i < 3; ++i) {
      const int bloco = (quadro_ + i) % kQuadros;
      p.drawRect(area.left() + 2 + bloco * passo, area.top() + 2, passo - 2, area.height() - 3);
    }
  }

 private:
  static constexpr int kQuadros = 12;
  QTimer relogio_;
  int quadro_ = 0;
};

QString TextoContador(int iposicao, int iprogressbarmax) {
  return QStringLiteral("Lidos %1 de um total de %2 registros...").arg(iposicao).arg(iprogressbarmax);
}

void Criar(int iprogressbarmax, const QString& stexto, bool bexibeprogressbar) {
  FJanelaProgress = new TFJanelaProgress;
  auto* janela = FJanelaProgress;

  auto* moldura = new TMoldura(janela);
  moldura->setObjectName(QStringLiteral("shpMoldura"));
  moldura->setGeometry(0, 0, kLargura, kAltura);

  auto* texto = new QLabel(stexto, janela);
  texto->setObjectName(QStringLiteral("lblTexto"));
  texto->setTextFormat(Qt::PlainText);
  texto->setAlignment(Qt::AlignCenter);
  texto->move(4, 0);
  texto->adjustSize();
  texto->resize(kLargura, texto->height());

  int topoTexto = 30;
  if (bexibeprogressbar) {
    topoTexto = 10;
    if (iprogressbarmax != 0) {
      auto* barra = new QProgressBar(janela);
      barra->setObjectName(QStringLiteral("pbProgresso"));
      barra->setGeometry(4, 40, 396, 23);
      barra->setTextVisible(false);
      barra->setRange(0, iprogressbarmax);
      barra->setValue(0);
      auto* contador = new QLabel(TextoContador(0, iprogressbarmax), janela);
      contador->setObjectName(QStringLiteral("lProgresso"));
      contador->setAlignment(Qt::AlignCenter);
      contador->move(4, 20);
      contador->adjustSize();
    } else if (QFileInfo::exists(CaminhoAnimacao())) {
      auto* animacao = new TAnimacao(janela);
      animacao->setObjectName(QStringLiteral("aniProgresso"));
      animacao->setGeometry(144, 40, kLargura - 2 * 144, 30);
    } else {
      topoTexto = 30;
    }
  }
  texto->move(4, topoTexto);

  QScreen* tela = QGuiApplication::primaryScreen();
  if (tela) {
    janela->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, janela->size(),
                                            tela->availableGeometry()));
  }
  janela->show();
}

void Avancar(bool& bdestroiform, int& iposicao, int& iprogressbarmax) {
  for (QProgressBar* barra : FJanelaProgress->findChildren<QProgressBar*>()) {
    if (barra->value() == barra->maximum()) {
      bdestroiform = true;
    } else {
      barra->setValue(barra->value() + 1);
      iposicao = barra->value();
      iprogressbarmax = barra->maximum();
    }
  }
  for (QLabel* rotulo : FJanelaProgress->findChildren<QLabel*>(QStringLiteral("lProgresso"))) {
    rotulo->setText(TextoContador(iposicao, iprogressbarmax));
    rotulo->adjustSize();
  }
}

}  // namespace

TFJanelaProgress::TFJanelaProgress()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FJanelaProgress"));
  setFixedSize(kLargura, kAltura);
  setFont(FonteProgresso());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
}

void TFJanelaProgress::closeEvent(QCloseEvent* Action) { Action->ignore(); }

QString CaminhoAnimacao() {
  return QString::fromStdString(CaminhoExecutavel(false)) + QStringLiteral("gaugeac.avi");
}

void LiberarFormProgresso() { delete std::exchange(FJanelaProgress, nullptr); }

void CriaFormProgresso(int iprogressbarmax, const QString& stexto, bool bexibeprogressbar, bool bdestroiform) {
  int iposicao = 0;
  try {
    if (!FJanelaProgress) {
      Criar(iprogressbarmax, stexto, bexibeprogressbar);
    } else {
      if (bexibeprogressbar && !bdestroiform) Avancar(bdestroiform, iposicao, iprogressbarmax);
      if (bdestroiform) LiberarFormProgresso();
    }
    if (iposicao % 50 == 0) QCoreApplication::processEvents();
  } catch (...) {
    // A progress window is a courtesy: whatever went wrong, the caller goes on without one.
    LiberarFormProgresso();
  }
}

}  // namespace fentravo::janela
