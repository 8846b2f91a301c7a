#include "app/uniao.h"

#include "app/avisos.h"
#include "app/conferencia.h"

#include <exception>
#include <new>
#include <tuple>
#include <utility>

#include "common/leitor_linhas.h"
#include "common/saida.h"
#include "common/texto.h"
#include "sintegra/uniao_sintegra.h"
#include "sped/uniao_padrao/mesclagem_sped.h"
#include "sped/uniao_completa/uniao_completa.h"

namespace fentravo {

namespace {

const char* Assinatura(Formato formato) { return formato == Formato::Sped ? "|0000|" : "10"; }

ErroUniao ErroDe(const ErroFentravo& erro) {
  return {erro.tipo(), erro.origem(), erro.caminho(), erro.linha(), erro.registro(), erro.what(), false};
}

// A result that stops the run with one problem: its message and its facts apart.
Resultado Parada(Desfecho desfecho, ErroUniao erro) {
  Resultado r;
  r.desfecho = desfecho;
  r.mensagens.push_back({{erro.mensagem}, erro.tipo, erro.arquivo});
  r.erro = std::move(erro);
  return r;
}

Resultado Recusa(const ErroFentravo& erro, Desfecho desfecho = Desfecho::Recusado) {
  return Parada(desfecho, ErroDe(erro));
}

// The unified file's lines on their way out, checked against the layout as they pass; the check
// reads a line back from the file when it must compare its key with a later one.
class SaidaVerificada : public SaidaLinhas, public sped::LinhasEscritas {
 public:
  SaidaVerificada(ArquivoAtomico& destino, sped::VerificacaoEstrutura& verificacao)
      : destino_(destino), verificacao_(verificacao) {
    verificacao_.Reler(*this);
  }
  void Escrever(std::string_view linha) override {
    verificacao_.Linha(linha);
    destino_.Escrever(linha);
  }
  std::uint64_t Posicao() const override { return destino_.Posicao(); }
  std::string_view Reler(std::uint64_t posicao, std::size_t tamanho) override {
    return destino_.Reler(posicao, tamanho);
  }

 private:
  ArquivoAtomico& destino_;
  sped::VerificacaoEstrutura& verificacao_;
};

// The check that the files are not swapped, from the dates each merge noted as it read its inputs.
template <class Entrada>
DatasDoArquivo DatasDaEntrada(const Entrada& entrada) {
  return {entrada.caminho(), entrada.datados().primeira(), entrada.datados().ultima()};
}

// ConferirEntradas, which also hands over the two first lines it read.
std::optional<Resultado> Conferir(const Pedido& pedido, std::string& primeiraLinhaA, std::string& primeiraLinhaB) {
  Resultado r;
  for (const auto& [caminho, origem, texto] :
       {std::tuple{&pedido.arquivoA, Origem::Dovrela, "Selecione o arquivo gerado no Dovrela."},
        std::tuple{&pedido.arquivoB, Origem::Morlanis, "Selecione o arquivo gerado no Morlanis."}}) {
    if (!caminho->empty()) continue;
    r.mensagens.push_back({{texto}, TipoErro::CaminhoVazio, origem});
    if (!r.erro) r.erro = ErroUniao{TipoErro::CaminhoVazio, origem, {}, 0, {}, texto, false};
  }
  if (!r.mensagens.empty()) return r;

  std::optional<std::string> primeiraA, primeiraB;
  try {
    primeiraA = LerPrimeiraLinha(CaminhoDeUtf8(pedido.arquivoA), Origem::Dovrela);
    primeiraB = LerPrimeiraLinha(CaminhoDeUtf8(pedido.arquivoB), Origem::Morlanis);
  } catch (const ErroFentravo& erro) {
    return Recusa(erro);
  }
  if (pedido.formato == Formato::Nenhum) return r;  // nothing chosen: nothing said, nothing run

  const char* assinatura = Assinatura(pedido.formato);
  // File B is examined only when file A passes; after a mismatch of either, the user starts again
  // from file A.
  const std::pair<const std::optional<std::string>*, Origem> arquivos[] = {{&primeiraA, Origem::Dovrela},
                                                                           {&primeiraB, Origem::Morlanis}};
  for (const auto& [primeira, origem] : arquivos) {
    const std::string& caminho = origem == Origem::Dovrela ? pedido.arquivoA : pedido.arquivoB;
    if (!*primeira) return Recusa(ErroNoArquivo(TipoErro::ArquivoVazio, origem, caminho, "o arquivo está vazio."));
    if (!(*primeira)->starts_with(assinatura))
      return Parada(
          Desfecho::Recusado,
          {TipoErro::AssinaturaErrada, origem, caminho, 0, {}, RecusaDaAssinatura(pedido.formato, origem, caminho, **primeira), false});
  }
  primeiraLinhaA = std::move(*primeiraA);
  primeiraLinhaB = std::move(*primeiraB);
  return std::nullopt;
}

Resultado UnirSemExcecao(const Pedido& pedido, const Acompanhar& acompanhar) {
  std::string primeiraA, primeiraB;
  if (std::optional<Resultado> recusa = Conferir(pedido, primeiraA, primeiraB)) return std::move(*recusa);
  if (auto erro = SaidaEhEntrada(pedido)) return Recusa(*erro);
  std::vector<ErroFentravo> achados = ConferirPar(pedido, primeiraA, primeiraB);

  Resultado r;
  r.desfecho = Desfecho::Falhou;
  Andamento andamento(acompanhar);
  bool carregados = false;
  try {
    // Every merge streams: each input is read through here, and its lines again as the unified
    // file is written.
    std::optional<LeitorLinhas> leitorA, leitorB;
    std::optional<sintegra::UniaoSintegra> uniaoSintegra;
    std::optional<sped::UniaoSped> uniaoSped;
    std::optional<sped::UniaoSpedCompleta> uniaoCompleta;
    if (pedido.formato == Formato::Sintegra) {
      leitorA.emplace(LeitorLinhas::Abrir(CaminhoDeUtf8(pedido.arquivoA), Origem::Dovrela));
      leitorB.emplace(LeitorLinhas::Abrir(CaminhoDeUtf8(pedido.arquivoB), Origem::Morlanis));
      uniaoSintegra.emplace(*leitorA, *leitorB, pedido.completo, &andamento);
    } else if (pedido.completo) {
      uniaoCompleta.emplace(LeitorLinhas::Abrir(CaminhoDeUtf8(pedido.arquivoA), Origem::Dovrela),
                            LeitorLinhas::Abrir(CaminhoDeUtf8(pedido.arquivoB), Origem::Morlanis), &andamento);
    } else {
      uniaoSped.emplace(LeitorLinhas::Abrir(CaminhoDeUtf8(pedido.arquivoA), Origem::Dovrela),
                        LeitorLinhas::Abrir(CaminhoDeUtf8(pedido.arquivoB), Origem::Morlanis), &andamento);
    }
    carregados = true;

    auto troca =
        uniaoSintegra
            ? ConferirTroca(
                  {uniaoSintegra->A().caminho(), uniaoSintegra->A().primeiraData(), uniaoSintegra->A().ultimaData()},
                  {uniaoSintegra->B().caminho(), uniaoSintegra->B().primeiraData(), uniaoSintegra->B().ultimaData()})
        : uniaoSped ? ConferirTroca(DatasDaEntrada(uniaoSped->A()), DatasDaEntrada(uniaoSped->B()))
                    : ConferirTroca(DatasDaEntrada(uniaoCompleta->A()), DatasDaEntrada(uniaoCompleta->B()));
    if (troca) achados.push_back(std::move(*troca));
    for (const ErroFentravo& achado : achados) {
      r.achados.push_back(ErroDe(achado));
      r.achados.back().podeForcar = true;
    }
    if (!achados.empty() && !pedido.forcar) {
      const std::vector<std::string> paragrafos = MensagemDosAchados(achados);
      Resultado recusa = Parada(
          Desfecho::Recusado, {achados.front().tipo(), std::nullopt, {}, 0, {}, TextoDosParagrafos(paragrafos), true});
      recusa.mensagens.front().paragrafos = paragrafos;
      recusa.achados = std::move(r.achados);
      return recusa;
    }
    r.forcado = !achados.empty();

    ArquivoAtomico arquivo(CaminhoDeUtf8(pedido.saida));
    andamento.Iniciar(Etapa::Unindo, uniaoSintegra ? leitorA->tamanho() + leitorB->tamanho()
                                     : uniaoSped   ? uniaoSped->A().tamanho() + uniaoSped->B().tamanho()
                                                   : uniaoCompleta->A().linhas().leitor().tamanho() +
                                                       uniaoCompleta->B().linhas().leitor().tamanho());
    sped::VerificacaoEstrutura verificacao;
    SaidaVerificada verificada(arquivo, verificacao);
    if (uniaoSintegra) {
      r.relatorio = uniaoSintegra->Escrever(arquivo, andamento);
    } else if (uniaoSped) {
      r.relatorio = uniaoSped->Escrever(verificada, andamento);
    } else {
      r.relatorio = uniaoCompleta->Escrever(verificada, andamento);
    }
    if (pedido.formato == Formato::Sped) {
      r.estrutura = verificacao.Concluir();
      if (!pedido.completo) r.recusaDoValidador = RecusaDoValidador(r.estrutura, r.relatorio);
    }
    andamento.Iniciar(Etapa::Gravando, 0);
    arquivo.Confirmar();
    r.desfecho = Desfecho::Gerado;
    std::vector<std::string> paragrafos = MensagemDeSucesso(r.relatorio);
    if (!r.recusaDoValidador.empty()) paragrafos.push_back(r.recusaDoValidador);
    if (r.forcado)
      for (std::string& paragrafo : MensagemDeUniaoForcada(r.achados)) paragrafos.push_back(std::move(paragrafo));
    r.mensagens = {{std::move(paragrafos), std::nullopt, std::nullopt}};
    r.avisos = Avisos(pedido.formato, r.relatorio);
    if (r.recusaDoValidador.empty())
      if (auto aviso = AvisoDaEstrutura(r.estrutura)) r.avisos.insert(r.avisos.begin(), std::move(*aviso));
  } catch (const ErroFentravo& erro) {
    return Recusa(erro, Desfecho::Falhou);
  } catch (const std::bad_alloc&) {
    const char* texto = carregados ? "Memória insuficiente para unir os arquivos selecionados."
                                   : "Memória insuficiente para carregar os arquivos selecionados.";
    return Parada(Desfecho::Falhou, {TipoErro::Memoria, std::nullopt, {}, 0, {}, texto, false});
  } catch (const Cancelamento&) {
    return Parada(
        Desfecho::Cancelado,
        {TipoErro::Cancelado, std::nullopt, pedido.saida, 0, {}, "União cancelada: o arquivo de saída ficou como estava.", false});
  }
  return r;
}

}  // namespace

const char* NomeUnificado(Formato formato) {
  return formato == Formato::Sped ? "Sped_Unificado.txt" : "Sintegra_Unificado.txt";
}

std::string TextoDosParagrafos(const std::vector<std::string>& paragrafos) {
  std::string texto;
  for (const std::string& paragrafo : paragrafos) {
    if (!texto.empty()) texto += "\n\n";
    texto += paragrafo;
  }
  return texto;
}

std::optional<Resultado> ConferirEntradas(const Pedido& pedido) {
  std::string a, b;
  return Conferir(pedido, a, b);
}

Resultado Unir(const Pedido& pedido, const Acompanhar& acompanhar) {
  // Every temporary file is gone by the time an exception reaches here.
  try {
    return UnirSemExcecao(pedido, acompanhar);
  } catch (const std::exception& erro) {
    return FalhaInesperada(erro.what());
  } catch (...) {
    return FalhaInesperada({});
  }
}

Resultado FalhaInesperada(const std::string& motivo) {
  std::string texto = "Falha inesperada ao unir os arquivos";
  if (!motivo.empty()) texto += " (" + motivo + ")";
  texto += ". O arquivo de saída ficou como estava.";
  return Parada(Desfecho::Falhou, {TipoErro::Inesperado, std::nullopt, {}, 0, {}, texto, false});
}

}  // namespace fentravo
