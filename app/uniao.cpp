#include "app/uniao.h"

#include "app/avisos.h"
#include "app/conferencia.h"

#include <new>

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
  const char* nome;
};

DadosFormato Dados(Formato formato) {
  if (formato == Formato::Sped) return {"|0000|", kNomeSped};
  return {"10", kNomeSintegra};
}

ErroUniao ErroDe(const ErroFentravo& erro) {
  ErroUniao e;
  e.tipo = erro.tipo();
  e.arquivo = erro.origem();
  e.caminho = erro.caminho();
  e.linha = erro.linha();
  e.registro = erro.registro();
  e.mensagem = erro.what();
  return e;
}

// The unified file's lines on their way out, checked against the layout as they pass. The inputs
// outlive the merge: the check keeps the keys of lines copied from them as views, not copies.
class SaidaVerificada : public SaidaLinhas {
 public:
  SaidaVerificada(SaidaLinhas& destino, sped::VerificacaoEstrutura& verificacao, const ListaLinhas& a,
                  const ListaLinhas& b)
      : destino_(destino), verificacao_(verificacao) {
    for (const ListaLinhas* lista : {&a, &b}) {
      if (lista->empty()) continue;
      const std::string_view primeira = (*lista)[0], ultima = (*lista)[lista->size() - 1];
      verificacao_.Duradouro({primeira.data(), static_cast<std::size_t>(ultima.data() + ultima.size() - primeira.data())});
    }
  }
  void Escrever(std::string_view linha) override {
    verificacao_.Linha(linha);
    destino_.Escrever(linha);
  }

 private:
  SaidaLinhas& destino_;
  sped::VerificacaoEstrutura& verificacao_;
};

Resultado Recusa(const ErroFentravo& erro, Desfecho desfecho = Desfecho::Recusado) {
  Resultado r;
  r.desfecho = desfecho;
  r.erro = ErroDe(erro);
  r.mensagens.push_back({erro.what(), TipoMensagem::Erro, Campo::Nenhum});
  return r;
}

// A message of the dispatch: information, then the focus to a picker.
Resultado Aviso(TipoErro tipo, const std::string& texto, Campo foco, std::optional<Origem> arquivo) {
  Resultado r;
  r.erro = ErroUniao{tipo, arquivo, {}, 0, {}, texto, false};
  r.mensagens.push_back({texto, TipoMensagem::Informacao, foco});
  return r;
}


// ConferirEntradas, which also hands over the two first lines it read.
Resultado Conferir(const Pedido& pedido, std::string& primeiraLinhaA, std::string& primeiraLinhaB) {
  Resultado r;
  if (pedido.arquivoA.empty()) {
    r.mensagens.push_back({"Selecione o arquivo gerado no Dovrela.", TipoMensagem::Informacao, Campo::ArquivoA});
    r.erro = ErroUniao{TipoErro::CaminhoVazio, Origem::Dovrela, {}, 0, {}, r.mensagens.back().texto, false};
  }
  if (pedido.arquivoB.empty()) {
    r.mensagens.push_back({"Selecione o arquivo gerado no Morlanis.", TipoMensagem::Informacao, Campo::ArquivoB});
    if (!r.erro) r.erro = ErroUniao{TipoErro::CaminhoVazio, Origem::Morlanis, {}, 0, {}, r.mensagens.back().texto, false};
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
      return Aviso(TipoErro::AssinaturaErrada, RecusaDaAssinatura(pedido.formato, origem, caminho, **primeira),
                   Campo::ArquivoA, origem);
  }
  r.desfecho = Desfecho::Gerado;
  r.nomeProposto = dados.nome;
  primeiraLinhaA = std::move(*primeiraA);
  primeiraLinhaB = std::move(*primeiraB);
  return r;
}

}  // namespace

Resultado ConferirEntradas(const Pedido& pedido) {
  std::string a, b;
  return Conferir(pedido, a, b);
}

Resultado Unir(const Pedido& pedido, const Acompanhar& acompanhar) {
  std::string primeiraA, primeiraB;
  Resultado r = Conferir(pedido, primeiraA, primeiraB);
  if (r.desfecho != Desfecho::Gerado) return r;
  if (auto erro = SaidaEhEntrada(pedido)) return Recusa(*erro);
  std::vector<ErroFentravo> achados = ConferirPar(pedido, primeiraA, primeiraB);
  r.desfecho = Desfecho::Falhou;

  Andamento andamento(acompanhar);
  bool carregados = false;
  try {
    const ListaLinhas sArquivo_DV = CarregarLinhas(CaminhoDeUtf8(pedido.arquivoA), Origem::Dovrela, &andamento);
    const ListaLinhas sArquivo_MR = CarregarLinhas(CaminhoDeUtf8(pedido.arquivoB), Origem::Morlanis, &andamento);
    carregados = true;

    if (auto troca = ConferirTroca(pedido.formato, sArquivo_DV, sArquivo_MR)) achados.push_back(std::move(*troca));
    for (const ErroFentravo& achado : achados) {
      r.achados.push_back(ErroDe(achado));
      r.achados.back().podeForcar = true;
    }
    if (!achados.empty() && !pedido.forcar) {
      Resultado recusa = Recusa(ErroFentravo(achados.front().tipo(), MensagemDosAchados(achados)));
      recusa.erro->podeForcar = true;
      recusa.achados = std::move(r.achados);
      return recusa;
    }
    r.forcado = !achados.empty();

    ArquivoAtomico arquivo(CaminhoDeUtf8(pedido.saida));
    andamento.Iniciar(Etapa::Unindo, sArquivo_DV.bytes() + sArquivo_MR.bytes());
    sped::VerificacaoEstrutura verificacao;
    SaidaVerificada verificada(arquivo, verificacao, sArquivo_DV, sArquivo_MR);
    if (pedido.formato == Formato::Sintegra) {
      r.relatorio = sintegra::MesclarSintegra(sArquivo_DV, sArquivo_MR, arquivo, andamento);
    } else if (pedido.completo) {
      r.relatorio = sped::UnirSpedCompleto(sArquivo_DV, sArquivo_MR, verificada, andamento);
    } else {
      r.relatorio = sped::MesclarSped(sArquivo_DV, sArquivo_MR, verificada, andamento);
    }
    if (pedido.formato == Formato::Sped) {
      r.estrutura = verificacao.Concluir();
      if (!pedido.completo) r.recusaDoValidador = RecusaDoValidador(r.estrutura, r.relatorio);
    }
    andamento.Iniciar(Etapa::Gravando, 0);
    arquivo.Confirmar();
    r.desfecho = Desfecho::Gerado;
    std::string mensagem = MensagemDeSucesso(r.relatorio);
    if (!r.recusaDoValidador.empty()) mensagem += "\r\r" + r.recusaDoValidador;
    if (r.forcado) mensagem += "\r\r" + MensagemDeUniaoForcada(r.achados);
    r.mensagens = {{mensagem, TipoMensagem::Informacao, Campo::Nenhum}};
    r.avisos = Avisos(pedido.formato, r.relatorio);
    if (r.recusaDoValidador.empty())
      if (auto aviso = AvisoDaEstrutura(r.estrutura)) r.avisos.insert(r.avisos.begin(), std::move(*aviso));
  } catch (const ErroFentravo& erro) {
    return Recusa(erro, Desfecho::Falhou);
  } catch (const std::bad_alloc&) {
    const char* texto = carregados ? "Memória insuficiente para unir os arquivos selecionados."
                                   : "Memória insuficiente para carregar os arquivos selecionados.";
    Resultado falha;
    falha.desfecho = Desfecho::Falhou;
    falha.erro = ErroUniao{TipoErro::Memoria, std::nullopt, {}, 0, {}, texto, false};
    falha.mensagens.push_back({texto, TipoMensagem::Erro, Campo::Nenhum});
    return falha;
  } catch (const Cancelamento&) {
    const char* texto = "União cancelada: o arquivo de saída ficou como estava.";
    Resultado cancelado;
    cancelado.desfecho = Desfecho::Cancelado;
    cancelado.erro = ErroUniao{TipoErro::Cancelado, std::nullopt, pedido.saida, 0, {}, texto, false};
    cancelado.mensagens.push_back({texto, TipoMensagem::Informacao, Campo::Nenhum});
    return cancelado;
  }
  return r;
}

}  // namespace fentravo
