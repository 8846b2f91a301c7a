// The real boxes and file dialogs, without hooks, answered from inside their own message loop as a
// person would: their titles, texts and buttons in Portuguese, the filters, the default extension,
// and wide paths both ways. A timer that finds nothing to answer closes whatever is open, so that
// no dialog is ever left waiting.

#include "apoio.h"

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>


using namespace fentravo;
using namespace fentravo::win32;
using namespace fentravo::win32::teste;

namespace {

std::wstring Classe(HWND janela) {
  wchar_t nome[64] = {};
  GetClassNameW(janela, nome, 64);
  return nome;
}

std::vector<HWND> Filhos(HWND janela, const wchar_t* classe) {
  struct Busca {
    const wchar_t* classe;
    std::vector<HWND> achados;
  } busca{classe, {}};
  EnumChildWindows(
      janela,
      [](HWND filho, LPARAM dado) -> BOOL {
        auto* b = reinterpret_cast<Busca*>(dado);
        if (_wcsicmp(Classe(filho).c_str(), b->classe) == 0 && IsWindowVisible(filho)) b->achados.push_back(filho);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&busca));
  return busca.achados;
}

std::vector<std::wstring> Textos(const std::vector<HWND>& janelas) {
  std::vector<std::wstring> textos;
  for (HWND j : janelas) textos.push_back(TextoDe(j));
  return textos;
}

// Acts on the first dialog of this thread that opens, from a timer of its own loop; on a second
// one, opened over it, with `seguinte` when given.
class Respondedor {
 public:
  explicit Respondedor(std::function<void(HWND)> acao, std::function<void(HWND)> seguinte = {})
      : acao_(std::move(acao)), seguinte_(std::move(seguinte)) {
    atual_ = this;
    relogio_ = SetTimer(nullptr, 0, 50, Tique);
  }
  ~Respondedor() {
    KillTimer(nullptr, relogio_);
    atual_ = nullptr;
  }
  Respondedor(const Respondedor&) = delete;
  Respondedor& operator=(const Respondedor&) = delete;

 private:
  static void CALLBACK Tique(HWND, UINT, UINT_PTR, DWORD) {
    Respondedor* eu = atual_;
    if (!eu) return;
    HWND dialogo = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND janela, LPARAM dado) -> BOOL {
          if (IsWindowVisible(janela) && Classe(janela) == L"#32770") {
            *reinterpret_cast<HWND*>(dado) = janela;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogo));
    if (!dialogo) return;
    if (++eu->vezes_ == 1) {
      eu->primeiro_ = dialogo;
      eu->acao_(dialogo);
    } else if (dialogo != eu->primeiro_ && eu->seguinte_) {
      eu->vezes_ = 1;
      eu->primeiro_ = dialogo;
      std::exchange(eu->seguinte_, nullptr)(dialogo);
    } else if (eu->vezes_ > 40) {
      PostMessageW(dialogo, WM_CLOSE, 0, 0);  // the answer did not close it: never wait
    }
  }

  static inline Respondedor* atual_ = nullptr;
  std::function<void(HWND)> acao_, seguinte_;
  HWND primeiro_ = nullptr;
  UINT_PTR relogio_ = 0;
  int vezes_ = 0;
};

// The button of a box by its caption, pressed.
void Pressionar(HWND caixa, const std::wstring& texto) {
  for (HWND botao : Filhos(caixa, L"Button")) {
    if (TextoDe(botao) == texto) {
      SendMessageW(botao, BM_CLICK, 0, 0);
      return;
    }
  }
  ADD_FAILURE() << "no button " << Utf8(texto);
}

struct CaixaVista {
  std::wstring titulo;
  std::vector<std::wstring> botoes;
  std::wstring texto;  // every static text of the box, joined
};

CaixaVista Ver(HWND caixa) {
  CaixaVista vista{TextoDe(caixa), Textos(Filhos(caixa, L"Button")), {}};
  for (const std::wstring& t : Textos(Filhos(caixa, L"Static"))) vista.texto += t;
  return vista;
}

}  // namespace

TEST(DialogosReais, CaixasDeMensagem) {
  struct Linha {
    const char* caso;
    std::function<int()> mostrar;
    const wchar_t* titulo;
    std::vector<std::wstring> botoes;
    const wchar_t* resposta;  // the button pressed
    int esperado;
  };
  const std::vector<std::wstring> simNao = {L"&Sim", L"&Não"};
  const std::vector<std::wstring> tres = {L"&Sim", L"&Trocar os arquivos e unir", L"&Não"};
  const Linha linhas[] = {
      {"information",
       [] {
         MensagemAlerta(nullptr, L"Arquivo gerado.\n\nAtenção: H005");
         return 0;
       },
       L"Informação",
       {L"OK"},
       L"OK",
       0},
      {"error",
       [] {
         MostrarErro(nullptr, L"Arquivo gerado.\n\nAtenção: H005");
         return 0;
       },
       L"Fentravo",
       {L"OK"},
       L"OK",
       0},
      {"question, Sim", [&] { return Perguntar(nullptr, L"Arquivo gerado.\n\nAtenção: H005", simNao); }, L"Confirmação",
       simNao, L"&Sim", 0},
      {"question, Não", [&] { return Perguntar(nullptr, L"Arquivo gerado.\n\nAtenção: H005", simNao); }, L"Confirmação",
       simNao, L"&Não", 1},
      {"three answers, the middle one", [&] { return Perguntar(nullptr, L"Arquivo gerado.\n\nAtenção: H005", tres); },
       L"Confirmação", tres, L"&Trocar os arquivos e unir", 1},
  };
  for (const Linha& l : linhas) {
    SCOPED_TRACE(l.caso);
    CaixaVista vista;
    int resposta = -1;
    {
      Respondedor r([&](HWND caixa) {
        vista = Ver(caixa);
        Pressionar(caixa, l.resposta);
      });
      resposta = l.mostrar();
    }
    EXPECT_EQ(vista.titulo, l.titulo);
    EXPECT_EQ(vista.botoes, l.botoes);
    EXPECT_NE(vista.texto.find(L"Arquivo gerado.\n\nAtenção: H005"), std::wstring::npos) << Utf8(vista.texto);
    EXPECT_EQ(resposta, l.esperado);
  }
}

// The last answer, Não, is the default of the question: Enter answers it, and so does the close
// button.
TEST(DialogosReais, PerguntaPorPadraoNao) {
  for (const UINT mensagem : {UINT(WM_KEYDOWN), UINT(WM_CLOSE)}) {
    SCOPED_TRACE(mensagem);
    int resposta = -1;
    {
      Respondedor r([mensagem](HWND caixa) {
        if (mensagem == WM_KEYDOWN) {
          SetForegroundWindow(caixa);
          Teclar({VK_RETURN});
        } else {
          PostMessageW(caixa, WM_CLOSE, 0, 0);
        }
      });
      resposta = Perguntar(nullptr, L"Unir?", {L"&Sim", L"&Trocar", L"&Não"});
    }
    EXPECT_EQ(resposta, 2);
  }
}

TEST(DialogosReais, ArquivosComAcentos) {
  Pasta pasta;
  const std::wstring existente = pasta.Gravar(L"Março ção.txt", {"x"});
  struct Linha {
    const char* caso;
    PedidoArquivo pedido;
    std::wstring digitado;  // into the name box; empty: the dialog is cancelled
    std::vector<std::wstring> filtros;
    std::optional<std::wstring> esperado;
    bool substituir = false;  // asked before an existing file is replaced
  };
  const Linha linhas[] = {
      {"open",
       PedidoAbrir(L"Selecione o arquivo gerado no Dovrela", L"", pasta.Raiz()),
       L"Março ção.txt",
       {L"Arquivos texto (*.txt)", L"Todos os arquivos (*.*)"},
       existente},
      {"open, cancelled",
       PedidoAbrir(L"Selecione o arquivo gerado no Morlanis", existente, L""),
       L"",
       {L"Arquivos texto (*.txt)", L"Todos os arquivos (*.*)"},
       std::nullopt},
      {"save, extension added",
       PedidoSalvar(L"Salvar o arquivo unificado", L"Sped_Unificado.txt"),
       pasta.Caminho(L"unido ação"),
       {L"Arquivo texto"},
       pasta.Caminho(L"unido ação.txt")},
      {"save over an existing file, asked first",
       PedidoSalvar(L"Salvar o arquivo unificado", L"Sped_Unificado.txt"),
       existente,
       {L"Arquivo texto"},
       existente,
       true},
  };
  for (const Linha& l : linhas) {
    SCOPED_TRACE(l.caso);
    std::vector<std::wstring> filtros;
    std::wstring preenchido, titulo;
    std::optional<std::wstring> escolhido;
    bool perguntou = false;
    {
      Respondedor r(
          [&](HWND dialogo) {
            titulo = TextoDe(dialogo);
            HWND tipos = GetDlgItem(dialogo, 0x470);  // cmb1, the file types
            for (int i = 0; i < static_cast<int>(SendMessageW(tipos, CB_GETCOUNT, 0, 0)); ++i) {
              wchar_t texto[128] = {};
              SendMessageW(tipos, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(texto));
              filtros.emplace_back(texto);
            }
            HWND nome = GetDlgItem(dialogo, 0x47C);  // cmb13, the name box
            if (!nome) nome = GetDlgItem(dialogo, 0x480);
            preenchido = TextoDe(nome);
            if (l.digitado.empty()) {
              PostMessageW(dialogo, WM_COMMAND, IDCANCEL, 0);
            } else {
              SetWindowTextW(nome, l.digitado.c_str());
              PostMessageW(dialogo, WM_COMMAND, IDOK, 0);
            }
          },
          [&](HWND pergunta) {
            perguntou = true;
            PostMessageW(pergunta, WM_COMMAND, IDYES, 0);
          });
      escolhido = PedirArquivo(nullptr, l.pedido);
    }
    EXPECT_EQ(titulo, l.pedido.titulo);
    EXPECT_EQ(perguntou, l.substituir);
    EXPECT_EQ(filtros, l.filtros);
    EXPECT_EQ(escolhido, l.esperado);
    // The dialog shows the file it is asked to propose.
    const std::size_t barra = l.pedido.nome.find_last_of(L'\\');
    EXPECT_EQ(preenchido, barra == std::wstring::npos ? l.pedido.nome : l.pedido.nome.substr(barra + 1));
  }
}
