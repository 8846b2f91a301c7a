#include "app/win32/janela_resultado.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string>
#include <utility>

#include "app/formulario.h"
#include "app/relatorio.h"
#include "app/win32/acessibilidade.h"
#include "app/win32/dialogos.h"
#include "app/win32/texto_largo.h"

namespace fentravo::win32 {

namespace {

constexpr const wchar_t* kClasse = L"TFJanelaResultado";
// At 96 DPI: the width it opens with at least, its height, and the margin.
constexpr int kLargura = 640;
constexpr int kAltura = 600;
constexpr int kMargem = 12;
// The numbers' columns, then the reason.
constexpr int kColunas = static_cast<int>(std::size(kColunasRelatorio)) + 1;
constexpr int kIndiceMotivo = kColunas - 1;

enum Id { kIdMensagem = 100, kIdAbrirPasta, kIdCopiar, kIdSalvar, kIdTabela, kIdNovaUniao, kIdUnirCompleta, kIdOutro };

// The table's numbers compare as numbers; "Não unidos" may be negative.
int CompararColuna(const LinhaRelatorio& x, const LinhaRelatorio& y, int coluna) {
  if (coluna == 0) return x.tipo.compare(y.tipo);
  if (coluna == kIndiceMotivo) return x.motivo.compare(y.motivo);
  const std::int64_t a = NumerosDaLinha(x)[static_cast<std::size_t>(coluna - 1)];
  const std::int64_t b = NumerosDaLinha(y)[static_cast<std::size_t>(coluna - 1)];
  return a < b ? -1 : a > b;
}

std::wstring Celula(const LinhaRelatorio& l, int coluna) {
  if (coluna == 0) return Largo(l.tipo);
  if (coluna == kIndiceMotivo) return Largo(l.motivo);
  return std::to_wstring(NumerosDaLinha(l)[static_cast<std::size_t>(coluna - 1)]);
}

std::wstring Titulo(int coluna) {
  return Largo(coluna == kIndiceMotivo ? fentravo::kColunaMotivo : kColunasRelatorio[coluna]);
}

std::wstring Legenda() {
  std::wstring texto;
  for (const char* frase : kLegendaRelatorio) texto += (texto.empty() ? L"" : L" ") + Largo(frase);
  return texto;
}

// The height of a text wrapped at `largura` in the window's font.
int AlturaDoTexto(HWND controle, HFONT fonte, const std::wstring& texto, int largura) {
  HDC dc = GetDC(controle);
  HGDIOBJ antiga = SelectObject(dc, fonte);
  RECT medida{0, 0, largura, 0};
  DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &medida, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, antiga);
  ReleaseDC(controle, dc);
  return medida.bottom;
}

std::wstring TextoAvisos(const Resultado& resultado) {
  if (resultado.avisos.empty()) return Largo(formulario::kResultadoNenhumAviso);
  std::wstring texto;
  for (const std::string& aviso : resultado.avisos) {
    if (!texto.empty()) texto += L"\r\n";
    texto += L"\x2022 " + TrocarQuebras(Largo(aviso), L" ");
  }
  return texto;
}

}  // namespace

TFJanelaResultado::TFJanelaResultado(HWND dono, const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta)
    : pedido_(pedido), resultado_(resultado) {
  static const bool registrada = (RegistrarClasse(kClasse, ProcedimentoDe<TFJanelaResultado>), true);
  (void)registrada;
  janela_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClasse, L"Fentravo",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, kLargura, kAltura, dono, nullptr, GetModuleHandleW(nullptr), this);
  TratarComoDialogo(janela_);

  const Relatorio& r = resultado_.relatorio;
  const DWORD rotulo = WS_VISIBLE | SS_NOPREFIX;
  const DWORD botao = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  // Boxes are set by Dispor: the texts' heights depend on the window's width.
  const RECT zero{};
  controles_.Criar(janela_, L"lblMensagem", WC_STATICW, TrocarQuebras(Largo(TextoDasMensagens(resultado_)), L"\r\n"),
                   rotulo | SS_LEFT, 0, zero, kIdMensagem);
  controles_.Criar(janela_, L"lblArquivo", WC_STATICW, Largo(formulario::kResultadoArquivo), rotulo | SS_LEFTNOWORDWRAP,
                   0, zero, kIdOutro);
  HWND saida = controles_.Criar(janela_, L"edtSaida", WC_EDITW, Largo(pedido_.saida),
                                WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, zero, kIdOutro);
  DefinirNomeAcessivel(saida, L"Arquivo unificado");
  controles_.Criar(janela_, L"btnAbrirPasta", WC_BUTTONW, Largo(formulario::kResultadoAbrirPasta), botao, 0, zero,
                   kIdAbrirPasta);
  controles_.Criar(janela_, L"lblDocumentos", WC_STATICW, Largo(ResumoDoArquivo(r)), rotulo | SS_LEFTNOWORDWRAP, 0,
                   zero, kIdOutro);
  controles_.Criar(janela_, L"lblAvisos", WC_STATICW, Largo(formulario::kResultadoAvisos), rotulo | SS_LEFTNOWORDWRAP,
                   0, zero, kIdOutro);
  HWND avisos = controles_.Criar(janela_, L"edtAvisos", WC_EDITW, TextoAvisos(resultado_),
                                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE,
                                 zero, kIdOutro);
  DefinirNomeAcessivel(avisos, L"Avisos");
  HWND tabela = controles_.Criar(janela_, L"lvRegistros", WC_LISTVIEWW, L"",
                                 WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                 WS_EX_CLIENTEDGE, zero, kIdTabela);
  ListView_SetExtendedListViewStyle(
      tabela, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_LABELTIP);
  DefinirNomeAcessivel(tabela, L"Registros do arquivo unificado");
  controles_.Criar(janela_, L"lblLegenda", WC_STATICW, Legenda(), rotulo | SS_LEFT, 0, zero, kIdOutro);
  controles_.Criar(janela_, L"btnCopiar", WC_BUTTONW, Largo(formulario::kResultadoCopiar), botao, 0, zero, kIdCopiar);
  controles_.Criar(janela_, L"btnSalvar", WC_BUTTONW, Largo(formulario::kResultadoSalvar), botao, 0, zero, kIdSalvar);
  if (oferecerUniaoCompleta)
    controles_.Criar(janela_, L"btnUnirCompleta", WC_BUTTONW, Largo(formulario::kResultadoUnirCompleta), botao, 0, zero,
                     kIdUnirCompleta);
  controles_.Criar(janela_, L"btnNovaUniao", WC_BUTTONW, Largo(formulario::kResultadoNovaUniao), botao, 0, zero, kIdNovaUniao);
  // IDCANCEL: Esc closes the window, as the button does.
  controles_.Criar(janela_, L"btnFechar", WC_BUTTONW, Largo(formulario::kResultadoFechar),
                   WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, zero, IDCANCEL);
  PreencherTabela();
  AplicarDpi(DpiDe(dono ? dono : janela_));
}

TFJanelaResultado::~TFJanelaResultado() {
  if (IsWindow(janela_)) DestroyWindow(janela_);
}

void TFJanelaResultado::PreencherTabela() {
  HWND tabela = controles_[L"lvRegistros"];
  for (int i = 0; i < kColunas; ++i) {
    const std::wstring titulo = Titulo(i);
    LVCOLUMNW coluna{};
    coluna.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
    coluna.fmt = i == 0 || i == kIndiceMotivo ? LVCFMT_LEFT : LVCFMT_RIGHT;
    coluna.pszText = const_cast<wchar_t*>(titulo.c_str());
    coluna.iSubItem = i;
    ListView_InsertColumn(tabela, i, &coluna);
  }
  const auto& registros = resultado_.relatorio.registros;
  for (std::size_t i = 0; i < registros.size(); ++i) {
    const std::wstring tipo = Celula(registros[i], 0);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<wchar_t*>(tipo.c_str());
    item.lParam = static_cast<LPARAM>(i);
    const int linha = ListView_InsertItem(tabela, &item);
    for (int c = 1; c < kColunas; ++c) {
      std::wstring celula = Celula(registros[i], c);
      ListView_SetItemText(tabela, linha, c, celula.data());
    }
  }
}

void TFJanelaResultado::AplicarDpi(UINT dpi) {
  dpi_ = dpi;
  fonte_ = CriarFonte(EscolherFamilia({L"Tahoma"}), 11, dpi);
  controles_.DefinirFonte(fonte_.get());
  const auto e = [dpi](int valor) { return Escalar(valor, dpi); };

  // Each column as wide as its widest text, the reasons' at most a third of the window; the
  // window as wide as the table needs.
  HWND tabela = controles_[L"lvRegistros"];
  const auto& registros = resultado_.relatorio.registros;
  int larguraTabela = GetSystemMetrics(SM_CXVSCROLL) + e(4);
  for (int c = 0; c < kColunas; ++c) {
    int maior = ListView_GetStringWidth(tabela, Titulo(c).c_str());
    for (const LinhaRelatorio& l : registros)
      maior = std::max(maior, ListView_GetStringWidth(tabela, Celula(l, c).c_str()));
    if (c == kIndiceMotivo) maior = std::min(maior, e(kLargura / 3));
    ListView_SetColumnWidth(tabela, c, maior + e(14));
    larguraTabela += maior + e(14);
  }
  const int largura = std::max(e(kLargura), larguraTabela + 2 * e(kMargem));
  minimo_ = {e(kLargura * 3 / 4), e(kAltura * 3 / 4)};
  DefinirTamanhoCliente(janela_, largura, e(kAltura));
  RECT cliente{};
  GetClientRect(janela_, &cliente);
  Dispor(cliente.right, cliente.bottom);
  CentrarNaTela(janela_, GetWindow(janela_, GW_OWNER));
}

void TFJanelaResultado::Dispor(int larguraJanela, int alturaJanela) {
  const auto e = [this](int valor) { return Escalar(valor, dpi_); };
  const int x = e(kMargem), largura = std::max<int>(larguraJanela, minimo_.cx) - 2 * x;
  const int altura = std::max<int>(alturaJanela, minimo_.cy);
  const auto pos = [this](const wchar_t* nome, int esquerda, int topo, int w, int h) {
    if (HWND controle = controles_[nome]) MoveWindow(controle, esquerda, topo, w, h, TRUE);
  };

  // From the top: the message as tall as its text, the file, the documents.
  int y = e(kMargem);
  const int alturaMensagem =
      AlturaDoTexto(controles_[L"lblMensagem"], fonte_.get(), TextoDe(controles_[L"lblMensagem"]), largura);
  pos(L"lblMensagem", x, y, largura, alturaMensagem);
  y += alturaMensagem + e(12);
  pos(L"lblArquivo", x, y, largura, e(15));
  y += e(17);
  pos(L"edtSaida", x, y, largura - e(96), e(23));
  pos(L"btnAbrirPasta", x + largura - e(90), y - e(1), e(90), e(25));
  y += e(23) + e(10);
  pos(L"lblDocumentos", x, y, largura, e(15));
  y += e(15) + e(10);
  pos(L"lblAvisos", x, y, largura, e(15));
  y += e(17);

  // From the bottom: the buttons, the legend.
  int fundo = altura - e(kMargem) - e(25);
  pos(L"btnCopiar", x, fundo, e(120), e(25));
  pos(L"btnSalvar", x + e(126), fundo, e(120), e(25));
  int direita = x + largura;
  for (const auto& [nome, w] :
       {std::pair{L"btnFechar", 90}, std::pair{L"btnNovaUniao", 100}, std::pair{L"btnUnirCompleta", 220}}) {
    if (!controles_[nome]) continue;
    direita -= e(w);
    pos(nome, direita, fundo, e(w), e(25));
    direita -= e(6);
  }
  const int alturaLegenda =
      AlturaDoTexto(controles_[L"lblLegenda"], fonte_.get(), TextoDe(controles_[L"lblLegenda"]), largura);
  fundo -= e(10) + alturaLegenda;
  pos(L"lblLegenda", x, fundo, largura, alturaLegenda);
  fundo -= e(6);

  // Between them the warnings, two fifths, and the table share what is left; both grow.
  const int livre = std::max(fundo - y - e(10), e(160));
  const int alturaAvisos = std::max(livre * 2 / 5, e(62));
  pos(L"edtAvisos", x, y, largura, alturaAvisos);
  y += alturaAvisos + e(10);
  pos(L"lvRegistros", x, y, largura, std::max(fundo - y, e(90)));
}

void TFJanelaResultado::Mostrar() {
  ShowWindow(janela_, SW_SHOW);
  SetFocus(controles_[L"btnFechar"]);
  UpdateWindow(janela_);
}

void TFJanelaResultado::Fechar(AposResultado escolha) {
  if (!aberta_) return;
  aberta_ = false;
  escolha_ = escolha;
  ShowWindow(janela_, SW_HIDE);
}

int CALLBACK TFJanelaResultado::Comparar(LPARAM a, LPARAM b, LPARAM dado) {
  const auto* eu = reinterpret_cast<const TFJanelaResultado*>(dado);
  const auto& registros = eu->resultado_.relatorio.registros;
  int r = CompararColuna(registros[static_cast<std::size_t>(a)], registros[static_cast<std::size_t>(b)], eu->coluna_);
  if (!eu->crescente_) r = -r;
  return r != 0 ? r : (a < b ? -1 : a > b);  // equal rows keep the core's order
}

void TFJanelaResultado::Ordenar(int coluna) {
  crescente_ = coluna == coluna_ ? !crescente_ : true;
  coluna_ = coluna;
  HWND tabela = controles_[L"lvRegistros"];
  ListView_SortItems(tabela, Comparar, reinterpret_cast<LPARAM>(this));
  HWND cabecalho = ListView_GetHeader(tabela);
  for (int c = 0; c < kColunas; ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(cabecalho, c, &item);
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (c == coluna_) item.fmt |= crescente_ ? HDF_SORTUP : HDF_SORTDOWN;
    Header_SetItem(cabecalho, c, &item);
  }
}

void TFJanelaResultado::Copiar() {
  const std::wstring texto = TrocarQuebras(Largo(TextoRelatorio(pedido_, resultado_)), L"\r\n");
  HGLOBAL memoria = GlobalAlloc(GMEM_MOVEABLE, (texto.size() + 1) * sizeof(wchar_t));
  if (memoria && OpenClipboard(janela_)) {
    std::memcpy(GlobalLock(memoria), texto.c_str(), (texto.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memoria);
    EmptyClipboard();
    const bool copiado = SetClipboardData(CF_UNICODETEXT, memoria) != nullptr;
    CloseClipboard();
    if (copiado) return;
  }
  if (memoria) GlobalFree(memoria);
  MostrarErro(janela_,
              L"Não foi possível copiar o relatório: a área de transferência está ocupada por outro "
              L"programa. Tente de novo.");
}

void TFJanelaResultado::Salvar() {
  const std::string caminho = CaminhoRelatorio(pedido_.saida);
  try {
    GravarRelatorio(caminho, TextoRelatorio(pedido_, resultado_));
  } catch (const std::exception& erro) {
    MostrarErro(janela_, Largo(erro.what()));
    return;
  }
  MensagemAlerta(janela_, Largo(RelatorioSalvoEm(caminho)));
}

LRESULT TFJanelaResultado::Tratar(UINT mensagem, WPARAM w, LPARAM l) {
  switch (mensagem) {
    case WM_COMMAND:
      if (HIWORD(w) != BN_CLICKED) break;
      switch (LOWORD(w)) {
        case IDCANCEL: Fechar(); break;
        case kIdNovaUniao: Fechar(AposResultado::NovaUniao); break;
        case kIdUnirCompleta: Fechar(AposResultado::UnirCompleta); break;
        case kIdAbrirPasta: AbrirPasta(Largo(pedido_.saida)); break;
        case kIdCopiar: Copiar(); break;
        case kIdSalvar: Salvar(); break;
      }
      return 0;
    case DM_GETDEFID: {
      // Enter presses the focused button, else Fechar.
      HWND foco = GetFocus();
      const bool botao = foco && IsChild(janela_, foco) &&
                         (SendMessageW(foco, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
      return MAKELRESULT(botao ? GetDlgCtrlID(foco) : IDCANCEL, DC_HASDEFID);
    }
    case WM_NOTIFY: {
      const auto* aviso = reinterpret_cast<const NMHDR*>(l);
      if (aviso->idFrom != kIdTabela) break;
      if (aviso->code == LVN_COLUMNCLICK) {
        Ordenar(reinterpret_cast<const NMLISTVIEW*>(l)->iSubItem);
        return 0;
      }
      if (aviso->code == LVN_GETINFOTIPW) {
        // The reason why lines of that record were not carried, when some were not.
        auto* dica = reinterpret_cast<NMLVGETINFOTIPW*>(l);
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = dica->iItem;
        if (ListView_GetItem(aviso->hwndFrom, &item) && dica->cchTextMax > 0) {
          const std::wstring motivo = Largo(resultado_.relatorio.registros[static_cast<std::size_t>(item.lParam)].motivo);
          if (!motivo.empty()) {
            wcsncpy(dica->pszText, motivo.c_str(), static_cast<std::size_t>(dica->cchTextMax) - 1);
            dica->pszText[dica->cchTextMax - 1] = L'\0';
          }
        }
        return 0;
      }
      break;
    }
    case WM_CLOSE: Fechar(); return 0;
    case WM_SIZE:
      // Not while the window is being built: AplicarDpi places the controls then.
      if (w != SIZE_MINIMIZED && fonte_) Dispor(LOWORD(l), HIWORD(l));
      return 0;
    case WM_GETMINMAXINFO: {
      if (minimo_.cx == 0) break;
      // No smaller than what shows every control.
      RECT moldura{0, 0, minimo_.cx, minimo_.cy};
      AdjustWindowRectEx(&moldura, static_cast<DWORD>(GetWindowLongPtrW(janela_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(janela_, GWL_EXSTYLE)));
      auto* limites = reinterpret_cast<MINMAXINFO*>(l);
      limites->ptMinTrackSize = {moldura.right - moldura.left, moldura.bottom - moldura.top};
      return 0;
    }
    case WM_DPICHANGED: AplicarDpi(LOWORD(w)); return 0;
    case WM_NCDESTROY: {
      HWND janela = std::exchange(janela_, nullptr);
      EsquecerDialogo(janela);
      SetWindowLongPtrW(janela, GWLP_USERDATA, 0);
      aberta_ = false;
      return DefWindowProcW(janela, mensagem, w, l);
    }
  }
  return DefWindowProcW(janela_, mensagem, w, l);
}

AposResultado MostrarResultado(HWND dono, const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta) {
  TFJanelaResultado janela(dono, pedido, resultado, oferecerUniaoCompleta);
  const bool donoAtivo = dono && IsWindowEnabled(dono);
  if (donoAtivo) EnableWindow(dono, FALSE);
  janela.Mostrar();
  if (GanchosDialogos* ganchos = GanchosInstalados()) {
    if (ganchos->janela) ganchos->janela(janela.Janela());
  } else {
    ExecutarEnquanto([&janela] { return janela.Aberta(); });
  }
  // The owner first, so that Windows gives it the activation back.
  if (donoAtivo) EnableWindow(dono, TRUE);
  return janela.Escolha();
}

}  // namespace fentravo::win32
