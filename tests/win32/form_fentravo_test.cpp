// The main window: its look when shown, the help panel, the keyboard, and the dispatch as the user
// meets it through the window (messages, focus, dialogs, drops, the request handed to the core, the
// question before a forced merge, one run at a time, closing during a run).

#include "apoio.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/formulario.h"
#include "app/win32/janela_progresso.h"

using namespace fentravo;
using namespace fentravo::win32;
using namespace fentravo::win32::teste;

namespace {

class FormFentravo : public testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TFormFentravo>(nucleo_.Funcao());
    form_->aoFechar = [this] { ++fechamentos_; };
    form_->Mostrar();
    Bombear();
    dpi_ = DpiDe(form_->Janela());
  }
  void TearDown() override {
    nucleo_.AbrirPortao();
    form_.reset();
    Bombear();
  }

  HWND C(const wchar_t* nome) const {
    HWND controle = form_->Controle(nome);
    if (!controle) ADD_FAILURE() << "no control " << Utf8(nome);
    return controle;
  }
  std::wstring Foco() const { return NomeDoFoco(*form_); }
  int E(int valor) const { return Escalar(valor, dpi_); }
  RECT Escalada(RECT caixa) const { return {E(caixa.left), E(caixa.top), E(caixa.right), E(caixa.bottom)}; }

  // Both boxes filled with files of the format, the format chosen.
  void Preencher(bool sped) {
    Gravar(sped);
    ASSERT_TRUE(Clicar(C(sped ? L"rbSped" : L"rbSintegra")));
  }
  void Gravar(bool sped) {
    const std::string primeira = sped ? kLinhaSped : kLinhaSintegra;
    SetWindowTextW(C(L"edtArquivo1"), pasta_.Gravar(L"Março Dovrela.txt", {primeira}).c_str());
    SetWindowTextW(C(L"edtArquivo2"), pasta_.Gravar(L"Março Morlanis.txt", {primeira}).c_str());
  }
  // OK pressed with the save dialog answered; waits for the run to end.
  void Unir(const std::wstring& saida) {
    ganchos_.respostas = {saida};
    ASSERT_TRUE(Clicar(C(L"btnOk")));
    ASSERT_TRUE(Esperar([this] { return !form_->Unindo(); }));
  }

  GanchosGravados ganchos_;
  Pasta pasta_;
  NucleoFalso nucleo_;
  std::unique_ptr<TFormFentravo> form_;
  UINT dpi_ = 96;
  int fechamentos_ = 0;
};

bool Negrito(HWND controle) {
  LOGFONTW fonte{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(controle, WM_GETFONT, 0, 0)), sizeof fonte, &fonte);
  return fonte.lfWeight >= FW_BOLD;
}

std::string Texto(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// A run that waits at the gate, reporting and listening for a stop, then ends as it was asked to.
Resultado EsperarCancelamento(const Acompanhar& acompanhar, NucleoFalso& nucleo) {
  nucleo.EsperarPortao();
  for (int i = 0; i < 6000; ++i) {
    if (!acompanhar(Progresso{Etapa::LendoA, 10, 100})) return ResultadoCancelado();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ResultadoGerado();
}

}  // namespace

TEST_F(FormFentravo, AbreComoDesenhada) {
  HWND janela = form_->Janela();
  EXPECT_EQ(TextoDe(janela), L"Fentravo");
  const SIZE cliente = TamanhoCliente(janela);
  EXPECT_EQ(cliente.cx, E(415));
  EXPECT_EQ(cliente.cy, E(276));
  const auto estilo = static_cast<DWORD>(GetWindowLongPtrW(janela, GWL_STYLE));
  EXPECT_TRUE(estilo & WS_SYSMENU);
  EXPECT_TRUE(estilo & WS_MINIMIZEBOX);
  EXPECT_FALSE(estilo & WS_MAXIMIZEBOX);
  EXPECT_FALSE(estilo & WS_THICKFRAME);  // fixed size
  EXPECT_TRUE(SendMessageW(janela, WM_GETICON, ICON_SMALL, 0));
  EXPECT_TRUE(SendMessageW(janela, WM_GETICON, ICON_BIG, 0));

  EXPECT_TRUE(Marcado(C(L"rbSintegra")));
  EXPECT_FALSE(Marcado(C(L"rbSped")));
  EXPECT_EQ(Foco(), L"rbSintegra");
  EXPECT_EQ(TextoDe(C(L"edtArquivo1")), L"");
  EXPECT_EQ(TextoDe(C(L"edtArquivo2")), L"");
  EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
  EXPECT_FALSE(Marcado(C(L"chkCompleto")));
  EXPECT_TRUE(IsWindowEnabled(C(L"chkCompleto")));
  EXPECT_FALSE(IsWindowVisible(C(L"pnlAjuda")));
  EXPECT_TRUE(Negrito(C(L"Label4")));
  EXPECT_TRUE(Negrito(C(L"Label6")));
  EXPECT_FALSE(Negrito(C(L"Label1")));
  // The path boxes take files dropped from Explorer.
  for (const wchar_t* caixa : {L"edtArquivo1", L"edtArquivo2"})
    EXPECT_TRUE(GetWindowLongPtrW(C(caixa), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// Every control of the form's description: its box relative to the window's client area, or to
// the help panel for its controls, and its caption.
TEST_F(FormFentravo, Geometria) {
  struct Linha {
    std::wstring nome;
    RECT caixa;
    std::wstring texto;
    bool noPainel;
  };
  std::vector<Linha> linhas;
  for (const bool painel : {false, true}) {
    for (const formulario::Controle& c : painel ? std::span<const formulario::Controle>(formulario::kAjuda)
                                                : std::span<const formulario::Controle>(formulario::kFormulario))
      linhas.push_back(
          {Largo(c.nome), {c.caixa.esquerda, c.caixa.topo, c.caixa.largura, c.caixa.altura}, Largo(c.texto), painel});
  }
  for (const Linha& l : linhas) {
    SCOPED_TRACE(Utf8(l.nome));
    HWND controle = C(l.nome.c_str());
    EXPECT_EQ(Texto(CaixaNoPai(controle)), Texto(Escalada(l.caixa)));
    EXPECT_EQ(GetParent(controle), l.noPainel ? C(L"pnlAjuda") : form_->Janela());
    EXPECT_EQ(TextoDe(controle), l.texto);
  }
}

// Tab follows the designed order and stops only at the chosen option of the two, which the arrows
// change; the complete merge's box is in the order once a format is chosen, which the window does at once.
TEST_F(FormFentravo, OrdemDeTabulacao) {
  const auto percorrer = [this](std::initializer_list<WORD> teclas, int vezes) {
    std::vector<std::wstring> nomes;
    for (int i = 0; i < vezes; ++i) {
      Teclar(teclas);
      nomes.push_back(Foco());
    }
    return nomes;
  };
  ASSERT_EQ(Foco(), L"rbSintegra");
  EXPECT_EQ(percorrer({VK_TAB}, 7), (std::vector<std::wstring>{L"edtArquivo1", L"btnSelecionar1", L"edtArquivo2",
                                                               L"btnSelecionar2", L"chkCompleto", L"btnOk", L"rbSintegra"}));
  Teclar({VK_RIGHT});
  EXPECT_EQ(Foco(), L"rbSped");
  EXPECT_TRUE(Marcado(C(L"rbSped")));
  EXPECT_FALSE(Marcado(C(L"rbSintegra")));
  EXPECT_TRUE(IsWindowEnabled(C(L"chkCompleto")));
  EXPECT_EQ(percorrer({VK_TAB}, 7), (std::vector<std::wstring>{L"edtArquivo1", L"btnSelecionar1", L"edtArquivo2",
                                                               L"btnSelecionar2", L"chkCompleto", L"btnOk", L"rbSped"}));
  EXPECT_EQ(percorrer({VK_SHIFT, VK_TAB}, 2), (std::vector<std::wstring>{L"btnOk", L"chkCompleto"}));

  // Behind the help panel nothing of the form is reached.
  ASSERT_TRUE(Clicar(C(L"imgAjuda")));
  EXPECT_EQ(percorrer({VK_TAB}, 2), (std::vector<std::wstring>{L"btnOK_Ajuda", L"btnOK_Ajuda"}));
  EXPECT_TRUE(ganchos_.mensagens.empty());
}

// OK answers Enter (from any control that is not another button) and Alt+O; a focused button takes
// Enter itself. Behind the help panel neither reaches OK: Enter closes the panel.
TEST_F(FormFentravo, TeclasDeOk) {
  const std::vector<std::wstring> vazios = {L"Selecione o arquivo gerado no Dovrela.",
                                            L"Selecione o arquivo gerado no Morlanis."};
  struct Linha {
    const char* caso;
    const wchar_t* foco;
    std::vector<WORD> teclas;
  };
  const Linha linhas[] = {
      {"Alt+O", L"rbSintegra", {VK_MENU, 'O'}},
      {"Enter in a path box", L"edtArquivo1", {VK_RETURN}},
      {"Enter on an option", L"rbSintegra", {VK_RETURN}},
      {"Enter on OK", L"btnOk", {VK_RETURN}},
      {"Space on OK", L"btnOk", {VK_SPACE}},
  };
  for (const Linha& l : linhas) {
    SCOPED_TRACE(l.caso);
    ganchos_.mensagens.clear();
    SetFocus(C(l.foco));
    if (l.teclas.size() == 2) {
      Teclar({l.teclas[0], l.teclas[1]});
    } else {
      Teclar({l.teclas[0]});
    }
    EXPECT_EQ(ganchos_.Textos(), vazios);
  }

  ganchos_.mensagens.clear();
  SetFocus(C(L"btnSelecionar1"));
  Teclar({VK_RETURN});
  ASSERT_EQ(ganchos_.pedidos.size(), 1u);
  EXPECT_FALSE(ganchos_.pedidos[0].salvar);
  EXPECT_TRUE(ganchos_.mensagens.empty());

  ASSERT_TRUE(Clicar(C(L"imgAjuda")));
  Teclar({VK_MENU, 'O'});
  EXPECT_TRUE(ganchos_.mensagens.empty());
  EXPECT_TRUE(IsWindowVisible(C(L"pnlAjuda")));
  Teclar({VK_RETURN});
  EXPECT_FALSE(IsWindowVisible(C(L"pnlAjuda")));
  EXPECT_TRUE(ganchos_.mensagens.empty());
}

TEST_F(FormFentravo, TextosCabemNaFonte) {
  const std::vector<std::wstring> cortados = form_->TextosCortados();
  EXPECT_TRUE(cortados.empty()) << "clipped: " << Utf8(cortados.empty() ? L"" : cortados.front());
  // Tahoma where Windows has it, as the prefix of the tests does.
  EXPECT_EQ(FamiliaDaFonte(C(L"btnOk")), L"Tahoma");
  EXPECT_GE(AlturaDaFonte(C(L"btnOk")), E(10));
  RecordProperty("font_pixels", AlturaDaFonte(C(L"btnOk")));
}

// On a monitor of 150 % the window and all it holds grow, and the captions still fit; back on
// 100 % it is as designed again.
TEST_F(FormFentravo, MudancaDeDpi) {
  HWND janela = form_->Janela();
  for (const UINT dpi : {144u, 96u}) {
    SCOPED_TRACE(dpi);
    RECT sugerida{};
    GetWindowRect(janela, &sugerida);
    SendMessageW(janela, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&sugerida));
    const SIZE cliente = TamanhoCliente(janela);
    EXPECT_EQ(cliente.cx, Escalar(415, dpi));
    EXPECT_EQ(cliente.cy, Escalar(276, dpi));
    EXPECT_EQ(Texto(CaixaNoPai(C(L"btnOk"))),
              Texto({Escalar(169, dpi), Escalar(222, dpi), Escalar(75, dpi), Escalar(25, dpi)}));
    EXPECT_EQ(Texto(CaixaNoPai(C(L"Label11"))),
              Texto({Escalar(34, dpi), Escalar(221, dpi), Escalar(349, dpi), Escalar(52, dpi)}));
    EXPECT_TRUE(form_->TextosCortados().empty());
    EXPECT_GE(AlturaDaFonte(C(L"btnOk")), Escalar(10, dpi));
  }
}

// The pictures keep their transparency: the corners show the window's background, and their
// drawing is where it should be.
TEST_F(FormFentravo, ImagensTransparentes) {
  ASSERT_EQ(dpi_, 96u) << "the points below are those of the 1x pictures";
  struct Linha {
    const wchar_t* nome;
    POINT dentro;  // a point of the drawing
    bool (*cor)(COLORREF);
  };
  const auto escuro = [](COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 110; };
  const auto verde = [](COLORREF c) { return GetGValue(c) > 120 && GetRValue(c) < 100 && GetBValue(c) < 100; };
  const Linha linhas[] = {
      {L"imgAjuda", {17, 36}, escuro},    // the dot of the question mark
      {L"imgMorlanis", {43, 30}, verde},  // the middle of the plus sign
      {L"Image1", {12, 9}, escuro},       // the arrow
  };
  for (const Linha& l : linhas) {
    SCOPED_TRACE(Utf8(l.nome));
    if (std::wstring(l.nome) == L"Image1") {
      ASSERT_TRUE(Clicar(C(L"imgAjuda")));
    }
    HWND controle = C(l.nome);
    RedrawWindow(controle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    HDC dc = GetDC(controle);
    const COLORREF canto = GetPixel(dc, 0, 0), desenho = GetPixel(dc, l.dentro.x, l.dentro.y);
    ReleaseDC(controle, dc);
    EXPECT_EQ(canto, GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(l.cor(desenho)) << std::hex << desenho;
  }
}

TEST_F(FormFentravo, PainelDeAjuda) {
  for (const wchar_t* abridor : {L"imgAjuda", L"Label2"}) {
    SCOPED_TRACE(Utf8(abridor));
    SetWindowTextW(C(L"edtArquivo1"), L"a.txt");
    SetWindowTextW(C(L"edtArquivo2"), L"b.txt");
    ASSERT_TRUE(Clicar(C(L"rbSped")));
    SetFocus(C(L"edtArquivo2"));

    // The hand says it can be clicked.
    SendMessageW(form_->Janela(), WM_SETCURSOR, reinterpret_cast<WPARAM>(C(abridor)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(32649) /* IDC_HAND */));

    ASSERT_TRUE(Clicar(C(abridor)));
    SIZE cliente = TamanhoCliente(form_->Janela());
    EXPECT_EQ(cliente.cx, E(415));
    EXPECT_EQ(cliente.cy, E(formulario::kAlturaComAjuda));
    EXPECT_TRUE(IsWindowVisible(C(L"pnlAjuda")));
    EXPECT_EQ(Texto(CaixaNoPai(C(L"pnlAjuda"))), Texto(Escalada({0, 0, 415, formulario::kAlturaComAjuda})));
    EXPECT_EQ(Foco(), L"btnOK_Ajuda");
    EXPECT_FALSE(IsWindowVisible(C(L"btnOk")));
    EXPECT_FALSE(Clicar(C(L"btnOk")));

    ASSERT_TRUE(Clicar(C(L"btnOK_Ajuda")));
    EXPECT_FALSE(IsWindowVisible(C(L"pnlAjuda")));
    cliente = TamanhoCliente(form_->Janela());
    EXPECT_EQ(cliente.cx, E(415));
    EXPECT_EQ(cliente.cy, E(276));
    EXPECT_TRUE(IsWindowVisible(C(L"btnOk")));
    EXPECT_EQ(TextoDe(C(L"edtArquivo1")), L"a.txt");
    EXPECT_EQ(TextoDe(C(L"edtArquivo2")), L"b.txt");
    EXPECT_TRUE(Marcado(C(L"rbSped")));
    EXPECT_FALSE(Marcado(C(L"rbSintegra")));
    EXPECT_TRUE(IsWindowEnabled(C(L"chkCompleto")));
    EXPECT_EQ(Foco(), L"edtArquivo2");
    // The panel keeps its new place for the next opening.
    EXPECT_EQ(Texto(CaixaNoPai(C(L"pnlAjuda"))), Texto(Escalada({0, 0, 415, formulario::kAlturaComAjuda})));
  }
  EXPECT_TRUE(ganchos_.mensagens.empty());
  EXPECT_TRUE(ganchos_.pedidos.empty());
}

// The checks of OK: their messages in order, each an information box, and the focus after them.
TEST_F(FormFentravo, MensagensEFoco) {
  const std::wstring dovrela = L"Selecione o arquivo gerado no Dovrela.";
  const std::wstring morlanis = L"Selecione o arquivo gerado no Morlanis.";
  const std::wstring sintegra = L"Selecione arquivos do Sintegra.";
  const std::wstring sped = L"Selecione arquivos do SPED Fiscal.";
  struct Linha {
    const char* caso;
    bool sped;
    std::optional<std::string> primeiraA;  // nothing: the path stays empty
    std::optional<std::string> primeiraB;
    std::vector<std::wstring> mensagens;
    const wchar_t* foco;
  };
  const Linha linhas[] = {
      {"both paths empty", false, {}, {}, {dovrela, morlanis}, L"btnSelecionar2"},
      {"path B empty", false, kLinhaSintegra, {}, {morlanis}, L"btnSelecionar2"},
      {"path A empty", false, {}, kLinhaSintegra, {dovrela}, L"btnSelecionar1"},
      // The refusal names the box and its file ("(A)" and "(B)" stand for the paths) and what to do.
      {"sintegra, A is SPED",
       false,
       kLinhaSped,
       kLinhaSintegra,
       {sintegra + L" O arquivo do Dovrela (A) parece um arquivo do SPED Fiscal: marque SPED Fiscal."},
       L"btnSelecionar1"},
      {"sintegra, B starts 11",
       false,
       kLinhaSintegra,
       "11",
       {sintegra + L" O arquivo do Morlanis (B) não começa com o registro 10, como todo arquivo do Sintegra: "
                   L"selecione o arquivo de texto gerado pelo Morlanis."},
       L"btnSelecionar1"},
      {"sped, A is SINTEGRA",
       true,
       kLinhaSintegra,
       kLinhaSped,
       {sped + L" O arquivo do Dovrela (A) parece um arquivo do Sintegra: marque Sintegra."},
       L"btnSelecionar1"},
      {"sped, B |0000 short",
       true,
       kLinhaSped,
       "|0000",
       {sped + L" O arquivo do Morlanis (B) não começa com |0000|, como todo arquivo do SPED Fiscal: selecione o "
               L"arquivo de texto gerado pelo Morlanis."},
       L"btnSelecionar1"},
  };
  for (const Linha& l : linhas) {
    SCOPED_TRACE(l.caso);
    ganchos_.mensagens.clear();
    SetWindowTextW(C(L"edtArquivo1"), l.primeiraA ? pasta_.Gravar(L"a.txt", {*l.primeiraA}).c_str() : L"");
    SetWindowTextW(C(L"edtArquivo2"), l.primeiraB ? pasta_.Gravar(L"b.txt", {*l.primeiraB}).c_str() : L"");
    ASSERT_TRUE(Clicar(C(l.sped ? L"rbSped" : L"rbSintegra")));
    SetFocus(C(L"edtArquivo1"));

    ASSERT_TRUE(Clicar(C(L"btnOk")));
    std::vector<std::wstring> esperadas = l.mensagens;
    for (std::wstring& m : esperadas)
      for (const auto& [marca, caixa] : {std::pair{L"(A)", L"edtArquivo1"}, std::pair{L"(B)", L"edtArquivo2"}})
        if (const auto onde = m.find(marca); onde != std::wstring::npos)
          m.replace(onde, 3, L"(" + TextoDe(C(caixa)) + L")");
    EXPECT_EQ(ganchos_.Textos(), esperadas);
    for (const CaixaMostrada& m : ganchos_.mensagens) {
      EXPECT_EQ(m.tipo, TipoCaixa::Informacao);
      EXPECT_EQ(m.titulo, L"Informação");
    }
    EXPECT_EQ(Foco(), l.foco);
    EXPECT_TRUE(ganchos_.pedidos.empty());  // refused before the save dialog
    EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
  }
}

// An input that cannot be used is shown in the error box with its path; OK stays usable.
TEST_F(FormFentravo, ArquivoRecusado) {
  struct Linha {
    const char* caso;
    bool existe;
    std::wstring trecho;
  };
  const Linha linhas[] = {{"missing", false, L""}, {"empty", true, L"o arquivo está vazio."}};
  for (const Linha& l : linhas) {
    SCOPED_TRACE(l.caso);
    ganchos_.mensagens.clear();
    const std::wstring a = l.existe ? pasta_.GravarBytes(L"Março.txt", "") : pasta_.Caminho(L"não existe.txt");
    SetWindowTextW(C(L"edtArquivo1"), a.c_str());
    SetWindowTextW(C(L"edtArquivo2"), pasta_.Gravar(L"b.txt", {kLinhaSintegra}).c_str());
    ASSERT_TRUE(Clicar(C(L"btnOk")));
    ASSERT_EQ(ganchos_.mensagens.size(), 1u);
    const CaixaMostrada& erro = ganchos_.mensagens.front();
    EXPECT_EQ(erro.tipo, TipoCaixa::Erro);
    EXPECT_EQ(erro.titulo, L"Fentravo");
    EXPECT_NE(erro.texto.find(a), std::wstring::npos) << Utf8(erro.texto);
    EXPECT_NE(erro.texto.find(l.trecho), std::wstring::npos) << Utf8(erro.texto);
    EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
    EXPECT_TRUE(ganchos_.pedidos.empty());
  }
}

TEST_F(FormFentravo, Seletores) {
  HWND edt1 = C(L"edtArquivo1"), edt2 = C(L"edtArquivo2");
  const std::wstring a = pasta_.Caminho(L"Março Dovrela.txt");
  const std::wstring b = L"C:\\outra pasta\\Março Morlanis.txt";
  const std::vector<std::pair<std::wstring, std::wstring>> filtros = {{L"Arquivos texto (*.txt)", L"*.txt"},
                                                                      {L"Todos os arquivos (*.*)", L"*.*"}};
  const auto filtrosDe = [](const PedidoArquivo& p) {
    std::vector<std::pair<std::wstring, std::wstring>> f;
    for (const FiltroArquivo& filtro : p.filtros) f.emplace_back(filtro.descricao, filtro.padrao);
    return f;
  };

  // Picker A fills its box and leaves the focus where it was.
  ganchos_.respostas = {a};
  ASSERT_TRUE(Clicar(C(L"btnSelecionar1")));
  EXPECT_EQ(TextoDe(edt1), a);
  EXPECT_EQ(Foco(), L"btnSelecionar1");  // where the click put it
  ASSERT_EQ(ganchos_.pedidos.size(), 1u);
  EXPECT_FALSE(ganchos_.pedidos[0].salvar);
  EXPECT_EQ(ganchos_.pedidos[0].nome, L"");
  EXPECT_EQ(filtrosDe(ganchos_.pedidos[0]), filtros);

  // A cancel puts back the dialog's last file over what was typed; the dialog opens on it.
  SetWindowTextW(edt1, L"digitado");
  ganchos_.respostas = {std::nullopt};
  ASSERT_TRUE(Clicar(C(L"btnSelecionar1")));
  EXPECT_EQ(TextoDe(edt1), a);
  EXPECT_EQ(ganchos_.pedidos.back().nome, a);

  // Picker B starts in the folder of box A's file; cancelled before any choice it empties its box.
  // The focus goes to OK.
  SetWindowTextW(edt2, L"digitado");
  ganchos_.respostas = {std::nullopt};
  ASSERT_TRUE(Clicar(C(L"btnSelecionar2")));
  EXPECT_EQ(ganchos_.pedidos.back().pasta, pasta_.Raiz());
  EXPECT_EQ(filtrosDe(ganchos_.pedidos.back()), filtros);
  EXPECT_EQ(TextoDe(edt2), L"");
  EXPECT_EQ(Foco(), L"btnOk");

  // A path typed into box A counts as much as a chosen one.
  SetWindowTextW(edt1, L"D:\\Contábil\\março\\a.txt");
  ganchos_.respostas = {b};
  ASSERT_TRUE(Clicar(C(L"btnSelecionar2")));
  EXPECT_EQ(ganchos_.pedidos.back().pasta, L"D:\\Contábil\\março");
  EXPECT_EQ(TextoDe(edt2), b);
  EXPECT_TRUE(ganchos_.mensagens.empty());
  // Each dialog says which file it picks.
  EXPECT_EQ(ganchos_.pedidos.front().titulo, L"Selecione o arquivo gerado no Dovrela");
  EXPECT_EQ(ganchos_.pedidos.back().titulo, L"Selecione o arquivo gerado no Morlanis");

  // A path longer than its box shows its end, the file's name; the tooltip shows it whole.
  const std::wstring longo = L"C:\\" + std::wstring(80, L'p') + L"\\Dovrela março.txt";
  ganchos_.respostas = {longo};
  ASSERT_TRUE(Clicar(C(L"btnSelecionar1")));
  EXPECT_EQ(TextoDe(edt1), longo);
  RECT cliente{};
  GetClientRect(edt1, &cliente);
  const LRESULT ultimo = SendMessageW(edt1, EM_POSFROMCHAR, longo.size() - 1, 0);
  EXPECT_GE(static_cast<short>(LOWORD(ultimo)), 0);
  EXPECT_LT(static_cast<short>(LOWORD(ultimo)), cliente.right);
  EXPECT_EQ(form_->TextoDaDica(edt1), longo);
  EXPECT_EQ(form_->TextoDaDica(C(L"chkCompleto")), Largo(formulario::Buscar("chkCompleto")->dica));
}

// A file dragged from Explorer onto a path box fills that box.
TEST_F(FormFentravo, ArquivoSoltado) {
  for (const wchar_t* caixa : {L"edtArquivo1", L"edtArquivo2"}) {
    SCOPED_TRACE(Utf8(caixa));
    const std::wstring caminho = pasta_.Caminho(std::wstring(L"Março ") + caixa + L".txt");
    // What Explorer hands over: a DROPFILES block with the wide paths, each ending in a null.
    const std::size_t bytes = sizeof(DROPFILES) + (caminho.size() + 2) * sizeof(wchar_t);
    HGLOBAL memoria = GlobalAlloc(GHND, bytes);
    auto* solto = static_cast<DROPFILES*>(GlobalLock(memoria));
    solto->pFiles = sizeof(DROPFILES);
    solto->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(solto) + sizeof(DROPFILES), caminho.c_str(), caminho.size() * sizeof(wchar_t));
    GlobalUnlock(memoria);
    SendMessageW(C(caixa), WM_DROPFILES, reinterpret_cast<WPARAM>(memoria), 0);  // the box frees it
    EXPECT_EQ(TextoDe(C(caixa)), caminho);
  }
}

// The save dialog: OK is disabled while it is open, it proposes the format's file; a cancel
// enables OK again and nothing is run or written.
TEST_F(FormFentravo, SalvarCancelado) {
  struct Linha {
    bool sped;
    const wchar_t* nomeProposto;
  };
  for (const Linha& l : {Linha{false, L"Sintegra_Unificado.txt"}, Linha{true, L"Sped_Unificado.txt"}}) {
    SCOPED_TRACE(Utf8(l.nomeProposto));
    ganchos_.pedidos.clear();
    Preencher(l.sped);
    bool okDuranteDialogo = true;
    const TFJanelaProgress* progressoDuranteDialogo = nullptr;
    ganchos_.aoPedirArquivo = [&](const PedidoArquivo&) {
      okDuranteDialogo = IsWindowEnabled(C(L"btnOk"));
      progressoDuranteDialogo = form_->JanelaProgresso();
    };
    ASSERT_TRUE(Clicar(C(L"btnOk")));
    ASSERT_EQ(ganchos_.pedidos.size(), 1u);
    const PedidoArquivo& pedido = ganchos_.pedidos.front();
    EXPECT_TRUE(pedido.salvar);
    EXPECT_EQ(pedido.nome, l.nomeProposto);
    ASSERT_EQ(pedido.filtros.size(), 1u);
    EXPECT_EQ(pedido.filtros[0].descricao, L"Arquivo texto");
    EXPECT_EQ(pedido.filtros[0].padrao, L"*.txt");
    EXPECT_EQ(pedido.extensao, L"txt");
    EXPECT_FALSE(okDuranteDialogo);
    EXPECT_EQ(progressoDuranteDialogo, nullptr);
    EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
    EXPECT_FALSE(form_->Unindo());
    EXPECT_TRUE(ganchos_.mensagens.empty());
    EXPECT_TRUE(nucleo_.Pedidos().empty());
    EXPECT_EQ(pasta_.Arquivos(), (std::vector<std::wstring>{L"Março Dovrela.txt", L"Março Morlanis.txt"}));
  }
}

// What the window hands to the core: the paths as UTF-8, the format, and the complete merge only
// with SPED Fiscal.
TEST_F(FormFentravo, PedidoAoNucleo) {
  struct Linha {
    const char* caso;
    bool sped;
    bool marcarCompleto;
    bool voltarParaSintegra;
    Formato formato;
    bool completo;
  };
  const Linha linhas[] = {
      {"sintegra", false, false, false, Formato::Sintegra, false},
      {"sped", true, false, false, Formato::Sped, false},
      {"sped complete", true, true, false, Formato::Sped, true},
      {"sintegra complete", false, true, false, Formato::Sintegra, true},
      {"complete ticked, then sintegra", true, true, true, Formato::Sintegra, true},
  };
  for (const Linha& l : linhas) {
    SCOPED_TRACE(l.caso);
    form_ = std::make_unique<TFormFentravo>(nucleo_.Funcao());
    form_->Mostrar();
    Gravar(l.formato == Formato::Sped);
    ASSERT_TRUE(Clicar(C(l.sped ? L"rbSped" : L"rbSintegra")));
    if (l.marcarCompleto) {
      ASSERT_TRUE(Clicar(C(L"chkCompleto")));
    }
    if (l.voltarParaSintegra) {
      ASSERT_TRUE(Clicar(C(L"rbSintegra")));
      EXPECT_TRUE(IsWindowEnabled(C(L"chkCompleto")));
    }
    nucleo_.Acrescentar([](const Pedido&, const Acompanhar&) { return ResultadoGerado(); });
    const std::size_t antes = nucleo_.Pedidos().size();
    Unir(pasta_.Caminho(L"Unificado ção.txt"));
    ASSERT_EQ(nucleo_.Pedidos().size(), antes + 1);
    const Pedido p = nucleo_.Pedidos().back();
    const std::string pasta = Utf8(pasta_.Raiz()) + "\\";
    EXPECT_EQ(p.arquivoA, pasta + "Mar\xC3\xA7o Dovrela.txt");
    EXPECT_EQ(p.arquivoB, pasta + "Mar\xC3\xA7o Morlanis.txt");
    EXPECT_EQ(p.saida, pasta + "Unificado \xC3\xA7\xC3\xA3o.txt");
    EXPECT_EQ(p.formato, l.formato);
    EXPECT_EQ(p.completo, l.completo);
    EXPECT_FALSE(p.forcar);
  }
}

// After a written merge: the result window, modal over the form, and when it is closed the form
// is gone too and the program ends.
TEST_F(FormFentravo, SucessoMostraResultadoEFecha) {
  Preencher(true);
  nucleo_.Acrescentar([](const Pedido&, const Acompanhar&) { return ResultadoGerado(); });
  bool formHabilitado = true;
  std::wstring classe;
  ganchos_.aoMostrarJanela = [&](HWND janela) {
    formHabilitado = IsWindowEnabled(form_->Janela());
    wchar_t nome[64] = {};
    GetClassNameW(janela, nome, 64);
    classe = nome;
    EXPECT_EQ(GetWindow(janela, GW_OWNER), form_->Janela());
    EXPECT_EQ(form_->JanelaProgresso(), nullptr);
  };
  Unir(pasta_.Caminho(L"saída.txt"));
  EXPECT_EQ(ganchos_.janelasMostradas, 1);
  EXPECT_EQ(classe, L"TFJanelaResultado");
  EXPECT_FALSE(formHabilitado);
  EXPECT_TRUE(ganchos_.mensagens.empty());  // the success message is in the result window
  EXPECT_FALSE(IsWindow(form_->Janela()));
  EXPECT_EQ(fechamentos_, 1);
}

// From the result window: the complete merge of the same files, shown ticked in the form, and
// its own result; Nova união gives the form back with its files, the program goes on.
TEST_F(FormFentravo, DepoisDoResultado) {
  Preencher(true);
  const std::wstring a = TextoDe(C(L"edtArquivo1")), b = TextoDe(C(L"edtArquivo2"));
  const auto recusado = [](const Pedido&, const Acompanhar&) {
    Resultado r = ResultadoGerado();
    r.recusaDoValidador = "O validador do SPED vai recusar este arquivo: falta o bloco K.";
    return r;
  };
  nucleo_.Acrescentar(recusado);
  nucleo_.Acrescentar(recusado);
  std::vector<bool> ofereceu, marcado;
  ganchos_.aoMostrarJanela = [&](HWND janela) {
    HWND completa = FindWindowExW(janela, nullptr, L"Button", L"Unir de novo com a &união completa");
    ofereceu.push_back(completa != nullptr);
    marcado.push_back(Marcado(C(L"chkCompleto")));
    SendMessageW(completa ? completa : FindWindowExW(janela, nullptr, L"Button", L"&Nova união"), BM_CLICK, 0, 0);
  };
  Unir(pasta_.Caminho(L"saída.txt"));
  ASSERT_TRUE(Esperar([this] { return !form_->Unindo(); }));
  EXPECT_EQ(ofereceu, (std::vector<bool>{true, false}));
  EXPECT_EQ(marcado, (std::vector<bool>{false, true}));
  const std::vector<Pedido> pedidos = nucleo_.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_TRUE(pedidos[1].completo);
  EXPECT_EQ(pedidos[1].saida, pedidos[0].saida);
  EXPECT_TRUE(IsWindow(form_->Janela()));
  EXPECT_TRUE(IsWindowEnabled(form_->Janela()));
  EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
  EXPECT_EQ(TextoDe(C(L"edtArquivo1")), a);
  EXPECT_EQ(TextoDe(C(L"edtArquivo2")), b);
  EXPECT_EQ(fechamentos_, 0);
}

// A finding the user may override is a question: Não gives OK back; Sim runs again with forcar.
TEST_F(FormFentravo, PerguntaAntesDeForcar) {
  const std::string achado = "Os dois arquivos têm o mesmo conteúdo.";
  const auto recusa = [achado](const Pedido&, const Acompanhar&) {
    Resultado r;
    r.desfecho = Desfecho::Recusado;
    r.erro = ErroUniao{TipoErro::ArquivosIguais, std::nullopt, {}, 0, {}, achado, true};
    r.mensagens = {{{achado}, TipoErro::ArquivosIguais, std::nullopt}};
    return r;
  };
  for (const bool sim : {false, true}) {
    SCOPED_TRACE(sim ? "Sim" : "Não");
    form_ = std::make_unique<TFormFentravo>(nucleo_.Funcao());
    form_->aoFechar = [this] { ++fechamentos_; };
    form_->Mostrar();
    ganchos_.mensagens.clear();
    const std::size_t antes = nucleo_.Pedidos().size();
    Preencher(false);
    nucleo_.Acrescentar(recusa);
    if (sim) nucleo_.Acrescentar([](const Pedido&, const Acompanhar&) { return ResultadoGerado(); });
    ganchos_.respostasPergunta = {sim ? L"&Sim" : L"&Não"};
    Unir(pasta_.Caminho(L"saída.txt"));

    ASSERT_EQ(ganchos_.mensagens.size(), 1u);
    const CaixaMostrada& pergunta = ganchos_.mensagens.front();
    EXPECT_EQ(pergunta.tipo, TipoCaixa::Pergunta);
    EXPECT_EQ(pergunta.titulo, L"Confirmação");
    EXPECT_EQ(pergunta.texto, Largo(achado) + L"\n\nDeseja unir mesmo assim?");
    EXPECT_EQ(pergunta.respostas, (std::vector<std::wstring>{L"&Sim", L"&Não"}));
    const std::vector<Pedido> pedidos = nucleo_.Pedidos();
    ASSERT_EQ(pedidos.size(), antes + (sim ? 2 : 1));
    EXPECT_FALSE(pedidos[antes].forcar);
    if (sim) {
      EXPECT_TRUE(pedidos.back().forcar);
      EXPECT_EQ(pedidos.back().saida, pedidos[antes].saida);
      EXPECT_FALSE(IsWindow(form_->Janela()));
    } else {
      EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
    }
  }
}

// While a run goes on OK cannot start another by any means, the pickers wait, and the window still
// answers (the help panel opens). The worker's reports reach the progress window.
TEST_F(FormFentravo, UmaUniaoPorVez) {
  Preencher(true);
  nucleo_.Acrescentar([this](const Pedido&, const Acompanhar& acompanhar) {
    acompanhar(Progresso{Etapa::LendoB, 3000000, 8000000});
    nucleo_.EsperarPortao();
    return ResultadoGerado();
  });
  ganchos_.respostas = {pasta_.Caminho(L"saída.txt")};
  ASSERT_TRUE(Clicar(C(L"btnOk")));
  ASSERT_TRUE(form_->Unindo());
  const TFJanelaProgress* progresso = form_->JanelaProgresso();
  ASSERT_TRUE(progresso);
  EXPECT_TRUE(IsWindowVisible(progresso->Janela()));
  EXPECT_FALSE(IsWindowEnabled(C(L"btnOk")));

  SetFocus(C(L"edtArquivo1"));
  Teclar({VK_RETURN});
  SetFocus(C(L"rbSped"));
  Teclar({VK_MENU, 'O'});
  EXPECT_FALSE(Clicar(C(L"btnOk")));
  SendMessageW(form_->Janela(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(C(L"btnSelecionar1")), BN_CLICKED),
               reinterpret_cast<LPARAM>(C(L"btnSelecionar1")));
  EXPECT_EQ(nucleo_.Pedidos().size(), 1u);
  EXPECT_EQ(ganchos_.pedidos.size(), 1u);  // the save dialog only
  EXPECT_TRUE(ganchos_.mensagens.empty());

  ASSERT_TRUE(Clicar(C(L"imgAjuda")));
  EXPECT_TRUE(IsWindowVisible(C(L"pnlAjuda")));
  ASSERT_TRUE(Clicar(C(L"btnOK_Ajuda")));

  // 3 of the 8 MB of B after the 5 of A (the two files' 10 MB are the first half of the bar).
  ASSERT_TRUE(
      Esperar([&] { return TextoDe(progresso->Controle(L"lProgresso")) == L"Lendo o arquivo do Morlanis: 3 de 8 MB"; }));
  nucleo_.AbrirPortao();
  ASSERT_TRUE(Esperar([this] { return !form_->Unindo(); }));
  EXPECT_EQ(nucleo_.Pedidos().size(), 1u);
}

// The worker never waits for the window: a flood of reports while the window's thread is busy
// elsewhere goes through, and the window shows the last one when it looks again.
TEST_F(FormFentravo, RelatosNaoEsperamAJanela) {
  Preencher(false);
  HANDLE relatado = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  nucleo_.Acrescentar([&](const Pedido&, const Acompanhar& acompanhar) {
    for (std::uint64_t i = 1; i <= 100000; ++i) acompanhar(Progresso{Etapa::Unindo, i << 10, 200u << 20});
    SetEvent(relatado);
    nucleo_.EsperarPortao();
    return ResultadoGerado();
  });
  ganchos_.respostas = {pasta_.Caminho(L"saída.txt")};
  ASSERT_TRUE(Clicar(C(L"btnOk")));
  // No message is processed here until the worker has made all its reports.
  EXPECT_EQ(WaitForSingleObject(relatado, 60000), WAIT_OBJECT_0);
  CloseHandle(relatado);
  const TFJanelaProgress* progresso = form_->JanelaProgresso();
  ASSERT_TRUE(progresso);
  EXPECT_TRUE(
      Esperar([&] { return TextoDe(progresso->Controle(L"lProgresso")) == L"Unindo os registros: 102 MB gravados"; }));
  nucleo_.AbrirPortao();
  ASSERT_TRUE(Esperar([this] { return !form_->Unindo(); }));
}

// Stopping a run: from the progress window (its button, Esc) the run ends with its message and the
// form stays; closing the form stops the run and the form goes once it has stopped, silently.
TEST_F(FormFentravo, InterromperUniao) {
  enum class Como { Botao, Esc, FecharForm };
  for (const Como como : {Como::Botao, Como::Esc, Como::FecharForm}) {
    SCOPED_TRACE(static_cast<int>(como));
    form_ = std::make_unique<TFormFentravo>(nucleo_.Funcao());
    form_->aoFechar = [this] { ++fechamentos_; };
    form_->Mostrar();
    fechamentos_ = 0;
    ganchos_.mensagens.clear();
    Preencher(true);
    nucleo_.AbrirPortao();
    nucleo_.Acrescentar([this](const Pedido&, const Acompanhar& a) { return EsperarCancelamento(a, nucleo_); });
    ganchos_.respostas = {pasta_.Caminho(L"saída.txt")};
    ASSERT_TRUE(Clicar(C(L"btnOk")));
    const TFJanelaProgress* progresso = form_->JanelaProgresso();
    ASSERT_TRUE(progresso);
    HWND cancelar = progresso->Controle(L"btnCancelar"), etapa = progresso->Controle(L"lProgresso");
    switch (como) {
      case Como::Botao: ASSERT_TRUE(Clicar(cancelar)); break;
      case Como::Esc:
        SetFocus(cancelar);
        Teclar({VK_ESCAPE});
        break;
      case Como::FecharForm: PostMessageW(form_->Janela(), WM_CLOSE, 0, 0); break;
    }
    Bombear();
    if (form_->Unindo()) {
      EXPECT_EQ(TextoDe(etapa), L"Cancelando...");
      EXPECT_FALSE(IsWindowEnabled(cancelar));
    }
    ASSERT_TRUE(Esperar([this] { return !form_->Unindo(); }));
    if (como == Como::FecharForm) {
      EXPECT_TRUE(ganchos_.mensagens.empty());
      EXPECT_FALSE(IsWindow(form_->Janela()));
      EXPECT_EQ(fechamentos_, 1);
    } else {
      EXPECT_EQ(ganchos_.Textos(), std::vector<std::wstring>{L"União cancelada: o arquivo de saída ficou como estava."});
      EXPECT_TRUE(IsWindow(form_->Janela()));
      EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
      EXPECT_EQ(fechamentos_, 0);
    }
    EXPECT_EQ(form_->JanelaProgresso(), nullptr);
  }
}

TEST_F(FormFentravo, NomesAcessiveis) {
  const std::pair<const wchar_t*, const wchar_t*> nomes[] = {
      {L"btnSelecionar1", L"Selecionar o arquivo gerado no Dovrela"},
      {L"btnSelecionar2", L"Selecionar o arquivo gerado no Morlanis"},
      {L"edtArquivo1", L"Arquivo gerado no Dovrela"},
      {L"edtArquivo2", L"Arquivo gerado no Morlanis"},
      {L"imgAjuda", L"Requisitos para funcionamento"},
      {L"imgMorlanis", L"Dois arquivos unidos em um"},
      {L"btnOk", L"OK"},
      {L"chkCompleto", L"União completa (todos os registros)"},
  };
  for (const auto& [controle, nome] : nomes) {
    SCOPED_TRACE(Utf8(controle));
    EXPECT_EQ(NomeAcessivel(C(controle)), nome);
  }
}
