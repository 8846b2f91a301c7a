#include "app/win32/dialogos.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include "app/win32/texto_largo.h"

namespace fentravo::win32 {

namespace {

GanchosDialogos* ganchos = nullptr;
int abertos = 0;

// Counts the box as open while it is.
struct Aberto {
  Aberto() { ++abertos; }
  ~Aberto() { --abertos; }
  Aberto(const Aberto&) = delete;
  Aberto& operator=(const Aberto&) = delete;
};

const wchar_t* Titulo(TipoCaixa tipo) {
  switch (tipo) {
    case TipoCaixa::Informacao: return L"Informação";
    case TipoCaixa::Pergunta: return L"Confirmação";
    case TipoCaixa::Erro: break;
  }
  return L"Fentravo";
}

// A task dialog rather than MessageBox: its buttons can be named, so that they read OK, Sim and
// Não on a Windows in any language. The index of the answer chosen; 0 for a box with OK alone.
int MostrarCaixa(HWND dono, TipoCaixa tipo, const std::wstring& texto, const std::vector<std::wstring>& respostas = {}) {
  const std::wstring conteudo = TrocarQuebras(texto, L"\n");
  const bool pergunta = tipo == TipoCaixa::Pergunta && !respostas.empty();
  const int padrao = pergunta ? static_cast<int>(respostas.size()) - 1 : 0;
  if (ganchos) {
    Aberto aberto;
    const int escolha = ganchos->mensagem ? ganchos->mensagem(CaixaMostrada{tipo, Titulo(tipo), conteudo, respostas})
                                          : padrao;
    return escolha >= 0 && escolha <= padrao ? escolha : padrao;
  }
  // The answers' ids are 100 on, in their order.
  constexpr int kPrimeiraResposta = 100;
  std::vector<TASKDIALOG_BUTTON> botoes;
  if (pergunta) {
    for (std::size_t i = 0; i < respostas.size(); ++i)
      botoes.push_back({kPrimeiraResposta + static_cast<int>(i), respostas[i].c_str()});
  } else {
    botoes.push_back({IDOK, L"OK"});
  }
  TASKDIALOGCONFIG configuracao{};
  configuracao.cbSize = sizeof configuracao;
  configuracao.hwndParent = dono;
  configuracao.hInstance = GetModuleHandleW(nullptr);
  configuracao.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;  // Esc and the close button: OK, or the last answer
  configuracao.pszWindowTitle = Titulo(tipo);
  configuracao.pszContent = conteudo.c_str();
  configuracao.pButtons = botoes.data();
  configuracao.cButtons = static_cast<UINT>(botoes.size());
  configuracao.nDefaultButton = botoes.back().nButtonID;
  if (pergunta) {
    configuracao.dwFlags |= TDF_USE_HICON_MAIN;
    configuracao.hMainIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32514) /* IDI_QUESTION */);
  } else {
    configuracao.pszMainIcon = tipo == TipoCaixa::Erro ? TD_ERROR_ICON : TD_INFORMATION_ICON;
  }
  Aberto aberto;
  int botao = 0;
  if (FAILED(TaskDialogIndirect(&configuracao, &botao, nullptr, nullptr))) {
    // Only without the common controls 6 that the manifest asks for: a plain box says it anyway,
    // its Yes and No for the first answer and the last.
    const UINT estilo = pergunta ? MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2
                                 : MB_OK | (tipo == TipoCaixa::Erro ? MB_ICONERROR : MB_ICONINFORMATION);
    return MessageBoxW(dono, conteudo.c_str(), Titulo(tipo), estilo) == IDYES ? 0 : padrao;
  }
  const int escolha = botao - kPrimeiraResposta;
  return pergunta && escolha >= 0 && escolha <= padrao ? escolha : padrao;
}

std::wstring NomeDoArquivo(const std::wstring& caminho) {
  const std::size_t barra = caminho.find_last_of(L"\\/");
  return barra == std::wstring::npos ? caminho : caminho.substr(barra + 1);
}

std::optional<std::wstring> DialogoDeArquivo(HWND dono, const PedidoArquivo& pedido) {
  std::wstring filtro;
  for (const FiltroArquivo& f : pedido.filtros) {
    filtro += f.descricao;
    filtro += L'\0';
    filtro += f.padrao;
    filtro += L'\0';
  }
  filtro += L'\0';
  // Room for long paths (\\?\ and the like), not only MAX_PATH.
  std::wstring arquivo(32768, L'\0');
  // With a folder to start in, only the name is preset: a path in the name would open its folder.
  const std::wstring nome = pedido.pasta.empty() ? pedido.nome : NomeDoArquivo(pedido.nome);
  arquivo.replace(0, nome.size(), nome);

  OPENFILENAMEW dados{};
  dados.lStructSize = sizeof dados;
  dados.hwndOwner = dono;
  dados.lpstrFilter = filtro.c_str();
  dados.nFilterIndex = 1;
  dados.lpstrFile = arquivo.data();
  dados.nMaxFile = static_cast<DWORD>(arquivo.size());
  dados.lpstrInitialDir = pedido.pasta.empty() ? nullptr : pedido.pasta.c_str();
  dados.lpstrDefExt = pedido.extensao.empty() ? nullptr : pedido.extensao.c_str();
  dados.lpstrTitle = pedido.titulo.empty() ? nullptr : pedido.titulo.c_str();
  dados.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING | OFN_PATHMUSTEXIST |
                (pedido.salvar ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  Aberto aberto;
  const BOOL escolhido = pedido.salvar ? GetSaveFileNameW(&dados) : GetOpenFileNameW(&dados);
  if (!escolhido) return std::nullopt;
  return std::wstring(arquivo.c_str());
}

}  // namespace

void MensagemAlerta(HWND dono, const std::wstring& sMensagem) { MostrarCaixa(dono, TipoCaixa::Informacao, sMensagem); }

void MostrarErro(HWND dono, const std::wstring& mensagem) { MostrarCaixa(dono, TipoCaixa::Erro, mensagem); }

int Perguntar(HWND dono, const std::wstring& pergunta, const std::vector<std::wstring>& respostas) {
  return MostrarCaixa(dono, TipoCaixa::Pergunta, pergunta, respostas);
}

PedidoArquivo PedidoAbrir(std::wstring titulo, std::wstring nomeAtual, std::wstring pasta) {
  PedidoArquivo pedido;
  pedido.titulo = std::move(titulo);
  pedido.nome = std::move(nomeAtual);
  pedido.pasta = std::move(pasta);
  pedido.filtros = {{L"Arquivos texto (*.txt)", L"*.txt"}, {L"Todos os arquivos (*.*)", L"*.*"}};
  return pedido;
}

PedidoArquivo PedidoSalvar(std::wstring titulo, std::wstring nomeProposto) {
  PedidoArquivo pedido;
  pedido.salvar = true;
  pedido.titulo = std::move(titulo);
  pedido.nome = std::move(nomeProposto);
  pedido.filtros = {{L"Arquivo texto", L"*.txt"}};
  pedido.extensao = L"txt";
  return pedido;
}

std::optional<std::wstring> PedirArquivo(HWND dono, const PedidoArquivo& pedido) {
  if (ganchos) {
    Aberto aberto;
    if (!ganchos->arquivo) return std::nullopt;
    return ganchos->arquivo(pedido);
  }
  return DialogoDeArquivo(dono, pedido);
}

void AbrirPasta(const std::wstring& arquivo) {
  if (ganchos) {
    if (ganchos->pasta) ganchos->pasta(arquivo);
    return;
  }
  if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(arquivo.c_str())) {
    const HRESULT aberto = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
    if (SUCCEEDED(aberto)) return;
  }
  // The file is gone: its folder, if that is still there.
  const std::size_t barra = arquivo.find_last_of(L"\\/");
  if (barra != std::wstring::npos) {
    ShellExecuteW(nullptr, L"open", arquivo.substr(0, barra + 1).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}

bool DialogoAberto() { return abertos > 0; }

void InstalarGanchos(GanchosDialogos* novos) { ganchos = novos; }

GanchosDialogos* GanchosInstalados() { return ganchos; }

}  // namespace fentravo::win32
