#pragma once
// When a document of file A and one of file B are one document. Both carry an access key (CHV_NFE,
// CHV_CTE, CHV_DOCE, CHV_CFE) and it is equal: one, whatever else differs. Otherwise the record's
// key without COD_SIT (a cancelled and a regular version are one document), series and numbers
// compared as numbers where they are digits ("1" and "001"), and the participant of a third-party
// document by the CNPJ or CPF of its 0150 (each file codes its clients its own way); an own-issued
// document's key holds no participant, nor does a cancelled version's, whose COD_PART is empty.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/memoria.h"
#include "sped/comum/arvore_sped.h"
#include "sped/comum/linha_sped.h"

namespace fentravo::sped {

// How a key field is compared.
enum class Comparacao : std::uint8_t { Texto, Numero, Participante };

// A document record's identity in one layout version, as field numbers.
struct IdentidadeDoRegistro {
  std::vector<std::size_t> campos;
  std::vector<Comparacao> comparacoes;  // one per field of campos
  std::size_t chaveDeAcesso = 0;        // 0: the record has none
  std::size_t indEmit = 0;              // IND_EMIT, where the key holds a participant
  std::size_t codSit = 0;
  // The last field the identity reads.
  std::size_t UltimoCampo() const;
};

// The identity of a record of blocks B, C and D whose key is given by nomes (the table's key when
// empty); the key of a record of any other block as the names say, compared as text.
IdentidadeDoRegistro ResolverIdentidade(const RegistroNaVersao& d, std::span<const std::string_view> nomes);

// The participant codes of one file's 0150s, with the CNPJ (or, where it has none, the CPF) of each.
class Participantes {
 public:
  explicit Participantes(const ArvoreSped& arvore);
  // The participant's document, or the code itself marked as such when the file has no 0150 for it
  // with a document.
  void Identificar(std::string_view codigo, std::string& destino) const;
  // The file has a 0150 for the code.
  bool Define(std::string_view codigo) const { return codigos_.Contem(codigo); }

 private:
  static constexpr std::uint32_t kSemDocumento = UINT32_MAX;
  // The codes, and the document of each code by its number; a document is kept once however many
  // codes share it. A line is read only once.
  TextosNumerados codigos_, documentos_;
  VetorGrande<std::uint32_t> documentoDoCodigo_;
};

// Appends the identity of a record whose fields (as far as UltimoCampo) are in campos to destino,
// each field followed by "|"; semParticipante leaves the participant out, as a cancelled, denied or
// unused version of a third-party document leaves its COD_PART empty. Returns whether the record
// names a participant that its identity holds.
bool MontarIdentidade(const IdentidadeDoRegistro& identidade, const Campos& campos, const Participantes& participantes,
                      std::string& destino, bool semParticipante = false);

// COD_SIT 02, 03, 04 and 05: a document cancelled, denied or unused, whose version prevails over a
// regular one of the same document.
bool SituacaoDeCancelamento(std::string_view codSit);

}  // namespace fentravo::sped
