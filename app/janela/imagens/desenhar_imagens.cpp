// Draws the three pictures of the main window and writes them as PNG files into the folder given:
//   fentravo-desenhar-imagens app/janela/imagens
// They are kept in the repository; run this only to redraw them.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kFundo(240, 240, 240);  // the light grey behind every picture

QImage NovaImagem(int largura, int altura) {
  QImage imagem(largura, altura, QImage::Format_ARGB32);
  imagem.fill(kFundo);
  return imagem;
}

// A black question mark, drawn as a path so that no font is needed.
QImage DesenharAjuda() {
  QImage imagem = NovaImagem(35, 45);
  QPainter p(&imagem);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath gancho;
  gancho.moveTo(8.5, 14);
  gancho.cubicTo(8.5, 6.5, 13, 3.5, 17.5, 3.5);
  gancho.cubicTo(23, 3.5, 27, 7, 27, 12.5);
  gancho.cubicTo(27, 17.5, 23.5, 19.5, 20.5, 21.5);
  gancho.cubicTo(18, 23.2, 17.5, 25, 17.5, 29);
  QPen pena(Qt::black, 5.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  p.setPen(pena);
  p.drawPath(gancho);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(17.5, 36.5), 3.6, 3.6);
  return imagem;
}

// One page of text with a folded corner.
void DesenharPagina(QPainter& p, const QRectF& folha, const QColor& linhas) {
  const qreal dobra = 7;
  QPainterPath contorno;
  contorno.moveTo(folha.topLeft());
  contorno.lineTo(folha.right() - dobra, folha.top());
  contorno.lineTo(folha.right(), folha.top() + dobra);
  contorno.lineTo(folha.bottomRight());
  contorno.lineTo(folha.bottomLeft());
  contorno.closeSubpath();
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(Qt::white);
  p.drawPath(contorno);
  QPainterPath orelha;
  orelha.moveTo(folha.right() - dobra, folha.top());
  orelha.lineTo(folha.right() - dobra, folha.top() + dobra);
  orelha.lineTo(folha.right(), folha.top() + dobra);
  p.setBrush(QColor(215, 215, 215));
  p.drawPath(orelha);
  p.setPen(QPen(linhas, 1.5));
  const qreal larguras[] = {0.62, 0.8, 0.8, 0.7, 0.8, 0.55, 0.8, 0.75, 0.45};
  qreal y = folha.top() + 11;
  for (qreal fracao : larguras) {
    if (y > folha.bottom() - 4) break;
    p.drawLine(QPointF(folha.left() + 4, y), QPointF(folha.left() + 4 + (folha.width() - 8) * fracao, y));
    y += 4;
  }
}

// Two text pages joined by a green plus sign.
QImage DesenharMorlanis() {
  QImage imagem = NovaImagem(87, 60);
  QPainter p(&imagem);
  p.setRenderHint(QPainter::Antialiasing);
  DesenharPagina(p, QRectF(3.5, 8.5, 29, 43), QColor(70, 110, 170));
  DesenharPagina(p, QRectF(54.5, 8.5, 29, 43), QColor(200, 110, 40));
  QPainterPath mais;
  const QPointF centro(43.5, 30);
  const qreal braco = 8, meia = 2.6;
  mais.addRect(QRectF(centro.x() - braco, centro.y() - meia, 2 * braco, 2 * meia));
  mais.addRect(QRectF(centro.x() - meia, centro.y() - braco, 2 * meia, 2 * braco));
  mais.setFillRule(Qt::WindingFill);
  p.setPen(QPen(QColor(20, 100, 20), 1));
  p.setBrush(QColor(40, 170, 40));
  p.drawPath(mais.simplified());
  return imagem;
}

// A dark arrow pointing right, the bullet of the help texts.
QImage DesenharSeta() {
  QImage imagem = NovaImagem(20, 19);
  QPainter p(&imagem);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath seta;
  seta.moveTo(3, 7);
  seta.lineTo(10, 7);
  seta.lineTo(10, 3);
  seta.lineTo(17, 9.5);
  seta.lineTo(10, 16);
  seta.lineTo(10, 12);
  seta.lineTo(3, 12);
  seta.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 60));
  p.drawPath(seta);
  return imagem;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "uso: fentravo-desenhar-imagens PASTA\n");
    return 2;
  }
  const QString pasta = QString::fromLocal8Bit(argv[1]);
  const bool ok = DesenharAjuda().save(pasta + "/ajuda.png") && DesenharMorlanis().save(pasta + "/morlanis.png") &&
                  DesenharSeta().save(pasta + "/seta.png");
  if (!ok) std::fprintf(stderr, "não foi possível gravar as imagens em %s\n", argv[1]);
  return ok ? 0 : 1;
}
