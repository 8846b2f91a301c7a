// The SINTEGRA merge over two arbitrary files (apoio_fuzz.h: one buffer, a separator between
// them). Either it writes lines of the types it carries ending with a record 90 whose counts agree
// with them, or it stops with an ErroFentravo that names the file.

#include <cstdint>

#include "sintegra/mesclagem_sintegra.h"
#include "tests/common/coletor_linhas.h"
#include "tests/fuzz/apoio_fuzz.h"
#include "tests/fuzz/contagens_fuzz.h"

using namespace fentravo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const fuzz::Par par = fuzz::DividirEntrada(dados, tamanho);
  const ListaLinhas a = fuzz::ListaDeBytes(par.a, Origem::Dovrela);
  const ListaLinhas b = fuzz::ListaDeBytes(par.b, Origem::Morlanis);
  fuzz::ExecutarMesclagem(a, b, [&] {
    ColetorLinhas saida;
    Andamento andamento;
    const Relatorio relatorio = sintegra::MesclarSintegra(a, b, saida, andamento);
    if (relatorio.linhas != saida.linhas.size()) fuzz::Achado("o relatório conta linhas que não foram escritas");
    fuzz::ConferirSemQuebras(saida.linhas);
    if (const std::string problema = fuzz::ProblemaSintegra(saida.linhas, a); !problema.empty()) fuzz::Achado(problema);
  });
  return 0;
}
