#include "sped/mesclagem_sped.h"

#include <algorithm>

#include "common/mensagens.h"
#include "sped/mesclagem_interna.h"

namespace fentravo::sped {

namespace {

// Lines the merge writes anew in every unified file: the inputs' own are recounted, not carried.
const std::vector<std::string_view> kRecontados = {"0990", "C001", "C990", "D001", "D990", "E001", "E990",
                                                   "G001", "G990", "H001", "H990", "1001", "1990", "9001",
                                                   "9900", "9990", "9999"};

// The records that stand for one document each, for the report's count of documents.
constexpr std::string_view kDocumentos[] = {"C100", "C350", "C405", "C500", "D100", "D500"};

std::string MotivoNaoUnido(std::string_view tipo) {
  if (tipo == "0000" || tipo == "0001" || tipo == "0005" || tipo == "0100")
    return "os dados da empresa vêm só do arquivo do Dovrela";
  if (IdDe(tipo) != 0) return "linhas fora do trecho do arquivo que a união lê";
  return "a união não leva este registro";
}

}  // namespace

ResultadoSped MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                          Andamento& andamento) {
  Mesclagem m(sArquivo_DV, sArquivo_MR, saida, andamento);
  Bloco0(m);
  const std::uint64_t inicioBlocoC = m.sUnir.TotalLinhas();
  BlocoCDocumentos(m);
  ConsolidarC400(m);
  BlocoCFechamentoEBlocosDEG(m, inicioBlocoC);
  BlocoH(m);
  Blocos1e9(m);

  ResultadoSped resultado;
  resultado.avisoH005 = m.contagem.Escritas("H005") > 0;
  Relatorio& r = resultado.relatorio;
  r.registros = m.contagem.Registros(
      [](std::string_view x, std::string_view y) {
        const int bx = OrdemDoBlocoSped(x), by = OrdemDoBlocoSped(y);
        return bx != by ? bx < by : x < y;
      },
      kRecontados, MotivoNaoUnido);
  r.linhas = m.contagem.Linhas();
  for (const std::string_view tipo : kDocumentos) {
    if (const ContagemTipo* c = m.contagem.Procurar(tipo)) {
      r.documentosA += c->deA;
      r.documentosB += c->deB;
    }
  }
  r.semTipoA = m.tiposDV.SemTipo();
  r.semTipoB = m.tiposMR.SemTipo();
  return resultado;
}

std::string MensagemFinal(const ResultadoSped& resultado) {
  std::string mensagem = kMensagemSucesso;
  if (resultado.avisoH005) {
    mensagem += "\r\r";
    mensagem += kAvisoH005;
  }
  return mensagem;
}

}  // namespace fentravo::sped
