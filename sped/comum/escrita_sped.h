#pragma once
// The unified SPED file as the stages write it, and the records written so far that the
// de-duplicating stages look up. Two things apart: the writing (to the output, tallied by record
// type and origin, with progress) and the index of keys.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/andamento.h"
#include "common/conjunto_chaves.h"
#include "common/contagem.h"
#include "common/memoria.h"
#include "common/saida.h"
#include "sped/comum/linha_sped.h"

namespace fentravo::sped {

class EscritaSped {
 public:
  EscritaSped(SaidaLinhas& destino, Contagem& contagem, Andamento& andamento)
      : destino_(destino), contagem_(contagem), andamento_(andamento) {}

  // Appends one line, tallied by its record type (field 1) and where it comes from.
  void Escrever(std::string_view linha, Fonte fonte) {
    contagem_.Escrita(TipoDoRegistro(linha), fonte);
    andamento_.Avancar(linha.size() + 2);
    destino_.Escrever(linha);
  }

  // Lines written so far.
  std::uint64_t TotalLinhas() const { return contagem_.Linhas(); }

  // The tally of what was written, which the block closings and block 9 are read from.
  const Contagem& contagem() const { return contagem_; }

 private:
  SaidaLinhas& destino_;
  Contagem& contagem_;
  Andamento& andamento_;
};

// The closing line of a block, "|" + tipo + "|n|": n counts the block's lines from its first (the
// output's line inicio, 0-based) through this one.
void EscreverFechamento(EscritaSped& saida, std::string_view tipo, std::uint64_t inicio);

// Block 9 from the tally of the lines written before it: 9001, one 9900 line per record type of
// the file (those of block 9 itself included) in the order of the blocks, 9990 and 9999.
void EscreverBloco9(EscritaSped& saida);

// The place of a record type's block in a SPED file: 0, B, C, D, E, G, H, K, 1, any other, 9.
int OrdemDoBlocoSped(std::string_view tipo);

// The keys ("TYPE|KEY": field 1 through field 2) of the records written by pGeraSped, so that a
// lookup gives the answer a scan of every line written so far would give.
class RegistrosEscritos {
 public:
  // Does the output hold a line whose field 1 is sRegistro and field 2 is sCodigo?
  bool ExisteRegSped(std::string_view sRegistro, std::string_view sCodigo);
  // Indexes a written line by its field 2 (the key is copied).
  void Indexar(std::string_view linha);
  // Indexes a record by a key that is not its field 2.
  void Indexar(std::string_view sRegistro, std::string_view sCodigo);
  // Keeps a built line for the rest of the merge.
  std::string_view Guardar(std::string_view linha) { return guardadas_.Guardar(linha); }

 private:
  ConjuntoChaves chaves_;
  ArenaTexto guardadas_;
  std::string consulta_;
};

// "TYPE|KEY" of a line: from field 1 to the end of field 2, contiguous in it. Empty when the line
// has no field 2.
std::string_view TipoEChave(std::string_view linha);

}  // namespace fentravo::sped
