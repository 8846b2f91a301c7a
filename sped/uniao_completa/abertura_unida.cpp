/*
 * Merges the opening records of two files and measures how a record layout grows between versions.
 * UnirAberturas starts from the first record, or the second if the first is empty. It widens the
 * start and end dates to span both periods and warns when days are left uncovered or the span is
 * not one calendar month. It also rewrites the version code when the start date maps exactly to
 * another version. CamposAcrescentados reports how many names a record gains when one version's
 * list extends the other's.
 */
#include "sped/uniao_completa/abertura_unida.h"

#include <chrono>
#include <optional>
#include <vector>

#include "sped/comum/arvore_sped.h"
#include "sped/leiaute/leiaute.h"
#include "sped/comum/linha_sped.h"

namespace fentravo::sped {

namespace {

// Field positions used with Campo and TrocarCampo on a '|'-split record.
constexpr std::size_t kCodVer = 2, kDtIni = 4, kDtFin = 5;

// Reads DataOrdenavel's integer as year*10000 + month*100 + day. Returns nullopt if it is
// unparsable or not a real date, such as day 31 of month 4.
std::optional<std::chrono::sys_days> Dia(std::string_view ddmmaaaa) {
  const auto data = DataOrdenavel(ddmmaaaa);
  if (!data) return std::nullopt;
  const std::chrono::year_month_day dia{std::chrono::year{*data / 10000},
                                        std::chrono::month{static_cast<unsigned>(*data / 100 % 100)},
                                        std::chrono::day{static_cast<unsigned>(*data % 100)}};
  if (!dia.ok()) return std::nullopt;
  return std::chrono::sys_days{dia};
}

// Only inserts slashes after the day and month digits; the text is not checked.
std::string ParaLer(std::string_view ddmmaaaa) {
  return std::string(ddmmaaaa.substr(0, 2)) + "/" + std::string(ddmmaaaa.substr(2, 2)) + "/" +
         std::string(ddmmaaaa.substr(4));
}

std::string ParaLer(std::chrono::sys_days dia) {
  const std::chrono::year_month_day d{dia};
  const auto Dois = [](unsigned n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
  };
  return Dois(static_cast<unsigned>(d.day())) + "/" + Dois(static_cast<unsigned>(d.month())) + "/" +
         std::to_string(static_cast<int>(d.year()));
}

// An index past the last field leaves the line unchanged. A trailing bar is re-appended when the
// original ended with one.
std::string TrocarCampo(std::string_view linha, std::size_t k, std::string_view valor) {
  Campos campos = DividirCampos(linha);
  std::string nova;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    if (i > 0) nova += '|';
    nova += i == k ? valor : campos[i];
  }
  if (!linha.empty() && linha.back() == '|') nova += '|';
  return nova;
}

}  // namespace

AberturaUnida UnirAberturas(std::string_view a, std::string_view b, int versaoA) {
  // If both inputs are empty, the empty record comes back unchanged with versaoA.
  AberturaUnida unida{std::string(a.empty() ? b : a), versaoA, {}};
  if (unida.linha.empty()) return unida;
  const std::string_view iniA = Campo(a, kDtIni).value_or(""), fimA = Campo(a, kDtFin).value_or("");
  const std::string_view iniB = Campo(b, kDtIni).value_or(""), fimB = Campo(b, kDtFin).value_or("");
  const auto diaIniA = Dia(iniA), diaFimA = Dia(fimA), diaIniB = Dia(iniB), diaFimB = Dia(fimB);
  std::string_view inicio = Campo(unida.linha, kDtIni).value_or("");
  // Dates merge only when both records exist and all four dates parse; otherwise no dates change
  // and no warning is set.
  if (!a.empty() && !b.empty() && diaIniA && diaFimA && diaIniB && diaFimB) {
    // Ties favour A, so equal starts or ends leave A's fields untouched.
    const bool bAntes = *diaIniB < *diaIniA;
    inicio = bAntes ? iniB : iniA;
    const std::string_view fim = *diaFimB > *diaFimA ? fimB : fimA;
    if (inicio != iniA) unida.linha = TrocarCampo(unida.linha, kDtIni, inicio);
    if (fim != fimA) unida.linha = TrocarCampo(unida.linha, kDtFin, fim);
    // The second period must begin at the latest the day after the first ends.
    const auto fimDoPrimeiro = bAntes ? *diaFimB : *diaFimA;
    const auto inicioDoSegundo = bAntes ? *diaIniA : *diaIniB;
    const std::string periodos = "Dovrela de " + ParaLer(iniA) + " a " + ParaLer(fimA) + ", Morlanis de " +
                                 ParaLer(iniB) + " a " + ParaLer(fimB);
    const std::chrono::year_month_day primeiro{std::min(*diaIniA, *diaIniB)}, ultimo{std::max(*diaFimA, *diaFimB)};
    // True only when the span starts on day 1 and ends on the last day of that same month.
    const bool umMes =
        primeiro.day() == std::chrono::day{1} && primeiro.year() == ultimo.year() && primeiro.month() == ultimo.month() &&
        std::chrono::year_month_day_last{ultimo.year(), std::chrono::month_day_last{ultimo.month()}}.day() == ultimo.day();
    // Example: the earlier-starting period ends 31/01 and the other starts 05/02, so 01/02 to
    // 04/02 are uncovered. Overlap or adjacency falls through to the one-month check.
    if (inicioDoSegundo > fimDoPrimeiro + std::chrono::days{1}) {
      unida.aviso = "Os períodos dos arquivos (" + periodos + ") deixam de fora os dias de " +
                    ParaLer(fimDoPrimeiro + std::chrono::days{1}) + " a " +
                    ParaLer(inicioDoSegundo - std::chrono::days{1}) + ", que o período do arquivo unificado inclui.";
    } else if (!umMes) {
      unida.aviso = "O período do arquivo unificado (de " + ParaLer(std::chrono::sys_days{primeiro}) + " a " +
                    ParaLer(std::chrono::sys_days{ultimo}) + ", de " + periodos + ") não é um mês.";
    }
  }
  // The version the period requires, where the table knows it.
  if (const auto versao = VersaoDoPeriodo(inicio); versao && versao->exata && versao->numero != versaoA) {
    unida.versao = versao->numero;
    // Pads to three digits: 5 gives 005, 12 gives 012.
    const std::string codigo = (versao->numero < 10 ? "00" : "0") + std::to_string(versao->numero);
    unida.linha = TrocarCampo(unida.linha, kCodVer, codigo);
  }
  return unida;
}

// Returns a nonzero count only when deVersao's name list is a non-empty strict prefix of
// paraVersao's. For example, 10 names extended to 12 with the first 10 equal gives 2. An unknown
// type, or a record absent from either version, gives 0.
std::size_t CamposAcrescentados(std::string_view tipo, int deVersao, int paraVersao) {
  const std::uint16_t linha = LeiauteDaVersao::Linha(tipo);
  if (deVersao == paraVersao || linha == kSemRegistro) return 0;
  const RegistroNaVersao& naDe = LeiauteDaVersao::DaVersao(deVersao)[linha];
  const RegistroNaVersao& naPara = LeiauteDaVersao::DaVersao(paraVersao)[linha];
  if (!naDe.naVersao || !naPara.naVersao) return 0;
  const auto& de = naDe.nomes;
  const auto& para = naPara.nomes;
  if (de.empty() || de.size() >= para.size()) return 0;
  for (std::size_t k = 0; k < de.size(); ++k)
    if (de[k] != para[k]) return 0;
  return para.size() - de.size();
}

}  // namespace fentravo::sped
