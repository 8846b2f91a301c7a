#pragma once
// The modal boxes of the program: messages, the error box, the question, the file dialogs, and
// the folder opened in Explorer. Each can be answered by a hook instead of a person, so that a test
// never waits on a modal window.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fentravo::win32 {

enum class TipoCaixa { Informacao, Erro, Pergunta };

// A modal information box, "Informação", with one OK button. Line breaks in sMensagem (LF, CR or
// CR LF) break the line. Its buttons say OK, Sim and Não whatever the language of Windows.
void MensagemAlerta(HWND dono, const std::wstring& sMensagem);
// The error box of a request that stopped: the program's name as title, the error icon, OK.
void MostrarErro(HWND dono, const std::wstring& mensagem);
// "Confirmação" with its answers as buttons in order (captions with their access keys), the last
// the default and what Esc and the close button give; the index of the answer chosen.
int Perguntar(HWND dono, const std::wstring& pergunta, const std::vector<std::wstring>& respostas);

struct FiltroArquivo {
  std::wstring descricao;
  std::wstring padrao;
};

struct PedidoArquivo {
  bool salvar = false;  // the save dialog, otherwise an open dialog
  std::wstring titulo;  // which file to pick, or what is saved
  std::wstring nome;    // preset: the proposed name, or the last file chosen with the dialog
  std::wstring pasta;   // the folder to start in; empty: where the name is, or Windows' choice
  std::vector<FiltroArquivo> filtros;
  std::wstring extensao;  // added to a name typed without one
};

// "Arquivos texto (*.txt)", then "Todos os arquivos (*.*)"; the file must exist.
PedidoArquivo PedidoAbrir(std::wstring titulo, std::wstring nomeAtual, std::wstring pasta);
// The single filter "Arquivo texto", extension txt, the name preset and a question before an
// existing file is replaced.
PedidoArquivo PedidoSalvar(std::wstring titulo, std::wstring nomeProposto);
// The chosen path, or nothing when the dialog was cancelled.
std::optional<std::wstring> PedirArquivo(HWND dono, const PedidoArquivo& pedido);

// Explorer on the file's folder with the file selected.
void AbrirPasta(const std::wstring& arquivo);

// Whether one of the boxes above is open: a window must not go away under it.
bool DialogoAberto();

// Test hooks.
struct CaixaMostrada {
  TipoCaixa tipo;
  std::wstring titulo;
  std::wstring texto;                        // as shown: "\n" where the message breaks the line
  std::vector<std::wstring> respostas = {};  // a question's answers
};

struct GanchosDialogos {
  // Answers a file dialog: a path, or nothing for a cancel. When empty, every dialog is cancelled.
  std::function<std::optional<std::wstring>(const PedidoArquivo&)> arquivo;
  // Receives every box in place of showing it; answers a question with the index of an answer
  // (the last, the default, when empty or out of range).
  std::function<int(const CaixaMostrada&)> mensagem;
  // A modal window of ours (the result window), shown: the hook may drive it; it is closed when
  // the hook returns. With no hook it is closed at once.
  std::function<void(HWND)> janela;
  // Receives the file whose folder would be opened.
  std::function<void(const std::wstring&)> pasta;
};

// While hooks are installed no modal window waits for a person; nullptr puts the real ones back.
void InstalarGanchos(GanchosDialogos* ganchos);
GanchosDialogos* GanchosInstalados();

}  // namespace fentravo::win32
