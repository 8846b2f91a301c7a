#include "sintegra/leiaute_sintegra.h"

#include <array>

namespace fentravo::sintegra {

namespace {

using F = Faixa;

// Columns of the national layout (the manual of Convênio ICMS 57/95, as amended); LEIAUTE.md says
// where each came from and what is uncertain.
constexpr std::array<RegistroSintegra, 25> kTodos = {{
    // tipo, totalizado, grupo, chave, linha inteira, código, branco mantido, só do Dovrela
    {"10", "", 1, {}, false, 0, false, true},
    {"11", "", 2, {}, false, 0, false, true},
    // Documents: participant, model, series, number, CFOP (and issuer, rate where one document has
    // a line per rate).
    {"50", "50", 3, {F{3, 14}, F{41, 16}, F{122, 4}}, false, 0, false, false},
    {"51", "51", 4, {F{3, 14}, F{41, 13}}, false, 0, false, false},
    {"53", "53", 5, {F{3, 14}, F{41, 16}, F{97, 1}}, false, 0, false, false},
    // Items: the document and the item's number.
    {"54", "54", 6, {F{3, 29}, F{35, 3}}, false, 38, true, false},
    {"55", "55", 7, {F{3, 14}, F{31, 39}}, false, 0, false, false},
    {"56", "56", 8, {F{3, 29}, F{35, 3}}, false, 38, true, false},
    {"57", "57", 9, {F{3, 14}, F{31, 15}, F{49, 37}}, false, 52, true, false},
    // The printers' days (one group: each file's 60M with the 60A, 60D and 60I that follow it, as the
    // file has them), keyed by date and serial number: master, totals by rate, items of the day,
    // items of each coupon; then the month's summaries.
    {"60M", "60", 10, {F{4, 28}}, false, 0, false, false},
    {"60A", "60", 10, {F{4, 32}}, false, 0, false, false},
    {"60D", "60", 10, {F{4, 42}}, false, 32, false, false},
    {"60I", "60", 10, {F{4, 39}}, false, 43, false, false},
    {"60R", "60", 11, {F{4, 20}, F{69, 4}}, false, 10, false, false},
    {"61", "61", 12, {F{31, 27}, F{122, 4}}, false, 0, false, false},
    {"61R", "61", 13, {F{4, 20}, F{69, 4}}, false, 10, false, false},
    {"70", "70", 14, {F{3, 14}, F{41, 15}}, false, 0, false, false},
    {"71", "71", 15, {F{3, 14}, F{41, 60}}, false, 0, false, false},
    {"74", "74", 16, {F{3, 22}, F{51, 29}}, false, 11, false, false},
    {"75", "75", 17, {F{3, 30}}, false, 19, false, false},
    {"76", "76", 18, {F{3, 14}, F{31, 21}, F{124, 2}}, false, 0, false, false},
    {"77", "77", 19, {F{3, 38}}, false, 0, false, false},
    {"85", "85", 20, {F{3, 11}, F{23, 12}, F{89, 6}, F{103, 5}}, false, 0, false, false},
    {"86", "86", 21, {F{3, 12}, F{23, 14}, F{53, 6}, F{67, 19}}, false, 72, true, false},
    // Each state's own record: the national layout gives it no key.
    {"88", "88", 22, {}, true, 0, false, false},
}};


}  // namespace

std::span<const RegistroSintegra> RegistrosSintegra() { return kTodos; }

int ProcurarRegistroSintegra(std::string_view tipo) {
  for (std::size_t i = 0; i < kTodos.size(); ++i)
    if (kTodos[i].tipo == tipo) return static_cast<int>(i);
  return -1;
}

}  // namespace fentravo::sintegra
