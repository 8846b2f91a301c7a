// The SPED merge over two arbitrary files (apoio_fuzz.h: one buffer, a separator between them).
// Either it writes a file whose every count agrees with its lines, or it stops with an
// ErroFentravo that names the file and the line.

#include <cstdint>

#include "sped/uniao_padrao/mesclagem_sped.h"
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
    const Relatorio relatorio = sped::MesclarSped(a, b, saida, andamento);
    if (relatorio.linhas != saida.linhas.size()) fuzz::Achado("o relatório conta linhas que não foram escritas");
    fuzz::ConferirSemQuebras(saida.linhas);
    if (const std::string problema = fuzz::ProblemaSped(saida.linhas); !problema.empty()) fuzz::Achado(problema);
    bool temH005 = false;
    for (const auto& linha : saida.linhas) temH005 = temH005 || fuzz::Campo1(linha) == "H005";
    if (relatorio.achados.totalDoEstoque != temH005)
      fuzz::Achado("o aviso do H005 não corresponde às linhas H005 escritas");
  });
  return 0;
}
