#pragma once
// The pictures of the window, kept as resources in two sizes (1x and 2x) with an alpha channel,
// and drawn over whatever lies behind them at the size the DPI asks for.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace fentravo::win32 {

class Imagem {
 public:
  Imagem() = default;
  // The picture of the resources recurso1x (drawn at 96 DPI) and recurso2x (at 192), at dpi.
  Imagem(int recurso1x, int recurso2x, UINT dpi);
  ~Imagem();
  Imagem(Imagem&& outra) noexcept;
  Imagem& operator=(Imagem&& outra) noexcept;
  Imagem(const Imagem&) = delete;
  Imagem& operator=(const Imagem&) = delete;

  SIZE Tamanho() const { return {largura_, altura_}; }
  // Unscaled at (x, y), blended over what the DC holds; clipped as the DC is.
  void Desenhar(HDC dc, int x, int y) const;

 private:
  HBITMAP bitmap_ = nullptr;
  int largura_ = 0;
  int altura_ = 0;
};

// The icon of the program at the size of a large (SM_CXICON) or small (SM_CXSMICON) icon at dpi.
HICON CarregarIcone(bool pequeno, UINT dpi);

}  // namespace fentravo::win32
