#include "sintegra/registro_sintegra.h"

#include "common/texto.h"

namespace fentravo::sintegra {

std::string_view Colunas(std::string_view sLinha, std::size_t iInicio, std::size_t iQuantidade) {
  if (iInicio == 0 || iInicio > sLinha.size()) return {};
  return sLinha.substr(iInicio - 1, iQuantidade);
}

bool EhTipo(std::string_view sLinha, std::string_view sTipo) { return sLinha.starts_with(sTipo); }

void ReconstruirCodigo(std::string_view sLinha, std::size_t iColuna, std::string& sDestino) {
  sDestino += Colunas(sLinha, 1, iColuna - 1);
  sDestino += '0';
  sDestino += Colunas(sLinha, iColuna, 13);
  sDestino += Colunas(sLinha, iColuna + 14, kColunasRegistro - (iColuna + 13));
}

void ReconstruirRegistro54(std::string_view sLinha, std::string& sDestino) {
  if (Colunas(sLinha, 38, 14) == std::string_view("              ")) {
    sDestino += Colunas(sLinha, 1, kColunasRegistro);
    return;
  }
  ReconstruirCodigo(sLinha, 38, sDestino);
}

std::string MontarRegistro90(std::string_view sPrefixo, const ContadoresSintegra& c, std::uint64_t iCont99) {
  const struct {
    const char* sTipo;
    std::uint64_t iQuantidade;
  } pares[] = {{"50", c.iCont50}, {"53", c.iCont53}, {"54", c.iCont54}, {"60", c.iCont60}, {"61", c.iCont61},
               {"70", c.iCont70}, {"74", c.iCont74}, {"75", c.iCont75}, {"99", iCont99}};
  std::string sLinha(sPrefixo);
  for (const auto& par : pares) {
    sLinha += par.sTipo;
    sLinha += PreencherOitoZeros(std::to_string(par.iQuantidade));
  }
  sLinha += Replicate(" ", 5);
  sLinha += '1';
  return sLinha;
}

}  // namespace fentravo::sintegra
