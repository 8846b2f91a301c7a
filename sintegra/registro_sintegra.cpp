/*
 * Reads a record line's fixed columns, tells its type from its first columns, rebuilds file A's
 * product codes and builds the totals record 90. Column ranges are clipped by Colunas, so every
 * builder here works on short lines too.
 */
#include "sintegra/registro_sintegra.h"

#include <algorithm>

#include "common/texto.h"

namespace fentravo::sintegra {

std::string_view Colunas(std::string_view sLinha, std::size_t iInicio, std::size_t iQuantidade) {
  // Column 0 or a start past the end gives empty; substr clips the count, so Colunas("5012", 3, 5)
  // is "12".
  if (iInicio == 0 || iInicio > sLinha.size()) return {};
  return sLinha.substr(iInicio - 1, iQuantidade);
}

TipoRegistro ClassificarRegistro(std::string_view l) {
  if (l.empty()) return TipoRegistro::Vazia;
  if (l.size() < 2) return TipoRegistro::Outro;
  const char a = l[0], b = l[1];
  // A line of exactly two characters sees '\0' here: "60" alone is Outro, "61" alone is R61.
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

// With iColuna 38, columns 1-37 stay, '0' takes column 38, code columns 38-50 move to 39-51, code
// column 51 is dropped and columns 52-126 follow (126 - 51 = 75 of them), 126 in all.
void ReconstruirCodigo(std::string_view sLinha, std::size_t iColuna, std::string& sDestino) {
  sDestino += Colunas(sLinha, 1, iColuna - 1);
  sDestino += '0';
  sDestino += Colunas(sLinha, iColuna, 13);
  sDestino += Colunas(sLinha, iColuna + 14, kColunasRegistro - (iColuna + 13));
}

void ReconstruirRegistro54(std::string_view sLinha, std::string& sDestino) {
  ReconstruirCodigoOuBranco(sLinha, 38, sDestino);
}

void ReconstruirCodigoOuBranco(std::string_view sLinha, std::size_t iColuna, std::string& sDestino) {
  // A line ending inside the field yields fewer than 14 characters, never equals the blanks and is
  // rebuilt.
  if (Colunas(sLinha, iColuna, 14) == std::string_view("              ")) {
    sDestino += Colunas(sLinha, 1, kColunasRegistro);
    return;
  }
  ReconstruirCodigo(sLinha, iColuna, sDestino);
}

std::string MontarRegistro90(std::string_view sPrefixo, const ContadoresSintegra& c, std::uint64_t iCont99) {
  const TotalRegistro pares[] = {{"50", c.iCont50}, {"53", c.iCont53}, {"54", c.iCont54},
                                 {"60", c.iCont60}, {"61", c.iCont61}, {"70", c.iCont70},
                                 {"74", c.iCont74}, {"75", c.iCont75}, {"99", iCont99}};
  // The nine pairs fit one line, so front() is the whole result.
  return MontarRegistros90(sPrefixo, pares).front();
}

std::vector<std::string> MontarRegistros90(std::string_view sPrefixo, std::span<const TotalRegistro> pares) {
  // Lines needed are the pairs divided by nine, rounded up, at least one: ten pairs give two.
  const std::size_t iRegistros = pares.empty() ? 1 : (pares.size() + kParesPorRegistro90 - 1) / kParesPorRegistro90;
  const std::string sQuantos = std::to_string(iRegistros);
  std::vector<std::string> linhas;
  for (std::size_t r = 0; r < iRegistros; ++r) {
    std::string sLinha(sPrefixo);
    for (std::size_t k = r * kParesPorRegistro90; k < pares.size() && k < (r + 1) * kParesPorRegistro90; ++k) {
      sLinha += pares[k].tipo;
      sLinha += PreencherOitoZeros(std::to_string(pares[k].quantidade));
    }
    // Blanks up to the column of the count of records 90.
    sLinha.resize(std::max(sLinha.size(), sPrefixo.size() + kParesPorRegistro90 * 10 + 5), ' ');
    // Only the count's last digit is written.
    sLinha += sQuantos.back();
    linhas.push_back(std::move(sLinha));
  }
  return linhas;
}

}  // namespace fentravo::sintegra
