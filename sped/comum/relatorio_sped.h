#pragma once
// The report both SPED merges give, assembled in one place from the tally of what they wrote.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/contagem.h"
#include "common/relatorio.h"

namespace fentravo::sped {

// The records that stand for one document each, for the report's count of documents.
inline constexpr std::string_view kDocumentosSped[] = {"C100", "C350", "C405", "C500", "D100", "D500"};

// The report's rows in the blocks' order, the unified file's lines and the documents written from
// each file. The merge wrote anew the opening and closing of each of blocosRefeitos, block 9's count
// lines (9900, 9999) and the types in outrosRefeitos: the inputs' lines of those are recounted, not
// carried. Every other line neither written nor a repeat is not carried, for the reason motivo gives.
Relatorio RelatorioSped(const Contagem& contagem, std::string_view blocosRefeitos,
                        std::initializer_list<std::string_view> outrosRefeitos,
                        const std::function<std::string(const std::string&)>& motivo);

// Widens [primeira, ultima] (AAAAMMDD) with the date of an invoice (C100 DT_DOC) or a reduction Z
// (C405 DT_DOC), written DDMMAAAA; other lines, and dates that do not read, are passed over.
void RegistrarDataDoDocumento(std::string_view linha, std::string& primeira, std::string& ultima);

// The date (AAAAMMDD) of a document by which file A must come before file B: an invoice (C100), a
// reduction Z (C405) or a transport document (D100), by the record-type test; nothing for other
// lines and for dates that are no date.
std::optional<int> DataDoDocumentoDatado(std::string_view linha);

// The first and last of those dates in one file, its lines given one by one as a merge reads it
// through; both empty when it has no such document.
class DatasDosDocumentosDatados {
 public:
  void Linha(std::string_view linha);
  const std::string& primeira() const { return primeira_; }
  const std::string& ultima() const { return ultima_; }

 private:
  std::string primeira_, ultima_;
};

}  // namespace fentravo::sped
