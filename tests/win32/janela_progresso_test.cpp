// The progress window: its look, the bar over the stages of a run (determinate from the first
// moment), the stop asked once from its button or Esc, and its refusal to be closed by the user.

#include "apoio.h"

#include <cstdint>
#include <commctrl.h>

#include "app/win32/janela_progresso.h"

using namespace fentravo;
using namespace fentravo::win32;
using namespace fentravo::win32::teste;

namespace {

int Posicao(const TFJanelaProgress& janela) {
  return static_cast<int>(SendMessageW(janela.Controle(L"pbProgresso"), PBM_GETPOS, 0, 0));
}
int Maximo(const TFJanelaProgress& janela) {
  return static_cast<int>(SendMessageW(janela.Controle(L"pbProgresso"), PBM_GETRANGE, FALSE, 0));
}

}  // namespace

TEST(JanelaProgresso, Aparencia) {
  TFJanelaProgress janela(nullptr, L"Por favor, aguarde, unindo os arquivos selecionados...", 1000);
  janela.Mostrar();
  Bombear();
  const UINT dpi = DpiDe(janela.Janela());
  const auto e = [dpi](int v) { return Escalar(v, dpi); };
  const auto estilo = static_cast<DWORD>(GetWindowLongPtrW(janela.Janela(), GWL_STYLE));
  EXPECT_TRUE(estilo & WS_POPUP);
  EXPECT_FALSE(estilo & WS_CAPTION);
  EXPECT_FALSE(estilo & WS_THICKFRAME);
  EXPECT_TRUE(GetWindowLongPtrW(janela.Janela(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  const SIZE cliente = TamanhoCliente(janela.Janela());
  EXPECT_EQ(cliente.cx, e(405));
  EXPECT_EQ(cliente.cy, e(100));

  // Centred on the screen's work area.
  RECT caixa{}, area{};
  GetWindowRect(janela.Janela(), &caixa);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_LE(std::abs((caixa.left + caixa.right) - (area.left + area.right)), 1);
  EXPECT_LE(std::abs((caixa.top + caixa.bottom) - (area.top + area.bottom)), 1);

  HWND texto = janela.Controle(L"lblTexto");
  EXPECT_EQ(TextoDe(texto), L"Por favor, aguarde, unindo os arquivos selecionados...");
  EXPECT_TRUE(TextoCabe(texto, dpi));
  LOGFONTW fonte{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(texto, WM_GETFONT, 0, 0)), sizeof fonte, &fonte);
  EXPECT_GE(fonte.lfWeight, FW_BOLD);
  EXPECT_EQ(-fonte.lfHeight, e(12));
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(janela.Controle(L"lProgresso"), WM_GETFONT, 0, 0)), sizeof fonte, &fonte);
  EXPECT_LT(fonte.lfWeight, FW_BOLD);

  const auto caixaDe = [](HWND c) {
    const RECT r = CaixaNoPai(c);
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  EXPECT_EQ(caixaDe(janela.Controle(L"pbProgresso")), (std::vector<LONG>{e(4), e(46), e(396), e(18)}));
  EXPECT_EQ(caixaDe(janela.Controle(L"btnCancelar")), (std::vector<LONG>{e(165), e(70), e(75), e(23)}));
  EXPECT_EQ(TextoDe(janela.Controle(L"btnCancelar")), L"Cancelar");
  EXPECT_TRUE(IsWindowEnabled(janela.Controle(L"btnCancelar")));
  EXPECT_EQ(Posicao(janela), 0);
  EXPECT_GT(Maximo(janela), 0);  // determinate before the first report
  EXPECT_EQ(NomeAcessivel(janela.Controle(L"pbProgresso")), L"Andamento da união");
}

// Reading both files fills the first half of the bar, writing the unified file the second.
TEST(JanelaProgresso, BarraPelasEtapas) {
  constexpr std::uint64_t kMB = 1000000;  // sizes are shown in MB of a million bytes
  TFJanelaProgress janela(nullptr, L"", 200ull * kMB);
  const struct {
    Progresso progresso;
    double esperado;
    const wchar_t* texto;
  } passos[] = {
      {{Etapa::LendoA, 0, 120ull * kMB}, 0.0, L"Lendo o arquivo do Dovrela: 0 de 120 MB"},
      {{Etapa::LendoA, 120ull * kMB, 120ull * kMB}, 0.3, L"Lendo o arquivo do Dovrela: 120 de 120 MB"},
      {{Etapa::LendoB, 40ull * kMB, 80ull * kMB}, 0.4, L"Lendo o arquivo do Morlanis: 40 de 80 MB"},
      {{Etapa::LendoB, 7ull * kMB, 0}, 0.3175, L"Lendo o arquivo do Morlanis: 7 MB"},
      {{Etapa::Unindo, 100ull * kMB, 200ull * kMB}, 0.75, L"Unindo os registros: 100 MB gravados"},
      {{Etapa::Unindo, 400ull * kMB, 200ull * kMB}, 1.0, L"Unindo os registros: 400 MB gravados"},
      {{Etapa::Gravando, 0, 0}, 1.0, L"Concluindo a gravação do arquivo unificado..."},
  };
  for (const auto& passo : passos) {
    SCOPED_TRACE(Utf8(passo.texto));
    janela.Atualizar(passo.progresso);
    EXPECT_NEAR(double(Posicao(janela)) / Maximo(janela), passo.esperado, 0.002);
    EXPECT_EQ(TextoDe(janela.Controle(L"lProgresso")), passo.texto);
  }
}

// The stop is asked once, from the button or Esc; the window then says so and keeps saying it.
TEST(JanelaProgresso, CancelarUmaVez) {
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "Cancelar");
    TFJanelaProgress janela(nullptr, L"", 10);
    janela.Mostrar();
    Bombear();
    int pedidos = 0;
    janela.aoCancelar = [&pedidos] { ++pedidos; };
    HWND botao = janela.Controle(L"btnCancelar");
    if (esc) {
      SetFocus(botao);
      Teclar({VK_ESCAPE});
    } else {
      ASSERT_TRUE(Clicar(botao));
    }
    Teclar({VK_ESCAPE});
    EXPECT_FALSE(Clicar(botao));
    EXPECT_EQ(pedidos, 1);
    EXPECT_FALSE(IsWindowEnabled(botao));
    EXPECT_EQ(TextoDe(janela.Controle(L"lProgresso")), L"Cancelando...");
    janela.Atualizar({Etapa::Unindo, 5, 10});
    EXPECT_EQ(TextoDe(janela.Controle(L"lProgresso")), L"Cancelando...");
  }
}

// Alt+F4 and the like: the window ends only with its run.
TEST(JanelaProgresso, UsuarioNaoFecha) {
  TFJanelaProgress janela(nullptr, L"", 10);
  janela.Mostrar();
  Bombear();
  SendMessageW(janela.Janela(), WM_SYSCOMMAND, SC_CLOSE, 0);
  SendMessageW(janela.Janela(), WM_CLOSE, 0, 0);
  SetFocus(janela.Controle(L"btnCancelar"));
  Teclar({VK_MENU, VK_F4});
  EXPECT_TRUE(IsWindow(janela.Janela()));
  EXPECT_TRUE(IsWindowVisible(janela.Janela()));
}
