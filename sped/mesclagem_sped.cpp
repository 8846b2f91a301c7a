#include "sped/mesclagem_sped.h"

#include "common/mensagens.h"
#include "sped/mesclagem_interna.h"

namespace fentravo::sped {

ResultadoSped MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida) {
  SaidaSped sUnir(saida);
  Mesclagem m(sArquivo_DV, sArquivo_MR, sUnir);
  Bloco0(m);
  const std::uint64_t inicioBlocoC = sUnir.TotalLinhas();
  BlocoCDocumentos(m);
  btnC400Click(m);
  BlocoCFechamentoEBlocosDEG(m, inicioBlocoC);
  BlocoH(m);
  Blocos1e9(m);

  ResultadoSped resultado;
  resultado.avisoH005 = sUnir.Quantidade("H005") > 0;
  resultado.linhas = sUnir.TotalLinhas();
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
