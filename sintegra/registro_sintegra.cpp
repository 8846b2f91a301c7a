#include "sintegra/registro_sintegra.h"

#include "common/texto.h"

namespace fentravo::sintegra {

std::string_view Colunas(std::string_view sLinha, std::size_t iInicio, std::size_t iQuantidade) {
  if (iInicio == 0 || iInicio > sLinha.size()) return {};
  return sLinha.substr(iInicio - 1, iQuantidade);
}

TipoRegistro ClassificarRegistro(std::string_view l) {
  if (l.empty()) return TipoRegistro::Vazia;
  if (l.size() < 2) return TipoRegistro::Outro;
  const char a = l[0], b = l[1];
  const char c = l.size() > 2 ? l[2] : '\0';
  if (a == '1' && b == '0') return TipoRegistro::R10;
  if (a == '1' && b == '1') return TipoRegistro::R11;
  if (a == '5' && b == '0') return TipoRegistro::R50;
  if (a == '5' && b == '3') return TipoRegistro::R53;
  if (a == '5' && b == '4') return TipoRegistro::R54;
  if (a == '6' && b == '0') {
    switch (c) {
      case 'M': return TipoRegistro::R60M;
      case 'A': return TipoRegistro::R60A;
      case 'D': return TipoRegistro::R60D;
      case 'I': return TipoRegistro::R60I;
      case 'R': return TipoRegistro::R60R;
      default: return TipoRegistro::Outro;
    }
  }
  if (a == '6' && b == '1') return c == 'R' ? TipoRegistro::R61R : TipoRegistro::R61;
  if (a == '7' && b == '0') return TipoRegistro::R70;
  if (a == '7' && b == '4') return TipoRegistro::R74;
  if (a == '7' && b == '5') return TipoRegistro::R75;
  if (a == '9' && b == '0') return TipoRegistro::R90;
  return TipoRegistro::Outro;
}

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
