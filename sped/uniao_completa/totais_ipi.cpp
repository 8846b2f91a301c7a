#include "sped/uniao_completa/totais_ipi.h"

#include <algorithm>
#include <set>
#include <cstdint>

#include "sped/leiaute/moeda.h"

namespace fentravo::sped {

namespace {

enum Papel : std::uint8_t { kNenhum = 0, kDocumento, kItem, kAnalitico };
enum TotalE510 : std::size_t { kContabil, kBase, kIpi };

// Guide 3.1.8, "Registro E510" (the same from 2.0.12; before it without the C100 of own NF-e) and
// its field 06's validation: E510 sums the items (C170) per CFOP and CST_IPI, or the NF-e of own
// issue without items, and its VL_IPI totals by entries and exits equal C190's. The documents are
// dated as E110's (DT_E_S, else DT_DOC); C170's IND_APUR places an item in the monthly or the
// decennial period. A document's C190 of a CFOP holds its valor contábil (VL_OPR) and VL_IPI: what
// the items of that CFOP leave of it (freight, expenses) goes to the CFOP's first item, so that the
// E510 of each CFOP adds up to C190's.
Papel PapelDe(std::string_view tipo) {
  return tipo == "C100" ? kDocumento : tipo == "C170" ? kItem : tipo == "C190" ? kAnalitico : kNenhum;
}

// The CST_IPI of a CFOP's amounts in a document without items (the guide names none): taxed
// (00, 50) when it has IPI, else the "other" entry or exit (49, 99).
std::string_view CstSemItens(std::string_view cfop, std::int64_t ipi) {
  const bool saida = !cfop.empty() && cfop[0] >= '5';
  return ipi != 0 ? (saida ? "50" : "00") : (saida ? "99" : "49");
}

// "5101/50", as the report names an E510 key.
std::string ChaveParaLer(std::string chave) {
  std::replace(chave.begin(), chave.end(), '|', '/');
  return chave;
}

const RegistroNaVersao& Registro(std::string_view tipo, int versao) {
  return LeiauteDaVersao::DaVersao(versao)[LeiauteDaVersao::Linha(tipo)];
}

}  // namespace

const TotaisIpiDosDocumentos::Indices& TotaisIpiDosDocumentos::IndicesDe(const RegistroNaVersao& registro) {
  return UmaVezPorProcesso(registro, [](const RegistroNaVersao& d) {
    const auto K = [&](std::string_view nome) { return d.Campo(nome).value_or(0); };
    Indices i{PapelDe(d.tipo),
              K("DT_E_S"),
              K("DT_DOC"),
              K("CFOP"),
              K("CST_IPI"),
              K("IND_APUR"),
              K("VL_ITEM"),
              K("VL_DESC"),
              K("VL_ICMS_ST"),
              K("VL_BC_IPI"),
              K("VL_IPI"),
              K("VL_OPR"),
              0};
    if (i.papel == kNenhum) i = {};
    i.ultimo = std::max(
        {i.dtES, i.dtDoc, i.cfop, i.cstIpi, i.indApur, i.vlItem, i.vlDesc, i.vlIcmsSt, i.vlBcIpi, i.vlIpi, i.vlOpr});
    return i;
  });
}

void TotaisIpiDosDocumentos::Somar(const RegistroNaVersao& d, std::string_view linha) {
  const Indices& i = IndicesDe(d);
  if (i.papel == kNenhum) return;
  DividirCamposAte(linha, i.ultimo, campos_);
  const auto Valor = [&](std::size_t k) { return k != 0 && k < campos_.size() ? campos_[k] : std::string_view(); };
  const auto Moeda = [&](std::size_t k) { return TextoParaMoeda(Valor(k)).value_or(0); };
  if (i.papel == kDocumento) {
    Concluir();
    std::string_view data = Valor(i.dtES);
    if (data.empty()) data = Valor(i.dtDoc);
    dia_ = DataOrdenavel(data).value_or(0);
  } else if (i.papel == kItem) {
    const std::string_view ind = Valor(i.indApur);
    const std::int64_t ipi = Moeda(i.vlIpi);
    // The item's valor contábil: its value less the discount, with the taxes charged on top of it.
    const std::int64_t contabil =
        SomaDeValores(SomaDeValores(DiferencaDeValores(Moeda(i.vlItem), Moeda(i.vlDesc)), Moeda(i.vlIcmsSt)), ipi);
    itens_.push_back({std::string(Valor(i.cfop)), std::string(Valor(i.cstIpi)), ind.size() == 1 ? ind[0] : '\0',
                      TotaisE510{{contabil, Moeda(i.vlBcIpi), ipi}}});
  } else {
    analiticos_.push_back({std::string(Valor(i.cfop)), Moeda(i.vlOpr), Moeda(i.vlIpi)});
  }
}

void TotaisIpiDosDocumentos::Concluir() {
  // Per CFOP: its C190 summed (one per CST_ICMS and rate), its items' share of them, its first item.
  struct DoCfop {
    std::int64_t opr = 0, ipi = 0;
    std::size_t primeiro = SIZE_MAX;
    bool acertado = false;  // by an earlier C190 of the CFOP
  };
  std::unordered_map<std::string, DoCfop> porCfop;
  for (const Analitico& a : analiticos_) {
    DoCfop& c = porCfop[a.cfop];
    Acumular(c.opr, a.opr);
    Acumular(c.ipi, a.ipi);
  }
  for (std::size_t k = 0; k < itens_.size(); ++k) {
    const auto c = porCfop.find(itens_[k].cfop);
    if (c == porCfop.end()) continue;
    if (c->second.primeiro == SIZE_MAX) c->second.primeiro = k;
    Descontar(c->second.opr, itens_[k].valores.valores[kContabil]);
    Descontar(c->second.ipi, itens_[k].valores.valores[kIpi]);
  }
  for (const Analitico& a : analiticos_) {
    DoCfop& c = porCfop[a.cfop];
    if (c.acertado) continue;
    if (c.primeiro == SIZE_MAX) {
      itens_.push_back({a.cfop, std::string(CstSemItens(a.cfop, c.ipi)), '\0', TotaisE510{{c.opr, 0, c.ipi}}});
    } else {
      Acumular(itens_[c.primeiro].valores.valores[kContabil], c.opr);
      Acumular(itens_[c.primeiro].valores.valores[kIpi], c.ipi);
    }
    c.acertado = true;
  }
  for (const Item& item : itens_) totais_[{dia_, item.indApur, item.cfop + "|" + item.cst}] += item.valores;
  itens_.clear();
  analiticos_.clear();
}

TotaisE510PorChave TotaisIpiDosDocumentos::NoPeriodo(int inicio, int fim, char indApur) const {
  TotaisE510PorChave soma;
  for (auto t = totais_.lower_bound({inicio, '\0', std::string()}); t != totais_.end() && std::get<0>(t->first) <= fim; ++t) {
    const char ind = std::get<1>(t->first);
    if (ind == '\0' || ind == indApur) soma[std::get<2>(t->first)] += t->second;
  }
  return soma;
}

ApuracaoIpi::ApuracaoIpi(const ArvoreSped& a, const ArvoreSped& b, Achados& achados) : a_(a), b_(b), achados_(achados) {
  const std::uint16_t e500 = LeiauteDaVersao::Linha("E500");
  for (const bool deB : {false, true}) {
    const ArvoreSped& arvore = Arvore(deB);
    const auto& topo = arvore.Topo('E');
    if (std::none_of(topo.begin(), topo.end(), [&](std::uint32_t i) { return arvore.Registro(i) == e500; })) continue;
    ativa_ = true;
    for (std::uint32_t i = 0; i < arvore.size(); ++i) {
      if (arvore.Estado(i) != EstadoLinha::Registro) continue;
      SomarNaLinha(arvore, i, arvore.Descricao(i).tipo, [&] { arquivos_[deB].Somar(arvore.Descricao(i), arvore[i]); });
    }
    arquivos_[deB].Concluir();
  }
}

void ApuracaoIpi::ComecarPeriodo(std::span<const std::pair<bool, std::uint32_t>> e500) {
  emPeriodo_ = ativa_ && !e500.empty();
  if (!emPeriodo_) return;
  escritos_.Concluir();
  diferencas_.clear();
  novas_.clear();
  escritosE520_ = {};
  versao_ = Arvore(e500.front().first).leiaute().versao();
  const RegistroNaVersao& descricaoE510 = Registro("E510", versao_);
  const std::uint16_t e510 = LeiauteDaVersao::Linha("E510");
  int inicio = 0, fim = 0;
  const auto Indicador = [](std::string_view linhaE500) {
    const std::string_view ind = Campo(linhaE500, 2).value_or("");
    return ind.size() == 1 ? ind[0] : '0';
  };
  const char indApur = Indicador(Arvore(e500.front().first)[e500.front().second]);
  std::set<std::string, std::less<>> declaradas;  // keys with an E510 line
  std::vector<std::string> avisos;
  for (const auto& [deB, linha] : e500) {
    const ArvoreSped& arvore = Arvore(deB);
    const std::string_view linhaE500 = arvore[linha];
    const int ini = DataOrdenavel(Campo(linhaE500, 3).value_or("")).value_or(0);
    const int fin = DataOrdenavel(Campo(linhaE500, 4).value_or("")).value_or(0);
    inicio = inicio == 0 ? ini : std::min(inicio, ini);
    fim = std::max(fim, fin);
    const TotaisE510PorChave proprios = arquivos_[deB].NoPeriodo(ini, fin, Indicador(linhaE500));
    for (const auto& [chave, totais] : proprios)
      for (std::size_t t = 0; t < std::size(totais.valores); ++t) Descontar(diferencas_[chave].valores[t], totais.valores[t]);
    // The file's own E510 against its documents: a difference is carried, and said.
    TotaisE510PorChave doArquivo;
    std::map<std::string, std::uint32_t, std::less<>> linhaDaChave;
    for (std::uint32_t j = linha + 1; j < arvore.Fim(linha); ++j) {
      if (arvore.Estado(j) != EstadoLinha::Registro || arvore.Registro(j) != e510) continue;
      const std::string_view linhaE510 = arvore[j];
      const std::string chave = std::string(Campo(linhaE510, 2).value_or("")) + "|" +
                                std::string(Campo(linhaE510, 3).value_or(""));
      declaradas.insert(chave);
      linhaDaChave.emplace(chave, j);
      if (const auto lidos = LerTotais(linhaE510, descricaoE510, kCamposDosDocumentosE510)) doArquivo[chave] += *lidos;
    }
    for (const auto& [chave, declarado] : doArquivo) {
      const auto dosDocumentos = proprios.find(chave);
      const TotaisE510 documentos = dosDocumentos != proprios.end() ? dosDocumentos->second : TotaisE510();
      for (std::size_t t = 0; t < std::size(kCamposDosDocumentosE510); ++t) {
        if (declarado.valores[t] == documentos.valores[t]) continue;
        avisos.push_back("E510 " + ChaveParaLer(chave) + " do " + NomeProduto(arvore.origem()) + " (linha " +
                         std::to_string(linhaDaChave[chave] + 1) + "): " + std::string(kCamposDosDocumentosE510[t]) +
                         " " + TextoDuasCasas(declarado.valores[t]) + ", e os documentos do arquivo dão " +
                         TextoDuasCasas(documentos.valores[t]) + "; a diferença foi levada ao arquivo unificado.");
      }
    }
  }
  for (const auto& [chave, totais] : escritos_.NoPeriodo(inicio, fim, indApur)) diferencas_[chave] += totais;
  // E520 follows the E510 lines written, those added included.
  bool muda = false;
  for (const auto& [chave, diferenca] : diferencas_) {
    const bool zero =
        std::all_of(std::begin(diferenca.valores), std::end(diferenca.valores), [](std::int64_t v) { return v == 0; });
    muda = muda || !zero;
    if (zero) continue;
    if (!declaradas.count(chave)) {
      // Documents written that no file's E510 holds (a file without E500): a line of their own.
      // Less than the files' documents gave is nothing to take from; items without CST_IPI are
      // none of the IPI's.
      if (chave.back() == '|' ||
          std::any_of(std::begin(diferenca.valores), std::end(diferenca.valores), [](std::int64_t v) { return v < 0; }))
        continue;
      const std::string texto = TextoDuasCasas(diferenca.valores[kContabil]) + "|" +
                                TextoDuasCasas(diferenca.valores[kBase]) + "|" + TextoDuasCasas(diferenca.valores[kIpi]);
      novas_.push_back("|E510|" + chave + "|" + texto + "|");
      achados_.totaisDivergentes.push_back("E510 " + ChaveParaLer(chave) +
                                           " acrescentado ao arquivo unificado: os documentos escritos dão " + texto +
                                           " (VL_CONT_IPI|VL_BC_IPI|VL_IPI), e nenhum E510 dos arquivos tem esta chave.");
    }
    const char c = chave.empty() ? ' ' : chave[0];
    if (c == '5' || c == '6') Acumular(escritosE520_.valores[0], diferenca.valores[kIpi]);
    if (c >= '1' && c <= '3') Acumular(escritosE520_.valores[1], diferenca.valores[kIpi]);
  }
  muda = ProcurarAjustesRepetidos(e500) || muda;
  // A file's difference is said only where it changes the unified amounts.
  if (muda) achados_.totaisDivergentes.insert(achados_.totaisDivergentes.end(), avisos.begin(), avisos.end());
}

// An adjustment (E530 with its E531) of both files is one adjustment: file B's copy is left out,
// and E520's other debits or credits lose it.
bool ApuracaoIpi::ProcurarAjustesRepetidos(std::span<const std::pair<bool, std::uint32_t>> e500) {
  repetidos_.clear();
  const std::uint16_t e530 = LeiauteDaVersao::Linha("E530");
  std::map<std::string, int, std::less<>> deA;
  for (const bool deB : {false, true}) {
    for (const auto& [doB, linha] : e500) {
      if (doB != deB) continue;
      const ArvoreSped& arvore = Arvore(deB);
      for (std::uint32_t j = linha + 1; j < arvore.Fim(linha); ++j) {
        if (arvore.Estado(j) != EstadoLinha::Registro || arvore.Registro(j) != e530) continue;
        std::string ajuste;
        for (std::uint32_t k = j; k < arvore.Fim(j); ++k)
          if (arvore.Estado(k) == EstadoLinha::Registro) ajuste.append(arvore[k]).push_back('\n');
        const std::string_view linhaE530 = std::string_view(ajuste).substr(0, ajuste.find('\n'));
        if (!deB) {
          ++deA[ajuste];
          continue;
        }
        const auto igual = deA.find(ajuste);
        if (igual == deA.end() || igual->second == 0) continue;
        --igual->second;
        repetidos_.push_back(j);
        const std::int64_t valor = TextoParaMoeda(Campo(linhaE530, 3).value_or("")).value_or(0);
        const std::string_view indAj = Campo(linhaE530, 2).value_or("");
        if (indAj == "0" || indAj == "1") Descontar(escritosE520_.valores[indAj == "0" ? 2 : 3], valor);
      }
    }
  }
  std::sort(repetidos_.begin(), repetidos_.end());
  return !repetidos_.empty();
}

void ApuracaoIpi::EscreverNovas(std::string_view linha, EscritaSped& saida) {
  if (!emPeriodo_ || novas_.empty() || TipoDoRegistro(linha) != "E520") return;
  for (const std::string& nova : novas_) saida.Escrever(nova, Fonte::Gerada);
  novas_.clear();
}

std::optional<std::string> ApuracaoIpi::Ajustar(std::string_view linha) const {
  if (!emPeriodo_) return std::nullopt;
  const std::string_view tipo = TipoDoRegistro(linha);
  std::string ajustada;
  if (tipo == "E510") {
    const std::string chave = std::string(Campo(linha, 2).value_or("")) + "|" + std::string(Campo(linha, 3).value_or(""));
    const auto diferenca = diferencas_.find(chave);
    if (diferenca == diferencas_.end()) return std::nullopt;
    ajustada = AjustarTotais(linha, versao_, Registro("E510", versao_), kCamposDosDocumentosE510, TotaisE510(),
                             diferenca->second);
  } else if (tipo == "E520") {
    static constexpr std::string_view kDoE510[] = {"VL_DEB_IPI", "VL_CRED_IPI", "VL_OD_IPI", "VL_OC_IPI"};
    ajustada = AjustarTotais(linha, versao_, Registro("E520", versao_), kDoE510, TotaisDeApuracao<4>(), escritosE520_);
  } else {
    return std::nullopt;
  }
  if (ajustada == linha) return std::nullopt;
  return ajustada;
}

}  // namespace fentravo::sped
