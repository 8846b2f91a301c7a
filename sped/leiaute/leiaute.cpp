#include "sped/leiaute/leiaute.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <cstring>

#include "sped/comum/linha_sped.h"
#include "sped/leiaute/moeda.h"

namespace fentravo::sped {

namespace {

// Record types are four characters: their bytes are the key of a small open-addressing table.
class IndiceDeTipos {
 public:
  IndiceDeTipos() {
    linhas_.fill(kForaDaTabela);
    const auto tabela = TabelaLeiaute();
    for (std::size_t r = 0; r < tabela.size(); ++r) {
      std::size_t c = Casa(Chave(tabela[r].tipo.data()));
      while (linhas_[c] != kForaDaTabela) c = (c + 1) & (kCasas - 1);
      chaves_[c] = Chave(tabela[r].tipo.data());
      linhas_[c] = static_cast<std::uint16_t>(r);
    }
  }
  std::uint16_t Procurar(std::string_view tipo) const {
    if (tipo.size() != 4) return kForaDaTabela;
    const std::uint32_t k = Chave(tipo.data());
    for (std::size_t c = Casa(k);; c = (c + 1) & (kCasas - 1)) {
      if (linhas_[c] == kForaDaTabela) return kForaDaTabela;
      if (chaves_[c] == k) return linhas_[c];
    }
  }

 private:
  static constexpr std::size_t kCasas = 1024;
  static std::uint32_t Chave(const char* p) {
    std::uint32_t k;
    std::memcpy(&k, p, 4);
    return k;
  }
  static std::size_t Casa(std::uint32_t k) { return (k * 2654435761u) >> 22; }
  std::array<std::uint32_t, kCasas> chaves_{};
  std::array<std::uint16_t, kCasas> linhas_{};
};

const IndiceDeTipos& OIndiceDeTipos() {
  static const IndiceDeTipos indice;
  return indice;
}

struct Campo {
  std::string_view nome;
  int desde;
  int ate;
};

struct Registro {
  const LinhaLeiaute* linha;
  std::size_t ordem;
  std::vector<Campo> campos;
  std::vector<std::string_view> chave;
  std::vector<std::vector<std::string_view>> nomes;  // the fields' names in each version from linha->desde
};

int Numero(std::string_view texto) {
  int n = 0;
  std::from_chars(texto.data(), texto.data() + texto.size(), n);
  return n;
}

std::vector<std::string_view> Palavras(std::string_view texto) {
  std::vector<std::string_view> palavras;
  while (!texto.empty()) {
    const auto espaco = texto.find(' ');
    const auto palavra = texto.substr(0, espaco);
    if (!palavra.empty()) palavras.push_back(palavra);
    if (espaco == std::string_view::npos) break;
    texto.remove_prefix(espaco + 1);
  }
  return palavras;
}

// The table is read once; its rows stay the only copy of the facts.
class Indice {
 public:
  Indice() {
    const auto tabela = TabelaLeiaute();
    registros_.reserve(tabela.size());
    for (std::size_t i = 0; i < tabela.size(); ++i) {
      const LinhaLeiaute& linha = tabela[i];
      Registro r{&linha, i, {}, Palavras(linha.chave), {}};
      for (std::string_view palavra : Palavras(linha.campos)) {
        Campo c{palavra, linha.desde, linha.ate};
        const auto arroba = palavra.find('@');
        if (arroba != std::string_view::npos) {
          c.nome = palavra.substr(0, arroba);
          const auto faixa = palavra.substr(arroba + 1);
          const auto traco = faixa.find('-');
          c.desde = Numero(faixa.substr(0, traco));
          if (traco != std::string_view::npos) c.ate = Numero(faixa.substr(traco + 1));
        }
        r.campos.push_back(c);
      }
      // Asked for per merged line: listed once per version.
      for (int v = linha.desde; v <= linha.ate; ++v) {
        std::vector<std::string_view>& nomes = r.nomes.emplace_back();
        for (const Campo& c : r.campos)
          if (c.desde <= v && v <= c.ate) nomes.push_back(c.nome);
      }
      registros_.push_back(std::move(r));
    }
  }

  const Registro* Buscar(std::string_view tipo) const {
    const std::uint16_t linha = LinhaDaTabela(tipo);
    return linha == kForaDaTabela ? nullptr : &registros_[linha];
  }
  // The record when it exists in that version.
  const Registro* Buscar(std::string_view tipo, int versao) const {
    const Registro* r = Buscar(tipo);
    return r && r->linha->desde <= versao && versao <= r->linha->ate ? r : nullptr;
  }

 private:
  std::vector<Registro> registros_;
};

const Indice& OIndice() {
  static const Indice indice;
  return indice;
}

// The names of the record's fields in a version it exists in (none in any other).
const std::vector<std::string_view>& Nomes(const Registro& r, int versao) {
  static const std::vector<std::string_view> kNenhum;
  const int k = versao - static_cast<int>(r.linha->desde);
  return k >= 0 && static_cast<std::size_t>(k) < r.nomes.size() ? r.nomes[static_cast<std::size_t>(k)] : kNenhum;
}

std::optional<std::size_t> Posicao(const std::vector<std::string_view>& nomes, std::string_view nome) {
  for (std::size_t i = 0; i < nomes.size(); ++i)
    if (nomes[i] == nome) return i + 1;
  return std::nullopt;
}


// The amount roles the guide gives to the apuração records. Fields not listed are Outro.
struct Papel {
  std::string_view tipo;
  int desde;
  std::string_view campo;
  PapelCampo papel;
};
constexpr PapelCampo S = PapelCampo::Soma;
constexpr PapelCampo T = PapelCampo::SaldoAnterior;
constexpr PapelCampo D = PapelCampo::Derivado;
constexpr PapelCampo F = PapelCampo::SomaDosFilhos;
constexpr PapelCampo M = PapelCampo::Movimento;
constexpr Papel kPapeis[] = {
    {"E110", 2, "VL_TOT_DEBITOS", S},
    {"E110", 2, "VL_AJ_DEBITOS", S},
    {"E110", 2, "VL_TOT_AJ_DEBITOS", S},
    {"E110", 2, "VL_ESTORNOS_CRED", S},
    {"E110", 2, "VL_TOT_CREDITOS", S},
    {"E110", 2, "VL_AJ_CREDITOS", S},
    {"E110", 2, "VL_TOT_AJ_CREDITOS", S},
    {"E110", 2, "VL_ESTORNOS_DEB", S},
    {"E110", 2, "VL_SLD_CREDOR_ANT", T},
    {"E110", 2, "VL_SLD_APURADO", D},
    {"E110", 2, "VL_TOT_DED", S},
    {"E110", 2, "VL_ICMS_RECOLHER", D},
    {"E110", 2, "VL_SLD_CREDOR_TRANSPORTAR", D},
    {"E110", 2, "DEB_ESP", S},
    {"E210", 2, "IND_MOV_ST", M},
    {"E210", 2, "VL_SLD_CRED_ANT_ST", T},
    {"E210", 2, "VL_DEVOL_ST", S},
    {"E210", 2, "VL_RESSARC_ST", S},
    {"E210", 2, "VL_OUT_CRED_ST", S},
    {"E210", 2, "VL_AJ_CREDITOS_ST", S},
    {"E210", 2, "VL_RETENCAO_ST", S},
    {"E210", 2, "VL_OUT_DEB_ST", S},
    {"E210", 2, "VL_AJ_DEBITOS_ST", S},
    {"E210", 2, "VL_SLD_DEV_ANT_ST", D},
    {"E210", 2, "VL_DEDUCOES_ST", S},
    {"E210", 2, "VL_ICMS_RECOL_ST", D},
    {"E210", 2, "VL_SLD_CRED_ST_TRANSPORTAR", D},
    {"E210", 2, "DEB_ESP_ST", S},
    // The 2016 layout of E310 (COD_VER 010) mixed DIFAL and FCP in one balance; only its roles are kept.
    {"E310", 10, "IND_MOV_DIFAL", M},
    {"E310", 11, "IND_MOV_FCP_DIFAL", M},
    {"E310", 10, "VL_SLD_CRED_ANT_DIFAL", T},
    {"E310", 10, "VL_TOT_DEBITOS_DIFAL", S},
    {"E310", 10, "VL_OUT_DEB_DIFAL", S},
    {"E310", 10, "VL_TOT_DEB_FCP", S},
    {"E310", 10, "VL_TOT_CREDITOS_DIFAL", S},
    {"E310", 10, "VL_TOT_CRED_FCP", S},
    {"E310", 10, "VL_OUT_CRED_DIFAL", S},
    {"E310", 10, "VL_SLD_DEV_ANT_DIFAL", D},
    {"E310", 10, "VL_DEDUCOES_DIFAL", S},
    {"E310", 10, "VL_RECOL", D},
    {"E310", 10, "VL_SLD_CRED_TRANSPORTAR", D},
    {"E310", 10, "DEB_ESP_DIFAL", S},
    {"E310", 11, "VL_SLD_CRED_ANT_FCP", T},
    {"E310", 11, "VL_OUT_DEB_FCP", S},
    {"E310", 11, "VL_OUT_CRED_FCP", S},
    {"E310", 11, "VL_SLD_DEV_ANT_FCP", D},
    {"E310", 11, "VL_DEDUCOES_FCP", S},
    {"E310", 11, "VL_RECOL_DIFAL", D},
    {"E310", 11, "VL_RECOL_FCP", D},
    {"E310", 11, "VL_SLD_CRED_TRANSPORTAR_DIFAL", D},
    {"E310", 11, "VL_SLD_CRED_TRANSPORTAR_FCP", D},
    {"E310", 11, "DEB_ESP_FCP", S},
    {"E520", 2, "VL_SD_ANT_IPI", T},
    {"E520", 2, "VL_DEB_IPI", S},
    {"E520", 2, "VL_CRED_IPI", S},
    {"E520", 2, "VL_OD_IPI", S},
    {"E520", 2, "VL_OC_IPI", S},
    {"E520", 2, "VL_SC_IPI", D},
    {"E520", 2, "VL_SD_IPI", D},
    // G110 as it stands from COD_VER 004 (guide 3.1.8, "Registro G110", fields 04 to 10).
    {"G110", 4, "SALDO_IN_ICMS", T},
    {"G110", 4, "SOM_PARC", F},
    {"G110", 4, "VL_TRIB_EXP", S},
    {"G110", 4, "VL_TOTAL", S},
    {"G110", 4, "IND_PER_SAI", D},
    {"G110", 4, "ICMS_APROP", D},
    {"G110", 4, "SOM_ICMS_OC", F},
    {"H005", 2, "VL_INV", F},
};

// The fields summed from the records below (guide 3.1.8: H005 field 03, G110 fields 05 and 10).
constexpr SomaDeFilhos kSomasDeFilhos[] = {
    {"H005", "VL_INV", "H010", "VL_ITEM"},
    {"G110", "SOM_PARC", "G125", "VL_PARC_PASS"},
    {"G110", "SOM_ICMS_OC", "G126", "VL_PARC_APROP"},
};

std::int64_t Positivo(std::int64_t v) { return v > 0 ? v : 0; }

// Field access by name for the recomputation, so that it follows the table.
class ValoresPorNome {
 public:
  ValoresPorNome(const std::vector<std::string_view>& nomes, std::span<std::int64_t> valores)
      : nomes_(nomes), valores_(valores) {}
  bool Completo() const { return valores_.size() > nomes_.size(); }
  std::int64_t& operator[](std::string_view nome) { return valores_[*Posicao(nomes_, nome)]; }

 private:
  const std::vector<std::string_view>& nomes_;  // the table's, which lasts
  std::span<std::int64_t> valores_;
};

// The formulas' sums and differences, each checked (SomaDeValores): amounts near the count's limit
// come only from a broken file.
template <class... Valores>
std::int64_t Soma(std::int64_t primeiro, Valores... outros) {
  ((primeiro = SomaDeValores(primeiro, outros)), ...);
  return primeiro;
}
std::int64_t Menos(std::int64_t a, std::int64_t b) { return DiferencaDeValores(a, b); }

void RecalcularE110(ValoresPorNome v) {
  const std::int64_t saldo =
      Menos(Soma(v["VL_TOT_DEBITOS"], v["VL_AJ_DEBITOS"], v["VL_TOT_AJ_DEBITOS"], v["VL_ESTORNOS_CRED"]),
            Soma(v["VL_TOT_CREDITOS"], v["VL_AJ_CREDITOS"], v["VL_TOT_AJ_CREDITOS"], v["VL_ESTORNOS_DEB"],
                 v["VL_SLD_CREDOR_ANT"]));
  v["VL_SLD_APURADO"] = Positivo(saldo);
  const std::int64_t aRecolher = Menos(v["VL_SLD_APURADO"], v["VL_TOT_DED"]);
  v["VL_ICMS_RECOLHER"] = Positivo(aRecolher);
  // Deductions beyond the balance due are carried forward with the credit balance.
  v["VL_SLD_CREDOR_TRANSPORTAR"] = Soma(Positivo(Menos(0, saldo)), Positivo(Menos(0, aRecolher)));
}

void RecalcularE210(ValoresPorNome v) {
  const std::int64_t debitos = Soma(v["VL_RETENCAO_ST"], v["VL_OUT_DEB_ST"], v["VL_AJ_DEBITOS_ST"]);
  const std::int64_t creditos = Soma(v["VL_SLD_CRED_ANT_ST"], v["VL_DEVOL_ST"], v["VL_RESSARC_ST"], v["VL_OUT_CRED_ST"],
                                     v["VL_AJ_CREDITOS_ST"]);
  v["VL_SLD_DEV_ANT_ST"] = Positivo(Menos(debitos, creditos));
  v["VL_ICMS_RECOL_ST"] = Positivo(Menos(v["VL_SLD_DEV_ANT_ST"], v["VL_DEDUCOES_ST"]));
  v["VL_SLD_CRED_ST_TRANSPORTAR"] = Positivo(Menos(Soma(creditos, v["VL_DEDUCOES_ST"]), debitos));
}

// DIFAL and FCP are two balances of the same shape, told apart by their names.
void RecalcularE310(ValoresPorNome v) {
  struct Nomes {
    std::string_view anterior, debitos, outrosDeb, creditos, outrosCred, devedor, deducoes, recolher, transportar;
  };
  constexpr Nomes kSaldos[] = {
      {"VL_SLD_CRED_ANT_DIFAL", "VL_TOT_DEBITOS_DIFAL", "VL_OUT_DEB_DIFAL", "VL_TOT_CREDITOS_DIFAL", "VL_OUT_CRED_DIFAL",
       "VL_SLD_DEV_ANT_DIFAL", "VL_DEDUCOES_DIFAL", "VL_RECOL_DIFAL", "VL_SLD_CRED_TRANSPORTAR_DIFAL"},
      {"VL_SLD_CRED_ANT_FCP", "VL_TOT_DEB_FCP", "VL_OUT_DEB_FCP", "VL_TOT_CRED_FCP", "VL_OUT_CRED_FCP",
       "VL_SLD_DEV_ANT_FCP", "VL_DEDUCOES_FCP", "VL_RECOL_FCP", "VL_SLD_CRED_TRANSPORTAR_FCP"}};
  for (const Nomes& n : kSaldos) {
    const std::int64_t debitos = Soma(v[n.debitos], v[n.outrosDeb]);
    const std::int64_t creditos = Soma(v[n.anterior], v[n.creditos], v[n.outrosCred]);
    v[n.devedor] = Positivo(Menos(debitos, creditos));
    v[n.recolher] = Positivo(Menos(v[n.devedor], v[n.deducoes]));
    v[n.transportar] = Positivo(Menos(Soma(creditos, v[n.deducoes]), debitos));
  }
}

void RecalcularE520(ValoresPorNome v) {
  const std::int64_t saldo =
      Menos(Soma(v["VL_DEB_IPI"], v["VL_OD_IPI"]), Soma(v["VL_SD_ANT_IPI"], v["VL_CRED_IPI"], v["VL_OC_IPI"]));
  v["VL_SC_IPI"] = Positivo(Menos(0, saldo));
  v["VL_SD_IPI"] = Positivo(saldo);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 Inteiro128;
#else
typedef long double Inteiro128;  // 64 bits of mantissa: enough for the amounts of a month
#endif

// a x b / c rounded half away from zero; c > 0.
std::int64_t MultiplicarDividir(std::int64_t a, std::int64_t b, std::int64_t c) {
  const Inteiro128 produto = static_cast<Inteiro128>(a) * b;
  const bool negativo = produto < 0;
  const Inteiro128 absoluto = negativo ? -produto : produto;
  Inteiro128 q = absoluto / c;
#if defined(__SIZEOF_INT128__)
  if ((absoluto % c) * 2 >= c) q += 1;
#else
  q = static_cast<Inteiro128>(static_cast<std::int64_t>(absoluto / c + 0.5L));
#endif
  const Inteiro128 resultado = negativo ? -q : q;
  if (resultado > std::numeric_limits<std::int64_t>::max() || resultado < std::numeric_limits<std::int64_t>::min())
    throw ValorForaDoLimite();
  return static_cast<std::int64_t>(resultado);
}

constexpr std::int64_t kPotencias[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// IND_PER_SAI of G110 as written: digits, a comma and up to eight decimals, as hundred-millionths,
// with the number of decimals written.
std::optional<std::pair<std::int64_t, int>> LerIndice(std::string_view texto) {
  const auto virgula = texto.find(',');
  const std::string_view inteiro = texto.substr(0, virgula);
  const std::string_view casas = virgula == std::string_view::npos ? std::string_view() : texto.substr(virgula + 1);
  if (inteiro.empty() || inteiro.size() > 9 || casas.size() > 8) return std::nullopt;
  std::int64_t valor = 0;
  for (const char c : inteiro) {
    if (c < '0' || c > '9') return std::nullopt;
    valor = valor * 10 + (c - '0');
  }
  for (const char c : casas) {
    if (c < '0' || c > '9') return std::nullopt;
    valor = valor * 10 + (c - '0');
  }
  return std::pair{valor * kPotencias[8 - casas.size()], static_cast<int>(casas.size())};
}

std::string TextoOitoCasas(std::int64_t oitoCasas) {
  std::string casas = std::to_string(oitoCasas % kPotencias[8]);
  casas.insert(0, 8 - casas.size(), '0');
  return std::to_string(oitoCasas / kPotencias[8]) + ',' + casas;
}

// The derived fields of G110 from the others: IND_PER_SAI = VL_TRIB_EXP / VL_TOTAL with eight
// decimals, ICMS_APROP = SOM_PARC x IND_PER_SAI with two. When the two amounts are still the
// line's own, an index written with fewer decimals and right to those decimals stays as written,
// and the product uses it as written, as the validator does.
void RecalcularG110(const std::vector<std::string_view>& nomes, const Campos& primeira, std::span<std::int64_t> valores,
                    std::string& indice) {
  const auto Valor = [&](std::string_view nome) -> std::int64_t& { return valores[*Posicao(nomes, nome)]; };
  const std::int64_t tributadas = Valor("VL_TRIB_EXP");
  const std::int64_t total = Valor("VL_TOTAL");
  const auto Razao = [&](int casas) { return total > 0 ? MultiplicarDividir(tributadas, kPotencias[casas], total) : 0; };
  std::int64_t oitoCasas = Razao(8);
  indice = TextoOitoCasas(oitoCasas);
  const bool proprios = TextoParaMoeda(primeira[*Posicao(nomes, "VL_TRIB_EXP")]) == tributadas &&
                        TextoParaMoeda(primeira[*Posicao(nomes, "VL_TOTAL")]) == total;
  if (const auto escrito = LerIndice(primeira[*Posicao(nomes, "IND_PER_SAI")]); escrito && proprios) {
    const auto [valor, casas] = *escrito;
    std::int64_t razao;
    if (!__builtin_mul_overflow(Razao(casas), kPotencias[8 - casas], &razao) && valor == razao) {
      oitoCasas = valor;
      indice = primeira[*Posicao(nomes, "IND_PER_SAI")];
    }
  }
  // SOM_PARC in ten-thousandths times the index in hundred-millionths, to cents, back to ten-thousandths.
  if (__builtin_mul_overflow(MultiplicarDividir(Valor("SOM_PARC"), oitoCasas, kPotencias[8] * 100), 100, &Valor("ICMS_APROP")))
    throw ValorForaDoLimite();
}

}  // namespace

std::string_view TipoDoCadastro(Cadastro cadastro) {
  switch (cadastro) {
    case Cadastro::Participante: return "0150";
    case Cadastro::Unidade: return "0190";
    case Cadastro::Item: return "0200";
    case Cadastro::Bem: return "0300";
    case Cadastro::Natureza: return "0400";
    case Cadastro::InfComplementar: return "0450";
    case Cadastro::Observacao: return "0460";
    case Cadastro::Conta: return "0500";
    case Cadastro::CentroCusto: return "0600";
    case Cadastro::Nenhum: break;
  }
  return {};
}

Cadastro CadastroReferido(std::string_view tipo, std::string_view campo) {
  const auto comeca = [&](std::string_view prefixo) { return campo.substr(0, prefixo.size()) == prefixo; };
  Cadastro c = Cadastro::Nenhum;
  // Every field naming an item, whatever its role (component, origin, destination, substitute).
  if ((campo == "COD_ITEM" || comeca("COD_ITEM_") || campo == "COD_INS_SUBST") && campo != "COD_ITEM_IPM")
    c = Cadastro::Item;
  else if (campo == "COD_PART" || comeca("COD_PART_")) c = Cadastro::Participante;
  else if (comeca("UNID")) c = Cadastro::Unidade;
  else if (campo == "COD_IND_BEM" || campo == "COD_PRNC") c = Cadastro::Bem;
  else if (campo == "COD_NAT") c = Cadastro::Natureza;
  else if (campo == "COD_INF") c = Cadastro::InfComplementar;
  else if (campo == "COD_OBS" || campo == "COD_INF_OBS") c = Cadastro::Observacao;
  else if (campo == "COD_CTA") c = Cadastro::Conta;
  else if (campo == "COD_CCUS") c = Cadastro::CentroCusto;
  // In its own table the code is the definition; 0300 COD_PRNC still points to another good.
  if (c != Cadastro::Nenhum && TipoDoCadastro(c) == tipo && campo != "COD_PRNC") return Cadastro::Nenhum;
  return c;
}

std::optional<Versao> VersaoDoCodigo(std::string_view codVer) {
  if (codVer.size() != 3) return std::nullopt;
  for (char c : codVer)
    if (c < '0' || c > '9') return std::nullopt;
  const int n = Numero(codVer);
  if (n < kPrimeiraVersao) return Versao{kPrimeiraVersao, false};
  if (n > kUltimaVersao) return Versao{kUltimaVersao, false};
  return Versao{n, true};
}

std::optional<Versao> VersaoDoPeriodo(std::string_view dtIni) {
  const auto data = DataOrdenavel(dtIni);
  const auto& versoes = kVersoesDoLeiaute;
  if (!data || *data < std::begin(versoes)->inicio) return std::nullopt;
  int versao = kPrimeiraVersao;
  for (const VigenciaDaVersao& v : versoes)
    if (*data >= v.inicio) versao = v.numero;
  // The last known layout has no known end: a later year may bring a new one.
  return Versao{versao, versao < kUltimaVersao || *data < std::prev(std::end(versoes))->inicio + 10000};
}

std::string_view CodVerDaAbertura(std::string_view linha0000) { return sped::Campo(linha0000, 2).value_or(""); }

std::optional<Versao> VersaoDaAbertura(std::string_view linha0000) {
  if (const auto versao = VersaoDoCodigo(CodVerDaAbertura(linha0000))) return versao;
  return VersaoDoPeriodo(sped::Campo(linha0000, 4).value_or(""));
}

std::uint16_t LinhaDaTabela(std::string_view tipo) { return OIndiceDeTipos().Procurar(tipo); }

bool ExisteNaVersao(std::string_view tipo, int versao) { return OIndice().Buscar(tipo, versao) != nullptr; }

CamposParaReescrever CamposDoRegistro(std::string_view tipo, int versao) {
  const Registro* r = OIndice().Buscar(tipo);
  if (!r) return {};
  const int v = std::clamp(versao, static_cast<int>(r->linha->desde), static_cast<int>(r->linha->ate));
  CamposParaReescrever campos;
  campos.atual = campos.anterior = Nomes(*r, v).size();
  for (int antes = v - 1; antes >= r->linha->desde; --antes) {
    const std::size_t n = Nomes(*r, antes).size();
    if (n == campos.atual) continue;
    campos.anterior = std::min(n, campos.atual);
    break;
  }
  return campos;
}

const std::vector<std::string_view>& NomesDosCampos(std::string_view tipo, int versao) {
  static const std::vector<std::string_view> kNenhum;
  const Registro* r = OIndice().Buscar(tipo, versao);
  return r ? Nomes(*r, versao) : kNenhum;
}

std::optional<std::size_t> IndiceDoCampo(std::string_view tipo, int versao, std::string_view nome) {
  const Registro* r = OIndice().Buscar(tipo, versao);
  return r ? Posicao(Nomes(*r, versao), nome) : std::nullopt;
}

std::optional<DescricaoRegistro> DescreverRegistro(std::string_view tipo, int versao) {
  const Registro* r = OIndice().Buscar(tipo, versao);
  if (!r) return std::nullopt;
  const auto& nomes = Nomes(*r, versao);
  DescricaoRegistro d{
      r->linha->tipo, r->linha->tipo[0], r->linha->nivel, r->linha->pai, r->ordem, r->linha->ocorrencia, nomes.size(), {}, {}};
  // A key field added in a later version (C500 CHV_DOCE from 014) is part of the key from then on.
  for (std::string_view nome : r->chave)
    if (const auto k = Posicao(nomes, nome)) d.chave.push_back(*k);
  for (std::size_t k = 0; k < nomes.size(); ++k)
    if (const Cadastro c = CadastroReferido(tipo, nomes[k]); c != Cadastro::Nenhum) d.referencias.push_back({k + 1, c});
  return d;
}

bool BlocoObrigatorio(char bloco, std::string_view dtIni) {
  if (kBlocosEmOrdem.find(bloco) == std::string_view::npos) return false;
  int desde = 0;
  if (bloco == 'G') desde = 20110101;
  if (bloco == 'K') desde = 20170101;
  if (bloco == 'B') desde = 20190101;
  if (desde == 0) return true;
  const auto data = DataOrdenavel(dtIni);
  return data && *data >= desde;
}

PapelCampo PapelNaApuracao(std::string_view tipo, int versao, std::string_view campo) {
  // Asked for every field of every combined line: the record's fields are read where they are.
  const Registro* r = OIndice().Buscar(tipo, versao);
  if (!r || std::none_of(r->campos.begin(), r->campos.end(),
                         [&](const auto& c) { return c.nome == campo && c.desde <= versao && versao <= c.ate; }))
    return PapelCampo::Outro;
  for (const Papel& p : kPapeis)
    if (p.tipo == tipo && p.campo == campo && p.desde <= versao) return p.papel;
  return PapelCampo::Outro;
}

bool RecalcularApuracao(std::string_view tipo, int versao, std::span<std::int64_t> valores) {
  void (*recalcular)(ValoresPorNome) = nullptr;
  if (tipo == "E110") recalcular = RecalcularE110;
  if (tipo == "E210") recalcular = RecalcularE210;
  if (tipo == "E310" && versao >= 11) recalcular = RecalcularE310;
  if (tipo == "E520") recalcular = RecalcularE520;
  if (!recalcular || !ExisteNaVersao(tipo, versao)) return false;
  ValoresPorNome porNome(NomesDosCampos(tipo, versao), valores);
  if (!porNome.Completo()) return false;
  recalcular(std::move(porNome));
  return true;
}

std::span<const SomaDeFilhos> SomasDeFilhos() { return kSomasDeFilhos; }

std::optional<std::string> RecalcularLinhaApuracao(std::string_view linha, int versao) {
  const auto tipo = TipoDoRegistro(linha);
  if (tipo != "E110" && tipo != "E210" && tipo != "E310" && tipo != "E520" && tipo != "G110") return std::nullopt;
  if (tipo == "E310" && versao < 11) return std::nullopt;
  const std::string_view linhas[] = {linha};
  return CombinarLinhasApuracao(linhas, versao);
}

std::optional<std::string> CombinarLinhasApuracao(std::span<const std::string_view> linhas, int versao,
                                                  std::span<const ValorDosFilhos> dosFilhos, FalhaNaApuracao* falha) {
  if (falha) *falha = {};
  if (linhas.empty()) return std::nullopt;
  const auto tipo = TipoDoRegistro(linhas[0]);
  if (std::none_of(std::begin(kPapeis), std::end(kPapeis), [&](const Papel& p) { return p.tipo == tipo; }))
    return std::nullopt;
  const auto& nomes = NomesDosCampos(tipo, versao);
  const std::size_t n = nomes.size();
  if (n == 0) return std::nullopt;
  std::vector<Campos> campos(linhas.size());
  for (std::size_t j = 0; j < linhas.size(); ++j) {
    DividirCampos(linhas[j], campos[j]);
    if (TipoDoRegistro(linhas[j]) != tipo || campos[j].size() != n + 1) return std::nullopt;
  }
  const Campos& primeira = campos[0];

  std::vector<std::int64_t> valores(n + 1, 0);
  std::vector<PapelCampo> papeis(n + 1, PapelCampo::Outro);
  const auto Ler = [&](std::size_t j, std::size_t k) -> std::optional<std::int64_t> {
    const auto valor = TextoParaMoeda(campos[j][k]);
    if (!valor && falha) *falha = {j, nomes[k - 1], campos[j][k]};
    return valor;
  };
  for (std::size_t k = 2; k <= n; ++k) {
    const PapelCampo papel = papeis[k] = PapelNaApuracao(tipo, versao, nomes[k - 1]);
    if (papel == PapelCampo::Outro || papel == PapelCampo::Movimento) continue;
    // An index of eight decimals is no amount: it is read apart below.
    if (tipo == "G110" && nomes[k - 1] == "IND_PER_SAI") continue;
    if (papel == PapelCampo::SomaDosFilhos) {
      const auto dado = std::find_if(dosFilhos.begin(), dosFilhos.end(),
                                     [&](const ValorDosFilhos& v) { return v.campo == nomes[k - 1]; });
      if (dado != dosFilhos.end()) {
        valores[k] = dado->valor;
        continue;
      }
    }
    const std::size_t ate = papel == PapelCampo::Soma || papel == PapelCampo::SomaDosFilhos ? linhas.size() : 1;
    for (std::size_t j = 0; j < ate; ++j) {
      const auto valor = Ler(j, k);
      if (!valor) return std::nullopt;
      Acumular(valores[k], *valor);
    }
  }

  std::string indiceG110;
  if (tipo == "G110") {
    if (versao < 4) return std::nullopt;
    RecalcularG110(nomes, primeira, valores, indiceG110);
  } else if (tipo != "H005" && !RecalcularApuracao(tipo, versao, valores)) {
    return std::nullopt;
  }

  std::string saida = "|";
  for (std::size_t k = 1; k <= n; ++k) {
    const PapelCampo papel = papeis[k];
    if (tipo == "G110" && nomes[k - 1] == "IND_PER_SAI") {
      saida += indiceG110;
    } else if (papel == PapelCampo::Movimento) {
      const bool algum = std::any_of(campos.begin(), campos.end(), [k](const Campos& c) { return c[k] == "1"; });
      saida += algum ? std::string_view("1") : primeira[k];
    } else if (papel != PapelCampo::Outro && TextoParaMoeda(primeira[k]) != valores[k]) {
      // An amount the result keeps keeps its text, so that a correct line comes out as it went in.
      saida += TextoDuasCasas(valores[k]);
    } else {
      saida += primeira[k];
    }
    saida += '|';
  }
  return saida;
}

}  // namespace fentravo::sped
