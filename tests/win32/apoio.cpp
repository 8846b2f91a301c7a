/*
 * Support for the Win32 window tests. GanchosGravados installs dialog hooks that record each
 * request and answer it from queues the test fills beforehand. Pasta makes one temporary folder
 * per instance and deletes it when destroyed. Bombear and Esperar pump this thread's messages, and
 * Clicar and Teclar feed input through the same queue a user's input would take. The remaining
 * helpers read focus, geometry, check state and accessible names from live windows.
 */
#include "apoio.h"

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace fentravo::win32::teste {

GanchosGravados::GanchosGravados() {
  // The observer runs before the answer is taken, so it sees the window as the dialog found it; an
  // empty queue yields nullopt, which the window treats as a cancel.
  ganchos_.arquivo = [this](const PedidoArquivo& pedido) -> std::optional<std::wstring> {
    pedidos.push_back(pedido);
    if (aoPedirArquivo) aoPedirArquivo(pedido);
    std::optional<std::wstring> resposta;
    if (!respostas.empty()) {
      // Swapping moves the front answer out before it is popped, without copying the string.
      resposta.swap(respostas.front());
      respostas.pop_front();
    }
    return resposta;
  };
  ganchos_.mensagem = [this](const CaixaMostrada& mensagem) {
    mensagens.push_back(mensagem);
    if (aoMostrarMensagem) aoMostrarMensagem(mensagem);
    if (mensagem.tipo != TipoCaixa::Pergunta || respostasPergunta.empty()) return -1;  // the default
    // A caption the box does not offer fails the test but is still consumed. The index is its
    // position, so "&Não" among {"&Sim", "&Não"} returns 1.
    const auto achada = std::find(mensagem.respostas.begin(), mensagem.respostas.end(), respostasPergunta.front());
    EXPECT_NE(achada, mensagem.respostas.end()) << Utf8(respostasPergunta.front());
    respostasPergunta.pop_front();
    return achada == mensagem.respostas.end() ? -1 : static_cast<int>(achada - mensagem.respostas.begin());
  };
  ganchos_.janela = [this](HWND janela) {
    ++janelasMostradas;
    if (aoMostrarJanela) aoMostrarJanela(janela);
  };
  ganchos_.pasta = [this](const std::wstring& arquivo) { pastasAbertas.push_back(arquivo); };
  // Installed only once all four hooks are set; the lambdas capture this, which is why copying is
  // deleted and the destructor uninstalls them.
  InstalarGanchos(&ganchos_);
}

std::vector<std::wstring> GanchosGravados::Textos() const {
  std::vector<std::wstring> textos;
  for (const CaixaMostrada& m : mensagens) textos.push_back(m.texto);
  return textos;
}

Pasta::Pasta() {
  // Process id plus this counter keeps folders apart, e.g. the second Pasta of process 1234 ends
  // in "1234-2".
  static std::atomic<int> contador{0};
  wchar_t temporaria[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temporaria);
  caminho_ = std::wstring(temporaria) + L"Fentravo teste ação " + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++contador);
  std::filesystem::create_directories(caminho_);
}

Pasta::~Pasta() {
  std::error_code ignorado;
  // The error_code overload keeps the destructor from throwing when a file is still open.
  std::filesystem::remove_all(caminho_, ignorado);
}

std::wstring Pasta::Gravar(const std::wstring& nome, const std::vector<std::string>& linhas) const {
  std::string conteudo;
  for (const std::string& linha : linhas) conteudo += linha + "\r\n";
  return GravarBytes(nome, conteudo);
}

std::wstring Pasta::GravarBytes(const std::wstring& nome, const std::string& bytes) const {
  const std::wstring caminho = Caminho(nome);
  // Binary mode writes CR LF exactly as given, with no newline translation.
  std::ofstream arquivo(std::filesystem::path(caminho), std::ios::binary);
  arquivo << bytes;
  // A failed write is only reported; the path is still returned.
  if (!arquivo.flush()) ADD_FAILURE() << "cannot write " << Utf8(caminho);
  return caminho;
}

std::string Pasta::Ler(const std::wstring& nome) const {
  std::ifstream arquivo(std::filesystem::path(Caminho(nome)), std::ios::binary);
  // Reads the whole file; a missing file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(arquivo), {});
}

std::wstring Pasta::Caminho(const std::wstring& nome) const { return caminho_ + L"\\" + nome; }

std::vector<std::wstring> Pasta::Arquivos() const {
  std::vector<std::wstring> nomes;
  for (const auto& item : std::filesystem::directory_iterator(caminho_))
    nomes.push_back(item.path().filename().wstring());
  // Directory order is unspecified, so sorting makes comparisons stable.
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

void Bombear() {
  MSG mensagem;
  // A WM_QUIT is not ours to act on here: the window under test does not end the test program.
  while (PeekMessageW(&mensagem, nullptr, 0, 0, PM_REMOVE)) {
    if (mensagem.message != WM_QUIT) ProcessarMensagem(mensagem);
  }
}

bool Esperar(const std::function<bool()>& condicao, int limiteMs) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
  for (;;) {
    Bombear();
    if (condicao()) return true;
    // Pumping and the check come first, so a condition that turns true at the deadline still
    // counts.
    if (std::chrono::steady_clock::now() > limite) return false;
    // Sleeps up to 10 ms or until input arrives, so the loop neither spins nor stalls.
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

bool Clicar(HWND controle) {
  RECT caixa{};
  GetClientRect(controle, &caixa);
  // Centre in client coordinates, e.g. a 75x25 button gives (37, 12).
  POINT ponto{caixa.right / 2, caixa.bottom / 2};
  ClientToScreen(controle, &ponto);
  // Windows gives no mouse input to a hidden or disabled window, and the click goes to whatever
  // window is on top at that point.
  if (WindowFromPoint(ponto) != controle) return false;
  // A disabled ancestor also blocks mouse input, so every parent is checked.
  for (HWND w = controle; w; w = GetParent(w)) {
    if (!IsWindowEnabled(w)) return false;
  }
  // The posted button messages take client coordinates in lParam.
  ScreenToClient(controle, &ponto);
  PostMessageW(controle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ponto.x, ponto.y));
  PostMessageW(controle, WM_LBUTTONUP, 0, MAKELPARAM(ponto.x, ponto.y));
  Bombear();
  return true;
}

void Teclar(std::initializer_list<WORD> teclas) {
  std::vector<INPUT> entradas;
  for (WORD tecla : teclas) {
    INPUT e{};
    e.type = INPUT_KEYBOARD;
    e.ki.wVk = tecla;
    entradas.push_back(e);
  }
  // Releases go in reverse: {VK_MENU, 'O'} gives Alt down, O down, O up, Alt up.
  for (auto i = teclas.end(); i != teclas.begin();) {
    INPUT e{};
    e.type = INPUT_KEYBOARD;
    e.ki.wVk = *--i;
    e.ki.dwFlags = KEYEVENTF_KEYUP;
    entradas.push_back(e);
  }
  HWND foco = GetFocus();
  // SendInput reaches the foreground window, so the focus's top-level window is raised first.
  if (foco) SetForegroundWindow(GetAncestor(foco, GA_ROOT));
  SendInput(static_cast<UINT>(entradas.size()), entradas.data(), sizeof(INPUT));
  // Input comes after posted messages: the loop runs until the queue holds no more of it.
  for (int vezes = 0; vezes < 20; ++vezes) {
    Bombear();
    // Pumps at least three times and at most 20, sleeping 5 ms between rounds.
    if ((HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT) == 0 && vezes >= 2) break;
    Sleep(5);
  }
}

std::wstring NomeDoFoco(const TFormFentravo& form) {
  static const wchar_t* const nomes[] = {L"imgAjuda",    L"Label2",         L"rbSintegra",  L"rbSped",
                                         L"edtArquivo1", L"btnSelecionar1", L"edtArquivo2", L"btnSelecionar2",
                                         L"chkCompleto", L"btnOk",          L"pnlAjuda",    L"btnOK_Ajuda"};
  HWND foco = GetFocus();
  for (const wchar_t* nome : nomes) {
    if (form.Controle(nome) == foco) return nome;
  }
  // When the form itself has the focus, its own name is returned.
  return foco == form.Janela() ? L"FormFentravo" : L"";
}

RECT CaixaNoPai(HWND controle) {
  RECT caixa{};
  GetWindowRect(controle, &caixa);
  // The RECT's two corners are mapped as two POINTs into the parent's client area.
  MapWindowPoints(nullptr, GetParent(controle), reinterpret_cast<POINT*>(&caixa), 2);
  // right and bottom carry width and height.
  return {caixa.left, caixa.top, caixa.right - caixa.left, caixa.bottom - caixa.top};
}

SIZE TamanhoCliente(HWND janela) {
  RECT caixa{};
  GetClientRect(janela, &caixa);
  return {caixa.right, caixa.bottom};
}

std::wstring NomeAcessivel(HWND controle) {
  IAccessible* acessivel = nullptr;
  if (FAILED(AccessibleObjectFromWindow(controle, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&acessivel))))
    return L"(sem objeto acessível)";
  VARIANT proprio{};
  proprio.vt = VT_I4;
  proprio.lVal = CHILDID_SELF;
  BSTR nome = nullptr;
  // A successful call may still give a null name; freeing a null BSTR does nothing.
  std::wstring resultado = SUCCEEDED(acessivel->get_accName(proprio, &nome)) && nome ? nome : L"";
  SysFreeString(nome);
  acessivel->Release();
  return resultado;
}

bool Marcado(HWND botao) { return SendMessageW(botao, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::string Registro(const std::string& campos) {
  // Longer input is cut to 126 characters, shorter is blank-filled: 49 characters get 77 blanks.
  std::string linha = campos.substr(0, 126);
  linha.resize(126, ' ');
  return linha;
}

}  // namespace fentravo::win32::teste
