// Block H: the inventory, with one H005 line carrying the sum of both files' totals.

#include <limits>

#include "common/erro.h"
#include "sped/uniao_padrao/mesclagem_interna.h"
#include "sped/leiaute/moeda.h"

namespace fentravo::sped {

namespace {

// An H005 line: "|H005|" and the date in its first 15 characters, then the value up to the next
// pipe, then the rest. posResto is where the rest begins; nothing when the value has no closing pipe.
struct LinhaH005 {
  std::string_view valor;
  std::size_t posResto = 0;
  bool fechado = false;
};

LinhaH005 LerH005(std::string_view linha) {
  LinhaH005 h;
  const std::string_view sAux = linha.size() > 15 ? linha.substr(15) : std::string_view();
  const std::size_t pipe = sAux.find('|');
  if (pipe != std::string_view::npos) {
    h.valor = sAux.substr(0, pipe);
    h.posResto = 15 + pipe + 1;
    h.fechado = true;
  }
  return h;
}

std::int64_t ValorH005(const EntradaSped& arquivo, std::size_t i, const LinhaH005& h) {
  const auto valor = h.fechado ? TextoParaMoeda(h.valor) : std::nullopt;
  if (!valor)
    throw arquivo.ErroNaLinha(i, "H005", "o valor total do estoque \"" + Citar(h.valor) + "\" não é um número válido.");
  return *valor;
}

std::int64_t Somar(const EntradaSped& arquivo, std::size_t i, std::int64_t a, std::int64_t b) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  if ((b > 0 && a > kMax - b) || (b < 0 && a < kMin - b))
    throw arquivo.ErroNaLinha(i, "H005", "a soma dos valores totais do estoque passa do limite.");
  return a + b;
}

std::string LinhaComTotal(std::string_view linha, const LinhaH005& h, std::int64_t total) {
  return std::string(linha.substr(0, 15)) + MoedaParaTexto(total) + "|" + std::string(linha.substr(h.posResto));
}

}  // namespace

void BlocoH(Mesclagem& m) {
  auto& A = m.sArquivo_DV;
  auto& B = m.sArquivo_MR;
  const std::uint64_t inicioH = m.sUnir.TotalLinhas();
  if (!Movimento(A, Id("H001"), "|H001|0|") && !Movimento(B, Id("H001"), "|H001|0|")) {
    m.sUnir.Escrever("|H001|1|", Fonte::Gerada);
    m.Fechar("H990", inicioH);
    return;
  }
  m.sUnir.Escrever("|H001|0|", Fonte::Gerada);

  std::int64_t rTotal_Inventario = 0;
  std::size_t ultimaH005DeA = A.size();
  std::uint64_t h005DeA = 0;
  std::vector<std::string_view> sReg;
  const std::size_t fimA = A.tipos().Primeira(Id("H990"));
  const CamposParaReescrever camposH010 = m.CamposDeA("H010");
  for (std::size_t i = 0; i < fimA; ++i) {
    if (A.tipos().Eh(i, Id("H005"))) {
      rTotal_Inventario = ValorH005(A, i, LerH005(A[i]));  // the last of file A's values counts
      ultimaH005DeA = i;
      ++h005DeA;
    } else if (A.tipos().Eh(i, Id("H010"))) {
      sReg.push_back(m.Reconstruida(A, i, "H010", 2, camposH010));
    }
  }

  bool h005DeB = false;
  const std::size_t fimB = B.tipos().Primeira(Id("H010"));
  for (std::size_t i = 0; i < fimB; ++i) {
    if (!B.tipos().Eh(i, Id("H005"))) continue;
    const std::string_view linha = B[i];
    const LinhaH005 h = LerH005(linha);
    rTotal_Inventario = Somar(B, i, rTotal_Inventario, ValorH005(B, i, h));
    m.sUnir.Escrever(LinhaComTotal(linha, h, rTotal_Inventario), Fonte::B);
    h005DeB = true;
  }
  // File B has no H005 of its own: file A's total still gets its line, where B's would stand.
  if (!h005DeB && ultimaH005DeA < A.size()) {
    const std::string_view linha = A[ultimaH005DeA];
    m.sUnir.Escrever(LinhaComTotal(linha, LerH005(linha), rTotal_Inventario), Fonte::A);
    --h005DeA;
  }
  // File A's other H005 lines live on only in the summed total.
  m.contagem["H005"].repetidos += h005DeA;

  pGeraSped(m, sReg, "H010");
  pGeraSped(m, B, "H010");
  m.Fechar("H990", inicioH);
}

}  // namespace fentravo::sped
