#include "sped/uniao_completa/regras_uniao.h"

#include <algorithm>

namespace fentravo::sped {

namespace {

struct Decisao {
  std::string_view tipo;
  RegraDoRegistro regra;
};

// Keys the table does not give are decided here; so are the registers keyed by their code alone
// (0500 and 0600, whose table keys also hold DT_ALT) and H010's, which the guide leaves unstated
// (an item's stock by owner, as K200's key is). How documents are recognised as one is
// identidade_documento.h's.
const Decisao kDecisoes[] = {
    {"0015", {Regra::UmPorChave, {"UF_ST"}, {}, {}, {}, {}, false}},
    {"0500", {Regra::UmPorChave, {"COD_CTA"}, {}, {}, {}, {}, false}},
    {"0600", {Regra::UmPorChave, {"COD_CCUS"}, {}, {}, {}, {}, false}},
    {"C400", {Regra::Consolidado, {"COD_MOD", "ECF_MOD", "ECF_FAB"}, {}, {}, {}, {}, false}},
    {"C405", {Regra::Documento, {"DT_DOC", "CRZ"}, {}, {}, {}, {}, false}},
    {"D350", {Regra::Consolidado, {"COD_MOD", "ECF_MOD", "ECF_FAB"}, {}, {}, {}, {}, false}},
    {"D355", {Regra::Documento, {"DT_DOC", "CRZ"}, {}, {}, {}, {}, false}},
    {"E100", {Regra::Periodo, {}, {}, "DT_INI", "DT_FIN", "E110", false}},
    {"E200", {Regra::Periodo, {}, "UF", "DT_INI", "DT_FIN", "E210", true}},
    {"E300", {Regra::Periodo, {}, "UF", "DT_INI", "DT_FIN", "E310", true}},
    // A monthly IPI period and the decennial ones within it are each its own (guide, "Registro E500").
    {"E500", {Regra::Periodo, {}, "IND_APUR", "DT_INI", "DT_FIN", {}, false}},
    {"E510", {Regra::SomaPorChave, {}, {}, {}, {}, {}, false}},
    {"G110", {Regra::Periodo, {}, {}, "DT_INI", "DT_FIN", {}, false}},
    {"H005", {Regra::Periodo, {}, "MOT_INV", "DT_INV", "DT_INV", {}, false}},
    {"H010", {Regra::Documento, {"COD_ITEM", "IND_PROP", "COD_PART"}, {}, {}, {}, {}, false}},
    {"K100", {Regra::Periodo, {}, {}, "DT_INI", "DT_FIN", {}, false}},
    {"1010", {Regra::Indicadores, {}, {}, {}, {}, {}, false}},
};

}  // namespace

RegraDoRegistro RegraDe(std::string_view tipo, char bloco) {
  const auto decisao =
      std::find_if(std::begin(kDecisoes), std::end(kDecisoes), [&](const Decisao& d) { return d.tipo == tipo; });
  if (decisao != std::end(kDecisoes)) return decisao->regra;
  RegraDoRegistro regra;
  regra.regra = bloco == '0' ? Regra::UmPorChave : Regra::Documento;
  return regra;
}

}  // namespace fentravo::sped
