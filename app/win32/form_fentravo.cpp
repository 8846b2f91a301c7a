#include "app/win32/form_fentravo.h"

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <utility>

#include "app/win32/acessibilidade.h"
#include "app/win32/dialogos.h"
#include "app/win32/janela_progresso.h"
#include "app/win32/janela_resultado.h"
#include "app/win32/recursos.h"
#include "app/win32/texto_largo.h"

namespace fentravo::win32 {

namespace {

constexpr const wchar_t* kClasse = L"TFormFentravo";
constexpr const wchar_t* kClassePainel = L"TFentravoPainel";
constexpr int kLargura = 415;
constexpr int kAltura = 276;
constexpr int kAlturaComAjuda = 345;

// Posted by the worker thread; the window takes what it left.
constexpr UINT kMsgProgresso = WM_APP + 1;
constexpr UINT kMsgConcluido = WM_APP + 2;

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

bool Marcado(HWND botao) { return SendMessageW(botao, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A path dropped from Explorer on a path box fills it.
LRESULT CALLBACK SubclasseSoltar(HWND caixa, UINT mensagem, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR) {
  if (mensagem == WM_DROPFILES) {
    auto* solto = reinterpret_cast<HDROP>(w);
    const UINT tamanho = DragQueryFileW(solto, 0, nullptr, 0);
    if (tamanho > 0) {
      std::wstring caminho(tamanho + 1, L'\0');
      caminho.resize(DragQueryFileW(solto, 0, caminho.data(), tamanho + 1));
      SetWindowTextW(caixa, caminho.c_str());
    }
    DragFinish(solto);
    return 0;
  }
  if (mensagem == WM_NCDESTROY) RemoveWindowSubclass(caixa, SubclasseSoltar, id);
  return DefSubclassProc(caixa, mensagem, w, l);
}

std::uint64_t TamanhoArquivo(const std::wstring& caminho) {
  WIN32_FILE_ATTRIBUTE_DATA dados{};
  if (caminho.empty() || !GetFileAttributesExW(caminho.c_str(), GetFileExInfoStandard, &dados)) return 0;
  return (std::uint64_t(dados.nFileSizeHigh) << 32) | dados.nFileSizeLow;
}

// The folder of a path typed or chosen, made absolute; empty for an empty path.
std::wstring PastaDe(const std::wstring& caminho) {
  if (caminho.empty()) return {};
  std::wstring completo(32768, L'\0');
  const DWORD tamanho = GetFullPathNameW(caminho.c_str(), static_cast<DWORD>(completo.size()), completo.data(), nullptr);
  if (tamanho == 0 || tamanho >= completo.size()) return {};
  completo.resize(tamanho);
  const std::size_t barra = completo.find_last_of(L"\\/");
  return barra == std::wstring::npos ? std::wstring() : completo.substr(0, barra);
}

}  // namespace

TFormFentravo::TFormFentravo(FuncaoUnir unir) : unir_(std::move(unir)), caixaAjuda_(Caixa(0, 243, 396, 310)) {
  static const bool registradas = [] {
    RegistrarClasse(kClasse, ProcedimentoDe<TFormFentravo>, CarregarIcone(false, 96));
    RegistrarClasse(kClassePainel, ProcedimentoPainel);
    return true;
  }();
  (void)registradas;
  janela_ = CreateWindowExW(0, kClasse, L"Fentravo", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, kLargura, kAltura, nullptr, nullptr, GetModuleHandleW(nullptr),
                            this);
  TratarComoDialogo(janela_);
  CriarControles();
  CriarPainelAjuda();
  AplicarDpi(DpiDe(janela_));
  CentrarNaTela(janela_, nullptr);
}

TFormFentravo::~TFormFentravo() {
  if (trabalho_.joinable()) {
    cancelar_ = true;
    trabalho_.join();
  }
  progresso_.reset();
  aoFechar = nullptr;
  if (IsWindow(janela_)) DestroyWindow(janela_);
  if (icone_) DestroyIcon(icone_);
  if (iconePequeno_) DestroyIcon(iconePequeno_);
}

void TFormFentravo::CriarControles() {
  Leiaute& f = formulario_;
  const HWND j = janela_;
  const DWORD visivel = WS_VISIBLE;
  const DWORD rotulo = WS_VISIBLE | SS_NOPREFIX;

  HWND ajuda = f.Criar(j, L"imgAjuda", WC_STATICW, L"", visivel | SS_OWNERDRAW | SS_NOTIFY, 0, Caixa(10, 12, 34, 43),
                       idImgAjuda);
  DefinirNomeAcessivel(ajuda, L"Requisitos para funcionamento");
  f.Criar(j, L"Label2", WC_STATICW,
          L"A finalidade deste progama é fazer a união de arquivos do Sintegra e SPED Fiscal, gerados exclusivamente "
          L"pelos softwares Dovrela e Morlanis da Tarvino Software.",
          rotulo | SS_LEFT | SS_NOTIFY, 0, Caixa(46, 17, 335, 39), idLabel2);
  f.Criar(j, L"Panel4", WC_STATICW, L"", visivel | SS_ETCHEDHORZ, 0, Caixa(6, 67, 395, 2), idRotulo);
  f.Criar(j, L"Label4", WC_STATICW, L"Fentravo:", rotulo | SS_LEFTNOWORDWRAP, 0, Caixa(16, 81, 79, 13), idRotulo);
  // The two options are one group: Tab stops at the chosen one, the arrows move between them.
  f.Criar(j, L"rbSintegra", WC_BUTTONW, L"Sintegra", visivel | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0,
          Caixa(108, 79, 68, 17), idRbSintegra);
  f.Criar(j, L"rbSped", WC_BUTTONW, L"SPED Fiscal", visivel | BS_AUTORADIOBUTTON, 0, Caixa(182, 79, 86, 17), idRbSped);
  f.Criar(j, L"Label1", WC_STATICW, L"Arquivo gerado no Dovrela:", rotulo | WS_GROUP | SS_LEFTNOWORDWRAP, 0,
          Caixa(112, 116, 201, 13), idRotulo);
  HWND arquivo1 = f.Criar(j, L"edtArquivo1", WC_EDITW, L"", visivel | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, Caixa(112, 132, 256, 21), idEdtArquivo1);
  DefinirNomeAcessivel(arquivo1, L"Arquivo gerado no Dovrela");
  HWND selecionar1 = f.Criar(j, L"btnSelecionar1", WC_BUTTONW, L"...", visivel | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON,
                             0, Caixa(373, 130, 26, 25), idBtnSelecionar1);
  DefinirNomeAcessivel(selecionar1, L"Selecionar o arquivo gerado no Dovrela");
  HWND morlanis = f.Criar(j, L"imgMorlanis", WC_STATICW, L"", visivel | WS_GROUP | SS_OWNERDRAW, 0,
                          Caixa(10, 130, 88, 61), idImgMorlanis);
  DefinirNomeAcessivel(morlanis, L"Dois arquivos unidos em um");
  f.Criar(j, L"Label3", WC_STATICW, L"Arquivo gerado no Morlanis:", rotulo | SS_LEFTNOWORDWRAP, 0,
          Caixa(112, 161, 148, 13), idRotulo);
  HWND arquivo2 = f.Criar(j, L"edtArquivo2", WC_EDITW, L"", visivel | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, Caixa(112, 175, 256, 21), idEdtArquivo2);
  DefinirNomeAcessivel(arquivo2, L"Arquivo gerado no Morlanis");
  HWND selecionar2 = f.Criar(j, L"btnSelecionar2", WC_BUTTONW, L"...", visivel | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON,
                             0, Caixa(373, 173, 26, 25), idBtnSelecionar2);
  DefinirNomeAcessivel(selecionar2, L"Selecionar o arquivo gerado no Morlanis");
  f.Criar(j, L"chkCompleto", WC_BUTTONW, L"União completa (todos os registros)",
          visivel | WS_GROUP | WS_TABSTOP | WS_DISABLED | BS_AUTOCHECKBOX, 0, Caixa(112, 200, 256, 17), idChkCompleto);
  f.Criar(j, L"btnOk", WC_BUTTONW, L"&OK", visivel | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, Caixa(169, 222, 75, 25),
          idBtnOk);

  for (HWND caixa : {arquivo1, arquivo2}) SetWindowSubclass(caixa, SubclasseSoltar, 1, 0);
}

void TFormFentravo::CriarPainelAjuda() {
  // The panel holds its controls, so that their boxes are the panel's as designed.
  pnlAjuda_ = formulario_.Criar(janela_, L"pnlAjuda", kClassePainel, L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                                caixaAjuda_, idPnlAjuda);
  Leiaute& a = ajuda_;
  const HWND p = pnlAjuda_;
  const DWORD rotulo = WS_VISIBLE | SS_NOPREFIX;
  a.Criar(p, L"Label6", WC_STATICW, L"Requisitos para funcionamento", rotulo | SS_LEFTNOWORDWRAP, 0,
          Caixa(118, 14, 176, 13), idRotulo);
  struct Item {
    const wchar_t* imagem;
    RECT caixaImagem;
    const wchar_t* rotulo;
    RECT caixaRotulo;
    const wchar_t* texto;
  };
  const Item itens[] = {
      {L"Image1", Caixa(9, 48, 18, 19), L"Label7", Caixa(34, 38, 352, 39),
       L"Ao converter a base de dados do Dovrela manter o código dos produtos (Tabela Estoque). Essa opção está "
       L"disponível no conversor de dados."},
      {L"Image2", Caixa(9, 97, 18, 19), L"Label8", Caixa(34, 86, 352, 39),
       L"Gerar o arquivo (Sintegra ou SPED Fiscal), no Dovrela e no Morlanis com o período completo (primeiro até "
       L"último dia do mês). Selecionar as mesmas opções para geração dos dois arquivos."},
      {L"Image3", Caixa(9, 141, 18, 19), L"Label9", Caixa(34, 136, 352, 26),
       L"Validar os arquivos individualmente antes de fazer a junção dos mesmos. Evitará  desta forma, erros no "
       L"arquivo unificado."},
      {L"Image4", Caixa(9, 184, 18, 19), L"Label10", Caixa(34, 173, 355, 39),
       L"Após gerar o arquivo unificado, conferir se o arquivo está sendo validado e aceito. Utilizar o programa de "
       L"validação de dados específico a finalidade do arquivo - Sintegra ou SPED Fiscal."},
      {L"Image5", Caixa(9, 237, 18, 19), L"Label11", Caixa(34, 221, 349, 52),
       L"Esse Unificador de Arquivos é para uso exclusivo aos revendedores dos softwares da Tarvino. Com finalidade "
       L"restrita em Fentravo no mês que ocorreu a conversão de dados do Dovrela para o Morlanis, onde os dados se "
       L"encontram dividos nos dois softwares."},
  };
  for (const Item& item : itens) {
    a.Criar(p, item.imagem, WC_STATICW, L"", WS_VISIBLE | SS_OWNERDRAW, 0, item.caixaImagem, idSeta);
    a.Criar(p, item.rotulo, WC_STATICW, item.texto, rotulo | SS_LEFT, 0, item.caixaRotulo, idRotulo);
  }
  a.Criar(p, L"btnOK_Ajuda", WC_BUTTONW, L"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, Caixa(169, 284, 75, 25),
          idBtnOK_Ajuda);
}

void TFormFentravo::AplicarDpi(UINT dpi) {
  dpi_ = dpi;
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

Pedido TFormFentravo::PedidoDosControles() const {
  Pedido pedido;
  pedido.arquivoA = Utf8(TextoDe(Controle(L"edtArquivo1")));
  pedido.arquivoB = Utf8(TextoDe(Controle(L"edtArquivo2")));
  pedido.formato = Marcado(Controle(L"rbSintegra")) ? Formato::Sintegra
                   : Marcado(Controle(L"rbSped"))    ? Formato::Sped
                                                     : Formato::Nenhum;
  pedido.completo = pedido.formato != Formato::Nenhum && Marcado(Controle(L"chkCompleto"));
  return pedido;
}

void TFormFentravo::MostrarMensagens(const Resultado& resultado) {
  for (const fentravo::Mensagem& m : resultado.mensagens) {
    if (m.tipo == TipoMensagem::Erro) {
      MostrarErro(janela_, Largo(m.texto));
    } else {
      MensagemAlerta(janela_, Largo(m.texto));
    }
    if (m.foco == Campo::ArquivoA) SetFocus(Controle(L"btnSelecionar1"));
    if (m.foco == Campo::ArquivoB) SetFocus(Controle(L"btnSelecionar2"));
  }
}

void TFormFentravo::btnOkClick() {
  HWND ok = Controle(L"btnOk");
  if (Unindo() || ajudaAberta_ || !IsWindowEnabled(ok)) return;
  Pedido pedido = PedidoDosControles();
  const Resultado conferido = ConferirEntradas(pedido);
  if (conferido.desfecho != Desfecho::Gerado) {
    MostrarMensagens(conferido);
    return;
  }
  EnableWindow(ok, FALSE);
  const std::optional<std::wstring> caminho = PedirArquivo(janela_, PedidoSalvar(Largo(conferido.nomeProposto)));
  if (!caminho) {
    EnableWindow(ok, TRUE);
    return;
  }
  pedido.saida = Utf8(*caminho);
  Iniciar(pedido);
}

void TFormFentravo::btnSelecionar1Click() {
  if (auto escolhido = PedirArquivo(janela_, PedidoAbrir(ultimoArquivo1_, L""))) ultimoArquivo1_ = *escolhido;
  SetWindowTextW(Controle(L"edtArquivo1"), ultimoArquivo1_.c_str());
}

void TFormFentravo::btnSelecionar2Click() {
  // File B is usually beside file A: the dialog starts in the folder of the first box's file.
  const std::wstring pasta = PastaDe(TextoDe(Controle(L"edtArquivo1")));
  if (auto escolhido = PedirArquivo(janela_, PedidoAbrir(ultimoArquivo2_, pasta))) ultimoArquivo2_ = *escolhido;
  SetWindowTextW(Controle(L"edtArquivo2"), ultimoArquivo2_.c_str());
  SetFocus(Controle(L"btnOk"));
}

void TFormFentravo::Iniciar(const Pedido& pedido) {
  pedido_ = pedido;
  const std::uint64_t total = TamanhoArquivo(Largo(pedido.arquivoA)) + TamanhoArquivo(Largo(pedido.arquivoB));
  cancelar_ = false;
  {
    std::lock_guard trava(mutex_);
    relatoPendente_ = false;
    resultado_.reset();
  }
  progresso_ = std::make_unique<TFJanelaProgress>(janela_, Largo(kTextoProgresso), total);
  progresso_->aoCancelar = [this] { cancelar_ = true; };
  progresso_->Mostrar();

  trabalho_ = std::thread([this, pedido, janela = janela_] {
    Resultado resultado;
    try {
      resultado = unir_(pedido, [this, janela](const Progresso& progresso) {
        // Never waits for the window: the latest report is kept, and one message is posted for
        // however many reports arrive before the window takes it.
        bool postar = false;
        {
          std::lock_guard trava(mutex_);
          ultimoRelato_ = progresso;
          postar = !std::exchange(relatoPendente_, true);
        }
        if (postar) PostMessageW(janela, kMsgProgresso, 0, 0);
        return !cancelar_.load();
      });
    } catch (const std::exception& erro) {
      // The core reports its own failures in the result; anything else still ends the run cleanly.
      resultado = Resultado{};
      resultado.desfecho = Desfecho::Falhou;
      resultado.mensagens.push_back({erro.what(), TipoMensagem::Erro, Campo::Nenhum});
    }
    {
      std::lock_guard trava(mutex_);
      resultado_ = std::move(resultado);
    }
    PostMessageW(janela, kMsgConcluido, 0, 0);
  });
}

void TFormFentravo::Concluir() {
  if (!trabalho_.joinable()) return;
  trabalho_.join();
  progresso_.reset();
  Resultado resultado;
  {
    std::lock_guard trava(mutex_);
    resultado = std::move(*resultado_);
    resultado_.reset();
  }
  if (fecharAoConcluir_) {
    DestroyWindow(janela_);
    return;
  }
  if (resultado.desfecho == Desfecho::Gerado) {
    resultadoAberto_ = true;
    MostrarResultado(janela_, pedido_, resultado);
    resultadoAberto_ = false;
    DestroyWindow(janela_);  // the program ends with its one merge
    return;
  }
  if (resultado.erro && resultado.erro->podeForcar) {
    if (Perguntar(janela_, Largo(resultado.erro->mensagem) + L"\r\r" + Largo(kPerguntaForcar))) {
      Pedido pedido = pedido_;
      pedido.forcar = true;
      Iniciar(pedido);
      return;
    }
  } else {
    MostrarMensagens(resultado);
  }
  EnableWindow(Controle(L"btnOk"), TRUE);
}

void TFormFentravo::Comando(int id) {
  switch (id) {
    case idImgAjuda:
    case idLabel2:
      imgAjudaClick();
      break;
    case idBtnOK_Ajuda:
      btnOK_AjudaClick();
      break;
    case idBtnOk:
      btnOkClick();
      break;
    // Not during a run: a dialog opened then would still be open when the run's result arrives.
    case idBtnSelecionar1:
      if (!Unindo()) btnSelecionar1Click();
      break;
    case idBtnSelecionar2:
      if (!Unindo()) btnSelecionar2Click();
      break;
    case idRbSintegra:
    case idRbSped:
      rbFormatoClick();
      break;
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
    case WM_DRAWITEM:
      Desenhar(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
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
      // Under a box or a dialog the window stays: what opened it still runs.
      if (DialogoAberto() || resultadoAberto_) return 0;
      if (Unindo()) {
        // The run is stopped; the window closes once the output is as it was.
        fecharAoConcluir_ = true;
        if (progresso_) progresso_->Cancelar();
        cancelar_ = true;
        return 0;
      }
      DestroyWindow(janela_);
      return 0;
    case WM_DPICHANGED: {
      const auto* sugerida = reinterpret_cast<const RECT*>(l);
      SetWindowPos(janela_, nullptr, sugerida->left, sugerida->top, sugerida->right - sugerida->left,
                   sugerida->bottom - sugerida->top, SWP_NOZORDER | SWP_NOACTIVATE);
      AplicarDpi(LOWORD(w));
      return 0;
    }
    case kMsgProgresso: {
      Progresso relato;
      {
        std::lock_guard trava(mutex_);
        relato = ultimoRelato_;
        relatoPendente_ = false;
      }
      if (progresso_) progresso_->Atualizar(relato);
      return 0;
    }
    case kMsgConcluido:
      Concluir();
      return 0;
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
