// The smoke test of the real program: starts fentravo.exe as a user would, drives it from outside
// through the real dialogs, makes a whole SPED merge, then the complete merge of the same files
// from its result, and takes the screenshots of the documentation on the way (main window, help
// panel, a message box, the two result windows).
//
//   fentravo-capturas FENTRAVO_EXE PASTA_CAPTURAS ARQUIVO_A ARQUIVO_B SAIDA
//
// Exit 0 when the program showed every window, wrote SAIDA and ended by itself with code 0.

#include <windows.h>

#include <initguid.h>
#include <wincodec.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

DWORD processo = 0;

void Falhar(const std::wstring& motivo) {
  std::fwprintf(stderr, L"fentravo-capturas: %ls\n", motivo.c_str());
  std::fflush(stderr);
  ExitProcess(1);
}

// Waits for a condition of the other program's windows, without asserting anything about time.
template <class Condicao>
auto Esperar(const wchar_t* oque, Condicao condicao, int segundos = 30) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  while (std::chrono::steady_clock::now() < limite) {
    if (auto achado = condicao()) return achado;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Falhar(std::wstring(L"não apareceu: ") + oque);
  return decltype(condicao())();
}

std::wstring Classe(HWND janela) {
  wchar_t nome[128] = {};
  GetClassNameW(janela, nome, 128);
  return nome;
}

std::wstring Texto(HWND janela) {
  wchar_t texto[1024] = {};
  // Cross-process WM_GETTEXT is marshalled by Windows.
  SendMessageTimeoutW(janela, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(texto), SMTO_ABORTIFHUNG, 5000, nullptr);
  return texto;
}

// A visible top-level window of the program, of a class (or any class when empty).
HWND JanelaDoPrograma(const std::wstring& classe) {
  struct Busca {
    std::wstring classe;
    HWND achada = nullptr;
  } busca{classe};
  EnumWindows(
      [](HWND janela, LPARAM dado) -> BOOL {
        auto* b = reinterpret_cast<Busca*>(dado);
        DWORD dono = 0;
        GetWindowThreadProcessId(janela, &dono);
        if (dono != processo || !IsWindowVisible(janela) || (!b->classe.empty() && Classe(janela) != b->classe))
          return TRUE;
        b->achada = janela;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&busca));
  return busca.achada;
}

// A visible child control of a class whose text is `texto`.
HWND Filho(HWND pai, const std::wstring& classe, const std::wstring& texto) {
  struct Busca {
    std::wstring classe, texto;
    HWND achado = nullptr;
  } busca{classe, texto};
  EnumChildWindows(
      pai,
      [](HWND janela, LPARAM dado) -> BOOL {
        auto* b = reinterpret_cast<Busca*>(dado);
        if (!IsWindowVisible(janela) || _wcsicmp(Classe(janela).c_str(), b->classe.c_str()) != 0 || Texto(janela) != b->texto)
          return TRUE;
        b->achado = janela;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&busca));
  return busca.achado;
}

// A click where the user would click: at a point of the window's client area.
void ClicarEm(HWND janela, POINT ponto) {
  ClientToScreen(janela, &ponto);
  HWND alvo = WindowFromPoint(ponto);
  ScreenToClient(alvo, &ponto);
  PostMessageW(alvo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ponto.x, ponto.y));
  PostMessageW(alvo, WM_LBUTTONUP, 0, MAKELPARAM(ponto.x, ponto.y));
}

void Pressionar(HWND botao) { PostMessageW(botao, BM_CLICK, 0, 0); }

// A file dialog of the program: the name typed into its name box, then its default button.
void ResponderDialogoDeArquivo(const std::wstring& caminho) {
  HWND dialogo = Esperar(L"o diálogo de arquivo", [] { return JanelaDoPrograma(L"#32770"); });
  HWND nome = GetDlgItem(dialogo, 0x47C);        // cmb13, the name box of the common dialogs
  if (!nome) nome = GetDlgItem(dialogo, 0x480);  // edt1 in older layouts
  if (!nome) Falhar(L"o diálogo de arquivo não tem a caixa do nome");
  SendMessageW(nome, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caminho.c_str()));
  PostMessageW(dialogo, WM_COMMAND, IDOK, 0);
  Esperar(L"o fim do diálogo de arquivo", [dialogo] { return !IsWindow(dialogo) || !IsWindowVisible(dialogo); });
}

// What the screen shows of the window, as PNG through WIC.
void Capturar(HWND janela, const std::wstring& arquivo) {
  RedrawWindow(janela, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the other program paints in its own time
  RECT caixa{};
  GetWindowRect(janela, &caixa);
  const int largura = caixa.right - caixa.left, altura = caixa.bottom - caixa.top;
  HDC tela = GetDC(nullptr);
  HDC memoria = CreateCompatibleDC(tela);
  HBITMAP imagem = CreateCompatibleBitmap(tela, largura, altura);
  HGDIOBJ antigo = SelectObject(memoria, imagem);
  BitBlt(memoria, 0, 0, largura, altura, tela, caixa.left, caixa.top, SRCCOPY);
  SelectObject(memoria, antigo);
  DeleteDC(memoria);
  ReleaseDC(nullptr, tela);

  IWICImagingFactory* fabrica = nullptr;
  IWICBitmap* bitmap = nullptr;
  IWICStream* fluxo = nullptr;
  IWICBitmapEncoder* codificador = nullptr;
  IWICBitmapFrameEncode* quadro = nullptr;
  WICPixelFormatGUID formato = GUID_WICPixelFormat24bppBGR;
  const bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IWICImagingFactory, reinterpret_cast<void**>(&fabrica))) &&
                  SUCCEEDED(fabrica->CreateBitmapFromHBITMAP(imagem, nullptr, WICBitmapIgnoreAlpha, &bitmap)) &&
                  SUCCEEDED(fabrica->CreateStream(&fluxo)) &&
                  SUCCEEDED(fluxo->InitializeFromFilename(arquivo.c_str(), GENERIC_WRITE)) &&
                  SUCCEEDED(fabrica->CreateEncoder(GUID_ContainerFormatPng, nullptr, &codificador)) &&
                  SUCCEEDED(codificador->Initialize(fluxo, WICBitmapEncoderNoCache)) &&
                  SUCCEEDED(codificador->CreateNewFrame(&quadro, nullptr)) && SUCCEEDED(quadro->Initialize(nullptr)) &&
                  SUCCEEDED(quadro->SetSize(UINT(largura), UINT(altura))) &&
                  SUCCEEDED(quadro->SetPixelFormat(&formato)) && SUCCEEDED(quadro->WriteSource(bitmap, nullptr)) &&
                  SUCCEEDED(quadro->Commit()) && SUCCEEDED(codificador->Commit());
  for (IUnknown* objeto : std::initializer_list<IUnknown*>{quadro, codificador, fluxo, bitmap, fabrica}) {
    if (objeto) objeto->Release();
  }
  DeleteObject(imagem);
  if (!ok) Falhar(L"não consegui gravar " + arquivo);
  std::wprintf(L"%ls %dx%d\n", arquivo.c_str(), largura, altura);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) {
    std::fwprintf(stderr, L"uso: fentravo-capturas FENTRAVO_EXE PASTA_CAPTURAS ARQUIVO_A ARQUIVO_B SAIDA\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring programa = argv[1], pasta = argv[2], a = argv[3], b = argv[4], saida = argv[5];

  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION info{};
  std::wstring linha = L"\"" + programa + L"\"";
  if (!CreateProcessW(programa.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &info))
    Falhar(L"não consegui iniciar " + programa);
  processo = info.dwProcessId;
  WaitForInputIdle(info.hProcess, 30000);

  HWND form = Esperar(L"a janela principal", [] { return JanelaDoPrograma(L"TFormFentravo"); });
  Capturar(form, pasta + L"\\win32-janela-principal.png");

  // The help panel, opened from the question mark, and closed again.
  ClicarEm(form, {27, 33});
  HWND fecharAjuda = Esperar(L"o painel de ajuda", [form] { return Filho(form, L"Button", L"OK"); });
  Capturar(form, pasta + L"\\win32-janela-ajuda.png");
  Pressionar(fecharAjuda);
  HWND ok = Esperar(L"o formulário de volta", [form] { return Filho(form, L"Button", L"&OK"); });

  // OK with no files: the first of the two messages, in the real message box.
  Pressionar(ok);
  HWND caixa = Esperar(L"a mensagem", [] { return JanelaDoPrograma(L"#32770"); });
  Capturar(caixa, pasta + L"\\win32-mensagem.png");
  for (int i = 0; i < 2; ++i) {
    HWND aberta = Esperar(L"a mensagem", [] { return JanelaDoPrograma(L"#32770"); });
    Pressionar(Esperar(L"o botão OK da mensagem", [aberta] { return Filho(aberta, L"Button", L"OK"); }));
    Esperar(L"o fim da mensagem", [aberta] { return !IsWindow(aberta) || !IsWindowVisible(aberta); });
  }

  // A whole SPED merge through the real dialogs.
  std::vector<HWND> seletores;
  EnumChildWindows(
      form,
      [](HWND janela, LPARAM dado) -> BOOL {
        if (Texto(janela) == L"...") reinterpret_cast<std::vector<HWND>*>(dado)->push_back(janela);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seletores));
  if (seletores.size() != 2) Falhar(L"não achei os dois botões \"...\"");
  Pressionar(seletores[0]);
  ResponderDialogoDeArquivo(a);
  Pressionar(seletores[1]);
  ResponderDialogoDeArquivo(b);
  Pressionar(Esperar(L"a opção SPED Fiscal", [form] { return Filho(form, L"Button", L"SPED Fiscal"); }));
  Pressionar(ok);
  ResponderDialogoDeArquivo(saida);

  HWND resultado = Esperar(
      L"a janela do resultado", [] { return JanelaDoPrograma(L"TFJanelaResultado"); }, 120);
  Capturar(resultado, pasta + L"\\win32-resultado.png");
  // The validator would refuse the default merge of the example pair: the same files again, with
  // the complete merge, into the same file.
  Pressionar(Esperar(L"o botão da união completa",
                     [resultado] { return Filho(resultado, L"Button", L"Unir de novo com a &união completa"); }));
  Esperar(L"o fim do primeiro resultado", [resultado] { return !IsWindow(resultado) || !IsWindowVisible(resultado); });
  resultado = Esperar(
      L"a janela do resultado da união completa", [] { return JanelaDoPrograma(L"TFJanelaResultado"); }, 120);
  Capturar(resultado, pasta + L"\\win32-resultado-completa.png");
  Pressionar(Esperar(L"o botão Fechar", [resultado] { return Filho(resultado, L"Button", L"&Fechar"); }));

  if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0)
    Falhar(L"o programa não terminou ao fechar o resultado");
  DWORD codigo = 1;
  GetExitCodeProcess(info.hProcess, &codigo);
  if (codigo != 0) Falhar(L"o programa terminou com o código " + std::to_wstring(codigo));
  if (GetFileAttributesW(saida.c_str()) == INVALID_FILE_ATTRIBUTES) Falhar(L"o arquivo unificado não foi gravado");
  std::wprintf(L"fentravo-capturas: a janela abriu, uniu e fechou; capturas em %ls\n", pasta.c_str());
  return 0;
}
