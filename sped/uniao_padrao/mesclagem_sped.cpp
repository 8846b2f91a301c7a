#include "sped/uniao_padrao/mesclagem_sped.h"

#include <algorithm>

#include "sped/comum/relatorio_sped.h"
#include "sped/uniao_padrao/mesclagem_interna.h"

namespace fentravo::sped {

namespace {


std::string MotivoNaoUnido(std::string_view tipo) {
  if (tipo == "0000" || tipo == "0001" || tipo == "0005" || tipo == "0100")
    return "os dados da empresa vêm só do arquivo do Dovrela";
  if (IdDe(tipo) != 0) return "linhas fora do trecho do arquivo que a união lê";
  return "a união não leva este registro";
}

// COD_VER of the file's first 0000 line as written, empty when the line has no field 2.
std::string VersaoDeclarada(const ListaLinhas& arquivo, const IndiceTipos& tipos) {
  const std::size_t i = tipos.Primeira(Id("0000"));
  if (i >= arquivo.size()) return {};
  return std::string(CodVerDaAbertura(arquivo[i]));
}

// The first and last dates of the file's invoices (C100) and reductions Z (C405).
void DatasDosDocumentos(const ListaLinhas& arquivo, const IndiceTipos& tipos, std::string& primeira, std::string& ultima) {
  for (const std::uint8_t id : {Id("C100"), Id("C405")})
    for (std::size_t i = tipos.Primeira(id); i < tipos.size(); i = tipos.Primeira(id, i + 1))
      RegistrarDataDoDocumento(arquivo[i], primeira, ultima);
}

}  // namespace

Relatorio MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                      Andamento& andamento) {
  Mesclagem m(sArquivo_DV, sArquivo_MR, saida, andamento);
  Bloco0(m);
  const std::uint64_t inicioBlocoC = m.sUnir.TotalLinhas();
  BlocoCDocumentos(m);
  ConsolidarC400(m);
  BlocoCFechamentoEBlocosDEG(m, inicioBlocoC);
  BlocoH(m);
  Blocos1e9(m);

  // Every unified file has blocks C to H, 1 and 9 and block 0's closing written anew; block 0's
  // opening is file A's.
  Relatorio r = RelatorioSped(m.contagem, "CDEGH19", {"0990"}, MotivoNaoUnido);
  r.semTipoA = m.tiposDV.SemTipo();
  r.semTipoB = m.tiposMR.SemTipo();
  Achados& achados = r.achados;
  achados.totalDoEstoque = m.contagem.Escritas("H005") > 0;
  achados.versaoA = VersaoDeclarada(sArquivo_DV, m.tiposDV);
  achados.versaoB = VersaoDeclarada(sArquivo_MR, m.tiposMR);
  achados.codigosIguais = std::move(m.codigosIguais);
  achados.copiasNoGrupoEcf = m.copiasNoGrupoEcf;
  DatasDosDocumentos(sArquivo_DV, m.tiposDV, achados.primeiraDataA, achados.ultimaDataA);
  DatasDosDocumentos(sArquivo_MR, m.tiposMR, achados.primeiraDataB, achados.ultimaDataB);
  return r;
}

}  // namespace fentravo::sped
