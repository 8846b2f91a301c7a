#include "sped/mesclagem_sped.h"

#include "common/mensagens.h"
#include "sped/saida_sped.h"

namespace fentravo::sped {

ResultadoSped MesclarSped(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida) {
  (void)sArquivo_DV;
  (void)sArquivo_MR;
  SaidaSped sUnir(saida);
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
