// The result window: what it shows of a written merge, the table sorted by any column (numbers as
// numbers), the report copied and saved, Explorer on the file's folder, and the ways to close it.

#include "apoio.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/relatorio.h"
#include "app/win32/janela_resultado.h"
#include "common/mensagens.h"

using namespace fentravo;
using namespace fentravo::win32;
using namespace fentravo::win32::teste;

namespace {

class JanelaResultado : public testing::Test {
 protected:
  void SetUp() override {
    pedido_.formato = Formato::Sped;
    pedido_.arquivoA = Utf8(pasta_.Caminho(L"Março Dovrela.txt"));
    pedido_.arquivoB = Utf8(pasta_.Caminho(L"Março Morlanis.txt"));
    pedido_.saida = Utf8(pasta_.Caminho(L"Unificado ção.txt"));
    resultado_ = ResultadoGerado();
    resultado_.mensagens = {{{kMensagemSucesso, kAvisoH005}, std::nullopt, std::nullopt}};
    resultado_.avisos = {"O arquivo do Morlanis tem 2 linhas sem tipo de registro.", "Segundo aviso."};
    // Counts chosen so that the order of the numbers differs from the order of their texts.
    resultado_.relatorio.registros = {
        {"0000", 1, 1, 1, 0, 0, 1, 0, 0, 0, {}},
        {"0200", 9, 3, 9, 2, 1, 0, 0, 0, 0, {}},
        {"C100", 10, 100, 10, 100, 0, 0, 0, 0, 0, {}},
        {"C400", 2, 2, 2, 0, 0, -2, 2, 0, 0, "Os registros C400 foram consolidados."},
        {"9900", 0, 0, 0, 0, 0, 0, 0, 31, 0, {}},
    };
    janela_ = std::make_unique<TFJanelaResultado>(nullptr, pedido_, resultado_);
    janela_->Mostrar();
    Bombear();
  }

  HWND C(const wchar_t* nome) const {
    HWND controle = janela_->Controle(nome);
    if (!controle) ADD_FAILURE() << "no control " << Utf8(nome);
    return controle;
  }

  // The table's column, top to bottom.
  std::vector<std::wstring> Coluna(int coluna) const {
    HWND tabela = C(L"lvRegistros");
    std::vector<std::wstring> textos;
    for (int linha = 0; linha < ListView_GetItemCount(tabela); ++linha) {
      wchar_t texto[64] = {};
      ListView_GetItemText(tabela, linha, coluna, texto, 64);
      textos.emplace_back(texto);
    }
    return textos;
  }

  // A click on a column's header, where the mouse would make it.
  void ClicarCabecalho(int coluna) const {
    HWND cabecalho = ListView_GetHeader(C(L"lvRegistros"));
    RECT caixa{};
    Header_GetItemRect(cabecalho, coluna, &caixa);
    const LPARAM ponto = MAKELPARAM((caixa.left + caixa.right) / 2, (caixa.top + caixa.bottom) / 2);
    PostMessageW(cabecalho, WM_LBUTTONDOWN, MK_LBUTTON, ponto);
    PostMessageW(cabecalho, WM_LBUTTONUP, 0, ponto);
    Bombear();
  }

  GanchosGravados ganchos_;
  Pasta pasta_;
  Pedido pedido_;
  Resultado resultado_;
  std::unique_ptr<TFJanelaResultado> janela_;
};

}  // namespace

TEST_F(JanelaResultado, Conteudo) {
  EXPECT_EQ(TextoDe(janela_->Janela()), L"Fentravo");
  // The success message as the core gives it, its warning a paragraph apart.
  EXPECT_EQ(TextoDe(C(L"lblMensagem")), Largo(std::string(kMensagemSucesso) + "\r\n\r\n" + kAvisoH005));
  EXPECT_TRUE(TextoCabe(C(L"lblMensagem"), DpiDe(janela_->Janela())));
  EXPECT_EQ(TextoDe(C(L"edtSaida")), pasta_.Caminho(L"Unificado ção.txt"));
  EXPECT_EQ(TextoDe(C(L"btnAbrirPasta")), L"Abrir &pasta");
  EXPECT_EQ(TextoDe(C(L"lblDocumentos")), L"Documentos: 4 do Dovrela, 6 do Morlanis. Linhas do arquivo unificado: 12.");
  EXPECT_EQ(TextoDe(C(L"edtAvisos")),
            L"\x2022 O arquivo do Morlanis tem 2 linhas sem tipo de registro.\r\n\x2022 Segundo aviso.");
  for (const wchar_t* botao : {L"btnCopiar", L"btnSalvar", L"btnNovaUniao", L"btnFechar"})
    EXPECT_TRUE(IsWindowVisible(C(botao)));
  EXPECT_EQ(TextoDe(C(L"btnCopiar")), L"&Copiar relatório");
  EXPECT_EQ(TextoDe(C(L"btnSalvar")), L"&Salvar relatório");
  EXPECT_EQ(TextoDe(C(L"btnNovaUniao")), L"&Nova união");
  EXPECT_EQ(TextoDe(C(L"btnFechar")), L"&Fechar");
  EXPECT_EQ(janela_->Controle(L"btnUnirCompleta"), nullptr);  // offered only when the validator will refuse the file
  EXPECT_NE(TextoDe(C(L"lblLegenda")).find(L"Recontados: "), std::wstring::npos);

  HWND cabecalho = ListView_GetHeader(C(L"lvRegistros"));
  std::vector<std::wstring> titulos, esperados;
  for (int c = 0; c < Header_GetItemCount(cabecalho); ++c) {
    wchar_t texto[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = texto;
    item.cchTextMax = 64;
    Header_GetItem(cabecalho, c, &item);
    titulos.emplace_back(texto);
  }
  for (const char* coluna : kColunasRelatorio) esperados.push_back(Largo(coluna));
  esperados.push_back(L"Motivo");
  EXPECT_EQ(titulos, esperados);
  EXPECT_EQ(Coluna(0), (std::vector<std::wstring>{L"0000", L"0200", L"C100", L"C400", L"9900"}));
  EXPECT_EQ(Coluna(6), (std::vector<std::wstring>{L"1", L"0", L"0", L"-2", L"0"}));
  EXPECT_EQ(Coluna(9), (std::vector<std::wstring>{L"", L"", L"", L"Os registros C400 foram consolidados.", L""}));
  EXPECT_EQ(NomeAcessivel(C(L"lvRegistros")), L"Registros do arquivo unificado");
}

// Resized, the warnings and the table give or take the room; never smaller than what shows every
// control. (Boxes as left, top, width, height.)
TEST_F(JanelaResultado, Redimensionar) {
  const auto caixa = [this](const wchar_t* nome) { return CaixaNoPai(C(nome)); };
  const SIZE antes = TamanhoCliente(janela_->Janela());
  const RECT avisos = caixa(L"edtAvisos"), tabela = caixa(L"lvRegistros");
  EXPECT_TRUE(GetWindowLongPtrW(janela_->Janela(), GWL_STYLE) & WS_THICKFRAME);
  RECT fora{};
  GetWindowRect(janela_->Janela(), &fora);
  SetWindowPos(janela_->Janela(), nullptr, 0, 0, fora.right - fora.left - 60, fora.bottom - fora.top - 80,
               SWP_NOMOVE | SWP_NOZORDER);
  Bombear();
  EXPECT_EQ(TamanhoCliente(janela_->Janela()).cx, antes.cx - 60);
  EXPECT_EQ(caixa(L"edtAvisos").right, avisos.right - 60);
  EXPECT_LT(caixa(L"edtAvisos").bottom, avisos.bottom);
  EXPECT_LT(caixa(L"lvRegistros").bottom, tabela.bottom);
  const RECT fechar = caixa(L"btnFechar");
  EXPECT_EQ(fechar.top + fechar.bottom, TamanhoCliente(janela_->Janela()).cy - Escalar(12, DpiDe(janela_->Janela())));

  SetWindowPos(janela_->Janela(), nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  Bombear();
  const SIZE minimo = TamanhoCliente(janela_->Janela());
  EXPECT_GT(minimo.cx, 300);
  EXPECT_GT(minimo.cy, 300);
}

// How the user leaves it: each button its way on; the complete merge only where offered.
TEST_F(JanelaResultado, Saidas) {
  struct Linha {
    const wchar_t* botao;
    AposResultado escolha;
  };
  for (const Linha& l : {Linha{L"btnFechar", AposResultado::Fechar}, Linha{L"btnNovaUniao", AposResultado::NovaUniao},
                         Linha{L"btnUnirCompleta", AposResultado::UnirCompleta}}) {
    SCOPED_TRACE(Utf8(l.botao));
    janela_ = std::make_unique<TFJanelaResultado>(nullptr, pedido_, resultado_, true);
    janela_->Mostrar();
    Bombear();
    EXPECT_EQ(TextoDe(C(L"btnUnirCompleta")), L"Unir de novo com a &união completa");
    ASSERT_TRUE(Clicar(C(l.botao)));
    Bombear();
    EXPECT_FALSE(janela_->Aberta());
    EXPECT_EQ(janela_->Escolha(), l.escolha);
  }
}

TEST(JanelaResultadoSemAvisos, DizNenhumAviso) {
  GanchosGravados ganchos;
  TFJanelaResultado janela(nullptr, Pedido{}, ResultadoGerado());
  EXPECT_EQ(TextoDe(janela.Controle(L"edtAvisos")), L"Nenhum aviso.");
}

// A click on a header sorts by that column, a second click the other way; numbers as numbers.
TEST_F(JanelaResultado, OrdenarPorColuna) {
  ClicarCabecalho(1);  // No Dovrela: 1, 9, 10, 2, 0
  EXPECT_EQ(Coluna(0), (std::vector<std::wstring>{L"9900", L"0000", L"C400", L"0200", L"C100"}));
  ClicarCabecalho(1);
  EXPECT_EQ(Coluna(0), (std::vector<std::wstring>{L"C100", L"0200", L"C400", L"0000", L"9900"}));
  ClicarCabecalho(6);  // Não unidos, which may be negative
  EXPECT_EQ(Coluna(6), (std::vector<std::wstring>{L"-2", L"0", L"0", L"0", L"1"}));
  ClicarCabecalho(0);
  EXPECT_EQ(Coluna(0), (std::vector<std::wstring>{L"0000", L"0200", L"9900", L"C100", L"C400"}));
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  Header_GetItem(ListView_GetHeader(C(L"lvRegistros")), 0, &item);
  EXPECT_TRUE(item.fmt & HDF_SORTUP);
}

TEST_F(JanelaResultado, CopiarRelatorio) {
  ASSERT_TRUE(Clicar(C(L"btnCopiar")));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE dados = GetClipboardData(CF_UNICODETEXT);
  const std::wstring copiado = dados ? static_cast<const wchar_t*>(GlobalLock(dados)) : L"";
  if (dados) GlobalUnlock(dados);
  CloseClipboard();
  std::string esperado;
  for (const char c : TextoRelatorio(pedido_, resultado_))
    esperado += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Utf8(copiado), esperado);
  EXPECT_TRUE(ganchos_.mensagens.empty());
}

// Saved beside the unified file, as UTF-8 with a byte-order mark and CR LF; or the error box.
TEST_F(JanelaResultado, SalvarRelatorio) {
  ASSERT_TRUE(Clicar(C(L"btnSalvar")));
  const std::wstring caminho = pasta_.Caminho(L"Unificado ção_relatorio.txt");
  ASSERT_EQ(ganchos_.mensagens.size(), 1u);
  EXPECT_EQ(ganchos_.mensagens[0].tipo, TipoCaixa::Informacao);
  EXPECT_EQ(ganchos_.mensagens[0].texto, L"Relatório salvo em " + caminho + L".");
  const std::string salvo = pasta_.Ler(L"Unificado ção_relatorio.txt");
  std::string esperado = "\xEF\xBB\xBF";
  for (const char c : TextoRelatorio(pedido_, resultado_))
    esperado += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(salvo, esperado);

  // A folder in the report's place: it cannot be written, and the box says why and where.
  pedido_.saida = Utf8(pasta_.Caminho(L"outra.txt"));
  CreateDirectoryW(pasta_.Caminho(L"outra_relatorio.txt").c_str(), nullptr);
  janela_ = std::make_unique<TFJanelaResultado>(nullptr, pedido_, resultado_);
  janela_->Mostrar();
  ganchos_.mensagens.clear();
  ASSERT_TRUE(Clicar(C(L"btnSalvar")));
  ASSERT_EQ(ganchos_.mensagens.size(), 1u);
  EXPECT_EQ(ganchos_.mensagens[0].tipo, TipoCaixa::Erro);
  EXPECT_NE(ganchos_.mensagens[0].texto.find(L"outra_relatorio.txt"), std::wstring::npos)
      << Utf8(ganchos_.mensagens[0].texto);
}

TEST_F(JanelaResultado, AbrirPasta) {
  ASSERT_TRUE(Clicar(C(L"btnAbrirPasta")));
  EXPECT_EQ(ganchos_.pastasAbertas, std::vector<std::wstring>{pasta_.Caminho(L"Unificado ção.txt")});
  EXPECT_TRUE(janela_->Aberta());
}

TEST_F(JanelaResultado, Fechar) {
  struct Linha {
    const char* caso;
    std::function<void(HWND)> fechar;
  };
  const Linha linhas[] = {
      {"Fechar", [this](HWND) { ASSERT_TRUE(Clicar(C(L"btnFechar"))); }},
      {"Esc",
       [this](HWND) {
         SetFocus(C(L"lvRegistros"));
         Teclar({VK_ESCAPE});
       }},
      {"Enter",
       [this](HWND) {
         SetFocus(C(L"edtSaida"));
         Teclar({VK_RETURN});
       }},
      {"close button", [](HWND janela) { SendMessageW(janela, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Linha& l : linhas) {
    SCOPED_TRACE(l.caso);
    janela_ = std::make_unique<TFJanelaResultado>(nullptr, pedido_, resultado_);
    janela_->Mostrar();
    Bombear();
    ASSERT_TRUE(janela_->Aberta());
    l.fechar(janela_->Janela());
    Bombear();
    EXPECT_FALSE(janela_->Aberta());
  }
  EXPECT_TRUE(ganchos_.mensagens.empty());
  EXPECT_TRUE(ganchos_.pastasAbertas.empty());
}

// Modal: the owner cannot be used while it is open, and has the keyboard back after.
TEST(MostrarResultado, ModalSobreODono) {
  GanchosGravados ganchos;
  HWND dono = CreateWindowExW(0, L"STATIC", L"dono", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  bool donoHabilitado = true;
  ganchos.aoMostrarJanela = [&](HWND janela) {
    donoHabilitado = IsWindowEnabled(dono);
    EXPECT_EQ(GetWindow(janela, GW_OWNER), dono);
    EXPECT_TRUE(IsWindowVisible(janela));
  };
  MostrarResultado(dono, Pedido{}, ResultadoGerado());
  EXPECT_EQ(ganchos.janelasMostradas, 1);
  EXPECT_FALSE(donoHabilitado);
  EXPECT_TRUE(IsWindowEnabled(dono));
  DestroyWindow(dono);
}
