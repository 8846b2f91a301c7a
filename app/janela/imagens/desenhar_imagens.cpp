// Draws the pictures of the windows and writes them into the folder given. They are kept in the
// repository; run this only to redraw them.
//
//   fentravo-desenhar-imagens app/janela/imagens           the Qt window's PNG files, on light grey
//   fentravo-desenhar-imagens --win32 app/win32/imagens    the Win32 window's resources: the same
//       pictures on a transparent background as 32-bit BMP files at 1x and 2x, and fentravo.ico
//
// Both come from the drawings below, so the two windows show the same pictures.

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <vector>

namespace {

const QColor kFundo(240, 240, 240);  // the light grey behind every picture of the Qt window

// A black question mark, drawn as a path so that no font is needed.
void DesenharAjuda(QPainter& p) {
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

// The green plus sign that joins the pages.
void DesenharMais(QPainter& p, const QPointF& centro, qreal braco, qreal meia) {
  QPainterPath mais;
  mais.addRect(QRectF(centro.x() - braco, centro.y() - meia, 2 * braco, 2 * meia));
  mais.addRect(QRectF(centro.x() - meia, centro.y() - braco, 2 * meia, 2 * braco));
  mais.setFillRule(Qt::WindingFill);
  p.setPen(QPen(QColor(20, 100, 20), 1));
  p.setBrush(QColor(40, 170, 40));
  p.drawPath(mais.simplified());
}

// Two text pages joined by a green plus sign.
void DesenharMorlanis(QPainter& p) {
  DesenharPagina(p, QRectF(3.5, 8.5, 29, 43), QColor(70, 110, 170));
  DesenharPagina(p, QRectF(54.5, 8.5, 29, 43), QColor(200, 110, 40));
  DesenharMais(p, QPointF(43.5, 30), 8, 2.6);
}

// A dark arrow pointing right, the bullet of the help texts.
void DesenharSeta(QPainter& p) {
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
}

// The program's icon, on a 48-unit square: the illustration's two pages overlapping, the green
// plus over their corner.
void DesenharIcone(QPainter& p) {
  DesenharPagina(p, QRectF(4.5, 1.5, 25, 35), QColor(200, 110, 40));
  DesenharPagina(p, QRectF(15.5, 9.5, 25, 35), QColor(70, 110, 170));
  DesenharMais(p, QPointF(36, 36), 9.5, 3.5);
}

struct Figura {
  const char* nome;
  QSize tamanho;  // at 1x
  void (*desenhar)(QPainter&);
};

const Figura kFiguras[] = {
    {"ajuda", {35, 45}, DesenharAjuda},
    {"morlanis", {87, 60}, DesenharMorlanis},
    {"seta", {20, 19}, DesenharSeta},
};

// The Qt window's picture: 1x, on the light grey.
QImage NaCorDeFundo(const Figura& figura) {
  QImage imagem(figura.tamanho, QImage::Format_ARGB32);
  imagem.fill(kFundo);
  QPainter p(&imagem);
  p.setRenderHint(QPainter::Antialiasing);
  figura.desenhar(p);
  return imagem;
}

// A drawing at a scale on a transparent background, with straight (not premultiplied) alpha, as
// BMP and ICO files hold it.
QImage Transparente(QSize tamanho, qreal escala, void (*desenhar)(QPainter&)) {
  QImage imagem(tamanho, QImage::Format_ARGB32_Premultiplied);
  imagem.fill(Qt::transparent);
  QPainter p(&imagem);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(escala, escala);
  desenhar(p);
  p.end();
  return imagem.convertToFormat(QImage::Format_ARGB32);
}

// Pixels bottom-up, blue, green, red, alpha: the order of a 32-bit DIB.
void GravarPixels(QDataStream& saida, const QImage& imagem) {
  for (int y = imagem.height() - 1; y >= 0; --y) {
    const auto* linha = reinterpret_cast<const QRgb*>(imagem.constScanLine(y));
    for (int x = 0; x < imagem.width(); ++x) {
      saida << quint8(qBlue(linha[x])) << quint8(qGreen(linha[x])) << quint8(qRed(linha[x])) << quint8(qAlpha(linha[x]));
    }
  }
}

// A BMP file with a BITMAPV5HEADER: 32 bits with an alpha mask, so that viewers and the Win32
// window see the transparency.
QByteArray Bmp(const QImage& imagem) {
  QByteArray bytes;
  QDataStream saida(&bytes, QIODevice::WriteOnly);
  saida.setByteOrder(QDataStream::LittleEndian);
  const quint32 cabecalho = 124, pixels = quint32(imagem.width() * imagem.height() * 4);
  saida << quint16(0x4D42) << quint32(14 + cabecalho + pixels) << quint32(0) << quint32(14 + cabecalho);
  saida << cabecalho << qint32(imagem.width()) << qint32(imagem.height()) << quint16(1) << quint16(32)
        << quint32(3) /* BI_BITFIELDS */ << pixels << qint32(3780) << qint32(3780) << quint32(0) << quint32(0);
  saida << quint32(0x00FF0000) << quint32(0x0000FF00) << quint32(0x000000FF) << quint32(0xFF000000);
  saida << quint32(0x73524742);                         // LCS_sRGB
  for (int i = 0; i < 9 + 3; ++i) saida << quint32(0);  // endpoints and gamma, unused with sRGB
  saida << quint32(4) /* LCS_GM_IMAGES */ << quint32(0) << quint32(0) << quint32(0);
  GravarPixels(saida, imagem);
  return bytes;
}

// An icon image in the BMP form of ICO files: a BITMAPINFOHEADER of twice the height, the pixels,
// then the 1-bit mask of the fully transparent ones.
QByteArray ImagemIcone(const QImage& imagem) {
  QByteArray bytes;
  QDataStream saida(&bytes, QIODevice::WriteOnly);
  saida.setByteOrder(QDataStream::LittleEndian);
  const int bytesMascara = (imagem.width() + 31) / 32 * 4;
  saida << quint32(40) << qint32(imagem.width()) << qint32(2 * imagem.height()) << quint16(1) << quint16(32)
        << quint32(0) << quint32(imagem.width() * imagem.height() * 4 + bytesMascara * imagem.height()) << qint32(0)
        << qint32(0) << quint32(0) << quint32(0);
  GravarPixels(saida, imagem);
  for (int y = imagem.height() - 1; y >= 0; --y) {
    std::vector<quint8> linha(bytesMascara, 0);
    for (int x = 0; x < imagem.width(); ++x) {
      if (qAlpha(imagem.pixel(x, y)) == 0) linha[x / 8] |= quint8(0x80 >> (x % 8));
    }
    for (quint8 b : linha) saida << b;
  }
  return bytes;
}

// Every size Windows asks for from 100 % to 250 % scaling; 256 as PNG, as Windows keeps it.
QByteArray Ico() {
  const int tamanhos[] = {16, 20, 24, 32, 40, 48, 64, 256};
  std::vector<QByteArray> imagens;
  for (int t : tamanhos) {
    const QImage imagem = Transparente(QSize(t, t), t / 48.0, DesenharIcone);
    if (t == 256) {
      QBuffer png;
      png.open(QIODevice::WriteOnly);
      imagem.save(&png, "PNG");
      imagens.push_back(png.data());
    } else {
      imagens.push_back(ImagemIcone(imagem));
    }
  }
  QByteArray bytes;
  QDataStream saida(&bytes, QIODevice::WriteOnly);
  saida.setByteOrder(QDataStream::LittleEndian);
  saida << quint16(0) << quint16(1) << quint16(std::size(tamanhos));
  quint32 posicao = 6 + 16 * quint32(std::size(tamanhos));
  for (std::size_t i = 0; i < std::size(tamanhos); ++i) {
    const quint8 lado = tamanhos[i] == 256 ? 0 : quint8(tamanhos[i]);
    saida << lado << lado << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(imagens[i].size()) << posicao;
    posicao += quint32(imagens[i].size());
  }
  for (const QByteArray& imagem : imagens) saida.writeRawData(imagem.constData(), int(imagem.size()));
  return bytes;
}

bool Gravar(const QString& caminho, const QByteArray& bytes) {
  QFile arquivo(caminho);
  return arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const bool win32 = argc == 3 && QByteArray(argv[1]) == "--win32";
  if (argc != 2 && !win32) {
    std::fprintf(stderr, "uso: fentravo-desenhar-imagens [--win32] PASTA\n");
    return 2;
  }
  const QString pasta = QString::fromLocal8Bit(argv[argc - 1]);
  bool ok = true;
  for (const Figura& figura : kFiguras) {
    const QString nome = pasta + QLatin1Char('/') + QLatin1String(figura.nome);
    if (win32) {
      ok = Gravar(nome + QStringLiteral("_1x.bmp"), Bmp(Transparente(figura.tamanho, 1, figura.desenhar))) && ok;
      ok = Gravar(nome + QStringLiteral("_2x.bmp"), Bmp(Transparente(figura.tamanho * 2, 2, figura.desenhar))) && ok;
    } else {
      ok = NaCorDeFundo(figura).save(nome + QStringLiteral(".png")) && ok;
    }
  }
  if (win32) ok = Gravar(pasta + QStringLiteral("/fentravo.ico"), Ico()) && ok;
  if (!ok) std::fprintf(stderr, "não foi possível gravar as imagens em %s\n", argv[argc - 1]);
  return ok ? 0 : 1;
}
