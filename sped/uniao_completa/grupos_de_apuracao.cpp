// The groups of one period made one: their lines combined by the layout's formulas, E110 (E210,
// E310) from the documents written, the obligations checked against the amounts due.

#include "sped/uniao_completa/uniao_completa_interna.h"

namespace fentravo::sped::completa {

// Sum of campo over the records tipo under the records given (the records themselves included).
std::int64_t UniaoCompleta::SomarDescendentes(std::span<const No> nos, std::string_view tipo, std::string_view campo) {
  std::int64_t soma = 0;
  for (const No n : nos) {
    const ArvoreSped& arvore = Arvore(n);
    for (std::uint32_t j = n.linha; j < arvore.Fim(n.linha); ++j) {
      if (arvore.Estado(j) != EstadoLinha::Registro || arvore.Descricao(j).tipo != tipo) continue;
      const auto k = arvore.Descricao(j).Campo(campo);
      const std::string_view texto = k ? Campo(arvore[j], *k).value_or("") : std::string_view();
      const auto valor = TextoParaMoeda(texto);
      if (!valor)
        throw arvore.linhas().ErroNaLinha(j, tipo,
                                          "o campo " + std::string(campo) + " (\"" + Citar(texto) +
                                              "\") não é um número, e a união precisa somá-lo ao do outro arquivo.");
      SomarNaLinha(arvore, j, tipo, [&] { Acumular(soma, *valor); });
    }
  }
  return soma;
}

// Each file's documents, as E110 sums them, in file order (a document before its records).
void UniaoCompleta::SomarDocumentosDosArquivos() {
  const std::uint16_t e100 = LeiauteDaVersao::Linha("E100");
  for (const bool deB : {false, true}) {
    const ArvoreSped& arvore = deB ? B_ : A_;
    for (std::uint32_t i = 0; i < arvore.size(); ++i) {
      if (arvore.Estado(i) != EstadoLinha::Registro) continue;
      SomarNaLinha(arvore, i, arvore.Descricao(i).tipo, [&] {
        if (entraNosTotais_[arvore.Registro(i)]) totaisDosArquivos_[deB].Somar(arvore.Descricao(i), arvore[i]);
        if (entraNosTotaisPorUf_[arvore.Registro(i)]) totaisPorUfDosArquivos_[deB].Somar(arvore.Descricao(i), arvore[i]);
      });
    }
    int primeiro = 0;
    for (const std::uint32_t i : arvore.Topo('E')) {
      if (arvore.Registro(i) != e100) continue;
      const int inicio = DataOrdenavel(Campo(arvore[i], 2).value_or("")).value_or(0);
      if (primeiroE100_[deB] == 0 || inicio < primeiro) {
        primeiroE100_[deB] = i;
        primeiro = inicio;
      }
    }
  }
}

// The E100 above an E110: the nearest E100 before it.
std::uint32_t UniaoCompleta::PaiE100(No e110) const { return Pai(e110, LeiauteDaVersao::Linha("E100")); }

// The nearest record of that row of the table before n.
std::uint32_t UniaoCompleta::Pai(No n, std::uint16_t registro) const {
  const ArvoreSped& arvore = Arvore(n);
  std::uint32_t i = n.linha;
  while (i > 0 && arvore.Registro(i) != registro) --i;
  return i;
}

// "de 01/01/2023 a 31/01/2023", as the report says a period.
std::string PeriodoParaLer(std::string_view dtIni, std::string_view dtFin) {
  const auto Data = [](std::string_view d) {
    return d.size() == 8 ? std::string(d.substr(0, 2)) + "/" + std::string(d.substr(2, 2)) + "/" + std::string(d.substr(4))
                         : Citar(d);
  };
  return "de " + Data(dtIni) + " a " + Data(dtFin);
}

std::string UniaoCompleta::PeriodoParaLer(No e100) {
  const std::string_view linha = Arvore(e100)[e100.linha];
  return completa::PeriodoParaLer(Campo(linha, 2).value_or(""), Campo(linha, 3).value_or(""));
}

// E110 of the group being written, its document amounts those of the documents written (a
// document of both files once, the cancelled version's amounts); what a file's E110 already
// differed from its own documents is carried and reported.
std::string UniaoCompleta::AjustarE110(std::span<const No> nos, std::string_view linha) {
  TotaisE110 dosArquivos;
  for (const No n : nos) {
    const No e100{n.deB, PaiE100(n)};
    const std::string_view linhaE100 = Arvore(e100)[e100.linha];
    const int inicio = DataOrdenavel(Campo(linhaE100, 2).value_or("")).value_or(0);
    const int fim = DataOrdenavel(Campo(linhaE100, 3).value_or("")).value_or(0);
    const TotaisE110 proprios = totaisDosArquivos_[n.deB].NoPeriodo(inicio, fim, e100.linha == primeiroE100_[n.deB]);
    dosArquivos += proprios;
    const auto declarados = LerTotaisE110(Arvore(n)[n.linha], Arvore(n).leiaute().versao());
    if (!declarados) continue;
    for (std::size_t t = 0; t < kTotaisE110; ++t) {
      if (declarados->valores[t] == proprios.valores[t]) continue;
      achados_.totaisDivergentes.push_back(
          "E110 do " + std::string(NomeProduto(Arvore(n).origem())) + " (linha " + std::to_string(n.linha + 1) + ") " +
          PeriodoParaLer(e100) + ": " + std::string(kCamposDosDocumentosE110[t]) + " " +
          TextoDuasCasas(declarados->valores[t]) + ", e os documentos do arquivo dão " +
          TextoDuasCasas(proprios.valores[t]) + "; a diferença foi levada ao arquivo unificado.");
    }
  }
  const TotaisE110 escritos = totaisEscritos_.NoPeriodo(grupoInicio_, grupoFim_, primeiroGrupo_);
  return sped::AjustarE110(linha, Arvore(nos.front()).leiaute().versao(), dosArquivos, escritos);
}

// E210 (E310) of the E200 (E300) group being written, as E110 is: its document amounts those of
// the documents written in its state, what a file's line already differed from its own documents
// carried and reported.
template <std::size_t N, typename Ler, typename NoPeriodo>
TotaisDeApuracao<N> UniaoCompleta::DosArquivosPorUf(std::span<const No> nos, const std::string_view (&nomes)[N],
                                                    Ler ler, NoPeriodo noPeriodo) {
  TotaisDeApuracao<N> dosArquivos;
  for (const No n : nos) {
    const ArvoreSped& arvore = Arvore(n);
    const std::uint16_t pai = LeiauteDaVersao::Linha(Tipo(n) == "E210" ? "E200" : "E300");
    // A copy: the file's other lines are read before it is done with.
    const std::string linhaPai(arvore[Pai(n, pai)]);
    const std::string_view uf = Campo(linhaPai, 2).value_or("");
    const int inicio = DataOrdenavel(Campo(linhaPai, 3).value_or("")).value_or(0);
    const int fim = DataOrdenavel(Campo(linhaPai, 4).value_or("")).value_or(0);
    // The state's first period in this file gets its extemporaneous credits.
    bool primeiro = true;
    for (const std::uint32_t i : arvore.Topo('E')) {
      if (arvore.Registro(i) != pai || Campo(arvore[i], 2).value_or("") != uf) continue;
      primeiro = primeiro && DataOrdenavel(Campo(arvore[i], 3).value_or("")).value_or(0) >= inicio;
    }
    const TotaisDeApuracao<N> proprios = noPeriodo(totaisPorUfDosArquivos_[n.deB], uf, inicio, fim, primeiro);
    dosArquivos += proprios;
    const std::optional<TotaisDeApuracao<N>> declarados = ler(arvore[n.linha], arvore.leiaute().versao());
    if (!declarados) continue;
    for (std::size_t t = 0; t < N; ++t) {
      if (declarados->valores[t] == proprios.valores[t]) continue;
      achados_.totaisDivergentes.push_back(
          std::string(Tipo(n)) + " (" + std::string(uf) + ") do " + std::string(NomeProduto(arvore.origem())) +
          " (linha " + std::to_string(n.linha + 1) + ") " +
          completa::PeriodoParaLer(Campo(linhaPai, 3).value_or(""), Campo(linhaPai, 4).value_or("")) + ": " +
          std::string(nomes[t]) + " " + TextoDuasCasas(declarados->valores[t]) + ", e os documentos do arquivo dão " +
          TextoDuasCasas(proprios.valores[t]) + "; a diferença foi levada ao arquivo unificado.");
    }
  }
  return dosArquivos;
}

std::string UniaoCompleta::AjustarE210(std::span<const No> nos, std::string_view linha) {
  const auto NoPeriodo = [](const TotaisPorUfDosDocumentos& t, std::string_view uf, int inicio, int fim,
                            bool primeiro) { return t.NoPeriodo(uf, inicio, fim, primeiro); };
  const TotaisE210 dosArquivos = DosArquivosPorUf(nos, kCamposDosDocumentosE210, LerTotaisE210, NoPeriodo);
  const TotaisE210 escritos = NoPeriodo(totaisPorUfEscritos_, grupoUf_, grupoInicio_, grupoFim_, primeiroDaUf_);
  return sped::AjustarE210(linha, Arvore(nos.front()).leiaute().versao(), dosArquivos, escritos);
}

std::string UniaoCompleta::AjustarE310(std::span<const No> nos, std::string_view linha) {
  const auto NoPeriodo = [](const TotaisPorUfDosDocumentos& t, std::string_view uf, int inicio, int fim,
                            bool primeiro) { return t.DifalNoPeriodo(uf, inicio, fim, primeiro); };
  const TotaisE310 dosArquivos = DosArquivosPorUf(nos, kCamposDosDocumentosE310, LerTotaisE310, NoPeriodo);
  const TotaisE310 escritos = NoPeriodo(totaisPorUfEscritos_, grupoUf_, grupoInicio_, grupoFim_, primeiroDaUf_);
  return sped::AjustarE310(linha, Arvore(nos.front()).leiaute().versao(), dosArquivos, escritos);
}

// E110, E210 or E310 of the group being written.
std::string UniaoCompleta::AjustarApuracao(std::span<const No> nos, std::string_view linha) {
  const std::string_view tipo = Tipo(nos.front());
  return tipo == "E110" ? AjustarE110(nos, linha) : tipo == "E210" ? AjustarE210(nos, linha) : AjustarE310(nos, linha);
}

// The obligations (E116, E250, E316) under the group's E110s (E210s, E310s) add up to its amounts
// due and extra-apuração debits, or the report says so: Fentravo invents no payment.
void UniaoCompleta::ConferirObrigacoes(std::span<const No> nos, std::string_view linha) {
  const RegistroNaVersao& d = Descricao(nos.front());
  const bool st = d.tipo == "E210", difal = d.tipo == "E310";
  if (difal && Arvore(nos.front()).leiaute().versao() < 11) return;
  const std::string_view tipoObrigacao = st ? "E250" : difal ? "E316" : "E116";
  static constexpr std::string_view kDoE110[] = {"VL_ICMS_RECOLHER", "DEB_ESP"},
                                    kDoE210[] = {"VL_ICMS_RECOL_ST", "DEB_ESP_ST"},
                                    kDoE310[] = {"VL_RECOL_DIFAL", "DEB_ESP_DIFAL", "VL_RECOL_FCP", "DEB_ESP_FCP"};
  using ListaDeCampos = std::span<const std::string_view>;
  const ListaDeCampos devidos = st ? ListaDeCampos(kDoE210) : difal ? ListaDeCampos(kDoE310) : ListaDeCampos(kDoE110);
  std::int64_t devido = 0;
  for (const std::string_view campo : devidos) {
    const auto k = d.Campo(campo);
    const auto valor = k ? TextoParaMoeda(Campo(linha, *k).value_or("")) : std::nullopt;
    if (!valor) return;
    Acumular(devido, *valor);
  }
  const std::uint16_t obrigacao = LeiauteDaVersao::Linha(tipoObrigacao);
  const auto ParaCadaObrigacao = [&](auto fazer) {
    for (const No n : nos) {
      const ArvoreSped& arvore = Arvore(n);
      for (std::uint32_t j = n.linha; j < arvore.Fim(n.linha); ++j)
        if (arvore.Estado(j) == EstadoLinha::Registro && arvore.Registro(j) == obrigacao) fazer(arvore, j);
    }
  };
  // An obligation whose amount does not read is the validator's to refuse: nothing is compared.
  std::int64_t obrigacoes = 0;
  bool legiveis = true;
  ParaCadaObrigacao([&](const ArvoreSped& arvore, std::uint32_t j) {
    if (!legiveis) return;
    const auto k = arvore.Descricao(j).Campo("VL_OR");
    const auto valor = TextoParaMoeda(k ? Campo(arvore[j], *k).value_or("") : std::string_view());
    if (valor) Acumular(obrigacoes, *valor);
    else legiveis = false;
  });
  if (!legiveis || obrigacoes == devido) return;
  // The words of the report only for a difference: most groups agree.
  std::string nomes;
  for (const std::string_view campo : devidos) nomes += (nomes.empty() ? "" : " + ") + std::string(campo);
  std::string linhas;
  ParaCadaObrigacao([&](const ArvoreSped& arvore, std::uint32_t j) {
    linhas += (linhas.empty() ? "" : ", ") + std::string(NomeProduto(arvore.origem())) + " linha " + std::to_string(j + 1);
  });
  const std::string tipo(d.tipo);
  achados_.obrigacoesDivergentes.push_back(
      std::string(tipoObrigacao) + (st || difal ? " (" + std::string(grupoUf_) + ")" : std::string()) + " " +
      completa::PeriodoParaLer(grupoDtIni_, grupoDtFin_) + ": as obrigações a recolher somam " + TextoDuasCasas(obrigacoes) +
      ", e o " + tipo + " do arquivo unificado dá " + TextoDuasCasas(devido) + " (" + nomes + "). Revise " +
      (linhas.empty() ? "o " + tipo + " (não há " + std::string(tipoObrigacao) + ")"
                      : "os " + std::string(tipoObrigacao) + ": " + linhas) +
      ".");
}

// Records of one type and period from both files as one: the line combined (summed, recomputed,
// the period joined), then the children of all of them, each type by the rules for a group.
void UniaoCompleta::EscreverCombinado(std::span<const No> nos, const RegraDoRegistro& regra, ContextoDoGrupo& contexto) {
  const std::string_view tipo = Tipo(nos.front());
  // The children first: amounts summed from them go into the line.
  std::vector<ValorDosFilhos> dosFilhos;
  for (const SomaDeFilhos& soma : SomasDeFilhos()) {
    if (soma.tipo != tipo) continue;
    // Done with before the children are merged (which may combine groups again): one of each serves.
    std::vector<No>& filhos = filhosSomados_;
    FilhosDe(nos, filhos);
    // The children as the group writes them: those of one key once.
    std::vector<No>& escritos = escritosSomados_;
    escritos.clear();
    for (std::size_t inicio = 0; inicio < filhos.size();) {
      std::size_t fim = inicio + 1;
      while (fim < filhos.size() && Registro(filhos[fim]) == Registro(filhos[inicio])) ++fim;
      const std::span<const No> mesmos(filhos.data() + inicio, fim - inicio);
      if (Resolver(mesmos.front()).linhaInteira) {
        escritos.insert(escritos.end(), mesmos.begin(), mesmos.end());
      } else {
        const Selecao& selecao = UmPorChave(mesmos);
        escritos.insert(escritos.end(), selecao.mantidos.begin(), selecao.mantidos.end());
      }
      inicio = fim;
    }
    dosFilhos.push_back({soma.campo, SomarDescendentes(escritos, soma.tipoFilho, soma.campoFilho)});
  }

  std::vector<std::string> linhas;
  for (const No n : nos) linhas.emplace_back(Preparar(n));
  std::string linha = linhas.front();
  const std::vector<std::string_view> vistas(linhas.begin(), linhas.end());
  FalhaNaApuracao falha;
  std::optional<std::string> combinada;
  SomarNaLinha(Arvore(nos.back()), nos.back().linha, tipo, [&] {
    combinada = CombinarLinhasApuracao(vistas, Arvore(nos.front()).leiaute().versao(), dosFilhos, &falha);
  });
  if (combinada) {
    linha = std::move(*combinada);
    contexto.somado = true;
    achados_.gruposUnidos.push_back({std::string(tipo), contexto.uf, contexto.dtIni, contexto.dtFin, true});
  } else if (!falha.campo.empty()) {
    const No n = nos[falha.linha];
    throw Arvore(n).linhas().ErroNaLinha(n.linha, tipo,
                                         "o campo " + std::string(falha.campo) + " (\"" + Citar(falha.valor) +
                                             "\") não é um número, e a união precisa somá-lo ao do outro arquivo.");
  }
  if (tipo == apuracaoDoGrupo_) {
    linha = AjustarApuracao(nos, linha);
    ConferirObrigacoes(nos, linha);
  }
  // The group's period is the union of its records' periods.
  const RegistroNaVersao& d = Descricao(nos.front());
  if (!regra.inicio.empty() && regra.inicio != regra.fim) {
    if (const auto k = d.Campo(regra.inicio)) TrocarCampo(linha, *k, contexto.dtIni);
    if (const auto k = d.Campo(regra.fim)) TrocarCampo(linha, *k, contexto.dtFin);
  }
  EscreverLinhaUnida(nos, linha, linhas.front());
  MesclarFilhos(nos, true, &contexto);
}

}  // namespace fentravo::sped::completa
