#include "app/win32/form_fentravo.h"

#include <commctrl.h>
#include <shellapi.h>

#include <span>
#include <string_view>
#include <utility>

#include "app/win32/acessibilidade.h"
#include "app/win32/dialogos.h"
#include "app/win32/janela_progresso.h"
#include "app/win32/janela_resultado.h"
#include "app/win32/recursos.h"
#include "app/win32/texto_largo.h"

namespace fentravo::win32 {

namespace {

using formulario::kAltura, formulario::kAlturaComAjuda, formulario::kLargura;

constexpr const wchar_t* kClasse = L"TFormFentravo";
constexpr const wchar_t* kClassePainel = L"TFentravoPainel";

// Posted by the session's worker: the window serves the session on its own thread.
constexpr UINT kMsgSessao = WM_APP + 1;

enum Id {
  idImgAjuda = 100,
  idLabel2,
  idRbSintegra,
  idRbSped,
  idEdtArquivo1,
  idBtnSelecionar1,
  idImgMorlanis,
  idEdtArquivo2,
  idBtnSelecionar2,
  idChkCompleto,
  idBtnOk,
  idPnlAjuda,
  idSeta,  // the five arrows of the help panel
  idBtnOK_Ajuda,
  idRotulo,  // labels that nothing refers to
};

int IdDe(const formulario::Controle& c) {
  const std::pair<std::string_view, Id> ids[] = {{"imgAjuda", idImgAjuda},
                                                 {"Label2", idLabel2},
                                                 {"rbSintegra", idRbSintegra},
                                                 {"rbSped", idRbSped},
                                                 {"edtArquivo1", idEdtArquivo1},
                                                 {"btnSelecionar1", idBtnSelecionar1},
                                                 {"imgMorlanis", idImgMorlanis},
                                                 {"edtArquivo2", idEdtArquivo2},
                                                 {"btnSelecionar2", idBtnSelecionar2},
                                                 {"chkCompleto", idChkCompleto},
                                                 {"btnOk", idBtnOk},
                                                 {"pnlAjuda", idPnlAjuda},
                                                 {"btnOK_Ajuda", idBtnOK_Ajuda}};
  for (const auto& [nome, id] : ids)
    if (nome == c.nome) return id;
  return c.figura == formulario::Figura::Seta ? idSeta : idRotulo;
}

bool Marcado(HWND botao) { return SendMessageW(botao, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A path longer than its box shows its end, the file's name, which tells two files of one folder
// apart; the box's tooltip shows the whole path.
void MostrarCaminho(HWND caixa, const std::wstring& caminho) {
  SetWindowTextW(caixa, caminho.c_str());
  const auto fim = static_cast<WPARAM>(caminho.size());
  SendMessageW(caixa, EM_SETSEL, fim, static_cast<LPARAM>(fim));
  SendMessageW(caixa, EM_SCROLLCARET, 0, 0);
}

// A path dropped from Explorer on a path box fills it.
LRESULT CALLBACK SubclasseSoltar(HWND caixa, UINT mensagem, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR) {
  if (mensagem == WM_DROPFILES) {
    auto* solto = reinterpret_cast<HDROP>(w);
    const UINT tamanho = DragQueryFileW(solto, 0, nullptr, 0);
    if (tamanho > 0) {
      std::wstring caminho(tamanho + 1, L'\0');
      caminho.resize(DragQueryFileW(solto, 0, caminho.data(), tamanho + 1));
      MostrarCaminho(caixa, caminho);
    }
    DragFinish(solto);
    return 0;
  }
  if (mensagem == WM_NCDESTROY) RemoveWindowSubclass(caixa, SubclasseSoltar, id);
  return DefSubclassProc(caixa, mensagem, w, l);
}

}  // namespace

TFormFentravo::TFormFentravo(FuncaoUnir unir)
    : caixaAjuda_([] {
        const formulario::Caixa c = formulario::Buscar("pnlAjuda")->caixa;
        return Caixa(c.esquerda, c.topo, c.largura, c.altura);
      }()),
      sessao_(*this, std::move(unir)) {
  static const bool registradas = [] {
    RegistrarClasse(kClasse, ProcedimentoDe<TFormFentravo>, CarregarIcone(false, 96));
    RegistrarClasse(kClassePainel, ProcedimentoPainel);
    return true;
  }();
  (void)registradas;
  janela_ = CreateWindowExW(0, kClasse, L"Fentravo",
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
                            CW_USEDEFAULT, kLargura, kAltura, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  janelaDoTrabalho_ = janela_;
  TratarComoDialogo(janela_);
  CriarControles();
  CriarDicas();
  AplicarDpi(DpiDe(janela_));
  CentrarNaTela(janela_, nullptr);
}

TFormFentravo::~TFormFentravo() {
  progresso_.reset();
  aoFechar = nullptr;
  if (IsWindow(janela_)) DestroyWindow(janela_);
  if (icone_) DestroyIcon(icone_);
  if (iconePequeno_) DestroyIcon(iconePequeno_);
}

// Each control in the form's order, which is the tab order. In the form a control that takes the
// focus starts a group of the dialog keyboard and is a tab stop, but for an option after an option
// (Tab stops at the chosen one, the arrows move between them); so does the first control after one
// that takes the focus. The help panel is one group.
void TFormFentravo::CriarControles() {
  const auto criar = [this](Leiaute& leiaute, HWND pai, std::span<const formulario::Controle> controles, bool grupos) {
    const formulario::Controle* anterior = nullptr;
    for (const formulario::Controle& c : controles) {
      const bool foco = formulario::RecebeFoco(c.tipo);
      const bool opcaoSeguinte = anterior && c.tipo == formulario::Tipo::Opcao && anterior->tipo == formulario::Tipo::Opcao;
      const bool iniciaGrupo = grupos && c.tipo != formulario::Tipo::Painel &&
                               (foco ? !opcaoSeguinte : anterior && formulario::RecebeFoco(anterior->tipo));
      HWND controle = CriarControle(leiaute, pai, c, iniciaGrupo, foco && !opcaoSeguinte);
      if (c.tipo == formulario::Tipo::Painel) pnlAjuda_ = controle;
      anterior = &c;
    }
  };
  criar(formulario_, janela_, formulario::kFormulario, true);
  // The panel holds its controls, so that their boxes are the panel's as designed.
  criar(ajuda_, pnlAjuda_, formulario::kAjuda, false);
}

// A tooltip for each control whose description has one, and for each path box; the texts are
// asked for when they show (TTN_GETDISPINFOW).
void TFormFentravo::CriarDicas() {
  dicas_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, janela_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  for (const formulario::Controle& c : formulario::kFormulario) {
    if (!*c.dica && c.tipo != formulario::Tipo::CaixaTexto) continue;
    TTTOOLINFOW dica{};
    dica.cbSize = sizeof dica;
    dica.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    dica.hwnd = janela_;
    dica.uId = reinterpret_cast<UINT_PTR>(Controle(Largo(c.nome)));
    dica.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(dicas_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&dica));
  }
}

std::wstring TFormFentravo::TextoDaDica(HWND controle) const {
  for (const formulario::Controle& c : formulario::kFormulario) {
    if (Controle(Largo(c.nome)) != controle) continue;
    // A path box: the whole path, which may be longer than the box.
    return c.tipo == formulario::Tipo::CaixaTexto ? TextoDe(controle) : Largo(c.dica);
  }
  return {};
}

HWND TFormFentravo::CriarControle(Leiaute& leiaute, HWND pai, const formulario::Controle& c, bool iniciaGrupo,
                                  bool paradaTab) {
  using formulario::Tipo;
  const wchar_t* classe = WC_STATICW;
  DWORD estilo = WS_VISIBLE | (iniciaGrupo ? WS_GROUP : 0) | (paradaTab ? WS_TABSTOP : 0);
  DWORD estiloEx = 0;
  switch (c.tipo) {
    case Tipo::Imagem: estilo |= SS_OWNERDRAW | (c.abreAjuda ? SS_NOTIFY : 0); break;
    case Tipo::Rotulo:
      estilo |= SS_NOPREFIX | (c.quebra ? SS_LEFT : SS_LEFTNOWORDWRAP) | (c.abreAjuda ? SS_NOTIFY : 0);
      break;
    case Tipo::Regua: estilo |= SS_ETCHEDHORZ; break;
    case Tipo::Opcao:
      classe = WC_BUTTONW;
      estilo |= BS_AUTORADIOBUTTON;
      break;
    case Tipo::CaixaTexto:
      classe = WC_EDITW;
      estilo |= ES_AUTOHSCROLL;
      estiloEx = WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES;
      break;
    case Tipo::Botao:
      classe = WC_BUTTONW;
      estilo |= c.padrao ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    case Tipo::Marcacao:
      // The complete merge's box is enabled by the format (rbFormatoClick).
      classe = WC_BUTTONW;
      estilo |= BS_AUTOCHECKBOX | WS_DISABLED;
      break;
    case Tipo::Painel:
      classe = kClassePainel;
      estilo = WS_CLIPCHILDREN;  // hidden until it is opened
      estiloEx = WS_EX_CONTROLPARENT;
      break;
  }
  const RECT caixa = Caixa(c.caixa.esquerda, c.caixa.topo, c.caixa.largura, c.caixa.altura);
  HWND controle = leiaute.Criar(pai, Largo(c.nome).c_str(), classe, Largo(c.texto), estilo, estiloEx, caixa, IdDe(c));
  if (*c.nomeAcessivel) DefinirNomeAcessivel(controle, Largo(c.nomeAcessivel));
  if (c.tipo == Tipo::CaixaTexto) SetWindowSubclass(controle, SubclasseSoltar, 1, 0);
  return controle;
}

void TFormFentravo::AplicarDpi(UINT dpi) {
  dpi_ = dpi;
  SendMessageW(dicas_, TTM_SETMAXTIPWIDTH, 0, Escalar(360, dpi));  // long texts wrap
  formulario_.Posicionar(dpi);
  ajuda_.Posicionar(dpi);
  formulario_.Mover(pnlAjuda_, caixaAjuda_, dpi);
  EscolherFonte();
  imagemAjuda_ = Imagem(IDB_AJUDA_1X, IDB_AJUDA_2X, dpi);
  imagemMorlanis_ = Imagem(IDB_MORLANIS_1X, IDB_MORLANIS_2X, dpi);
  imagemSeta_ = Imagem(IDB_SETA_1X, IDB_SETA_2X, dpi);
  HICON icone = CarregarIcone(false, dpi), pequeno = CarregarIcone(true, dpi);
  SendMessageW(janela_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icone));
  SendMessageW(janela_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(pequeno));
  if (icone_) DestroyIcon(icone_);
  if (iconePequeno_) DestroyIcon(iconePequeno_);
  icone_ = icone;
  iconePequeno_ = pequeno;
  AjustarAltura();
  InvalidateRect(janela_, nullptr, TRUE);
}

void TFormFentravo::EscolherFonte() {
  const std::wstring familia = EscolherFamilia({L"Tahoma"});
  // Tahoma at 8 points is 11 pixels; a font without its metrics may need a pixel less to fit.
  for (int pixels = 11;; --pixels) {
    Fonte fonte = CriarFonte(familia, pixels, dpi_), negrito = CriarFonte(familia, pixels, dpi_, true);
    formulario_.DefinirFonte(fonte.get());
    ajuda_.DefinirFonte(fonte.get());
    for (const wchar_t* nome : {L"Label4", L"Label6"}) {
      SendMessageW(Controle(nome), WM_SETFONT, reinterpret_cast<WPARAM>(negrito.get()), TRUE);
    }
    fonte_ = std::move(fonte);
    negrito_ = std::move(negrito);
    if (pixels == 9 || TextosCortados().empty()) break;
  }
}

void TFormFentravo::AjustarAltura() {
  DefinirTamanhoCliente(janela_, Escalar(kLargura, dpi_), Escalar(ajudaAberta_ ? kAlturaComAjuda : kAltura, dpi_));
}

HWND TFormFentravo::Controle(std::wstring_view nome) const {
  if (HWND controle = formulario_[nome]) return controle;
  return ajuda_[nome];
}

std::vector<std::wstring> TFormFentravo::TextosCortados() const {
  std::vector<std::wstring> cortados;
  for (const Leiaute* leiaute : {&formulario_, &ajuda_}) {
    for (const Leiaute::Controle& c : leiaute->Controles()) {
      if (!TextoCabe(c.janela, dpi_)) cortados.push_back(c.nome);
    }
  }
  return cortados;
}

void TFormFentravo::Mostrar() {
  AjustarAltura();
  ShowWindow(janela_, SW_SHOW);
  UpdateWindow(janela_);
  // On Windows an option button that receives the focus from the keyboard becomes selected; set
  // here, it has to be chosen too.
  CheckRadioButton(janela_, idRbSintegra, idRbSped, idRbSintegra);
  rbFormatoClick();
  SetFocus(Controle(L"rbSintegra"));
}

void TFormFentravo::rbFormatoClick() {
  // The complete merge exists for both formats, once one is chosen.
  EnableWindow(Controle(L"chkCompleto"), Marcado(Controle(L"rbSped")) || Marcado(Controle(L"rbSintegra")));
}

void TFormFentravo::imgAjudaClick() {
  if (ajudaAberta_) return;
  ajudaAberta_ = true;
  focoAntesDaAjuda_ = GetFocus();
  AjustarAltura();
  caixaAjuda_ = Caixa(0, 0, kLargura, kAlturaComAjuda);
  formulario_.Mover(pnlAjuda_, caixaAjuda_, dpi_);
  ShowWindow(pnlAjuda_, SW_SHOW);
  // Hidden behind the panel, the form's controls are out of reach of Tab and of Alt+O.
  for (const Leiaute::Controle& c : formulario_.Controles()) {
    if (c.janela != pnlAjuda_) ShowWindow(c.janela, SW_HIDE);
  }
  SetFocus(Controle(L"btnOK_Ajuda"));
}

void TFormFentravo::btnOK_AjudaClick() {
  if (!ajudaAberta_) return;
  ajudaAberta_ = false;
  for (const Leiaute::Controle& c : formulario_.Controles()) {
    if (c.janela != pnlAjuda_) ShowWindow(c.janela, SW_SHOW);
  }
  if (focoAntesDaAjuda_ && IsWindow(focoAntesDaAjuda_)) SetFocus(focoAntesDaAjuda_);
  ShowWindow(pnlAjuda_, SW_HIDE);
  AjustarAltura();
}

void TFormFentravo::btnOkClick() {
  if (ajudaAberta_) return;
  Pedido pedido;
  pedido.arquivoA = Utf8(TextoDe(Controle(L"edtArquivo1")));
  pedido.arquivoB = Utf8(TextoDe(Controle(L"edtArquivo2")));
  pedido.formato = Marcado(Controle(L"rbSintegra")) ? Formato::Sintegra
                   : Marcado(Controle(L"rbSped"))   ? Formato::Sped
                                                    : Formato::Nenhum;
  pedido.completo = pedido.formato != Formato::Nenhum && Marcado(Controle(L"chkCompleto"));
  sessao_.Ok(pedido);
}

void TFormFentravo::btnSelecionarClick(Origem arquivo) {
  HWND caixa = Controle(arquivo == Origem::Dovrela ? L"edtArquivo1" : L"edtArquivo2");
  if (auto texto = sessao_.Selecionar(arquivo, Utf8(TextoDe(Controle(L"edtArquivo1")))))
    MostrarCaminho(caixa, Largo(*texto));
}

void TFormFentravo::MostrarMensagem(const std::vector<std::string>& paragrafos, TipoMensagem tipo) {
  const std::wstring texto = Largo(TextoDosParagrafos(paragrafos));
  if (tipo == TipoMensagem::Erro) {
    MostrarErro(janela_, texto);
  } else {
    MensagemAlerta(janela_, texto);
  }
}

std::size_t TFormFentravo::Perguntar(const Pergunta& pergunta) {
  std::vector<std::wstring> respostas;
  for (const std::string& resposta : pergunta.respostas) respostas.push_back(Largo(resposta));
  return static_cast<std::size_t>(win32::Perguntar(janela_, Largo(TextoDosParagrafos(pergunta.paragrafos)), respostas));
}

void TFormFentravo::MostrarPedido(const Pedido& pedido) {
  MostrarCaminho(Controle(L"edtArquivo1"), Largo(pedido.arquivoA));
  MostrarCaminho(Controle(L"edtArquivo2"), Largo(pedido.arquivoB));
  SendMessageW(Controle(L"chkCompleto"), BM_SETCHECK, pedido.completo ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TFormFentravo::Focar(Foco foco) {
  SetFocus(Controle(foco == Foco::SeletorA   ? L"btnSelecionar1"
                    : foco == Foco::SeletorB ? L"btnSelecionar2"
                                             : L"btnOk"));
}

void TFormFentravo::HabilitarOk(bool habilitado) { EnableWindow(Controle(L"btnOk"), habilitado); }

std::optional<std::string> TFormFentravo::PedirCaminho(const PedidoCaminho& pedido) {
  const std::optional<std::wstring> caminho =
      PedirArquivo(janela_, pedido.salvar ? PedidoSalvar(Largo(pedido.titulo), Largo(pedido.nome))
                                          : PedidoAbrir(Largo(pedido.titulo), Largo(pedido.nome), Largo(pedido.pasta)));
  if (!caminho) return std::nullopt;
  return Utf8(*caminho);
}

void TFormFentravo::AbrirProgresso(const std::string& texto, std::uint64_t totalBytes) {
  progresso_ = std::make_unique<TFJanelaProgress>(janela_, Largo(texto), totalBytes);
  progresso_->aoCancelar = [this] { sessao_.Cancelar(); };
  progresso_->Mostrar();
}

void TFormFentravo::AtualizarProgresso(const Progresso& progresso) {
  if (progresso_) progresso_->Atualizar(progresso);
}

void TFormFentravo::ProgressoCancelando() {
  if (progresso_) progresso_->Cancelar();
}

void TFormFentravo::FecharProgresso() { progresso_.reset(); }

AposResultado TFormFentravo::MostrarResultado(const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta) {
  return win32::MostrarResultado(janela_, pedido, resultado, oferecerUniaoCompleta);
}

void TFormFentravo::Fechar() {
  if (IsWindow(janela_)) DestroyWindow(janela_);
}

void TFormFentravo::Acordar() { PostMessageW(janelaDoTrabalho_, kMsgSessao, 0, 0); }

void TFormFentravo::Comando(int id) {
  switch (id) {
    case idImgAjuda:
    case idLabel2: imgAjudaClick(); break;
    case idBtnOK_Ajuda: btnOK_AjudaClick(); break;
    case idBtnOk: btnOkClick(); break;
    case idBtnSelecionar1: btnSelecionarClick(Origem::Dovrela); break;
    case idBtnSelecionar2: btnSelecionarClick(Origem::Morlanis); break;
    case idRbSintegra:
    case idRbSped: rbFormatoClick(); break;
  }
}

void TFormFentravo::Desenhar(const DRAWITEMSTRUCT& item) const {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const Imagem* imagem = item.CtlID == idImgAjuda      ? &imagemAjuda_
                         : item.CtlID == idImgMorlanis ? &imagemMorlanis_
                         : item.CtlID == idSeta        ? &imagemSeta_
                                                       : nullptr;
  // Unscaled from the top left corner, clipped to the control.
  if (imagem) imagem->Desenhar(item.hDC, item.rcItem.left, item.rcItem.top);
}

// The help panel passes on what its controls tell it.
LRESULT CALLBACK TFormFentravo::ProcedimentoPainel(HWND janela, UINT mensagem, WPARAM w, LPARAM l) {
  if (mensagem == WM_COMMAND || mensagem == WM_DRAWITEM) return SendMessageW(GetParent(janela), mensagem, w, l);
  return DefWindowProcW(janela, mensagem, w, l);
}

LRESULT TFormFentravo::Tratar(UINT mensagem, WPARAM w, LPARAM l) {
  switch (mensagem) {
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED) Comando(LOWORD(w));  // STN_CLICKED of the pictures is the same code
      return 0;
    case DM_GETDEFID: {
      // Enter presses the focused button, else OK (or the help panel's OK).
      HWND foco = GetFocus();
      const bool botao = foco && IsChild(janela_, foco) &&
                         (SendMessageW(foco, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
      return MAKELRESULT(botao ? GetDlgCtrlID(foco) : ajudaAberta_ ? idBtnOK_Ajuda : idBtnOk, DC_HASDEFID);
    }
    case WM_DRAWITEM: Desenhar(*reinterpret_cast<const DRAWITEMSTRUCT*>(l)); return TRUE;
    case WM_NOTIFY: {
      auto* dica = reinterpret_cast<NMTTDISPINFOW*>(l);
      if (dica->hdr.hwndFrom != dicas_ || dica->hdr.code != TTN_GETDISPINFOW) break;
      textoDaDica_ = TextoDaDica(reinterpret_cast<HWND>(dica->hdr.idFrom));
      dica->lpszText = textoDaDica_.data();
      return 0;
    }
    case WM_SETCURSOR: {
      const auto sobre = reinterpret_cast<HWND>(w);
      if (sobre == Controle(L"imgAjuda") || sobre == Controle(L"Label2")) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649) /* IDC_HAND */));
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      // The focus comes back where it was when the window is activated again.
      if (LOWORD(w) == WA_INACTIVE) {
        HWND foco = GetFocus();
        if (foco && IsChild(janela_, foco)) focoSalvo_ = foco;
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (focoSalvo_ && IsWindow(focoSalvo_) && IsWindowVisible(focoSalvo_) && IsWindowEnabled(focoSalvo_)) {
        SetFocus(focoSalvo_);
      } else if (HWND primeiro = GetNextDlgTabItem(janela_, nullptr, FALSE)) {
        SetFocus(primeiro);
      }
      return 0;
    case WM_CLOSE:
      // Under a box or a dialog the window stays: what opened it still runs. During a run the
      // session stops it and closes the window once the output is as it was.
      if (!DialogoAberto() && sessao_.PedirFechamento()) DestroyWindow(janela_);
      return 0;
    case WM_DPICHANGED: {
      const auto* sugerida = reinterpret_cast<const RECT*>(l);
      SetWindowPos(janela_, nullptr, sugerida->left, sugerida->top, sugerida->right - sugerida->left,
                   sugerida->bottom - sugerida->top, SWP_NOZORDER | SWP_NOACTIVATE);
      AplicarDpi(LOWORD(w));
      return 0;
    }
    case kMsgSessao: sessao_.Atender(); return 0;
    case WM_NCDESTROY: {
      HWND janela = std::exchange(janela_, nullptr);
      EsquecerDialogo(janela);
      SetWindowLongPtrW(janela, GWLP_USERDATA, 0);
      const LRESULT r = DefWindowProcW(janela, mensagem, w, l);
      if (aoFechar) aoFechar();
      return r;
    }
  }
  return DefWindowProcW(janela_, mensagem, w, l);
}

}  // namespace fentravo::win32
