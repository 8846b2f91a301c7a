// The complete merge against the plain one (uniao_completa_plano.h) over seeded pairs of small
// files drawn from pools of codes, keys, days and periods small enough that the two files meet:
// the same participants and items, documents of the same key with and without an access key,
// printers with shared days, periods that overlap, records out of the layout's order. The two
// must agree line for line.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/andamento.h"
#include "common/lista_linhas.h"
#include "sped/uniao_completa/uniao_completa.h"
#include "tests/common/coletor_linhas.h"
#include "tests/sped/uniao_completa_plano.h"

namespace fentravo::sped {
namespace {

using V = std::vector<std::string>;

// Seeded random source: one seed always yields the same draws, so a failing seed rebuilds both
// files exactly. Arquivo draws in a fixed order, and the test calls it twice on one Sorteio, so
// file B continues the sequence rather than repeating file A.
class Sorteio {
 public:
  explicit Sorteio(unsigned semente) : gerador_(semente) {}
  // Returns 0 to n-1 inclusive, so n must be at least 1; for example, Ate(4) yields 0, 1, 2 or 3.
  int Ate(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gerador_); }
  // True for 20 of the 100 outcomes 0..99 when called as Chance(20).
  bool Chance(int porCento) { return Ate(100) < porCento; }
  template <class T>
  const T& Um(const std::vector<T>& lista) {
    // The list must not be empty, and repeated entries weigh more: V{"00", "00", "02"} gives "00"
    // two times in three.
    return lista[static_cast<std::size_t>(Ate(static_cast<int>(lista.size())))];
  }

 private:
  std::mt19937 gerador_;
};

const V kParticipantes = {"P1", "P2", "P3"};
// Codes such as 1, 01 and 00000001 differ only in leading zeros, so the two files can hold items
// whose codes nearly coincide.
const V kItens = {"1", "01", "00000001", "7", "00000007", "ABC", "123456789"};
const V kDias = {"02012023", "03012023", "04012023"};

// One time in five the name differs between files; otherwise the tax id is shared 40% of the time,
// else built from the code ("P1" gives "12222222000191").
std::string Participante(const std::string& codigo, Sorteio& s) {
  return "|0150|" + codigo + "|NOME " + (s.Chance(20) ? "OUTRO " : "") + codigo + "|01058|" +
         (s.Chance(40) ? std::string("11111111000191") : codigo.substr(1) + "2222222000191") + "|||3550308||RUA C|3||CENTRO|";
}
std::string Item(const std::string& codigo, Sorteio& s) {
  return "|0200|" + codigo + "|ITEM " + (s.Chance(20) ? "NOVO " : "") + codigo + "|||UN|00|73181500||73|||1234567|";
}
std::string Valor(Sorteio& s) { return std::to_string(s.Ate(500)) + ",00"; }

// One file of January 2023: registers, documents, printers, apuração, inventory and 1010 drawn
// from the pools; now and then a group of records out of the layout's order.
V Arquivo(Sorteio& s) {
  // The header lines are fixed, so they are identical in both files.
  V linhas = {"|0000|017|0|01012023|31012023|EMPRESA EXEMPLO LTDA|11222333000181||SP|110042490114|3550308|||A|1|",
              "|0001|0|", "|0005|EXEMPLO|01001000|RUA A|1||CENTRO|1133334444|||"};
  V bloco0, itens;
  for (const auto& p : kParticipantes)
    if (s.Chance(60)) {
      bloco0.push_back(Participante(p, s));
      if (s.Chance(30)) bloco0.push_back("|0175|10012023|03|ANTIGO|");
    }
  if (s.Chance(80)) bloco0.push_back("|0190|UN|UNIDADE|");
  for (const auto& i : kItens)
    if (s.Chance(50)) {
      itens.push_back(Item(i, s));
      if (s.Chance(30)) itens.push_back("|0220|CX|12||");
    }
  // Items before participants: the layout's order is the merge's to restore.
  if (s.Chance(20)) bloco0.insert(bloco0.begin(), itens.begin(), itens.end());
  else bloco0.insert(bloco0.end(), itens.begin(), itens.end());
  linhas.insert(linhas.end(), bloco0.begin(), bloco0.end());
  linhas.push_back("|0990|1|");

  V documentos, impressoras;
  // Zero to three documents per file.
  for (int d = s.Ate(4); d > 0; --d) {
    // Key fields come from tiny pools so the files' documents often collide: series "1" against
    // "001", and an empty access key against K1 or K2.
    V doc = {"|C100|" + std::to_string(s.Ate(2)) + "|" + std::to_string(s.Ate(2)) + "|" + s.Um(kParticipantes) +
             "|55|" + s.Um(V{"00", "00", "02"}) + "|" + s.Um(V{"1", "001"}) + "|" + std::to_string(1 + s.Ate(3)) + "|" +
             s.Um(V{"", "K1", "K2"}) + "|05012023|05012023|10,00|0|||10,00|9|||||||||||||"};
    V filhos;
    // Counts down, so a document gets zero to two C170 lines numbered in descending order,
    // followed by its C190.
    for (int i = s.Ate(3); i > 0; --i)
      filhos.push_back("|C170|" + std::to_string(i) + "|" + s.Um(kItens) +
                       "||1|UN|10,00||0|000|1102||||||||||||||||||||||||||||");
    filhos.push_back("|C190|000|1102|0|10,00|0|0|0|0|0|0||");
    // When reversed, the C190 comes before its C170 lines, another out-of-order group for the
    // merge.
    if (s.Chance(20)) std::reverse(filhos.begin(), filhos.end());
    doc.insert(doc.end(), filhos.begin(), filhos.end());
    documentos.insert(documentos.end(), doc.begin(), doc.end());
  }
  // Each printer appears with a 50% chance, with each of the three shared days drawn separately,
  // so both files can list the same printer on the same day.
  for (const std::string ecf : {"P", "Q"}) {
    if (!s.Chance(50)) continue;
    impressoras.push_back("|C400|2D|ECF-IF|" + ecf + "|1|");
    for (const auto& dia : kDias)
      if (s.Chance(50)) {
        impressoras.push_back("|C405|" + dia + "|1|" + std::to_string(1 + s.Ate(2)) + "|100|1000,00|10,00|");
        impressoras.push_back("|C420|T18,00|10,00|01||");
        impressoras.push_back("|C425|" + s.Um(kItens) + "|1|UN|10,00|0|0|");
        impressoras.push_back("|C490|000|5102|18|10,00|10,00|1,80||");
      }
  }
  linhas.push_back("|C001|0|");
  // One time in five the printers come before the documents inside block C.
  if (s.Chance(20)) std::swap(documentos, impressoras);
  linhas.insert(linhas.end(), documentos.begin(), documentos.end());
  linhas.insert(linhas.end(), impressoras.begin(), impressoras.end());
  linhas.push_back("|C990|1|");

  linhas.push_back("|E001|0|");
  // The whole month and its two halves, so E100 periods can repeat or overlap, within one file or
  // across the two.
  const std::vector<std::pair<std::string, std::string>> periodos = {
      {"01012023", "31012023"}, {"01012023", "15012023"}, {"16012023", "31012023"}};
  // Zero to two apuração groups, and the same period may be drawn twice.
  for (int e = s.Ate(3); e > 0; --e) {
    const auto& [ini, fin] = s.Um(periodos);
    linhas.push_back("|E100|" + ini + "|" + fin + "|");
    linhas.push_back("|E110|" + Valor(s) + "|0|0|0|" + Valor(s) + "|0|0|0|" + Valor(s) + "|0|0|0|0|0|");
    if (s.Chance(50)) linhas.push_back("|E111|SP000207|AJUSTE " + std::to_string(s.Ate(3)) + "|" + Valor(s) + "|");
  }
  linhas.push_back("|E990|1|");
  linhas.push_back("|H001|0|");
  if (s.Chance(70)) {
    // The inventory date is either the previous year's end or this month's end.
    linhas.push_back("|H005|" + s.Um(V{"31122022", "31012023"}) + "|" + Valor(s) + "|01|");
    for (const auto& i : kItens)
      if (s.Chance(30)) linhas.push_back("|H010|" + i + "|UN|1|10|" + Valor(s) + "|0||||10,00|");
  }
  linhas.push_back("|H990|1|");
  linhas.push_back("|1001|0|");
  if (s.Chance(80)) {
    std::string indicadores = "|1010|";
    // Thirteen S/N indicators, each S with a 20% chance.
    for (int k = 0; k < 13; ++k) indicadores += s.Chance(20) ? "S|" : "N|";
    linhas.push_back(indicadores);
  }
  linhas.push_back("|1990|1|");
  linhas.push_back("|9999|1|");
  return linhas;
}

// Builds CRLF text for the merge's reader, tagging each list with its origin; Juntar uses plain LF
// only for the failure message.
ListaLinhas Lista(const V& linhas, Origem origem) {
  std::string texto;
  for (const auto& l : linhas) texto += l + "\r\n";
  return ListaLinhas::DeTexto(texto, origem);
}

std::string Juntar(const V& linhas) {
  std::string texto;
  for (const auto& l : linhas) texto += l + "\n";
  return texto;
}

TEST(UniaoCompletaPlano, ConcordaComOPlanoEmParesSorteados) {
  for (unsigned semente = 1; semente <= 2000; ++semente) {
    Sorteio s(semente);
    const V a = Arquivo(s);
    const V b = Arquivo(s);
    ColetorLinhas saida;
    Andamento andamento;
    // A is read as Dovrela and B as Morlanis, the same order in which the plain merge receives
    // them.
    UnirSpedCompleto(Lista(a, Origem::Dovrela), Lista(b, Origem::Morlanis), saida, andamento);
    const V plano = plano_completo::Unir(a, b);
    // The comparison is exact: line count, order and every byte of each line.
    if (saida.linhas != plano) {
      ADD_FAILURE() << "semente " << semente << "\nA:\n"
                    << Juntar(a) << "B:\n"
                    << Juntar(b) << "unida:\n"
                    << Juntar(saida.linhas) << "plano:\n"
                    << Juntar(plano);
      // Stops at the first failing seed so the report shows a single reproducible case.
      break;
    }
  }
}

}  // namespace
}  // namespace fentravo::sped
