#pragma once
// The window's flow, once for both windows and free of any GUI: OK checks the request, asks for the
// output, runs the merge on a worker thread, asks before a forced merge and shows the result; the
// pickers fill the path boxes. A window only shows what the session asks of it (Vista) and hands
// it the user's events; the worker's reports come back to the window's thread through Acordar.
//
//   Parada        --OK, the checks pass-->  PedindoSaida  (refused: its messages, and Parada)
//   PedindoSaida  --a path-->  Unindo;  --cancelled-->  Parada
//   Unindo        --written-->  MostrandoResultado  --Fechar-->  Fechada
//                                                   --Nova união-->  Parada (the files kept)
//                                                   --Unir de novo com a união completa-->  Unindo
//                 --findings the user may override-->  Perguntando  --Sim-->  Unindo (forced)
//                                                     --Trocar (files swapped)-->  Unindo (A and B swapped)
//                                                     --Não-->  Parada
//                 --refused, failed or stopped-->  its message, and Parada
//                 --the window closed meanwhile-->  stopped, then Fechada
//   Parada        --the window closed-->  Fechada

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/uniao.h"

namespace fentravo {

// How a window shows a message: an information box, or an error box.
enum class TipoMensagem { Informacao, Erro };

// The controls the session moves the focus to.
enum class Foco { SeletorA, SeletorB, Ok };

// A file dialog: the save dialog of the unified file, or the open dialog of a path box.
struct PedidoCaminho {
  bool salvar = false;
  // Which file to pick, or what is saved (UTF-8).
  std::string titulo;
  // The proposed name (save), or the file last chosen with that dialog (open).
  std::string nome;
  // The folder an open dialog starts in when it has no file to show; may be empty.
  std::string pasta;
};

// A modal question: its paragraphs and its answers (captions with their access keys, UTF-8) in the
// order shown; the last is the default, and what Esc and the close button give.
struct Pergunta {
  std::vector<std::string> paragrafos;
  std::vector<std::string> respostas;
};

// How the user leaves the result window.
enum class AposResultado { Fechar, NovaUniao, UnirCompleta };

// What the session asks of a window. Every call comes on the window's thread but Acordar.
class Vista {
 public:
  virtual ~Vista() = default;

  // A modal box with one OK button; the paragraphs a blank line apart.
  virtual void MostrarMensagem(const std::vector<std::string>& paragrafos, TipoMensagem tipo) = 0;
  // The index of the answer chosen.
  virtual std::size_t Perguntar(const Pergunta& pergunta) = 0;
  virtual void Focar(Foco foco) = 0;
  virtual void HabilitarOk(bool habilitado) = 0;
  // The form shows the request the session runs again: the two path boxes and the complete
  // merge's box.
  virtual void MostrarPedido(const Pedido& pedido) = 0;
  // A modal file dialog: the chosen path (UTF-8), or nothing when cancelled.
  virtual std::optional<std::string> PedirCaminho(const PedidoCaminho& pedido) = 0;
  // The progress window: opened over a run of totalBytes of input, told each report, told that
  // the run was asked to stop, closed when the run has ended.
  virtual void AbrirProgresso(const std::string& texto, std::uint64_t totalBytes) = 0;
  virtual void AtualizarProgresso(const Progresso& progresso) = 0;
  virtual void ProgressoCancelando() = 0;
  virtual void FecharProgresso() = 0;
  // The result of a written merge, modal until the user leaves it: closed (Fechar, Esc, the close
  // button), Nova união, or, where offered, the same files merged again with the complete merge.
  virtual AposResultado MostrarResultado(const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta) = 0;
  // The window goes, and the program with it.
  virtual void Fechar() = 0;
  // Called on the worker thread, never waiting: the window calls Sessao::Atender on its own
  // thread soon after. One call may stand for many reports.
  virtual void Acordar() = 0;
};

// The core call the session runs on its worker thread: Unir, or a stand-in in the tests.
using FuncaoUnir = std::function<Resultado(const Pedido&, const Acompanhar&)>;

class Sessao {
 public:
  enum class Estado { Parada, PedindoSaida, Unindo, Perguntando, MostrandoResultado, Fechada };

  explicit Sessao(
      Vista& vista, FuncaoUnir unir = [](const Pedido& p, const Acompanhar& a) { return Unir(p, a); });
  // A run still going is stopped and waited for.
  ~Sessao();
  Sessao(const Sessao&) = delete;
  Sessao& operator=(const Sessao&) = delete;

  // OK pressed with the request of the form (its output is asked for here).
  void Ok(Pedido pedido);
  // A picker pressed: the open dialog for that box, then the text the box takes (the last file
  // chosen with that dialog, also after a cancel). Nothing while the window is busy.
  // caminhoA is the text of box A, whose folder the dialog of box B starts in.
  std::optional<std::string> Selecionar(Origem arquivo, const std::string& caminhoA);
  // Cancelar of the progress window: the run is asked to stop.
  void Cancelar();
  // The user closes the window: true when it may close now. During a run the run is stopped and
  // the window closed once the output is as it was; under a dialog or the result it stays.
  bool PedirFechamento();
  // On the window's thread after Acordar: the latest report, and the end of the run.
  void Atender();

  Estado estado() const { return estado_; }
  bool Unindo() const { return estado_ == Estado::Unindo; }

  // Called after each run has ended and what it said was shown (not before a run it starts again).
  std::function<void(Desfecho)> aoConcluir;

 private:
  void Iniciar(const Pedido& pedido);
  void Concluir(Resultado resultado);
  // After a written merge, and after findings about the pair: false when the user's answer starts
  // another run (complete, forced or swapped).
  bool MostrarResultado(const Resultado& resultado);
  bool PerguntarSobreOPar(const Resultado& resultado);
  void MostrarMensagens(const Resultado& resultado);
  // The form shown the request, and the request run.
  void Reiniciar(Pedido pedido);

  Vista& vista_;
  FuncaoUnir unir_;
  Estado estado_ = Estado::Parada;
  bool fecharAoConcluir_ = false;
  // What each open dialog last returned.
  std::string ultimoA_, ultimoB_;

  // The run. The worker only reads cancelar_ and leaves its latest report and its result here;
  // the window's thread takes them in Atender.
  Pedido pedido_;
  std::thread trabalho_;
  std::atomic<bool> cancelar_{false};
  std::mutex mutex_;
  std::optional<Progresso> relato_;
  std::optional<Resultado> resultado_;
  bool acordada_ = false;  // an Acordar is on its way: no other is needed
};

}  // namespace fentravo
