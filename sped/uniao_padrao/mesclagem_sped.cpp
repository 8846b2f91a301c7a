#include "sped/uniao_padrao/mesclagem_sped.h"

#include <algorithm>

#include "sped/comum/relatorio_sped.h"
#include "sped/leiaute/leiaute.h"
#include "sped/uniao_padrao/mesclagem_interna.h"

namespace fentravo::sped {

namespace {

constexpr std::uint32_t kMaximoLinhas = (std::uint32_t{1} << 31) - 1;

std::string MotivoNaoUnido(std::string_view tipo) {
  if (tipo == "0000" || tipo == "0001" || tipo == "0005" || tipo == "0100")
    return "os dados da empresa vêm só do arquivo do Dovrela";
  if (IdDe(tipo) != 0) return "linhas fora do trecho do arquivo que a união lê";
  return "a união não leva este registro";
}

}  // namespace

EntradaSped::EntradaSped(LeitorLinhas leitor, Contagem& contagem, Andamento* andamento)
    : linhas_(std::move(leitor)), tipos_(linhas_.origem(), contagem) {
  LeitorLinhas& lido = linhas_.leitor();
  if (andamento) andamento->Iniciar(origem() == Origem::Dovrela ? Etapa::LendoA : Etapa::LendoB, lido.tamanho());
  lido.Acompanhar(andamento);
  bool com0000 = false;
  // File A's items are those before its first block 0 closing.
  bool itens = origem() == Origem::Dovrela;
  std::string_view linha;
  while (linhas_.Proxima(linha)) {
    // The stages number a file's lines in 31 bits: a file of more lines is refused, not misread.
    if (linhas_.size() > kMaximoLinhas)
      throw ErroNoArquivo(TipoErro::ArquivoInvalido, origem(), caminho(), "o arquivo passa de 2147483647 linhas.");
    switch (tipos_.Adicionar(linha)) {
      case Id("0000"):
        if (com0000) break;
        com0000 = true;
        versao_ = CodVerDaAbertura(linha);
        break;
      case Id("0200"):
        if (!itens) break;
        if (const std::optional<std::string_view> codigo = Campo(linha, 2))
          codigosDeItens_.push_back(textos_.Guardar(*codigo));
        break;
      case Id("0990"): itens = false; break;
      case Id("C100"):
      case Id("C405"): RegistrarDataDoDocumento(linha, primeiraData_, ultimaData_); [[fallthrough]];
      case Id("D100"): datados_.Linha(linha); break;
      default: break;
    }
  }
  lido.Acompanhar(nullptr);
}

UniaoSped::UniaoSped(LeitorLinhas sArquivo_DV, LeitorLinhas sArquivo_MR, Andamento* andamento)
    : A_(std::move(sArquivo_DV), contagem_, andamento), B_(std::move(sArquivo_MR), contagem_, andamento) {}

Relatorio UniaoSped::Escrever(SaidaLinhas& saida, Andamento& andamento) {
  Mesclagem m(A_, B_, contagem_, saida, andamento);
  Bloco0(m);
  // Block 0's keys answer no later lookup (later stages look up only block H's own H010 lines): on
  // a large pair their memory is better given back before the ECF group's list is made.
  m.registros = RegistrosEscritos();
  const std::uint64_t inicioBlocoC = m.sUnir.TotalLinhas();
  BlocoCDocumentos(m);
  ConsolidarC400(m);
  BlocoCFechamentoEBlocosDEG(m, inicioBlocoC);
  BlocoH(m);
  Blocos1e9(m);

  // Every unified file has blocks C to H, 1 and 9 and block 0's closing written anew; block 0's
  // opening is file A's.
  Relatorio r = RelatorioSped(m.contagem, "CDEGH19", {"0990"}, MotivoNaoUnido);
  r.semTipoA = A_.tipos().SemTipo();
  r.semTipoB = B_.tipos().SemTipo();
  Achados& achados = r.achados;
  achados.totalDoEstoque = m.contagem.Escritas("H005") > 0;
  achados.versaoA = A_.versao();
  achados.versaoB = B_.versao();
  achados.codigosIguais = std::move(m.codigosIguais);
  achados.copiasNoGrupoEcf = m.copiasNoGrupoEcf;
  achados.primeiraDataA = A_.primeiraData();
  achados.ultimaDataA = A_.ultimaData();
  achados.primeiraDataB = B_.primeiraData();
  achados.ultimaDataB = B_.ultimaData();
  return r;
}

Relatorio MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                      Andamento& andamento) {
  UniaoSped uniao(LeitorLinhas::DeLista(sArquivo_DV), LeitorLinhas::DeLista(sArquivo_MR));
  return uniao.Escrever(saida, andamento);
}

}  // namespace fentravo::sped
