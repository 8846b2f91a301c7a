// The complete SPED merge over two arbitrary files (apoio_fuzz.h: one buffer, a separator between
// them). Either it writes a file whose every count agrees with its lines and whose report accounts
// for every input line, or it stops with an ErroFentravo that names the file and the line.

#include <cstdint>

#include "sped/uniao_completa/uniao_completa.h"
#include "tests/fuzz/apoio_fuzz.h"
#include "tests/fuzz/contagens_fuzz.h"

using namespace fentravo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const fuzz::Par par = fuzz::DividirEntrada(dados, tamanho);
  const ListaLinhas a = fuzz::ListaDeBytes(par.a, Origem::Dovrela);
  const ListaLinhas b = fuzz::ListaDeBytes(par.b, Origem::Morlanis);
  fuzz::ExecutarMesclagem(a, b, [&] {
    fuzz::LinhasEscritas saida(tamanho + 4096);
    Andamento andamento;
    const Relatorio relatorio = sped::UnirSpedCompleto(a, b, saida, andamento);
    if (relatorio.linhas != saida.size()) fuzz::Achado("o relatório conta linhas que não foram escritas");
    fuzz::ConferirSemQuebras(saida);
    if (const std::string problema = fuzz::ProblemaSped(saida); !problema.empty()) fuzz::Achado(problema);
    if (const std::string problema = fuzz::ProblemaRelatorio(relatorio); !problema.empty()) fuzz::Achado(problema);
  });
  return 0;
}
