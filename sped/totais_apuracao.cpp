#include "sped/totais_apuracao.h"

#include <algorithm>

#include "sped/leiaute.h"
#include "sped/linha_sped.h"
#include "sped/moeda.h"

namespace fentravo::sped {

namespace {

enum Papel : std::uint8_t {
  kNenhum = 0,
  kDocumento = 1,   // dates what follows: its records' amounts count on its day
  kDebito = 2,      // VL_ICMS by CFOP counts as a debit
  kCredito = 4,     // ... and as a credit
  kAjuste = 8,      // VL_ICMS by COD_AJ counts as a document adjustment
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

const TotaisDosDocumentos::Indices& TotaisDosDocumentos::IndicesDe(const RegistroNaVersao& d) {
  const auto achado = indices_.find(&d);
  if (achado != indices_.end()) return achado->second;
  Indices i;
  if (const Regra* regra = RegraDe(d.tipo)) {
    const auto K = [&](std::string_view nome) { return nome.empty() ? 0 : d.Campo(nome).value_or(0); };
    i = {regra->papel, K(regra->data), K(regra->dataAlternativa), K("COD_SIT"), K("CFOP"), K("VL_ICMS"), K("COD_AJ"), 0};
    i.ultimo = std::max({i.data, i.dataAlternativa, i.codSit, i.cfop, i.vlIcms, i.codAj});
  }
  return indices_.emplace(&d, i).first->second;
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
    if ((i.papel & kDebito) && CfopDeDebito(cfop) && !extemporaneo_) doDia.valores[kDebitos] += icms;
    if ((i.papel & kCredito) && CfopDeCredito(cfop)) (extemporaneo_ ? extemporaneo : doDia).valores[kCreditos] += icms;
  }
  if (i.papel & kAjuste) {
    const std::string_view codAj = Valor(i.codAj);
    if (codAj.size() >= 4) {
      const char terceiro = codAj[2], quarto = codAj[3];
      const bool deApuracao = quarto == '0' || (quarto >= '3' && quarto <= '8');
      if (deApuracao && terceiro >= '3' && terceiro <= '5' && !extemporaneo_) doDia.valores[kAjDebitos] += icms;
      if (deApuracao && terceiro >= '0' && terceiro <= '2') (extemporaneo_ ? extemporaneo : doDia).valores[kAjCreditos] += icms;
      if (terceiro == '6' && quarto == '0') (extemporaneo_ ? extemporaneo : doDia).valores[kDeducoes] += icms;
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

std::optional<TotaisE110> LerTotaisE110(std::string_view linha, int versao) {
  TotaisE110 totais;
  for (std::size_t t = 0; t < kTotaisE110; ++t) {
    const auto k = E110(versao).Campo(kCamposDosDocumentosE110[t]);
    const auto valor = k ? TextoParaMoeda(Campo(linha, *k).value_or("")) : std::nullopt;
    if (!valor) return std::nullopt;
    totais.valores[t] = *valor;
  }
  return totais;
}

std::string AjustarE110(std::string_view linha, int versao, const TotaisE110& dosArquivos, const TotaisE110& escritos) {
  const auto declarados = LerTotaisE110(linha, versao);
  if (!declarados) return std::string(linha);
  Campos campos;
  DividirCampos(linha, campos);
  std::vector<std::string> textos(campos.begin(), campos.end());
  bool mudou = false;
  for (std::size_t t = 0; t < kTotaisE110; ++t) {
    const std::int64_t valor = declarados->valores[t] - dosArquivos.valores[t] + escritos.valores[t];
    if (valor == declarados->valores[t]) continue;
    textos[*E110(versao).Campo(kCamposDosDocumentosE110[t])] = TextoDuasCasas(valor);
    mudou = true;
  }
  if (!mudou) return std::string(linha);
  std::string nova;
  for (std::size_t k = 0; k < textos.size(); ++k) nova += (k ? "|" : "") + textos[k];
  if (!linha.empty() && linha.back() == '|') nova += '|';
  if (auto recalculada = RecalcularLinhaApuracao(nova, versao)) return std::move(*recalculada);
  return nova;
}

}  // namespace fentravo::sped
