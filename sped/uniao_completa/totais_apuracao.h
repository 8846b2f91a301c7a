#pragma once
// The amounts of E110 that the guide checks against the documents, summed from document lines as
// they are read or written: VL_TOT_DEBITOS and VL_TOT_CREDITOS from the analytical records' VL_ICMS
// by CFOP, VL_AJ_DEBITOS, VL_AJ_CREDITOS and the documents' part of VL_TOT_DED from the adjustments
// (C197...) by COD_AJ, each document on the day that dates it. The guide's rules are in
// totais_apuracao.cpp, one table per role.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/memoria.h"
#include "sped/comum/arvore_sped.h"
#include "sped/comum/linha_sped.h"
#include "sped/leiaute/leiaute.h"
#include "sped/leiaute/moeda.h"

namespace fentravo::sped {

// The E110 fields the documents give, in this order.
inline constexpr std::string_view kCamposDosDocumentosE110[] = {"VL_TOT_DEBITOS", "VL_AJ_DEBITOS", "VL_TOT_CREDITOS",
                                                                "VL_AJ_CREDITOS", "VL_TOT_DED"};
inline constexpr std::size_t kTotaisE110 = std::size(kCamposDosDocumentosE110);

// Runs somar, which sums amounts of line i of arvore: a sum past the count's range stops the merge
// with that line named.
template <class Somar>
void SomarNaLinha(const ArvoreSped& arvore, std::uint32_t i, std::string_view tipo, Somar&& somar) {
  try {
    somar();
  } catch (const ValorForaDoLimite&) {
    throw arvore.linhas().ErroNaLinha(i, tipo, kSomaForaDoLimiteNaLinha);
  }
}

// Amounts of one record that the documents give, in the order of its list of fields.
template <std::size_t N>
struct TotaisDeApuracao {
  std::int64_t valores[N] = {};  // ten-thousandths, as TextoParaMoeda reads them
  TotaisDeApuracao& operator+=(const TotaisDeApuracao& outro) {
    for (std::size_t k = 0; k < N; ++k) Acumular(valores[k], outro.valores[k]);
    return *this;
  }
};
using TotaisE110 = TotaisDeApuracao<kTotaisE110>;

// Whether the complete merge feeds lines of this record type to TotaisDosDocumentos.
bool EntraNosTotaisE110(std::string_view tipo);

class TotaisDosDocumentos {
 public:
  // One line of a file, d describing it in its file's layout version; lines come in file order, a
  // document before its records. An amount that does not read counts as zero (the validator
  // refuses the line anyway).
  void Somar(const RegistroNaVersao& d, std::string_view linha);
  // The documents dated from inicio to fim (AAAAMMDD); with primeiro, those the guide sums in the
  // first period whatever their date (credits of extemporaneous documents).
  TotaisE110 NoPeriodo(int inicio, int fim, bool primeiro) const;

 private:
  struct Indices {
    std::uint8_t papel = 0;
    std::size_t data = 0, dataAlternativa = 0, codSit = 0, cfop = 0, vlIcms = 0, codAj = 0;
    std::size_t ultimo = 0;  // the last field read: a line is split no further
  };
  // The same for every merge: made once per process.
  static const Indices& IndicesDe(const RegistroNaVersao& registro);

  Campos campos_;
  std::map<int, TotaisE110> porDia_;
  TotaisE110 extemporaneos_;  // summed in the first period
  int dia_ = 0;               // the document in hand
  // The day last added to: documents come in runs of one day.
  int diaAnterior_ = 0;
  TotaisE110* doDiaAnterior_ = nullptr;
  bool extemporaneo_ = false;
};

// The amounts of the fields named, on a line that d describes; nothing when one does not read.
template <std::size_t N>
std::optional<TotaisDeApuracao<N>> LerTotais(std::string_view linha, const RegistroNaVersao& d,
                                             const std::string_view (&nomes)[N]) {
  TotaisDeApuracao<N> totais;
  for (std::size_t t = 0; t < N; ++t) {
    const auto k = d.Campo(nomes[t]);
    const auto valor = k ? TextoParaMoeda(Campo(linha, *k).value_or("")) : std::nullopt;
    if (!valor) return std::nullopt;
    totais.valores[t] = *valor;
  }
  return totais;
}

// The line with each amount named its own less what the files' documents gave plus what the written
// ones give; the derived amounts recomputed. As it was when nothing differs or an amount does not read.
template <std::size_t N>
std::string AjustarTotais(std::string_view linha, int versao, const RegistroNaVersao& d, const std::string_view (&nomes)[N],
                          const TotaisDeApuracao<N>& dosArquivos, const TotaisDeApuracao<N>& escritos) {
  const auto declarados = LerTotais(linha, d, nomes);
  if (!declarados) return std::string(linha);
  Campos campos;
  DividirCampos(linha, campos);
  std::vector<std::string> textos(campos.begin(), campos.end());
  bool mudou = false;
  for (std::size_t t = 0; t < N; ++t) {
    const std::int64_t valor =
        SomaDeValores(DiferencaDeValores(declarados->valores[t], dosArquivos.valores[t]), escritos.valores[t]);
    if (valor == declarados->valores[t]) continue;
    textos[*d.Campo(nomes[t])] = TextoDuasCasas(valor);
    mudou = true;
  }
  if (!mudou) return std::string(linha);
  std::string nova;
  for (std::size_t k = 0; k < textos.size(); ++k) nova += (k ? "|" : "") + textos[k];
  if (!linha.empty() && linha.back() == '|') nova += '|';
  if (auto recalculada = RecalcularLinhaApuracao(nova, versao)) return std::move(*recalculada);
  return nova;
}

// E110 as that layout version has it.
const RegistroNaVersao& E110(int versao);

// The document amounts of an E110 line in that layout version; nothing when one does not read.
std::optional<TotaisE110> LerTotaisE110(std::string_view linha, int versao);

// The E110 line whose document amounts (the files' own, summed) become those of the documents
// written: each less what the files' documents gave (dosArquivos) plus what the written ones give,
// so that a difference an input already had is carried; the derived amounts recomputed. As it was
// when nothing differs or an amount does not read.
std::string AjustarE110(std::string_view linha, int versao, const TotaisE110& dosArquivos, const TotaisE110& escritos);

// The E210 fields the documents give, per state, in this order.
inline constexpr std::string_view kCamposDosDocumentosE210[] = {
    "VL_DEVOL_ST",    "VL_RESSARC_ST",    "VL_OUT_CRED_ST", "VL_AJ_CREDITOS_ST",
    "VL_RETENCAO_ST", "VL_AJ_DEBITOS_ST", "VL_DEDUCOES_ST"};
inline constexpr std::size_t kTotaisE210 = std::size(kCamposDosDocumentosE210);
using TotaisE210 = TotaisDeApuracao<kTotaisE210>;

// The E310 fields the documents give, per state, in this order (layout 011 on).
inline constexpr std::string_view kCamposDosDocumentosE310[] = {"VL_TOT_DEBITOS_DIFAL", "VL_TOT_CREDITOS_DIFAL",
                                                                "VL_TOT_DEB_FCP",       "VL_TOT_CRED_FCP",
                                                                "DEB_ESP_DIFAL",        "DEB_ESP_FCP"};
inline constexpr std::size_t kTotaisE310 = std::size(kCamposDosDocumentosE310);
using TotaisE310 = TotaisDeApuracao<kTotaisE310>;

// Whether the complete merge feeds lines of this record type to TotaisPorUfDosDocumentos.
bool EntraNosTotaisPorUf(std::string_view tipo);

// E210's and E310's document amounts per state (UF) and day: the analytical records' VL_ICMS_ST by
// CFOP in the state of the document's participant (its 0150's COD_MUN; the informant's state
// without one; C600's and D600's COD_MUN, C791's UF), the ST adjustments (C197...) in the state
// their COD_AJ names, C101's and D101's shares of the sender's and the recipient's states. The guide's rules are in totais_apuracao.cpp, one table.
class TotaisPorUfDosDocumentos {
 public:
  // The state of the file's informant (0000's UF), for documents without a participant's state.
  void UfDoInformante(std::string_view uf) { informante_ = uf; }
  // As TotaisDosDocumentos::Somar; a participant's 0150 before the documents naming it.
  void Somar(const RegistroNaVersao& d, std::string_view linha);
  TotaisE210 NoPeriodo(std::string_view uf, int inicio, int fim, bool primeiro) const;
  TotaisE310 DifalNoPeriodo(std::string_view uf, int inicio, int fim, bool primeiro) const;

 private:
  struct Indices {
    std::uint8_t papel = 0;
    std::size_t data = 0, dataAlternativa = 0, codSit = 0, codPart = 0, codMun = 0, cfop = 0, vlIcmsSt = 0, vlIcms = 0,
                codAj = 0, indOper = 0, fcpDest = 0, icmsDest = 0, icmsRem = 0, munOrigem = 0, munDestino = 0, uf = 0;
    std::size_t ultimo = 0;
  };
  // The same for every merge: made once per process.
  static const Indices& IndicesDe(const RegistroNaVersao& registro);
  struct Totais {
    TotaisE210 st;
    TotaisE310 difal;
    Totais& operator+=(const Totais& outro) {
      st += outro.st;
      difal += outro.difal;
      return *this;
    }
  };
  void Acrescentar(std::string_view uf, const Totais& doDia, const Totais& extemporaneo);
  Totais Somados(std::string_view uf, int inicio, int fim, bool primeiro) const;

  Campos campos_;
  // The participants' states, by COD_PART: a million of them in a file of 2 GB. Each code is kept
  // once, packed, with a byte for its state by the code's number (a map of strings took four times
  // the memory, a table of pointers into an arena twice).
  class UfsDosParticipantes {
   public:
    void Guardar(std::string_view codigo, std::string_view uf);
    // The state of the code; empty when none was kept.
    std::string_view Procurar(std::string_view codigo) const;

   private:
    TextosNumerados codigos_;
    VetorGrande<std::uint8_t> ufs_;  // 1 + the state's place among the states, by the code's number
  };
  UfsDosParticipantes ufDoParticipante_;
  std::map<std::pair<std::string, int>, Totais, std::less<>> porUfEDia_;
  std::map<std::string, Totais, std::less<>> extemporaneos_;  // by state, summed in its first period
  std::string informante_;
  std::string ufDoDocumento_;         // the document in hand
  std::string ufOrigem_, ufDestino_;  // a CT-e's, by its municipalities
  std::string cfopDoPai_;             // C790's, for its C791
  int dia_ = 0;
  bool extemporaneo_ = false, saida_ = false;
  // The state and day last added to.
  Totais* anterior_ = nullptr;
  std::string anteriorUf_;
  int anteriorDia_ = 0;
};

// The document amounts of an E210 line in that layout version; nothing when one does not read.
std::optional<TotaisE210> LerTotaisE210(std::string_view linha, int versao);

// As AjustarE110, for E210.
std::string AjustarE210(std::string_view linha, int versao, const TotaisE210& dosArquivos, const TotaisE210& escritos);

// The same for E310 from layout 011 (the 2016 E310 has no recomputation: as it was); LerTotaisE310
// gives nothing before 011.
std::optional<TotaisE310> LerTotaisE310(std::string_view linha, int versao);
std::string AjustarE310(std::string_view linha, int versao, const TotaisE310& dosArquivos, const TotaisE310& escritos);

}  // namespace fentravo::sped
