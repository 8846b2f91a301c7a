#include "app/uniao.h"

#include "app/avisos.h"
#include "app/conferencia.h"

#include <exception>
#include <new>
#include <tuple>
#include <utility>

#include "common/lista_linhas.h"
#include "common/saida.h"
#include "common/texto.h"
#include "sintegra/mesclagem_sintegra.h"
#include "sped/mesclagem_sped.h"
#include "sped/uniao_completa.h"

namespace fentravo {

namespace {

struct DadosFormato {
  const char* assinatura;
  const char* recusa;
};

DadosFormato Dados(Formato formato) {
  if (formato == Formato::Sped) return {"|0000|", "Selecione arquivos do SPED Fiscal."};
  return {"10", "Selecione arquivos do Sintegra."};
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
  return Parada(desfecho, {erro.tipo(), erro.origem(), erro.caminho(), erro.linha(), erro.registro(), erro.what(), false});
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

  const DadosFormato dados = Dados(pedido.formato);
  // File B is examined only when file A passes; after a mismatch of either, the user starts again
  // from file A.
  const std::pair<const std::optional<std::string>*, Origem> arquivos[] = {{&primeiraA, Origem::Dovrela},
                                                                         {&primeiraB, Origem::Morlanis}};
  for (const auto& [primeira, origem] : arquivos) {
    const std::string& caminho = origem == Origem::Dovrela ? pedido.arquivoA : pedido.arquivoB;
    if (!*primeira) return Recusa(ErroNoArquivo(TipoErro::ArquivoVazio, origem, caminho, "o arquivo está vazio."));
    if (!(*primeira)->starts_with(dados.assinatura))
      return Parada(Desfecho::Recusado, {TipoErro::AssinaturaErrada, origem, {}, 0, {}, dados.recusa, false});
  }
  primeiraLinhaA = std::move(*primeiraA);
  primeiraLinhaB = std::move(*primeiraB);
  return std::nullopt;
}

Resultado UnirSemExcecao(const Pedido& pedido, const Acompanhar& acompanhar) {
  std::string primeiraA, primeiraB;
  if (std::optional<Resultado> recusa = Conferir(pedido, primeiraA, primeiraB)) return std::move(*recusa);
  if (auto erro = SaidaEhEntrada(pedido)) return Recusa(*erro);
  if (!pedido.forcar) {
    if (auto achado = ConferirPar(pedido, primeiraA, primeiraB)) {
      Resultado recusa = Recusa(*achado);
      recusa.erro->podeForcar = true;
      return recusa;
    }
  }

  Resultado r;
  Andamento andamento(acompanhar);
  bool carregados = false;
  try {
    const ListaLinhas sArquivo_DV = CarregarLinhas(CaminhoDeUtf8(pedido.arquivoA), Origem::Dovrela, &andamento);
    const ListaLinhas sArquivo_MR = CarregarLinhas(CaminhoDeUtf8(pedido.arquivoB), Origem::Morlanis, &andamento);
    carregados = true;

    ArquivoAtomico arquivo(CaminhoDeUtf8(pedido.saida));
    andamento.Iniciar(Etapa::Unindo, sArquivo_DV.bytes() + sArquivo_MR.bytes());
    if (pedido.formato == Formato::Sintegra) {
      r.relatorio = sintegra::MesclarSintegra(sArquivo_DV, sArquivo_MR, arquivo, andamento);
    } else if (pedido.completo) {
      r.relatorio = sped::UnirSpedCompleto(sArquivo_DV, sArquivo_MR, arquivo, andamento);
    } else {
      r.relatorio = sped::MesclarSped(sArquivo_DV, sArquivo_MR, arquivo, andamento);
    }
    andamento.Iniciar(Etapa::Gravando, 0);
    arquivo.Confirmar();
    r.desfecho = Desfecho::Gerado;
    r.mensagens = {{MensagemDeSucesso(r.relatorio), std::nullopt, std::nullopt}};
    r.avisos = Avisos(pedido.formato, r.relatorio);
  } catch (const ErroFentravo& erro) {
    return Recusa(erro, Desfecho::Falhou);
  } catch (const std::bad_alloc&) {
    const char* texto = carregados ? "Memória insuficiente para unir os arquivos selecionados."
                                   : "Memória insuficiente para carregar os arquivos selecionados.";
    return Parada(Desfecho::Falhou, {TipoErro::Memoria, std::nullopt, {}, 0, {}, texto, false});
  } catch (const Cancelamento&) {
    return Parada(Desfecho::Cancelado, {TipoErro::Cancelado, std::nullopt, pedido.saida, 0, {},
                                        "União cancelada: o arquivo de saída ficou como estava.", false});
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
