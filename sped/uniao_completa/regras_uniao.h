#pragma once
// How the complete merge treats each record type where the two files meet: the decisions that
// are the merge's own, not the layout's (the layout's facts are in leiaute.h). One row per record
// type that differs from the default; the default follows from the table: block 0 records are
// registers, one per key; every other record is a document.

#include <cstdint>
#include <string_view>
#include <vector>

namespace fentravo::sped {

enum class Regra : std::uint8_t {
  // One record per key, file A's first; another with that key (of either file) is left out with
  // its children. The registers of block 0.
  UmPorChave,
  // Every record of file A; one of file B with the key of one of file A is left out with its
  // children. Records of one file with the same key are all kept.
  Documento,
  // One record per key, heading the children of every record with that key (an ECF's days).
  Consolidado,
  // A group of one period: the groups of both files for the same or overlapping periods are made
  // one; the others follow in date order.
  Periodo,
  // One record, each indicator "S" where any of them says "S" (1010).
  Indicadores,
  // A total per key (E510 per CFOP and CST_IPI): under a group made of both files, the records of
  // one key are one, their amounts (VL_ fields) added.
  SomaPorChave,
};

struct RegraDoRegistro {
  Regra regra = Regra::Documento;
  // The key's fields by name. None named: the table's key; a record with neither is keyed by its
  // whole line, or, when it occurs once per parent, is one per parent.
  std::vector<std::string_view> chave;
  // Periodo: the field that must also be equal (UF, MOT_INV, IND_APUR), and the period's first and last days.
  std::string_view grupo, inicio, fim;
  // Periodo: the record under the group whose document amounts are those of the documents written,
  // its obligations checked against them (E110 under E100); and whether grupo is the state the
  // report names the group by.
  std::string_view apuracao;
  bool porEstado = false;
};

RegraDoRegistro RegraDe(std::string_view tipo, char bloco);

}  // namespace fentravo::sped
