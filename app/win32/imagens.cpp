#include "app/win32/imagens.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/win32/recursos.h"

namespace fentravo::win32 {

namespace {

// Premultiplied blue, green, red and alpha, top row first: what AlphaBlend wants.
struct Pixels {
  int largura = 0;
  int altura = 0;
  std::vector<std::uint32_t> bgra;
};

// A 32-bit BMP resource with straight alpha.
Pixels LerRecurso(int recurso) {
  Pixels p;
  HMODULE modulo = GetModuleHandleW(nullptr);
  HRSRC encontrado = FindResourceW(modulo, MAKEINTRESOURCEW(recurso), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
  if (!encontrado) return p;
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(modulo, encontrado)));
  const DWORD tamanho = SizeofResource(modulo, encontrado);
  if (!bytes || tamanho < sizeof(BITMAPINFOHEADER)) return p;
  BITMAPINFOHEADER cabecalho;
  std::memcpy(&cabecalho, bytes, sizeof cabecalho);
  if (cabecalho.biBitCount != 32 || cabecalho.biWidth <= 0 || cabecalho.biHeight == 0) return p;
  std::size_t inicio = cabecalho.biSize;
  if (cabecalho.biSize == sizeof(BITMAPINFOHEADER) && cabecalho.biCompression == BI_BITFIELDS) inicio += 12;
  const int largura = cabecalho.biWidth, altura = std::abs(cabecalho.biHeight);
  if (inicio + std::size_t(largura) * std::size_t(altura) * 4 > tamanho) return p;
  p.largura = largura;
  p.altura = altura;
  p.bgra.resize(std::size_t(largura) * std::size_t(altura));
  for (int y = 0; y < altura; ++y) {
    const int origem = cabecalho.biHeight > 0 ? altura - 1 - y : y;  // bottom-up unless the height is negative
    const unsigned char* linha = bytes + inicio + std::size_t(origem) * std::size_t(largura) * 4;
    for (int x = 0; x < largura; ++x) {
      const unsigned char* px = linha + x * 4;
      const unsigned a = px[3];
      const auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
      p.bgra[std::size_t(y) * std::size_t(largura) + std::size_t(x)] = pre(px[0]) | pre(px[1]) << 8 | pre(px[2]) << 16 |
                                                                       a << 24;
    }
  }
  return p;
}

// Each pixel of the result is the average of the source area under it, weighted by how much of
// each source pixel it covers: sharp at whole ratios, smooth in between.
Pixels Redimensionar(const Pixels& origem, int largura, int altura) {
  if (origem.largura == largura && origem.altura == altura) return origem;
  Pixels destino;
  destino.largura = largura;
  destino.altura = altura;
  destino.bgra.resize(std::size_t(largura) * std::size_t(altura));
  const double ex = double(origem.largura) / largura, ey = double(origem.altura) / altura;
  for (int y = 0; y < altura; ++y) {
    const double y0 = y * ey, y1 = (y + 1) * ey;
    for (int x = 0; x < largura; ++x) {
      const double x0 = x * ex, x1 = (x + 1) * ex;
      double soma[4] = {0, 0, 0, 0}, area = 0;
      for (int sy = int(y0); sy < std::min(origem.altura, int(std::ceil(y1))); ++sy) {
        const double py = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
        for (int sx = int(x0); sx < std::min(origem.largura, int(std::ceil(x1))); ++sx) {
          const double peso = py * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
          const std::uint32_t px = origem.bgra[std::size_t(sy) * std::size_t(origem.largura) + std::size_t(sx)];
          for (int c = 0; c < 4; ++c) soma[c] += peso * double((px >> (8 * c)) & 0xFF);
          area += peso;
        }
      }
      std::uint32_t px = 0;
      for (int c = 0; c < 4; ++c) px |= std::uint32_t(std::lround(area > 0 ? soma[c] / area : 0)) << (8 * c);
      destino.bgra[std::size_t(y) * std::size_t(largura) + std::size_t(x)] = px;
    }
  }
  return destino;
}

}  // namespace

Imagem::Imagem(int recurso1x, int recurso2x, UINT dpi) {
  const Pixels base = LerRecurso(recurso1x);
  if (base.largura == 0) return;
  const int largura = MulDiv(base.largura, int(dpi), 96), altura = MulDiv(base.altura, int(dpi), 96);
  Pixels origem = dpi > 96 ? LerRecurso(recurso2x) : base;
  if (origem.largura == 0) origem = base;
  const Pixels pixels = Redimensionar(origem, largura, altura);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = largura;
  info.bmiHeader.biHeight = -altura;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_) return;
  std::memcpy(bits, pixels.bgra.data(), pixels.bgra.size() * 4);
  largura_ = largura;
  altura_ = altura;
}

Imagem::~Imagem() {
  if (bitmap_) DeleteObject(bitmap_);
}

Imagem::Imagem(Imagem&& outra) noexcept
    : bitmap_(std::exchange(outra.bitmap_, nullptr)), largura_(outra.largura_), altura_(outra.altura_) {}

Imagem& Imagem::operator=(Imagem&& outra) noexcept {
  if (this != &outra) {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = std::exchange(outra.bitmap_, nullptr);
    largura_ = outra.largura_;
    altura_ = outra.altura_;
  }
  return *this;
}

void Imagem::Desenhar(HDC dc, int x, int y) const {
  if (!bitmap_) return;
  HDC memoria = CreateCompatibleDC(dc);
  HGDIOBJ antigo = SelectObject(memoria, bitmap_);
  const BLENDFUNCTION mistura{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, largura_, altura_, memoria, 0, 0, largura_, altura_, mistura);
  SelectObject(memoria, antigo);
  DeleteDC(memoria);
}

HICON CarregarIcone(bool pequeno, UINT dpi) {
  const int lado = MulDiv(pequeno ? 16 : 32, int(dpi), 96);
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_FENTRAVO), IMAGE_ICON, lado, lado, LR_DEFAULTCOLOR));
}

}  // namespace fentravo::win32
