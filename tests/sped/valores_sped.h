/*
 * Checks the amounts of a whole SPED file against the guide's sums and formulas, and reports each
 * mismatch as a Problema of kind "valor" carrying the 1-based line of the record that holds the
 * checked totals. ProblemasDeValor makes two passes over the lines. The first walks the C and D
 * blocks: it opens a Documento at each document record, adds each later line's amounts to the last
 * one opened, and turns ST and DIFAL amounts into per-state Parcelas. The second walks the
 * apuração and inventory records; each takes its period from the latest period record above it and
 * its children from the lines right below it. E110DosDocumentos reuses that walk only for the E110
 * totals it collects, and E110ComValores writes an E110 line whose derived fields follow the
 * formula the check applies.
 */
#pragma once
// The guide's value rules that the complete merge answers for, checked on a whole SPED file the
// plain way (guide 3.1.8, block E): E110's debits, credits and document adjustments against the
// documents dated in its E100 (the analytical records' VL_ICMS by CFOP, C197... by COD_AJ, the
// extemporaneous ones apart), its E111 totals, its derived fields and its obligations (E116);
// E210 per state against the documents dated in its E200 (C190 and C590 VL_ICMS_ST by CFOP in the
// state of the document's participant, C690, C791, D590 and D690 likewise, the ST adjustments of
// C197... in the state their COD_AJ names), its E220 totals, its derived fields and its
// obligations (E250); E310 (layout 011) per state against C101 and D101 (the sender's share in the
// informant's state, the recipient's and FCP in the participant's; a CT-e's by its origin and
// destination), its E311 totals, its derived DIFAL fields and its E316; E510's VL_IPI of exits
// (CFOP 5, 6) and of entries (1 to 3) against the C190 of the documents dated in its E500; E520
// against its E510 and E530; H005 against its H010. Problems are described without figures
// or lines, as ProblemasEstruturais's are, so that a difference an input already had is known.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sped/leiaute/leiaute.h"
#include "sped/comum/linha_sped.h"
#include "tests/sped/estrutura_sped.h"

namespace fentravo::teste {

namespace valores {

// "1.234,5" is no amount of the layout; "1234,56", "-3", "0,125" are. Ten-thousandths.
inline long long Valor(std::string_view texto) {
  // Parses by hand into ten-thousandths. A '-' anywhere makes the result negative, digits before
  // the comma build the integer part, and at most four digits after it are kept and padded while
  // later ones are dropped. Any other character is skipped, so "1.234,5" reads as 1234,5 and an
  // empty text as 0. Example: "1234,56" gives inteiro 1234 and fracao 56 with two places, padded
  // to 5600, so 12345600; "-3" gives -30000.
  long long inteiro = 0, fracao = 0;
  int casas = 0;
  bool negativo = false, virgula = false;
  for (const char c : texto) {
    if (c == '-') negativo = true;
    else if (c == ',') virgula = true;
    else if (c >= '0' && c <= '9' && !virgula) inteiro = inteiro * 10 + (c - '0');
    else if (c >= '0' && c <= '9' && casas < 4) fracao = fracao * 10 + (c - '0'), ++casas;
  }
  while (casas < 4) fracao *= 10, ++casas;
  return (negativo ? -1 : 1) * (inteiro * 10000 + fracao);
}

// Turns a ddmmaaaa text into the integer aaaa*10000 + mm*100 + dd, so comparing two results
// compares the dates. Any text not 8 characters long, the empty one included, gives 0, which sorts
// before every real date.
inline int Dia(std::string_view ddmmaaaa) {
  if (ddmmaaaa.size() != 8) return 0;
  // Each part goes through std::stoi, which throws std::invalid_argument when the part doesn't
  // start with a number.
  return std::stoi(std::string(ddmmaaaa.substr(4, 4))) * 10000 + std::stoi(std::string(ddmmaaaa.substr(2, 2))) * 100 +
         std::stoi(std::string(ddmmaaaa.substr(0, 2)));
}

}  // namespace valores

// E110's amounts as the guide gives them from the file's documents and the E111s below it, by
// field name: the document and adjustment totals of every E110 of the file, in file order.
inline std::vector<std::map<std::string, long long>> E110DosDocumentos(const std::vector<std::string>& linhas);

// Returns every value problem of the file in the order found. When doE110 is given, one map of
// nine expected E110 amounts is appended for each E110, whether or not the line matches them.
// Fields are looked up by name in the layout version named by the first 0000, or in kUltimaVersao
// when there is no 0000 or its code gives no version.
inline std::vector<Problema> ProblemasDeValor(const std::vector<std::string>& linhas,
                                              std::vector<std::map<std::string, long long>>* doE110 = nullptr) {
  using namespace sped;
  using valores::Valor;
  std::vector<Problema> problemas;
  int versao = kUltimaVersao;
  for (const std::string& linha : linhas)
    if (TipoDoRegistro(linha) == "0000") {
      if (const auto v = VersaoDoCodigo(Campo(linha, 2).value_or(""))) versao = v->numero;
      break;
    }
  // F gives a field's text by name, empty when the record has no such field in that version or
  // Campo gives none; V parses it, so a missing field counts as 0.
  const auto F = [&](const std::string& linha, std::string_view nome) -> std::string_view {
    const auto k = IndiceDoCampo(TipoDoRegistro(linha), versao, nome);
    return k ? Campo(linha, *k).value_or("") : std::string_view();
  };
  const auto V = [&](const std::string& linha, std::string_view nome) { return Valor(F(linha, nome)); };
  // Problems carry i + 1, so their line numbers count from 1.
  const auto Anotar = [&](std::string_view registro, std::string detalhe, std::size_t i) {
    problemas.push_back({"valor", std::string(registro), std::move(detalhe), i + 1});
  };

  // The documents: the date that places each (DT_E_S or DT_A_P, else DT_DOC; DT_DOC_FIN) and
  // whether it is extemporaneous; the amounts of its records.
  struct Documento {
    // Date as valores::Dia gives it: 0 when the chosen date text isn't 8 characters long.
    int dia = 0;
    // True for COD_SIT 01 or 07; such documents are placed by the first-period rule instead of by
    // date.
    bool extemporaneo = false;
    // Per-document ICMS totals for E110: debit and credit VL_ICMS by CFOP, and the COD_AJ
    // adjustments of C197 and its kin split into debits, credits and deductions.
    long long debitos = 0, creditos = 0, ajDebitos = 0, ajCreditos = 0, deducoes = 0;
    long long ipiSaidas = 0, ipiEntradas = 0;  // C190's VL_IPI
  };
  // The record that opens a document decides which date field places it. The four sets share no
  // member, and an empty chosen field falls back to DT_DOC.
  const std::set<std::string, std::less<>> porDtES = {"C100", "C500", "D700"}, porDtAP = {"D100", "D500"},
                                           porDtDoc = {"C300", "C350", "C405", "C600", "C800", "C860",
                                                       "D300", "D355", "D400", "D600", "D750"},
                                           porDtDocFin = {"C700", "D695"};
  // Records whose VL_ICMS counts toward debits or credits. C190, C590, D190, D590 and D730 are in
  // both sets, and the CFOP decides the side. The ajuste records' VL_ICMS feeds adjustments
  // instead, by COD_AJ.
  const std::set<std::string, std::less<>> debito = {"C190", "C320", "C390", "C490", "C590", "C690",
                                                     "C790", "C850", "C890", "D190", "D300", "D390",
                                                     "D410", "D590", "D690", "D696", "D730", "D760"},
                                           credito = {"C190", "C590", "D190", "D590", "D730"},
                                           ajuste = {"C197", "C597", "C857", "C897", "D197", "D737"};
  // One per document-opening record, in file order; the last one is the one later lines add to.
  std::vector<Documento> documentos;
  // E210's and E310's: each amount a document line gives, in its state.
  struct Parcela {
    int dia = 0;
    bool extemporaneo = false;
    // uf is the state the amount belongs to and campo the E210 or E310 field it adds to. A Parcela
    // feeds only an apuração of that state whose expected map holds that field name.
    std::string uf, campo;
    long long valor = 0;
  };
  // Every nonzero ST and DIFAL share of the file, kept with its document's date so that each E210
  // and E310 can pick its own.
  std::vector<Parcela> parcelas;
  // Filled from each 0150: participant code to state, only when its COD_MUN maps to one.
  std::map<std::string, std::string, std::less<>> ufDoParticipante;
  // State carried between lines of the walk. Each value is set by a parent record (0000, C100,
  // C500, D500, C600, D600, D100 or C790) and read by the child lines that follow it.
  std::string ufDoInformante, ufDoDocumento, ufOrigem, ufDestino, cfopC790;
  // Set by each C100 and D100 from IND_OPER == "1" and read by the C101 or D101 below them.
  bool saida = false;
  // Maps the first two digits of a seven-digit municipality code to its state's abbreviation.
  const std::map<std::string, std::string, std::less<>> ufPorCodigo = {
      {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"}, {"17", "TO"},
      {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"}, {"26", "PE"}, {"27", "AL"},
      {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"}, {"33", "RJ"}, {"35", "SP"}, {"41", "PR"},
      {"42", "SC"}, {"43", "RS"}, {"50", "MS"}, {"51", "MT"}, {"52", "GO"}, {"53", "DF"}};
  // Gives an empty string for a code that isn't seven characters long or whose prefix isn't
  // listed.
  const auto UfDoMunicipio = [&](std::string_view mun) -> std::string {
    const auto uf = mun.size() == 7 ? ufPorCodigo.find(mun.substr(0, 2)) : ufPorCodigo.end();
    return uf != ufPorCodigo.end() ? uf->second : std::string();
  };
  // Entry CFOPs whose C190 VL_ICMS_ST goes to VL_DEVOL_ST instead of VL_OUT_CRED_ST.
  const std::set<std::string, std::less<>> devolucoesST = {"1410", "1411", "1414", "1415", "1660", "1661", "1662",
                                                           "2410", "2411", "2414", "2415", "2660", "2661", "2662"};
  // First pass: a single walk in file order, where parent records set the carried state and the
  // Documento or state that their child lines add to.
  for (const std::string& linha : linhas) {
    const std::string_view tipo = TipoDoRegistro(linha);
    if (tipo == "0000") ufDoInformante = F(linha, "UF");
    if (tipo == "0150") {
      const std::string uf = UfDoMunicipio(F(linha, "COD_MUN"));
      if (!uf.empty()) ufDoParticipante[std::string(F(linha, "COD_PART"))] = uf;
    }
    if (tipo == "C100" || tipo == "D100") saida = F(linha, "IND_OPER") == "1";
    if (tipo == "C100" || tipo == "C500" || tipo == "D500") {
      const std::string part(F(linha, "COD_PART"));
      // Takes the participant's state when COD_PART is given and known. A C500 without a
      // participant uses COD_MUN_DEST. Every other case, and any code that maps to no state, falls
      // back to the informant's state.
      ufDoDocumento = part.empty() ? (tipo == "C500" ? UfDoMunicipio(F(linha, "COD_MUN_DEST")) : std::string())
                      : ufDoParticipante.count(part) ? ufDoParticipante.at(part)
                                                     : std::string();
      if (ufDoDocumento.empty()) ufDoDocumento = ufDoInformante;
    }
    // C600 and D600 take the state of their own COD_MUN with no fallback, so an unmapped code
    // leaves it empty.
    if (tipo == "C600" || tipo == "D600") ufDoDocumento = UfDoMunicipio(F(linha, "COD_MUN"));
    if (tipo == "D100")
      ufOrigem = UfDoMunicipio(F(linha, "COD_MUN_ORIG")), ufDestino = UfDoMunicipio(F(linha, "COD_MUN_DEST"));
    if (tipo == "C790") cfopC790 = F(linha, "CFOP");
    // Every document-opening record starts a new Documento, and the lines after it add to it until
    // the next one.
    if (porDtES.count(tipo) || porDtAP.count(tipo) || porDtDoc.count(tipo) || porDtDocFin.count(tipo)) {
      std::string_view data = F(linha, porDtES.count(tipo)    ? "DT_E_S"
                                       : porDtAP.count(tipo)  ? "DT_A_P"
                                       : porDtDoc.count(tipo) ? "DT_DOC"
                                                              : "DT_DOC_FIN");
      // When the chosen field is empty, DT_DOC is used; if that is empty too, the day is 0.
      if (data.empty()) data = F(linha, "DT_DOC");
      const std::string_view sit = F(linha, "COD_SIT");
      documentos.push_back({valores::Dia(data), sit == "01" || sit == "07"});
    }
    // Lines before the first document add to nothing. After it, each line is tested against the
    // sets below, and a type in none of them adds nothing.
    if (documentos.empty()) continue;
    Documento& d = documentos.back();
    // CFOP and VL_ICMS are read for every line; a record without them gives an empty CFOP and 0.
    const std::string cfop(F(linha, "CFOP"));
    const long long icms = V(linha, "VL_ICMS");
    // Debits take CFOPs starting from 5 up except 5605, plus 1605. Credits take 1 to 3 except
    // 1605, plus 5605, so those two CFOPs swap sides. Example: a C190 with CFOP 5102 adds its
    // VL_ICMS to debitos, and so does one with 1605.
    if (debito.count(tipo) && ((!cfop.empty() && cfop[0] >= '5' && cfop != "5605") || cfop == "1605"))
      d.debitos += icms;
    if (credito.count(tipo) && ((!cfop.empty() && cfop[0] <= '3' && cfop != "1605") || cfop == "5605"))
      d.creditos += icms;
    // IPI is split only for C190: a first digit 5 or 6 goes to exits and 1 to 3 to entries, so a
    // CFOP starting with 7 counts for neither.
    if (tipo == "C190" && !cfop.empty() && (cfop[0] == '5' || cfop[0] == '6')) d.ipiSaidas += V(linha, "VL_IPI");
    if (tipo == "C190" && !cfop.empty() && cfop[0] >= '1' && cfop[0] <= '3') d.ipiEntradas += V(linha, "VL_IPI");
    // Records a share dated and flagged like the current document; zero amounts are dropped, so
    // they change no sum.
    const auto ST = [&](std::string uf, std::string campo, long long valor) {
      if (valor != 0) parcelas.push_back({d.dia, d.extemporaneo, std::move(uf), std::move(campo), valor});
    };
    // C101's and D101's shares: the informant's state (a CT-e's origin on an exit, its destination
    // on an entry) and the other's; an extemporaneous exit's are DEB_ESP of the state's first period.
    if (tipo == "C101" || tipo == "D101") {
      const bool cte = tipo == "D101";
      // For a C101 the own state is the informant's and the other is the document's. For a D101
      // they are the CT-e's origin and destination, swapped on an entry.
      const std::string proprio = !cte ? ufDoInformante : saida ? ufOrigem : ufDestino;
      const std::string outro = !cte ? ufDoDocumento : saida ? ufDestino : ufOrigem;
      const long long rem = V(linha, "VL_ICMS_UF_REM"), dest = V(linha, "VL_ICMS_UF_DEST"), fcp = V(linha, "VL_FCP_UF_DEST");
      // On an exit, VL_ICMS_UF_REM goes to the own state and VL_ICMS_UF_DEST and FCP go to the
      // other, as debits, or as DEB_ESP fields when the document is extemporaneous. On an entry
      // the same amounts go in as credits, with DEST to the own state and REM and FCP to the
      // other.
      if (saida) {
        const std::string difal = d.extemporaneo ? "DEB_ESP_DIFAL" : "VL_TOT_DEBITOS_DIFAL";
        ST(proprio, difal, rem);
        ST(outro, difal, dest);
        ST(outro, d.extemporaneo ? "DEB_ESP_FCP" : "VL_TOT_DEB_FCP", fcp);
      } else {
        ST(proprio, "VL_TOT_CREDITOS_DIFAL", dest);
        ST(outro, "VL_TOT_CREDITOS_DIFAL", rem);
        ST(outro, "VL_TOT_CRED_FCP", fcp);
      }
    }
    // C791 shares count only under a C790 whose CFOP starts with 5 or 6, and they go to the state
    // named in the C791 itself.
    if (tipo == "C791" && !cfopC790.empty() && (cfopC790[0] == '5' || cfopC790[0] == '6'))
      ST(std::string(F(linha, "UF")), "VL_RETENCAO_ST", V(linha, "VL_ICMS_ST"));
    // Exit lines of C690, D590 and D690 add to the retention of the document's state: VL_ICMS_ST
    // for C690, VL_ICMS_UF for the other two.
    if ((tipo == "C690" || tipo == "D590" || tipo == "D690") && !cfop.empty() && (cfop[0] == '5' || cfop[0] == '6'))
      ST(ufDoDocumento, "VL_RETENCAO_ST", V(linha, tipo == "C690" ? "VL_ICMS_ST" : "VL_ICMS_UF"));
    if (tipo == "C190" || tipo == "C590") {
      const long long st = V(linha, "VL_ICMS_ST");
      // An exit CFOP adds to the retention. The entry branches below can't also fire for it, since
      // each needs a first digit 1 or 2.
      if (!cfop.empty() && (cfop[0] == '5' || cfop[0] == '6')) ST(ufDoDocumento, "VL_RETENCAO_ST", st);
      // For C190 entries the order matters: a returns CFOP wins, then 1603 and 2603, then any
      // other CFOP starting with 1 or 2.
      if (tipo == "C190" && devolucoesST.count(cfop)) ST(ufDoDocumento, "VL_DEVOL_ST", st);
      else if (tipo == "C190" && (cfop == "1603" || cfop == "2603")) ST(ufDoDocumento, "VL_RESSARC_ST", st);
      else if (tipo == "C190" && !cfop.empty() && (cfop[0] == '1' || cfop[0] == '2'))
        ST(ufDoDocumento, "VL_OUT_CRED_ST", st);
    }
    if (ajuste.count(tipo)) {
      const std::string aj(F(linha, "COD_AJ"));
      // A COD_AJ names its state in its first two characters. With a fourth character '1', its
      // amount becomes an ST share of that state chosen by the third character: 0 to 2 are
      // credits, 3 to 5 are debits unless the document is extemporaneous, and 6 is deductions.
      if (aj.size() >= 4 && aj[3] == '1') {
        if (std::string("012").find(aj[2]) != std::string::npos) ST(aj.substr(0, 2), "VL_AJ_CREDITOS_ST", icms);
        if (std::string("345").find(aj[2]) != std::string::npos && !d.extemporaneo)
          ST(aj.substr(0, 2), "VL_AJ_DEBITOS_ST", icms);
        if (aj[2] == '6') ST(aj.substr(0, 2), "VL_DEDUCOES_ST", icms);
      }
      if (aj.size() < 4) continue;
      // Fourth characters 0 and 3 to 8 feed the E110 adjustments, and 1 and 2 do not, so a code
      // with fourth character '1' counts only as an ST share.
      const bool reflexo = std::string("0345678").find(aj[3]) != std::string::npos;
      if (reflexo && std::string("345").find(aj[2]) != std::string::npos) d.ajDebitos += icms;
      if (reflexo && std::string("012").find(aj[2]) != std::string::npos) d.ajCreditos += icms;
      // Deductions need third character '6' and fourth '0'; any other third character outside 0 to
      // 5 adds nothing here.
      if (aj[2] == '6' && aj[3] == '0') d.deducoes += icms;
    }
  }

  // The earliest E100 DT_INI in the file. An extemporaneous document's credits, credit adjustments
  // and deductions count only in the E110 of this period. The value stays 0 when there is no E100.
  int primeiroE100 = 0;
  for (const std::string& linha : linhas)
    if (TipoDoRegistro(linha) == "E100" && (primeiroE100 == 0 || valores::Dia(F(linha, "DT_INI")) < primeiroE100))
      primeiroE100 = valores::Dia(F(linha, "DT_INI"));

  // Earliest DT_INI per state, kept apart for E200 and E300, for the same first-period rule in
  // E210 and E310.
  std::map<std::string, int, std::less<>> primeiroE200, primeiroE300;  // by state
  for (const std::string& linha : linhas) {
    if (TipoDoRegistro(linha) != "E200" && TipoDoRegistro(linha) != "E300") continue;
    // operator[] creates a state's entry at 0 on first sight, so that state's first DT_INI always
    // replaces it.
    int& primeiro = (TipoDoRegistro(linha) == "E200" ? primeiroE200 : primeiroE300)[std::string(F(linha, "UF"))];
    if (primeiro == 0 || valores::Dia(F(linha, "DT_INI")) < primeiro) primeiro = valores::Dia(F(linha, "DT_INI"));
  }

  // Second pass: inicio, fim and uf hold what the latest E200, E300, E100 or E500 above set, and
  // the E210, E310, E110 and E520 that follow read them. E100 and E500 don't reset uf.
  int inicio = 0, fim = 0;
  std::string uf;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const std::string& linha = linhas[i];
    const std::string_view tipo = TipoDoRegistro(linha);
    if (tipo == "E200" || tipo == "E300") {
      uf = F(linha, "UF");
      inicio = valores::Dia(F(linha, "DT_INI"));
      fim = valores::Dia(F(linha, "DT_FIN"));
    }
    // E310 is checked only from layout version 11 on.
    if (tipo == "E310" && versao >= 11) {
      std::map<std::string, long long> esperados = {
          {"VL_TOT_DEBITOS_DIFAL", 0}, {"VL_TOT_CREDITOS_DIFAL", 0}, {"VL_TOT_DEB_FCP", 0},
          {"VL_TOT_CRED_FCP", 0},      {"VL_OUT_DEB_DIFAL", 0},      {"VL_OUT_CRED_DIFAL", 0},
          {"VL_DEDUCOES_DIFAL", 0},    {"DEB_ESP_DIFAL", 0},         {"DEB_ESP_FCP", 0}};
      for (const Parcela& p : parcelas) {
        if (p.uf != uf || !esperados.count(p.campo)) continue;
        const bool noPeriodo = p.dia >= inicio && p.dia <= fim;
        // Extemporaneous shares count whole in the state's first E300 period, whatever their date.
        // The others count when dated inside this period, both ends included.
        if (p.extemporaneo ? inicio == primeiroE300[uf] : noPeriodo) esperados[p.campo] += p.valor;
      }
      long long obrigacoes = 0;
      // Children run from the next line up to the first record that isn't E311, E312, E313 or
      // E316.
      for (std::size_t j = i + 1; j < linhas.size(); ++j) {
        const std::string_view filho = TipoDoRegistro(linhas[j]);
        if (filho != "E311" && filho != "E312" && filho != "E313" && filho != "E316") break;
        const std::string aj(F(linhas[j], "COD_AJ_APUR"));
        // E311 codes with third character '2' go by the fourth: 0 or 1 are other debits, 2 or 3
        // other credits, 4 deductions and 5 DEB_ESP_DIFAL. Third '3' with fourth '5' goes to
        // DEB_ESP_FCP.
        if (filho == "E311" && aj.size() >= 4 && aj[2] == '2') {
          const long long valor = V(linhas[j], "VL_AJ_APUR");
          if (aj[3] == '0' || aj[3] == '1') esperados["VL_OUT_DEB_DIFAL"] += valor;
          if (aj[3] == '2' || aj[3] == '3') esperados["VL_OUT_CRED_DIFAL"] += valor;
          if (aj[3] == '4') esperados["VL_DEDUCOES_DIFAL"] += valor;
          if (aj[3] == '5') esperados["DEB_ESP_DIFAL"] += valor;
        }
        if (filho == "E311" && aj.size() >= 4 && aj[2] == '3' && aj[3] == '5')
          esperados["DEB_ESP_FCP"] += V(linhas[j], "VL_AJ_APUR");
        if (filho == "E316") obrigacoes += V(linhas[j], "VL_OR");
      }
      for (const auto& [campo, esperado] : esperados)
        if (V(linha, campo) != esperado)
          Anotar(tipo, "(" + uf + ") " + campo + " não é a soma do que o guia manda somar", i);
      // The formulas read the line's own fields, not the expected sums, so a formula error is
      // reported apart from a sum error. Example: debits 100, prior credit balance 30, credits 50
      // and nothing else give VL_SLD_DEV_ANT_DIFAL 20; a negative saldo gives 0.
      const long long saldo = V(linha, "VL_TOT_DEBITOS_DIFAL") + V(linha, "VL_OUT_DEB_DIFAL") -
                              V(linha, "VL_SLD_CRED_ANT_DIFAL") - V(linha, "VL_TOT_CREDITOS_DIFAL") -
                              V(linha, "VL_OUT_CRED_DIFAL");
      if (V(linha, "VL_SLD_DEV_ANT_DIFAL") != std::max(0LL, saldo))
        Anotar(tipo, "(" + uf + ") VL_SLD_DEV_ANT_DIFAL fora da fórmula", i);
      if (V(linha, "VL_RECOL_DIFAL") != std::max(0LL, V(linha, "VL_SLD_DEV_ANT_DIFAL") - V(linha, "VL_DEDUCOES_DIFAL")))
        Anotar(tipo, "(" + uf + ") VL_RECOL_DIFAL fora da fórmula", i);
      // The E316 obligations must add up to what this E310 makes payable; the problem is reported
      // at the E310's line.
      if (obrigacoes !=
          V(linha, "VL_RECOL_DIFAL") + V(linha, "DEB_ESP_DIFAL") + V(linha, "VL_RECOL_FCP") + V(linha, "DEB_ESP_FCP"))
        Anotar("E316", "(" + uf + ") VL_OR não soma o que o E310 manda recolher", i);
    }
    if (tipo == "E210") {
      std::map<std::string, long long> esperados = {
          {"VL_DEVOL_ST", 0},    {"VL_RESSARC_ST", 0}, {"VL_OUT_CRED_ST", 0},   {"VL_AJ_CREDITOS_ST", 0},
          {"VL_RETENCAO_ST", 0}, {"VL_OUT_DEB_ST", 0}, {"VL_AJ_DEBITOS_ST", 0}, {"VL_DEDUCOES_ST", 0}};
      for (const Parcela& p : parcelas) {
        const bool noPeriodo = p.dia >= inicio && p.dia <= fim;
        // Only an extemporaneous VL_AJ_CREDITOS_ST share uses the first-period rule, and every
        // other share counts by date. Extemporaneous ST debit adjustments were never recorded in
        // the first pass.
        const bool primeiro = inicio == primeiroE200[uf];
        if (p.uf == uf && esperados.count(p.campo) &&
            (p.campo == "VL_AJ_CREDITOS_ST" && p.extemporaneo ? primeiro : noPeriodo))
          esperados[p.campo] += p.valor;
      }
      long long obrigacoes = 0;
      for (std::size_t j = i + 1; j < linhas.size(); ++j) {
        const std::string_view filho = TipoDoRegistro(linhas[j]);
        if (filho != "E220" && filho != "E230" && filho != "E240" && filho != "E250") break;
        const std::string aj(F(linhas[j], "COD_AJ_APUR"));
        // E220 codes with third character '1' go by the fourth: 0 or 1 are other debits, 2 or 3
        // other credits and 4 deductions.
        if (filho == "E220" && aj.size() >= 4 && aj[2] == '1') {
          const long long valor = V(linhas[j], "VL_AJ_APUR");
          if (aj[3] == '2' || aj[3] == '3') esperados["VL_OUT_CRED_ST"] += valor;
          if (aj[3] == '0' || aj[3] == '1') esperados["VL_OUT_DEB_ST"] += valor;
          if (aj[3] == '4') esperados["VL_DEDUCOES_ST"] += valor;
        }
        if (filho == "E250") obrigacoes += V(linhas[j], "VL_OR");
      }
      for (const auto& [campo, esperado] : esperados)
        if (V(linha, campo) != esperado)
          Anotar(tipo, "(" + uf + ") " + campo + " não é a soma do que o guia manda somar", i);
      const long long debitos = V(linha, "VL_RETENCAO_ST") + V(linha, "VL_OUT_DEB_ST") + V(linha, "VL_AJ_DEBITOS_ST");
      const long long creditos = V(linha, "VL_SLD_CRED_ANT_ST") + V(linha, "VL_DEVOL_ST") + V(linha, "VL_RESSARC_ST") +
                                 V(linha, "VL_OUT_CRED_ST") + V(linha, "VL_AJ_CREDITOS_ST");
      // Example: debits 100, credits 150 and deductions 10 give VL_SLD_DEV_ANT_ST 0 and
      // VL_ICMS_RECOL_ST 0. VL_SLD_CRED_ST_TRANSPORTAR is 60, since 100 - 150 - 10 is -60.
      const long long devedor = std::max(0LL, debitos - creditos);
      if (V(linha, "VL_SLD_DEV_ANT_ST") != devedor) Anotar(tipo, "(" + uf + ") VL_SLD_DEV_ANT_ST fora da fórmula", i);
      if (V(linha, "VL_ICMS_RECOL_ST") != std::max(0LL, V(linha, "VL_SLD_DEV_ANT_ST") - V(linha, "VL_DEDUCOES_ST")))
        Anotar(tipo, "(" + uf + ") VL_ICMS_RECOL_ST fora da fórmula", i);
      const long long transportar = debitos - creditos - V(linha, "VL_DEDUCOES_ST");
      if (V(linha, "VL_SLD_CRED_ST_TRANSPORTAR") != std::max(0LL, -transportar))
        Anotar(tipo, "(" + uf + ") VL_SLD_CRED_ST_TRANSPORTAR fora da fórmula", i);
      if (obrigacoes != V(linha, "VL_ICMS_RECOL_ST") + V(linha, "DEB_ESP_ST"))
        Anotar("E250", "(" + uf + ") VL_OR não soma VL_ICMS_RECOL_ST + DEB_ESP_ST", i);
    }
    if (tipo == "E100" || tipo == "E500") {
      inicio = valores::Dia(F(linha, "DT_INI"));
      fim = valores::Dia(F(linha, "DT_FIN"));
    }
    if (tipo == "E110") {
      long long debitos = 0, creditos = 0, ajDebitos = 0, ajCreditos = 0, deducoes = 0;
      for (const Documento& d : documentos) {
        const bool noPeriodo = d.dia >= inicio && d.dia <= fim;
        // Debits and their adjustments count only non-extemporaneous documents dated in the
        // period. Credits, credit adjustments and deductions also take every extemporaneous
        // document, but only in the file's first E100 period.
        const bool conta = d.extemporaneo ? inicio == primeiroE100 : noPeriodo;
        if (noPeriodo && !d.extemporaneo) debitos += d.debitos, ajDebitos += d.ajDebitos;
        if (conta) creditos += d.creditos, ajCreditos += d.ajCreditos, deducoes += d.deducoes;
      }
      // Indexed by the fourth character '0' to '4'; slot 4 joins the document deductions in
      // VL_TOT_DED.
      long long e111[5] = {};  // by the fourth character of COD_AJ_APUR, third '0'
      long long obrigacoes = 0;
      for (std::size_t j = i + 1; j < linhas.size(); ++j) {
        const std::string_view filho = TipoDoRegistro(linhas[j]);
        if (filho != "E111" && filho != "E112" && filho != "E113" && filho != "E115" && filho != "E116") break;
        const std::string aj(F(linhas[j], "COD_AJ_APUR"));
        if (filho == "E111" && aj.size() >= 4 && aj[2] == '0' && aj[3] >= '0' && aj[3] <= '4')
          e111[aj[3] - '0'] += V(linhas[j], "VL_AJ_APUR");
        if (filho == "E116") obrigacoes += V(linhas[j], "VL_OR");
      }
      const std::pair<std::string, long long> esperados[] = {
          {"VL_TOT_DEBITOS", debitos},     {"VL_AJ_DEBITOS", ajDebitos},  {"VL_TOT_AJ_DEBITOS", e111[0]},
          {"VL_ESTORNOS_CRED", e111[1]},   {"VL_TOT_CREDITOS", creditos}, {"VL_AJ_CREDITOS", ajCreditos},
          {"VL_TOT_AJ_CREDITOS", e111[2]}, {"VL_ESTORNOS_DEB", e111[3]},  {"VL_TOT_DED", deducoes + e111[4]}};
      // The expected amounts are handed out before the comparison, one map per E110 in file order.
      if (doE110) doE110->emplace_back(std::begin(esperados), std::end(esperados));
      for (const auto& [campo, esperado] : esperados)
        if (V(linha, campo) != esperado)
          Anotar(tipo, std::string(campo) + " não é a soma do que o guia manda somar", i);
      const long long saldo = V(linha, "VL_TOT_DEBITOS") + V(linha, "VL_AJ_DEBITOS") + V(linha, "VL_TOT_AJ_DEBITOS") +
                              V(linha, "VL_ESTORNOS_CRED") - V(linha, "VL_TOT_CREDITOS") - V(linha, "VL_AJ_CREDITOS") -
                              V(linha, "VL_TOT_AJ_CREDITOS") - V(linha, "VL_ESTORNOS_DEB") - V(linha, "VL_SLD_CREDOR_ANT");
      // Example: saldo -20 with VL_TOT_DED 5 gives apurado 0, recolher 0 and transportar 20 + 5 =
      // 25. Saldo 100 with deductions 130 gives apurado 100, recolher 0 and transportar 30.
      const long long apurado = std::max(0LL, saldo), recolher = std::max(0LL, apurado - V(linha, "VL_TOT_DED"));
      const long long transportar = std::max(0LL, -saldo) + std::max(0LL, V(linha, "VL_TOT_DED") - apurado);
      if (V(linha, "VL_SLD_APURADO") != apurado) Anotar(tipo, "VL_SLD_APURADO fora da fórmula", i);
      if (V(linha, "VL_ICMS_RECOLHER") != recolher) Anotar(tipo, "VL_ICMS_RECOLHER fora da fórmula", i);
      if (V(linha, "VL_SLD_CREDOR_TRANSPORTAR") != transportar)
        Anotar(tipo, "VL_SLD_CREDOR_TRANSPORTAR fora da fórmula", i);
      if (obrigacoes != V(linha, "VL_ICMS_RECOLHER") + V(linha, "DEB_ESP"))
        Anotar("E116", "VL_OR não soma VL_ICMS_RECOLHER + DEB_ESP", i);
    }
    if (tipo == "E520") {
      long long debitos = 0, creditos = 0, od = 0, oc = 0;
      // Walks back from the line above the E520 over the run of E510s right above it. Because j--
      // > 0 tests before decrementing, index 0 is the last line read.
      for (std::size_t j = i; j-- > 0 && TipoDoRegistro(linhas[j]) == "E510";) {
        const std::string cfop(F(linhas[j], "CFOP"));
        if (!cfop.empty() && (cfop[0] == '5' || cfop[0] == '6')) debitos += V(linhas[j], "VL_IPI");
        if (!cfop.empty() && cfop[0] >= '1' && cfop[0] <= '3') creditos += V(linhas[j], "VL_IPI");
      }
      // Only the E530 lines among the following E530 and E531 lines count. IND_AJ "0" is a debit
      // and any other value, empty included, a credit.
      for (std::size_t j = i + 1;
           j < linhas.size() && (TipoDoRegistro(linhas[j]) == "E530" || TipoDoRegistro(linhas[j]) == "E531"); ++j) {
        if (TipoDoRegistro(linhas[j]) != "E530") continue;
        (F(linhas[j], "IND_AJ") == "0" ? od : oc) += V(linhas[j], "VL_AJ");
      }
      long long saidas = 0, entradas = 0;
      // Documents are placed by date only here, extemporaneous ones included, within the inicio
      // and fim that the latest period record left.
      for (const Documento& d : documentos)
        if (d.dia >= inicio && d.dia <= fim) saidas += d.ipiSaidas, entradas += d.ipiEntradas;
      // The E510 problems are reported at the E520's line.
      if (debitos != saidas) Anotar("E510", "VL_IPI de saída não é a soma do VL_IPI dos C190 de saída", i);
      if (creditos != entradas) Anotar("E510", "VL_IPI de entrada não é a soma do VL_IPI dos C190 de entrada", i);
      if (V(linha, "VL_DEB_IPI") != debitos) Anotar(tipo, "VL_DEB_IPI não é a soma dos E510 de saída", i);
      if (V(linha, "VL_CRED_IPI") != creditos) Anotar(tipo, "VL_CRED_IPI não é a soma dos E510 de entrada", i);
      if (V(linha, "VL_OD_IPI") != od) Anotar(tipo, "VL_OD_IPI não é a soma dos E530 de débito", i);
      if (V(linha, "VL_OC_IPI") != oc) Anotar(tipo, "VL_OC_IPI não é a soma dos E530 de crédito", i);
      const long long saldo = V(linha, "VL_DEB_IPI") + V(linha, "VL_OD_IPI") - V(linha, "VL_SD_ANT_IPI") -
                              V(linha, "VL_CRED_IPI") - V(linha, "VL_OC_IPI");
      // Example: VL_DEB_IPI 50 and VL_CRED_IPI 80 with nothing else give saldo -30, so VL_SC_IPI
      // is 30 and VL_SD_IPI is 0.
      if (V(linha, "VL_SC_IPI") != std::max(0LL, -saldo) || V(linha, "VL_SD_IPI") != std::max(0LL, saldo))
        Anotar(tipo, "VL_SC_IPI ou VL_SD_IPI fora da fórmula", i);
    }
    if (tipo == "H005") {
      long long soma = 0;
      // Children are the H010, H020 and H030 lines right below; only the H010s' VL_ITEM is summed.
      for (std::size_t j = i + 1; j < linhas.size(); ++j) {
        const std::string_view filho = TipoDoRegistro(linhas[j]);
        if (filho != "H010" && filho != "H020" && filho != "H030") break;
        if (filho == "H010") soma += V(linhas[j], "VL_ITEM");
      }
      if (V(linha, "VL_INV") != soma) Anotar(tipo, "VL_INV não é a soma dos H010", i);
    }
  }
  return problemas;
}

// Runs the whole check and keeps only the expected E110 amounts, one map per E110 in file order,
// dropping the problems.
inline std::vector<std::map<std::string, long long>> E110DosDocumentos(const std::vector<std::string>& linhas) {
  std::vector<std::map<std::string, long long>> doE110;
  ProblemasDeValor(linhas, &doE110);
  return doE110;
}

// An E110 line with the given amounts (ten-thousandths, by name) and its derived fields by the
// guide's formula.
inline std::string E110ComValores(const std::string& linha, int versao, std::map<std::string, long long> valores) {
  using namespace sped;
  // Each layout field not given in valores is filled from the line: the field at position k of the
  // names is read from Campo position k + 1.
  const auto nomes = NomesDosCampos("E110", versao);
  for (std::size_t k = 0; k < nomes.size(); ++k)
    if (!valores.count(std::string(nomes[k])))
      valores[std::string(nomes[k])] = valores::Valor(Campo(linha, k + 1).value_or(""));
  auto& v = valores;
  // The three derived fields are recomputed from the others with the formula ProblemasDeValor
  // checks, overriding any value passed for them.
  const long long saldo = v["VL_TOT_DEBITOS"] + v["VL_AJ_DEBITOS"] + v["VL_TOT_AJ_DEBITOS"] + v["VL_ESTORNOS_CRED"] -
                          v["VL_TOT_CREDITOS"] - v["VL_AJ_CREDITOS"] - v["VL_TOT_AJ_CREDITOS"] - v["VL_ESTORNOS_DEB"] -
                          v["VL_SLD_CREDOR_ANT"];
  v["VL_SLD_APURADO"] = std::max(0LL, saldo);
  v["VL_ICMS_RECOLHER"] = std::max(0LL, v["VL_SLD_APURADO"] - v["VL_TOT_DED"]);
  v["VL_SLD_CREDOR_TRANSPORTAR"] = std::max(0LL, -saldo) + std::max(0LL, v["VL_TOT_DED"] - v["VL_SLD_APURADO"]);
  std::string nova = "|E110|";
  // Starts at the second name because the line begins with the fixed "|E110|". Each value after it
  // is written with two decimals and a closing bar.
  for (std::size_t k = 1; k < nomes.size(); ++k) {
    const long long x = v[std::string(nomes[k])];
    // Ten-thousandths are truncated to cents on the absolute value, and 100 plus the remainder
    // pads the cents to two digits. Example: 12345600 gives 123456 cents and "1234,56"; -30000
    // gives "-3,00".
    const long long centavos = (x < 0 ? -x : x) / 100;
    nova += (x < 0 ? "-" : "") + std::to_string(centavos / 100) + "," + std::to_string(100 + centavos % 100).substr(1) + "|";
  }
  return nova;
}

}  // namespace fentravo::teste
