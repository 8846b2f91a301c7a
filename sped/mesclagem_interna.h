#pragma once
// What the block stages of the SPED merge share while one merge runs.

#include <cstdint>

#include "common/lista_linhas.h"
#include "sped/linha_sped.h"
#include "sped/saida_sped.h"
#include "sped/tipos_sped.h"

namespace fentravo::sped {

struct Mesclagem {
  Mesclagem(const ListaLinhas& a, const ListaLinhas& b, SaidaSped& saida)
      : sArquivo_DV(a), sArquivo_MR(b), tiposDV(a), tiposMR(b), sUnir(saida) {}

  const ListaLinhas& sArquivo_DV;
  const ListaLinhas& sArquivo_MR;
  const IndiceTipos tiposDV;
  const IndiceTipos tiposMR;
  SaidaSped& sUnir;
  std::string sReconstruida;  // scratch rebuilt line, reused line after line

  // Line i of the file rebuilt with its item code padded, kept for the rest of the merge.
  std::string_view Reconstruida(const ListaLinhas& arquivo, std::size_t i, std::string_view tipo,
                                std::size_t campoCodigo, std::size_t nCampos) {
    ReconstruirComCodigo(arquivo, i, tipo, campoCodigo, nCampos, sReconstruida);
    return sUnir.Guardar(sReconstruida);
  }

  // Appends line i of the file rebuilt with its item code padded.
  void AdicionarReconstruida(const ListaLinhas& arquivo, std::size_t i, std::string_view tipo,
                             std::size_t campoCodigo, std::size_t nCampos) {
    ReconstruirComCodigo(arquivo, i, tipo, campoCodigo, nCampos, sReconstruida);
    sUnir.AdicionarCopiada(sReconstruida);
  }

  // Appends the closing line of a block: its type and the lines from the block's first line
  // (the output's line number inicio, 0-based) through this one.
  void Fechar(std::string_view tipo, std::uint64_t inicio);
};

// The stages, in the order the merge runs them.
void Bloco0(Mesclagem& m);
void BlocoCDocumentos(Mesclagem& m);
void btnC400Click(Mesclagem& m);
void BlocoCFechamentoEBlocosDEG(Mesclagem& m, std::uint64_t inicioBlocoC);
void BlocoH(Mesclagem& m);
void Blocos1e9(Mesclagem& m);

// Appends to the output every line of the file, before its first line of the stop type (or to its
// end), that passes the record-type test for one of the types in tipos; each line unchanged.
void CopiarTipos(Mesclagem& m, const ListaLinhas& arquivo, const IndiceTipos& tipos, std::size_t fim,
                 std::initializer_list<std::uint8_t> aceitos);

}  // namespace fentravo::sped

namespace fentravo::sped {

// The ECF group list alone, as the output would get it; for tests that compare it line by line.
std::vector<std::string> ListaC400(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR);

}  // namespace fentravo::sped
