#include "app/sessao.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "app/formulario.h"
#include "common/texto.h"

namespace fentravo {

namespace {

constexpr const char* kTextoProgresso = "Por favor, aguarde, unindo os arquivos selecionados...";
constexpr const char* kPerguntaForcar = "Deseja unir mesmo assim?";

// A missing path, a file of another format and a stop are the user's to mend; the rest is an error.
TipoMensagem TipoDe(const Mensagem& mensagem) {
  if (!mensagem.problema) return TipoMensagem::Informacao;
  switch (*mensagem.problema) {
    case TipoErro::CaminhoVazio:
    case TipoErro::AssinaturaErrada:
    case TipoErro::Cancelado: return TipoMensagem::Informacao;
    default: return TipoMensagem::Erro;
  }
}

// Back to the picker of the path to mend; after a file of another format, to file A's whichever
// file it was.
std::optional<Foco> FocoDepois(const Mensagem& mensagem) {
  if (mensagem.problema == TipoErro::CaminhoVazio)
    return mensagem.arquivo == Origem::Morlanis ? Foco::SeletorB : Foco::SeletorA;
  if (mensagem.problema == TipoErro::AssinaturaErrada) return Foco::SeletorA;
  return std::nullopt;
}

std::uint64_t Tamanho(const std::string& caminho) {
  std::error_code erro;
  const std::uintmax_t tamanho = std::filesystem::file_size(CaminhoDeUtf8(caminho), erro);
  return erro ? 0 : static_cast<std::uint64_t>(tamanho);
}

// The folder of a path typed or chosen, made absolute; empty for an empty path.
std::string PastaDe(const std::string& caminho) {
  if (caminho.empty()) return {};
  std::error_code erro;
  const std::filesystem::path absoluto = std::filesystem::absolute(CaminhoDeUtf8(caminho), erro);
  return erro ? std::string() : Utf8DeCaminho(absoluto.parent_path());
}

}  // namespace

Sessao::Sessao(Vista& vista, FuncaoUnir unir) : vista_(vista), unir_(std::move(unir)) {}

Sessao::~Sessao() {
  if (trabalho_.joinable()) {
    cancelar_ = true;
    trabalho_.join();
  }
}

void Sessao::MostrarMensagens(const Resultado& resultado) {
  for (const Mensagem& m : resultado.mensagens) {
    vista_.MostrarMensagem(m.paragrafos, TipoDe(m));
    if (const std::optional<Foco> foco = FocoDepois(m)) vista_.Focar(*foco);
  }
}

void Sessao::Ok(Pedido pedido) {
  if (estado_ != Estado::Parada) return;
  if (const std::optional<Resultado> recusa = ConferirEntradas(pedido)) {
    MostrarMensagens(*recusa);
    return;
  }
  estado_ = Estado::PedindoSaida;
  vista_.HabilitarOk(false);
  const std::optional<std::string> saida =
      vista_.PedirCaminho({true, formulario::kTituloSalvar, NomeUnificado(pedido.formato), {}});
  if (!saida) {
    estado_ = Estado::Parada;
    vista_.HabilitarOk(true);
    return;
  }
  pedido.saida = *saida;
  Iniciar(pedido);
}

std::optional<std::string> Sessao::Selecionar(Origem arquivo, const std::string& caminhoA) {
  // Not during a run: a dialog opened then would still be open when the run's result arrives.
  if (estado_ != Estado::Parada) return std::nullopt;
  const bool ehA = arquivo == Origem::Dovrela;
  std::string& ultimo = ehA ? ultimoA_ : ultimoB_;
  // Both files usually lie in one folder: the second dialog starts where the first file is.
  if (auto escolhido = vista_.PedirCaminho({false, ehA ? formulario::kTituloArquivoA : formulario::kTituloArquivoB,
                                            ultimo, ehA ? std::string() : PastaDe(caminhoA)}))
    ultimo = std::move(*escolhido);
  if (!ehA) vista_.Focar(Foco::Ok);
  return ultimo;
}

void Sessao::Iniciar(const Pedido& pedido) {
  pedido_ = pedido;
  cancelar_ = false;
  {
    std::lock_guard trava(mutex_);
    relato_.reset();
    resultado_.reset();
    acordada_ = false;
  }
  estado_ = Estado::Unindo;
  vista_.AbrirProgresso(kTextoProgresso, Tamanho(pedido.arquivoA) + Tamanho(pedido.arquivoB));

  trabalho_ = std::thread([this, pedido] {
    // Never waits for the window: the latest report is kept, and one wake-up stands for however
    // many reports arrive before the window takes it.
    const auto deixar = [this](auto&& guardar) {
      bool acordar = false;
      {
        std::lock_guard trava(mutex_);
        guardar();
        acordar = !std::exchange(acordada_, true);
      }
      if (acordar) vista_.Acordar();
    };
    Resultado resultado;
    try {
      resultado = unir_(pedido, [&](const Progresso& progresso) {
        deixar([&] { relato_ = progresso; });
        return !cancelar_.load();
      });
    } catch (const std::exception& erro) {
      resultado = FalhaInesperada(erro.what());
    } catch (...) {
      resultado = FalhaInesperada({});
    }
    deixar([&] { resultado_ = std::move(resultado); });
  });
}

void Sessao::Atender() {
  std::optional<Progresso> relato;
  std::optional<Resultado> resultado;
  {
    std::lock_guard trava(mutex_);
    relato = std::exchange(relato_, std::nullopt);
    resultado = std::exchange(resultado_, std::nullopt);
    acordada_ = false;
  }
  if (estado_ != Estado::Unindo) return;
  if (relato && !resultado) vista_.AtualizarProgresso(*relato);
  if (resultado) Concluir(std::move(*resultado));
}

void Sessao::Concluir(Resultado resultado) {
  trabalho_.join();
  vista_.FecharProgresso();
  const Desfecho desfecho = resultado.desfecho;
  if (fecharAoConcluir_) {
    estado_ = Estado::Fechada;
    vista_.Fechar();
  } else if (desfecho == Desfecho::Gerado) {
    if (!MostrarResultado(resultado)) return;
  } else if (resultado.erro && resultado.erro->podeForcar) {
    if (!PerguntarSobreOPar(resultado)) return;
  } else {
    MostrarMensagens(resultado);
    estado_ = Estado::Parada;
    vista_.HabilitarOk(true);
  }
  if (aoConcluir) aoConcluir(desfecho);
}

bool Sessao::MostrarResultado(const Resultado& resultado) {
  estado_ = Estado::MostrandoResultado;
  // The validator will refuse the default merge's file for what the complete merge keeps.
  const bool oferecerCompleta = !pedido_.completo && !resultado.recusaDoValidador.empty();
  switch (vista_.MostrarResultado(pedido_, resultado, oferecerCompleta)) {
    case AposResultado::UnirCompleta:
      if (!oferecerCompleta) break;
      {
        Pedido pedido = pedido_;
        pedido.completo = true;
        Reiniciar(std::move(pedido));
      }
      return false;
    case AposResultado::NovaUniao:
      estado_ = Estado::Parada;
      vista_.HabilitarOk(true);
      vista_.Focar(Foco::Ok);
      return true;
    case AposResultado::Fechar: break;
  }
  estado_ = Estado::Fechada;
  vista_.Fechar();  // the program ends with its merge
  return true;
}

bool Sessao::PerguntarSobreOPar(const Resultado& resultado) {
  estado_ = Estado::Perguntando;
  // The refusal's own paragraphs: every finding, listed.
  Pergunta pergunta;
  pergunta.paragrafos = resultado.mensagens.empty() ? std::vector<std::string>{resultado.erro->mensagem}
                                                    : resultado.mensagens.front().paragrafos;
  pergunta.paragrafos.push_back(kPerguntaForcar);
  const bool trocados = std::any_of(resultado.achados.begin(), resultado.achados.end(),
                                    [](const ErroUniao& a) { return a.tipo == TipoErro::ArquivosTrocados; });
  pergunta.respostas = {formulario::kRespostaSim};
  if (trocados) pergunta.respostas.push_back(formulario::kRespostaTrocar);
  pergunta.respostas.push_back(formulario::kRespostaNao);
  const std::size_t escolha = vista_.Perguntar(pergunta);
  const std::string resposta = escolha < pergunta.respostas.size() ? pergunta.respostas[escolha] : formulario::kRespostaNao;
  if (resposta == formulario::kRespostaSim) {
    Pedido pedido = pedido_;
    pedido.forcar = true;
    Iniciar(pedido);
    return false;
  }
  if (resposta == formulario::kRespostaTrocar) {
    // Swapped, the pair is checked again: what else it had is asked once more, without the swap.
    Pedido pedido = pedido_;
    std::swap(pedido.arquivoA, pedido.arquivoB);
    std::swap(ultimoA_, ultimoB_);
    Reiniciar(std::move(pedido));
    return false;
  }
  estado_ = Estado::Parada;
  vista_.HabilitarOk(true);
  return true;
}

void Sessao::Reiniciar(Pedido pedido) {
  vista_.MostrarPedido(pedido);
  Iniciar(pedido);
}

void Sessao::Cancelar() {
  if (estado_ != Estado::Unindo || cancelar_) return;
  cancelar_ = true;
  vista_.ProgressoCancelando();
}

bool Sessao::PedirFechamento() {
  switch (estado_) {
    case Estado::Parada: estado_ = Estado::Fechada; return true;
    case Estado::Fechada: return true;
    case Estado::Unindo:
      fecharAoConcluir_ = true;
      Cancelar();
      return false;
    case Estado::PedindoSaida:
    case Estado::Perguntando:
    case Estado::MostrandoResultado: return false;  // what opened the dialog still runs
  }
  return false;
}

}  // namespace fentravo
