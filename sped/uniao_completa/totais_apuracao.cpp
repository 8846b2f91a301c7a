#include "sped/uniao_completa/totais_apuracao.h"

#include <algorithm>

#include "sped/leiaute/leiaute.h"
#include "sped/comum/linha_sped.h"
#include "sped/leiaute/moeda.h"

namespace fentravo::sped {

namespace {

enum Papel : std::uint8_t {
  kNenhum = 0,
  kDocumento = 1,  // dates what follows: its records' amounts count on its day
  kDebito = 2,     // VL_ICMS by CFOP counts as a debit
  kCredito = 4,    // ... and as a credit
  kAjuste = 8,     // VL_ICMS by COD_AJ counts as a document adjustment
};

struct Regra {
  std::string_view tipo;
  std::uint8_t papel;
  std::string_view data, dataAlternativa;  // the document's date field; the other when it is empty
};

// Guide 3.1.8, E110 fields 02, 03, 06, 07 and 12: the documents and the fields that date them, the
// analytical records each field sums, and the adjustment records.
constexpr Regra kRegras[] = {
    {"C100", kDocumento, "DT_E_S", "DT_DOC"},
    {"C190", kDebito | kCredito, {}, {}},
    {"C197", kAjuste, {}, {}},
    {"C300", kDocumento, "DT_DOC", {}},
    {"C320", kDebito, {}, {}},
    {"C350", kDocumento, "DT_DOC", {}},
    {"C390", kDebito, {}, {}},
    {"C405", kDocumento, "DT_DOC", {}},
    {"C490", kDebito, {}, {}},
    {"C500", kDocumento, "DT_E_S", "DT_DOC"},
    {"C590", kDebito | kCredito, {}, {}},
    {"C597", kAjuste, {}, {}},
    {"C600", kDocumento, "DT_DOC", {}},
    {"C690", kDebito, {}, {}},
    {"C700", kDocumento, "DT_DOC_FIN", {}},
    {"C790", kDebito, {}, {}},
    {"C800", kDocumento, "DT_DOC", {}},
    {"C850", kDebito, {}, {}},
    {"C857", kAjuste, {}, {}},
    {"C860", kDocumento, "DT_DOC", {}},
    {"C890", kDebito, {}, {}},
    {"C897", kAjuste, {}, {}},
    {"D100", kDocumento, "DT_A_P", "DT_DOC"},
    {"D190", kDebito | kCredito, {}, {}},
    {"D197", kAjuste, {}, {}},
    {"D300", kDocumento | kDebito, "DT_DOC", {}},
    {"D355", kDocumento, "DT_DOC", {}},
    {"D390", kDebito, {}, {}},
    {"D400", kDocumento, "DT_DOC", {}},
    {"D410", kDebito, {}, {}},
    {"D500", kDocumento, "DT_A_P", "DT_DOC"},
    {"D590", kDebito | kCredito, {}, {}},
    {"D600", kDocumento, "DT_DOC", {}},
    {"D690", kDebito, {}, {}},
    {"D695", kDocumento, "DT_DOC_FIN", {}},
    {"D696", kDebito, {}, {}},
    {"D700", kDocumento, "DT_E_S", "DT_DOC"},
    {"D730", kDebito | kCredito, {}, {}},
    {"D737", kAjuste, {}, {}},
    {"D750", kDocumento, "DT_DOC", {}},
    {"D760", kDebito, {}, {}},
};

const Regra* RegraDe(std::string_view tipo) {
  const auto regra = std::find_if(std::begin(kRegras), std::end(kRegras), [&](const Regra& r) { return r.tipo == tipo; });
  return regra != std::end(kRegras) ? regra : nullptr;
}

enum Total : std::size_t { kDebitos, kAjDebitos, kCreditos, kAjCreditos, kDeducoes };

// Exits with debit (5, 6, 7) but the transfer of a debit balance out (5605); and its receipt (1605).
bool CfopDeDebito(std::string_view cfop) {
  return cfop == "1605" || (!cfop.empty() && cfop[0] >= '5' && cfop[0] <= '7' && cfop != "5605");
}
// Entries with credit (1, 2, 3) but the receipt of a debit balance (1605); and its transfer (5605).
bool CfopDeCredito(std::string_view cfop) {
  return cfop == "5605" || (!cfop.empty() && cfop[0] >= '1' && cfop[0] <= '3' && cfop != "1605");
}

}  // namespace

bool EntraNosTotaisE110(std::string_view tipo) { return RegraDe(tipo) != nullptr; }

const TotaisDosDocumentos::Indices& TotaisDosDocumentos::IndicesDe(const RegistroNaVersao& registro) {
  return UmaVezPorProcesso(registro, [](const RegistroNaVersao& d) {
    Indices i;
    if (const Regra* regra = RegraDe(d.tipo)) {
      const auto K = [&](std::string_view nome) { return nome.empty() ? 0 : d.Campo(nome).value_or(0); };
      i = {regra->papel,
           K(regra->data),
           K(regra->dataAlternativa),
           K("COD_SIT"),
           K("CFOP"),
           K("VL_ICMS"),
           K("COD_AJ"),
           0};
      i.ultimo = std::max({i.data, i.dataAlternativa, i.codSit, i.cfop, i.vlIcms, i.codAj});
    }
    return i;
  });
}

void TotaisDosDocumentos::Somar(const RegistroNaVersao& d, std::string_view linha) {
  const Indices& i = IndicesDe(d);
  if (i.papel == kNenhum) return;
  DividirCamposAte(linha, i.ultimo, campos_);
  const auto Valor = [&](std::size_t k) { return k != 0 && k < campos_.size() ? campos_[k] : std::string_view(); };
  if (i.papel & kDocumento) {
    std::string_view data = Valor(i.data);
    if (data.empty()) data = Valor(i.dataAlternativa);
    dia_ = DataOrdenavel(data).value_or(0);
    const std::string_view codSit = Valor(i.codSit);
    extemporaneo_ = codSit == "01" || codSit == "07";
    if (!(i.papel & (kDebito | kAjuste))) return;
  }
  const std::int64_t icms = TextoParaMoeda(Valor(i.vlIcms)).value_or(0);
  if (icms == 0) return;
  TotaisE110 doDia, extemporaneo;
  if (i.papel & (kDebito | kCredito)) {
    const std::string_view cfop = Valor(i.cfop);
    // Extemporaneous documents debit nothing in the period; their credits go to the first one.
    if ((i.papel & kDebito) && CfopDeDebito(cfop) && !extemporaneo_) Acumular(doDia.valores[kDebitos], icms);
    if ((i.papel & kCredito) && CfopDeCredito(cfop)) Acumular((extemporaneo_ ? extemporaneo : doDia).valores[kCreditos], icms);
  }
  if (i.papel & kAjuste) {
    const std::string_view codAj = Valor(i.codAj);
    if (codAj.size() >= 4) {
      const char terceiro = codAj[2], quarto = codAj[3];
      const bool deApuracao = quarto == '0' || (quarto >= '3' && quarto <= '8');
      if (deApuracao && terceiro >= '3' && terceiro <= '5' && !extemporaneo_) Acumular(doDia.valores[kAjDebitos], icms);
      if (deApuracao && terceiro >= '0' && terceiro <= '2')
        Acumular((extemporaneo_ ? extemporaneo : doDia).valores[kAjCreditos], icms);
      if (terceiro == '6' && quarto == '0') Acumular((extemporaneo_ ? extemporaneo : doDia).valores[kDeducoes], icms);
    }
  }
  (dia_ == diaAnterior_ && doDiaAnterior_ ? *doDiaAnterior_ : *(doDiaAnterior_ = &porDia_[diaAnterior_ = dia_])) += doDia;
  extemporaneos_ += extemporaneo;
}

TotaisE110 TotaisDosDocumentos::NoPeriodo(int inicio, int fim, bool primeiro) const {
  TotaisE110 soma;
  for (auto dia = porDia_.lower_bound(inicio); dia != porDia_.end() && dia->first <= fim; ++dia) soma += dia->second;
  if (primeiro) soma += extemporaneos_;
  return soma;
}

// E110 as that layout version has it.
const RegistroNaVersao& E110(int versao) { return LeiauteDaVersao::DaVersao(versao)[LeiauteDaVersao::Linha("E110")]; }

namespace {

const RegistroNaVersao& E210(int versao) { return LeiauteDaVersao::DaVersao(versao)[LeiauteDaVersao::Linha("E210")]; }

}  // namespace

std::optional<TotaisE110> LerTotaisE110(std::string_view linha, int versao) {
  return LerTotais(linha, E110(versao), kCamposDosDocumentosE110);
}

std::string AjustarE110(std::string_view linha, int versao, const TotaisE110& dosArquivos, const TotaisE110& escritos) {
  return AjustarTotais(linha, versao, E110(versao), kCamposDosDocumentosE110, dosArquivos, escritos);
}

std::optional<TotaisE210> LerTotaisE210(std::string_view linha, int versao) {
  return LerTotais(linha, E210(versao), kCamposDosDocumentosE210);
}

std::string AjustarE210(std::string_view linha, int versao, const TotaisE210& dosArquivos, const TotaisE210& escritos) {
  return AjustarTotais(linha, versao, E210(versao), kCamposDosDocumentosE210, dosArquivos, escritos);
}

namespace {
const RegistroNaVersao& E310(int versao) { return LeiauteDaVersao::DaVersao(versao)[LeiauteDaVersao::Linha("E310")]; }
}  // namespace

std::optional<TotaisE310> LerTotaisE310(std::string_view linha, int versao) {
  if (versao < 11) return std::nullopt;
  return LerTotais(linha, E310(versao), kCamposDosDocumentosE310);
}

std::string AjustarE310(std::string_view linha, int versao, const TotaisE310& dosArquivos, const TotaisE310& escritos) {
  if (versao < 11) return std::string(linha);
  return AjustarTotais(linha, versao, E310(versao), kCamposDosDocumentosE310, dosArquivos, escritos);
}

namespace {

enum PapelST : std::uint8_t {
  kParticipante = 1,    // 0150: the state of a participant's code
  kDocumentoST = 2,     // dates what follows and names its state
  kRetencao = 4,        // VL_ICMS_ST by CFOP: retention (exits)
  kEntradaST = 8,       // ... and returns, reimbursements, other credits (entries)
  kAjusteST = 16,       // VL_ICMS by COD_AJ whose fourth character is 1 (ST)
  kDifal = 32,          // C101, D101: the shares of the sender's and the recipient's states
  kCfopDoPai = 64,      // C790: the CFOP of the C791 below it
  kRetencaoNaUf = 128,  // C791: VL_ICMS_ST in the state its UF names, by its C790's CFOP
};

struct RegraST {
  std::string_view tipo;
  std::uint8_t papel;
  std::string_view data, dataAlternativa;
  std::string_view participante, municipio;  // the fields that name the document's state
};

// Guide 3.1.8, E210 fields 04, 05, 06, 07, 08, 10 and 12: the documents, the analytical records
// whose VL_ICMS_ST each field sums (VL_ICMS_UF for D590 and D690) and the adjustment records; the
// state of C600 and D600 by their COD_MUN, of D500 by its participant, of C791 by its UF. E310
// (layout 011) fields 04, 06, 14 and 16 from C101 under C100 and D101 under D100 (by D100's
// COD_MUN_ORIG and COD_MUN_DEST).
constexpr RegraST kRegrasST[] = {
    {"0150", kParticipante, {}, {}, "COD_PART", "COD_MUN"},
    {"C100", kDocumentoST, "DT_E_S", "DT_DOC", "COD_PART", {}},
    {"C101", kDifal, {}, {}, {}, {}},
    {"C190", kRetencao | kEntradaST, {}, {}, {}, {}},
    {"C197", kAjusteST, {}, {}, {}, {}},
    {"C500", kDocumentoST, "DT_E_S", "DT_DOC", "COD_PART", "COD_MUN_DEST"},
    {"C590", kRetencao, {}, {}, {}, {}},
    {"C597", kAjusteST, {}, {}, {}, {}},
    {"C600", kDocumentoST, "DT_DOC", {}, {}, "COD_MUN"},
    {"C690", kRetencao, {}, {}, {}, {}},
    {"C700", kDocumentoST, "DT_DOC_FIN", {}, {}, {}},
    {"C790", kCfopDoPai, {}, {}, {}, {}},
    {"C791", kRetencaoNaUf, {}, {}, {}, {}},
    {"C800", kDocumentoST, "DT_DOC", {}, {}, {}},
    {"C857", kAjusteST, {}, {}, {}, {}},
    {"C860", kDocumentoST, "DT_DOC", {}, {}, {}},
    {"C897", kAjusteST, {}, {}, {}, {}},
    {"D100", kDocumentoST, "DT_A_P", "DT_DOC", {}, {}},
    {"D101", kDifal, {}, {}, {}, {}},
    {"D197", kAjusteST, {}, {}, {}, {}},
    {"D500", kDocumentoST, "DT_A_P", "DT_DOC", "COD_PART", {}},
    {"D590", kRetencao, {}, {}, {}, {}},
    {"D600", kDocumentoST, "DT_DOC", {}, {}, "COD_MUN"},
    {"D690", kRetencao, {}, {}, {}, {}},
    {"D700", kDocumentoST, "DT_E_S", "DT_DOC", {}, {}},
    {"D737", kAjusteST, {}, {}, {}, {}},
};

const RegraST* RegraSTDe(std::string_view tipo) {
  const auto regra =
      std::find_if(std::begin(kRegrasST), std::end(kRegrasST), [&](const RegraST& r) { return r.tipo == tipo; });
  return regra != std::end(kRegrasST) ? regra : nullptr;
}

enum TotalST : std::size_t { kDevol, kRessarc, kOutCred, kAjCreditosST, kRetencaoST, kAjDebitosST, kDeducoesST };
enum TotalDifal : std::size_t { kDebitosDifal, kCreditosDifal, kDebitosFcp, kCreditosFcp, kDebEspDifal, kDebEspFcp };

// Returns of goods under ST (field 04) and reimbursements (field 05).
bool CfopDeDevolucaoST(std::string_view cfop) {
  constexpr std::string_view kDevolucoes[] = {"1410", "1411", "1414", "1415", "1660", "1661", "1662",
                                              "2410", "2411", "2414", "2415", "2660", "2661", "2662"};
  return std::find(std::begin(kDevolucoes), std::end(kDevolucoes), cfop) != std::end(kDevolucoes);
}
bool CfopDeRessarcimentoST(std::string_view cfop) { return cfop == "1603" || cfop == "2603"; }

// The state of an IBGE municipality code: its first two digits.
constexpr std::pair<std::string_view, std::string_view> kUfs[] = {
    {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"}, {"17", "TO"},
    {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"}, {"26", "PE"}, {"27", "AL"},
    {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"}, {"33", "RJ"}, {"35", "SP"}, {"41", "PR"},
    {"42", "SC"}, {"43", "RS"}, {"50", "MS"}, {"51", "MT"}, {"52", "GO"}, {"53", "DF"}};

std::string_view UfDoMunicipio(std::string_view codMun) {
  if (codMun.size() != 7) return {};
  for (const auto& [codigo, uf] : kUfs)
    if (codMun.substr(0, 2) == codigo) return uf;
  return {};
}

}  // namespace

bool EntraNosTotaisPorUf(std::string_view tipo) { return RegraSTDe(tipo) != nullptr; }

const TotaisPorUfDosDocumentos::Indices& TotaisPorUfDosDocumentos::IndicesDe(const RegistroNaVersao& registro) {
  return UmaVezPorProcesso(registro, [](const RegistroNaVersao& d) {
    Indices i;
    if (const RegraST* regra = RegraSTDe(d.tipo)) {
      const auto K = [&](std::string_view nome) { return nome.empty() ? 0 : d.Campo(nome).value_or(0); };
      i = {regra->papel,
           K(regra->data),
           K(regra->dataAlternativa),
           K("COD_SIT"),
           K(regra->participante),
           K(regra->municipio),
           K("CFOP"),
           K("VL_ICMS_ST"),
           K("VL_ICMS"),
           K("COD_AJ"),
           K("IND_OPER"),
           K("VL_FCP_UF_DEST"),
           K("VL_ICMS_UF_DEST"),
           K("VL_ICMS_UF_REM"),
           K("COD_MUN_ORIG"),
           K("COD_MUN_DEST"),
           K("UF"),
           0};
      // D590 and D690 hold the ST of other states in VL_ICMS_UF.
      if (i.vlIcmsSt == 0) i.vlIcmsSt = K("VL_ICMS_UF");
      i.ultimo = std::max({i.data, i.dataAlternativa, i.codSit, i.codPart, i.codMun, i.cfop, i.vlIcmsSt, i.vlIcms,
                           i.codAj, i.indOper, i.fcpDest, i.icmsDest, i.icmsRem, i.munOrigem, i.munDestino, i.uf});
    }
    return i;
  });
}

void TotaisPorUfDosDocumentos::UfsDosParticipantes::Guardar(std::string_view codigo, std::string_view uf) {
  const auto estado = std::find_if(std::begin(kUfs), std::end(kUfs), [&](const auto& u) { return u.second == uf; });
  const auto achado = codigos_.Inserir(codigo);
  if (achado.novo) ufs_.push_back(0);
  ufs_[achado.numero] = static_cast<std::uint8_t>(1 + (estado - std::begin(kUfs)));
}

std::string_view TotaisPorUfDosDocumentos::UfsDosParticipantes::Procurar(std::string_view codigo) const {
  const auto n = codigos_.Procurar(codigo);
  return n ? kUfs[ufs_[*n] - 1].second : std::string_view();
}

void TotaisPorUfDosDocumentos::Somar(const RegistroNaVersao& d, std::string_view linha) {
  const Indices& i = IndicesDe(d);
  if (i.papel == 0) return;
  DividirCamposAte(linha, i.ultimo, campos_);
  const auto Valor = [&](std::size_t k) { return k != 0 && k < campos_.size() ? campos_[k] : std::string_view(); };
  if (i.papel & kParticipante) {
    const std::string_view uf = UfDoMunicipio(Valor(i.codMun));
    if (!uf.empty()) ufDoParticipante_.Guardar(Valor(i.codPart), uf);
    return;
  }
  if (i.papel & kDocumentoST) {
    std::string_view data = Valor(i.data);
    if (data.empty()) data = Valor(i.dataAlternativa);
    dia_ = DataOrdenavel(data).value_or(0);
    const std::string_view codSit = Valor(i.codSit);
    extemporaneo_ = codSit == "01" || codSit == "07";
    saida_ = Valor(i.indOper) == "1";
    // The participant's state; for C500 without one, the destination municipality's; else the informant's.
    ufDoDocumento_.clear();
    if (const std::string_view codPart = Valor(i.codPart); !codPart.empty()) {
      ufDoDocumento_ = ufDoParticipante_.Procurar(codPart);
    } else {
      ufDoDocumento_ = UfDoMunicipio(Valor(i.codMun));
    }
    if (ufDoDocumento_.empty()) ufDoDocumento_ = informante_;
    // A CT-e's origin and destination (D101's states).
    ufOrigem_ = UfDoMunicipio(Valor(i.munOrigem));
    ufDestino_ = UfDoMunicipio(Valor(i.munDestino));
    return;
  }
  if (i.papel & kCfopDoPai) {
    cfopDoPai_ = Valor(i.cfop);
    return;
  }
  Totais doDia, extemporaneo;
  if (i.papel & kDifal) {
    // An exit's shares are debits (DEB_ESP for an extemporaneous document), an entry's credits (in the
    // first period for one): the sender's share in the informant's state, the recipient's and FCP
    // in the participant's; an entry the other way round. A CT-e's (D101): the origin's state for
    // the informant's on an exit, the destination's on an entry, the other for the participant's.
    const bool cte = d.tipo == "D101";
    const std::string& proprio = !cte ? informante_ : saida_ ? ufOrigem_ : ufDestino_;
    const std::string& outro = !cte ? ufDoDocumento_ : saida_ ? ufDestino_ : ufOrigem_;
    const std::int64_t fcp = TextoParaMoeda(Valor(i.fcpDest)).value_or(0);
    const std::int64_t destino = TextoParaMoeda(Valor(i.icmsDest)).value_or(0);
    const std::int64_t remetente = TextoParaMoeda(Valor(i.icmsRem)).value_or(0);
    Totais& onde = extemporaneo_ ? extemporaneo : doDia;
    Totais doInformante;
    if (saida_) {
      // An extemporaneous exit's are extra-apuração debits (DEB_ESP) of the state's first period.
      const TotalDifal difal = extemporaneo_ ? kDebEspDifal : kDebitosDifal, doFcp = extemporaneo_ ? kDebEspFcp : kDebitosFcp;
      doInformante.difal.valores[difal] = remetente;
      onde.difal.valores[difal] = destino;
      onde.difal.valores[doFcp] = fcp;
    } else {
      doInformante.difal.valores[kCreditosDifal] = destino;
      onde.difal.valores[kCreditosDifal] = remetente;
      onde.difal.valores[kCreditosFcp] = fcp;
    }
    Acrescentar(outro, doDia, extemporaneo);
    Acrescentar(proprio, extemporaneo_ ? Totais() : doInformante, extemporaneo_ ? doInformante : Totais());
    return;
  }
  if (i.papel & kRetencaoNaUf) {
    const std::int64_t st = TextoParaMoeda(Valor(i.vlIcmsSt)).value_or(0);
    if (st == 0 || cfopDoPai_.empty() || (cfopDoPai_[0] != '5' && cfopDoPai_[0] != '6')) return;
    Acumular(doDia.st.valores[kRetencaoST], st);
    Acrescentar(Valor(i.uf), doDia, extemporaneo);
    return;
  }
  if (i.papel & (kRetencao | kEntradaST)) {
    const std::int64_t st = TextoParaMoeda(Valor(i.vlIcmsSt)).value_or(0);
    const std::string_view cfop = Valor(i.cfop);
    if (st == 0 || cfop.empty()) return;
    if ((i.papel & kRetencao) && (cfop[0] == '5' || cfop[0] == '6')) Acumular(doDia.st.valores[kRetencaoST], st);
    if (i.papel & kEntradaST) {
      if (CfopDeDevolucaoST(cfop)) Acumular(doDia.st.valores[kDevol], st);
      else if (CfopDeRessarcimentoST(cfop)) Acumular(doDia.st.valores[kRessarc], st);
      else if (cfop[0] == '1' || cfop[0] == '2') Acumular(doDia.st.valores[kOutCred], st);
    }
    Acrescentar(ufDoDocumento_, doDia, extemporaneo);
    return;
  }
  // Adjustments: in the state their code names; extemporaneous documents debit nothing in the
  // period, and their credits go to the state's first one.
  const std::string_view codAj = Valor(i.codAj);
  const std::int64_t icms = TextoParaMoeda(Valor(i.vlIcms)).value_or(0);
  if (icms == 0 || codAj.size() < 4 || codAj[3] != '1') return;
  const char terceiro = codAj[2];
  if (terceiro >= '0' && terceiro <= '2') Acumular((extemporaneo_ ? extemporaneo : doDia).st.valores[kAjCreditosST], icms);
  if (terceiro >= '3' && terceiro <= '5' && !extemporaneo_) Acumular(doDia.st.valores[kAjDebitosST], icms);
  if (terceiro == '6') Acumular(doDia.st.valores[kDeducoesST], icms);
  Acrescentar(codAj.substr(0, 2), doDia, extemporaneo);
}

void TotaisPorUfDosDocumentos::Acrescentar(std::string_view uf, const Totais& doDia, const Totais& extemporaneo) {
  const auto Zero = [](const Totais& t) {
    return std::all_of(std::begin(t.st.valores), std::end(t.st.valores), [](std::int64_t v) { return v == 0; }) &&
           std::all_of(std::begin(t.difal.valores), std::end(t.difal.valores), [](std::int64_t v) { return v == 0; });
  };
  // Most lines of a file add nothing here (no ST, no DIFAL); a document's lines share its state and day.
  if (!Zero(doDia)) {
    if (!anterior_ || anteriorDia_ != dia_ || anteriorUf_ != uf) {
      anterior_ = &porUfEDia_[std::make_pair(std::string(uf), dia_)];
      anteriorUf_ = uf;
      anteriorDia_ = dia_;
    }
    *anterior_ += doDia;
  }
  if (!Zero(extemporaneo)) extemporaneos_[std::string(uf)] += extemporaneo;
}

TotaisE210 TotaisPorUfDosDocumentos::NoPeriodo(std::string_view uf, int inicio, int fim, bool primeiro) const {
  return Somados(uf, inicio, fim, primeiro).st;
}

TotaisE310 TotaisPorUfDosDocumentos::DifalNoPeriodo(std::string_view uf, int inicio, int fim, bool primeiro) const {
  return Somados(uf, inicio, fim, primeiro).difal;
}

TotaisPorUfDosDocumentos::Totais TotaisPorUfDosDocumentos::Somados(std::string_view uf, int inicio, int fim,
                                                                   bool primeiro) const {
  Totais soma;
  const std::string estado(uf);
  for (auto dia = porUfEDia_.lower_bound(std::make_pair(estado, inicio));
       dia != porUfEDia_.end() && dia->first.first == estado && dia->first.second <= fim; ++dia)
    soma += dia->second;
  if (const auto extemporaneo = extemporaneos_.find(estado); primeiro && extemporaneo != extemporaneos_.end())
    soma += extemporaneo->second;
  return soma;
}

}  // namespace fentravo::sped
