#pragma once
// What happens when the user presses OK, and the two merge runs it starts: plain logic over the
// user-interface operations below, so that the window, the command line and the tests drive the
// very same code.

#include <optional>
#include <string>

#include "common/lista_linhas.h"

namespace fentravo {

// Controls that can receive the keyboard focus.
enum class Controle { btnSelecionar1, btnSelecionar2, btnOk };

// The open dialogs of the two path boxes.
enum class Dialogo { OpenDialog1, OpenDialog2 };

class InterfaceUsuario {
 public:
  virtual ~InterfaceUsuario() = default;

  virtual std::string TextoArquivo1() = 0;  // edtArquivo1: path of file A, UTF-8
  virtual std::string TextoArquivo2() = 0;  // edtArquivo2: path of file B, UTF-8
  virtual void DefinirTextoArquivo1(const std::string& texto) = 0;
  virtual void DefinirTextoArquivo2(const std::string& texto) = 0;
  virtual bool SintegraSelecionado() = 0;  // rbSintegra
  virtual bool SpedSelecionado() = 0;      // rbSped

  // An information message with one OK button; returns when it is closed.
  virtual void MensagemAlerta(const std::string& sMensagem) = 0;
  // An error that stopped a run or refused a file; returns when it is closed.
  virtual void MostrarErro(const std::string& mensagem) = 0;

  virtual void MoverFoco(Controle controle) = 0;
  virtual void HabilitarOk(bool habilitado) = 0;

  // The file name the save dialog proposes.
  virtual void DefinirNomeProposto(const std::string& nome) = 0;
  // The save dialog: the chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> PedirCaminhoSaida() = 0;
  // An open dialog: the chosen file, or nothing when the user cancels.
  virtual std::optional<std::string> EscolherArquivo(Dialogo dialogo) = 0;

  // The progress window with its text alone, shown until FecharProgresso.
  virtual void MostrarProgresso(const std::string& stexto) = 0;
  virtual void FecharProgresso() = 0;
  // Closes the main window, which ends the program.
  virtual void FecharJanela() = 0;
};

// How a press of OK ended.
enum class Desfecho {
  Nada,       // no format chosen: nothing shown, nothing run
  Recusado,   // a path missing, a file unreadable, empty or of another format
  Cancelado,  // the save dialog was cancelled
  Falhou,     // the merge or the save failed; the output path is as it was
  Gerado,     // the unified file is written
};

inline constexpr const char* kTextoProgresso = "Por favor, aguarde, unindo os arquivos selecionados...";
inline constexpr const char* kNomeSped = "Sped_Unificado.txt";
inline constexpr const char* kNomeSintegra = "Sintegra_Unificado.txt";

// The logic of the main window TFormFentravo.
class Despacho {
 public:
  explicit Despacho(InterfaceUsuario& ui) : ui_(ui) {}

  Desfecho btnOkClick();
  void btnSelecionar1Click();
  void btnSelecionar2Click();

  // The merge runs; they expect sArquivo_DV and sArquivo_MR loaded (btnOkClick does it).
  Desfecho btnSpedClick();
  Desfecho btnSintegraClick();

 private:
  template <class Mesclar>
  Desfecho ExecutarMesclagem(Mesclar mesclar);

  InterfaceUsuario& ui_;
  ListaLinhas sArquivo_DV;
  ListaLinhas sArquivo_MR;
  // What each open dialog holds as its file name: the last file chosen with it.
  std::string nomeDialogo1_;
  std::string nomeDialogo2_;
};

}  // namespace fentravo
