/*
 * Handles the main window's buttons through ui_: picking the two input files, and OK, which loads
 * both inputs, checks their first lines against the chosen format and hands them to the SPED or
 * SINTEGRA merge. The loaded lists are members so the merge lambdas can read them, and they are
 * emptied when OK's handler returns. ExecutarMesclagem asks for the output path, writes through an
 * ArquivoAtomico and turns each outcome into a Desfecho and a message.
 */
#include "app/despacho.h"

#include <new>

#include "common/mensagens.h"
#include "common/texto.h"
#include "sintegra/mesclagem_sintegra.h"
#include "sped/mesclagem_sped.h"

namespace fentravo {

namespace {

// The signature test reads the first line; an empty file has none and is refused by name.
bool AssinaturaConfere(const ListaLinhas& lista, std::string_view assinatura) {
  // An empty input throws instead of returning false, so it gets a message of its own naming its
  // box and path.
  if (lista.empty()) throw ErroNoArquivo(lista.origem(), lista.caminho(), "o arquivo está vazio.");
  // A first line shorter than the signature compares unequal, since substr stops at the end of the
  // line.
  return lista[0].substr(0, assinatura.size()) == assinatura;
}

}  // namespace

Desfecho Despacho::btnOkClick() {
  const std::string arquivo1 = ui_.TextoArquivo1();
  const std::string arquivo2 = ui_.TextoArquivo2();
  // Both empty fields are reported, each with its own alert; when both are empty, the focus ends
  // on the second button.
  if (arquivo1.empty()) {
    ui_.MensagemAlerta("Selecione o arquivo gerado no Dovrela.");
    ui_.MoverFoco(Controle::btnSelecionar1);
  }
  if (arquivo2.empty()) {
    ui_.MensagemAlerta("Selecione o arquivo gerado no Morlanis.");
    ui_.MoverFoco(Controle::btnSelecionar2);
  }
  if (arquivo1.empty() || arquivo2.empty()) return Desfecho::Recusado;

  // Runs on every exit from here on, including exceptions and the return after the merge, so the
  // input lines are not kept between clicks.
  struct Liberar {  // the input lists live only while OK's work runs
    Despacho& d;
    ~Liberar() {
      d.sArquivo_DV = ListaLinhas();
      d.sArquivo_MR = ListaLinhas();
    }
  } liberar{*this};

  try {
    sArquivo_DV = CarregarLinhas(CaminhoDeUtf8(arquivo1), Origem::Dovrela);
    sArquivo_MR = CarregarLinhas(CaminhoDeUtf8(arquivo2), Origem::Morlanis);

    std::string_view assinatura;
    const char* nome = nullptr;
    const char* recusa = nullptr;
    bool sped = false;
    if (ui_.SintegraSelecionado()) {
      assinatura = "10";
      nome = kNomeSintegra;
      recusa = "Selecione arquivos do Sintegra.";
    } else if (ui_.SpedSelecionado()) {
      assinatura = "|0000|";
      nome = kNomeSped;
      recusa = "Selecione arquivos do SPED Fiscal.";
      sped = true;
    } else {
      // With neither format chosen, no message is shown, although both files were already loaded.
      return Desfecho::Nada;
    }
    // File B is examined only when file A passes.
    if (AssinaturaConfere(sArquivo_DV, assinatura) && AssinaturaConfere(sArquivo_MR, assinatura)) {
      // OK stays disabled during the merge; ExecutarMesclagem enables it again on cancel or
      // failure.
      ui_.HabilitarOk(false);
      ui_.DefinirNomeProposto(nome);
      return sped ? btnSpedClick() : btnSintegraClick();
    }
    ui_.MensagemAlerta(recusa);
    ui_.MoverFoco(Controle::btnSelecionar1);
    return Desfecho::Recusado;
  } catch (const ErroFentravo& erro) {
    ui_.MostrarErro(erro.what());
    return Desfecho::Recusado;
  } catch (const std::bad_alloc&) {
    ui_.MostrarErro("Memória insuficiente para carregar os arquivos selecionados.");
    return Desfecho::Recusado;
  }
}

void Despacho::btnSelecionar1Click() {
  // A cancelled dialog keeps the previous name, which is written back to the field unchanged.
  if (auto escolhido = ui_.EscolherArquivo(Dialogo::OpenDialog1)) nomeDialogo1_ = *escolhido;
  ui_.DefinirTextoArquivo1(nomeDialogo1_);
}

void Despacho::btnSelecionar2Click() {
  if (auto escolhido = ui_.EscolherArquivo(Dialogo::OpenDialog2)) nomeDialogo2_ = *escolhido;
  ui_.DefinirTextoArquivo2(nomeDialogo2_);
  // After the second file is picked, the focus moves to OK as the next step.
  ui_.MoverFoco(Controle::btnOk);
}

template <class Mesclar>
Desfecho Despacho::ExecutarMesclagem(Mesclar mesclar) {
  const std::optional<std::string> caminho = ui_.PedirCaminhoSaida();
  if (!caminho) {
    ui_.HabilitarOk(true);
    return Desfecho::Cancelado;
  }
  ui_.MostrarProgresso(kTextoProgresso);
  std::string mensagem;
  try {
    ArquivoAtomico arquivo(CaminhoDeUtf8(*caminho));
    mensagem = mesclar(arquivo);
    // Confirmar is reached only when mesclar returns normally.
    arquivo.Confirmar();
  } catch (const std::exception& erro) {
    // The output path is as it was: close the progress window and let the user try again.
    ui_.FecharProgresso();
    // Only bad_alloc is reworded; any other std::exception shows its own what() text.
    ui_.MostrarErro(dynamic_cast<const std::bad_alloc*>(&erro)
                        ? "Memória insuficiente para unir os arquivos selecionados."
                        : erro.what());
    ui_.HabilitarOk(true);
    return Desfecho::Falhou;
  }
  ui_.FecharProgresso();
  // On success, the merge's message is shown before the window closes.
  ui_.MensagemAlerta(mensagem);
  ui_.FecharJanela();
  return Desfecho::Gerado;
}

Desfecho Despacho::btnSpedClick() {
  return ExecutarMesclagem([this](SaidaLinhas& saida) {
    // MensagemFinal words the SPED result, while the SINTEGRA path returns the fixed success text.
    return sped::MensagemFinal(sped::MesclarSped(sArquivo_DV, sArquivo_MR, saida));
  });
}

Desfecho Despacho::btnSintegraClick() {
  return ExecutarMesclagem([this](SaidaLinhas& saida) {
    sintegra::MesclarSintegra(sArquivo_DV, sArquivo_MR, saida);
    return std::string(kMensagemSucesso);
  });
}

}  // namespace fentravo
