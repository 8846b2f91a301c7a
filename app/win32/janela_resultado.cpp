#include "app/win32/janela_resultado.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string>
#include <utility>

#include "app/relatorio.h"
#include "app/win32/acessibilidade.h"
#include "app/win32/dialogos.h"
#include "app/win32/texto_largo.h"

namespace fentravo::win32 {

namespace {

constexpr const wchar_t* kClasse = L"TFJanelaResultado";
constexpr int kLargura = 640;
constexpr int kMargem = 12;
constexpr int kColunas = static_cast<int>(std::size(kColunasRelatorio));

enum Id { kIdMensagem = 100, kIdAbrirPasta, kIdCopiar, kIdSalvar, kIdTabela, kIdOutro };

// The table's numbers compare as numbers; "Não unidos" may be negative.
int CompararColuna(const LinhaRelatorio& x, const LinhaRelatorio& y, int coluna) {
  if (coluna == 0) return x.tipo.compare(y.tipo);
  const std::int64_t a = NumerosDaLinha(x)[static_cast<std::size_t>(coluna - 1)];
  const std::int64_t b = NumerosDaLinha(y)[static_cast<std::size_t>(coluna - 1)];
  return a < b ? -1 : a > b;
}

std::wstring Celula(const LinhaRelatorio& l, int coluna) {
  if (coluna == 0) return Largo(l.tipo);
  return std::to_wstring(NumerosDaLinha(l)[static_cast<std::size_t>(coluna - 1)]);
}

std::wstring TextoAvisos(const Resultado& resultado) {
  if (resultado.avisos.empty()) return L"Nenhum aviso.";
  std::wstring texto;
  for (const std::string& aviso : resultado.avisos) {
    if (!texto.empty()) texto += L"\r\n";
    texto += L"\x2022 " + TrocarQuebras(Largo(aviso), L" ");
  }
  return texto;
}

}  // namespace

TFJanelaResultado::TFJanelaResultado(HWND dono, const Pedido& pedido, const Resultado& resultado)
    : pedido_(pedido), resultado_(resultado) {
  static const bool registrada = (RegistrarClasse(kClasse, ProcedimentoDe<TFJanelaResultado>), true);
  (void)registrada;
  janela_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClasse, L"Fentravo",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                            kLargura, 480, dono, nullptr, GetModuleHandleW(nullptr), this);
  TratarComoDialogo(janela_);

  const Relatorio& r = resultado_.relatorio;
  const DWORD rotulo = WS_VISIBLE | SS_NOPREFIX;
  // Boxes are set by AplicarDpi: the message's height depends on its text.
  const RECT zero{};
  controles_.Criar(janela_, L"lblMensagem", WC_STATICW, TrocarQuebras(Largo(TextoDasMensagens(resultado_)), L"\r\n"),
                   rotulo | SS_LEFT, 0, zero,
                   kIdMensagem);
  controles_.Criar(janela_, L"lblArquivo", WC_STATICW, L"Arquivo unificado:", rotulo | SS_LEFTNOWORDWRAP, 0, zero,
                   kIdOutro);
  HWND saida = controles_.Criar(janela_, L"edtSaida", WC_EDITW, Largo(pedido_.saida),
                                WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, zero, kIdOutro);
  DefinirNomeAcessivel(saida, L"Arquivo unificado");
  controles_.Criar(janela_, L"btnAbrirPasta", WC_BUTTONW, L"Abrir pasta", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                   zero, kIdAbrirPasta);
  controles_.Criar(janela_, L"lblDocumentos", WC_STATICW, Largo(ResumoDoArquivo(r)), rotulo | SS_LEFTNOWORDWRAP, 0,
                   zero, kIdOutro);
  controles_.Criar(janela_, L"lblAvisos", WC_STATICW, L"Avisos:", rotulo | SS_LEFTNOWORDWRAP, 0, zero, kIdOutro);
  HWND avisos = controles_.Criar(janela_, L"edtAvisos", WC_EDITW, TextoAvisos(resultado_),
                                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE,
                                 zero, kIdOutro);
  DefinirNomeAcessivel(avisos, L"Avisos");
  HWND tabela = controles_.Criar(janela_, L"lvRegistros", WC_LISTVIEWW, L"",
                                 WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                 WS_EX_CLIENTEDGE, zero, kIdTabela);
  ListView_SetExtendedListViewStyle(tabela, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER |
                                                LVS_EX_INFOTIP | LVS_EX_LABELTIP);
  DefinirNomeAcessivel(tabela, L"Registros do arquivo unificado");
  controles_.Criar(janela_, L"btnCopiar", WC_BUTTONW, L"Copiar relatório", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                   zero, kIdCopiar);
  controles_.Criar(janela_, L"btnSalvar", WC_BUTTONW, L"Salvar relatório", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                   zero, kIdSalvar);
  // IDCANCEL: Esc closes the window, as the button does.
  controles_.Criar(janela_, L"btnFechar", WC_BUTTONW, L"Fechar", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, zero,
                   IDCANCEL);
  PreencherTabela();
  AplicarDpi(DpiDe(dono ? dono : janela_));
}

TFJanelaResultado::~TFJanelaResultado() {
  if (IsWindow(janela_)) DestroyWindow(janela_);
}

void TFJanelaResultado::PreencherTabela() {
  HWND tabela = controles_[L"lvRegistros"];
  for (int i = 0; i < kColunas; ++i) {
    const std::wstring titulo = Largo(kColunasRelatorio[i]);
    LVCOLUMNW coluna{};
    coluna.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
    coluna.fmt = i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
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
  fonte_ = CriarFonte(EscolherFamilia({L"Tahoma"}), 11, dpi);
  controles_.DefinirFonte(fonte_.get());
  const auto e = [dpi](int valor) { return Escalar(valor, dpi); };

  // Each column as wide as its widest text; the window as wide as the table needs.
  HWND tabela = controles_[L"lvRegistros"];
  const auto& registros = resultado_.relatorio.registros;
  int larguraTabela = GetSystemMetrics(SM_CXVSCROLL) + e(4);
  for (int c = 0; c < kColunas; ++c) {
    int maior = ListView_GetStringWidth(tabela, Largo(kColunasRelatorio[c]).c_str());
    for (const LinhaRelatorio& l : registros) maior = std::max(maior, ListView_GetStringWidth(tabela, Celula(l, c).c_str()));
    ListView_SetColumnWidth(tabela, c, maior + e(14));
    larguraTabela += maior + e(14);
  }
  const int largura = std::max(e(kLargura - 2 * kMargem), larguraTabela), x = e(kMargem);
  const auto pos = [this](const wchar_t* nome, int esquerda, int topo, int w, int h) {
    MoveWindow(controles_[nome], esquerda, topo, w, h, TRUE);
  };

  // The message takes as many lines as its text.
  HWND mensagem = controles_[L"lblMensagem"];
  const std::wstring texto = TextoDe(mensagem);
  HDC dc = GetDC(mensagem);
  HGDIOBJ antiga = SelectObject(dc, fonte_.get());
  RECT medida{0, 0, largura, 0};
  DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &medida, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, antiga);
  ReleaseDC(mensagem, dc);

  int y = e(kMargem);
  pos(L"lblMensagem", x, y, largura, medida.bottom);
  y += medida.bottom + e(12);
  pos(L"lblArquivo", x, y, largura, e(15));
  y += e(17);
  pos(L"edtSaida", x, y, largura - e(96), e(23));
  pos(L"btnAbrirPasta", x + largura - e(90), y - e(1), e(90), e(25));
  y += e(23) + e(10);
  pos(L"lblDocumentos", x, y, largura, e(15));
  y += e(15) + e(10);
  pos(L"lblAvisos", x, y, largura, e(15));
  y += e(17);
  pos(L"edtAvisos", x, y, largura, e(62));
  y += e(62) + e(10);
  pos(L"lvRegistros", x, y, largura, e(240));
  y += e(240) + e(12);
  pos(L"btnCopiar", x, y, e(120), e(25));
  pos(L"btnSalvar", x + e(126), y, e(120), e(25));
  pos(L"btnFechar", x + largura - e(90), y, e(90), e(25));
  y += e(25) + e(kMargem);

  DefinirTamanhoCliente(janela_, largura + 2 * x, y);
  CentrarNaTela(janela_, GetWindow(janela_, GW_OWNER));
}

void TFJanelaResultado::Mostrar() {
  ShowWindow(janela_, SW_SHOW);
  SetFocus(controles_[L"btnFechar"]);
  UpdateWindow(janela_);
}

void TFJanelaResultado::Fechar() {
  if (!aberta_) return;
  aberta_ = false;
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
  MostrarErro(janela_, L"Não foi possível copiar o relatório: a área de transferência está ocupada por outro "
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
        case kIdAbrirPasta: AbrirPasta(Largo(pedido_.saida)); break;
        case kIdCopiar: Copiar(); break;
        case kIdSalvar: Salvar(); break;
      }
      return 0;
    case DM_GETDEFID: {
      // Enter presses the focused button, else Fechar.
      HWND foco = GetFocus();
      const bool botao = foco && IsChild(janela_, foco) && (SendMessageW(foco, WM_GETDLGCODE, 0, 0) &
                                                            (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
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
    case WM_CLOSE:
      Fechar();
      return 0;
    case WM_DPICHANGED:
      AplicarDpi(LOWORD(w));
      return 0;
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

void MostrarResultado(HWND dono, const Pedido& pedido, const Resultado& resultado) {
  TFJanelaResultado janela(dono, pedido, resultado);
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
}

}  // namespace fentravo::win32
