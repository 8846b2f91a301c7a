// The rules of regras_uniao.h applied to the records of one type from both files: one per key,
// documents by identity, ECF printers consolidated, groups of one period, sums by key, indicators.

#include "sped/uniao_completa/uniao_completa_interna.h"

namespace fentravo::sped::completa {

const UniaoCompleta::Selecao& UniaoCompleta::UmPorChave(std::span<const No> nos) {
  Selecao& selecao = selecao_;
  selecao.mantidos.clear();
  selecao.deixados.clear();
  TextosNumerados& chaves = chavesDaSelecao_;  // each key numbered by the place of its record in mantidos
  for (const No n : nos) {
    const auto achado = chaves.Inserir(ChaveDe(n));
    if (achado.novo) selecao.mantidos.push_back(n);
    else selecao.deixados.push_back({n, selecao.mantidos[achado.numero]});
  }
  chaves.Esvaziar();
  return selecao;
}

void UniaoCompleta::Executar(const Selecao& selecao) {
  for (const No n : selecao.mantidos) EscreverSubarvore(n);
  for (const auto& [deixado, mantido] : selecao.deixados) {
    Descartar(deixado);
    if (deixado.deB == mantido.deB) {
      AnotarChaveRepetida(deixado, false);
    } else if (!SubarvoresIguais(mantido, deixado)) {
      AnotarConflito(deixado);
    }
  }
  DevolverSeLonga(selecao_.mantidos);
  DevolverSeLonga(selecao_.deixados);
}

void UniaoCompleta::Documentos(std::span<const No> nos) {
  auto& linhas = linhasDosDocumentos_;
  for (auto& lista : linhas) lista.clear();
  for (const No n : nos) linhas[n.deB].push_back(n.linha);
  Documentos(linhas[0], linhas[1]);
  for (auto& lista : linhas) DevolverSeLonga(lista);
}

void UniaoCompleta::Documentos(std::span<const std::uint32_t> linhasA, std::span<const std::uint32_t> linhasB) {
  const auto DeA = [&](std::uint64_t p) { return No{false, linhasA[p]}; };
  const auto DeB = [&](std::uint64_t q) { return No{true, linhasB[q]}; };
  constexpr std::uint32_t kNenhum = UINT32_MAX;

  // File A's documents by identity (the first of each, and the first of each without an access
  // key, which any document of that identity meets) and by access key. The keys of every document
  // are kept as digests: a digest met again is confirmed on the key of the document it stands for,
  // read again, so that two documents are never made one by their digests alone.
  const auto Resumo = [](std::string_view chave) { return std::hash<std::string_view>{}(chave); };
  // Copies kept while other keys are read, in strings that serve every document.
  std::string& chave = chaveDoDocumento_;
  std::string& acesso = acessoDoDocumento_;
  const auto Conhecer = [&](No n) {
    chave.assign(ChaveDe(n));
    acesso.assign(ChaveDeAcesso(n));
  };
  ResumosChavesCurtos chavesDeA, acessosDeA;
  chavesDeA.Reservar(linhasA.size());
  acessosDeA.Reservar(linhasA.size());
  std::vector<std::uint32_t>& semAcesso = semAcesso_;
  semAcesso.assign(linhasA.size(), kNenhum);
  bool canceladosEmA = false;
  for (std::uint32_t p = 0; p < linhasA.size(); ++p) {
    Conhecer(DeA(p));
    canceladosEmA = canceladosEmA || SituacaoDeCancelamento(SituacaoDoDocumento(DeA(p)));
    const auto achado = chavesDeA.Inserir(Resumo(chave), p, [&](std::uint64_t k) { return ChaveDe(DeA(k)) == chave; });
    if (!achado.novo) AnotarChaveRepetida(DeA(p), true);
    if (acesso.empty() && semAcesso[achado.valor] == kNenhum) semAcesso[achado.valor] = p;
    if (!acesso.empty())
      acessosDeA.Inserir(Resumo(acesso), p, [&](std::uint64_t k) { return ChaveDeAcesso(DeA(k)) == acesso; });
  }

  // A cancelled, denied or unused version of a third-party document names no participant (the
  // guide leaves its COD_PART empty): it meets the version that names one by the rest of its key,
  // unless their access keys tell them apart or that rest is more than one document's of file A.
  // File A's documents by that rest are indexed only when such a version of file B comes.
  ResumosChavesCurtos semParticipanteDeA;
  std::vector<bool> restoRepetido, reunidoSemParticipante;
  const auto MesmoSemParticipante = [&](std::uint64_t k, std::string_view procurada) {
    const auto semParticipante = ChaveSemParticipante(DeA(k));
    return semParticipante && *semParticipante == procurada;
  };
  const auto CanceladoSemParticipante = [&](No n) -> std::uint32_t {
    const bool cancelado = SituacaoDeCancelamento(SituacaoDoDocumento(n));
    if (!cancelado && !canceladosEmA) return kNenhum;
    std::string& procurada = chaveSemParticipante_;
    if (const auto semParticipante = ChaveSemParticipante(n)) {
      // File B's version names the participant, file A's cancelled one does not.
      procurada.assign(*semParticipante);
      const auto primeiro =
          chavesDeA.Procurar(Resumo(procurada), [&](std::uint64_t k) { return ChaveDe(DeA(k)) == procurada; });
      if (!primeiro) return kNenhum;
      const std::uint32_t p = acesso.empty() ? static_cast<std::uint32_t>(*primeiro) : semAcesso[*primeiro];
      if (p == kNenhum || !SituacaoDeCancelamento(SituacaoDoDocumento(DeA(p)))) return kNenhum;
      if (reunidoSemParticipante.empty()) reunidoSemParticipante.assign(linhasA.size(), false);
      if (reunidoSemParticipante[p]) return kNenhum;
      reunidoSemParticipante[p] = true;
      return p;
    }
    if (!cancelado) return kNenhum;
    procurada.assign(chave);
    if (restoRepetido.empty()) {
      restoRepetido.assign(linhasA.size(), false);
      for (std::uint32_t p = 0; p < linhasA.size(); ++p) {
        const auto semParticipante = ChaveSemParticipante(DeA(p));
        if (!semParticipante) continue;
        const std::string resto(*semParticipante);
        const auto achado = semParticipanteDeA.Inserir(Resumo(resto), p,
                                                       [&](std::uint64_t k) { return MesmoSemParticipante(k, resto); });
        if (!achado.novo) restoRepetido[achado.valor] = true;
      }
    }
    const auto p = semParticipanteDeA.Procurar(Resumo(procurada),
                                               [&](std::uint64_t k) { return MesmoSemParticipante(k, procurada); });
    if (!p || restoRepetido[*p] || (!acesso.empty() && !ChaveDeAcesso(DeA(*p)).empty())) return kNenhum;
    return static_cast<std::uint32_t>(*p);
  };

  // File B's: those that are one of file A's, and which version of each is written.
  std::vector<std::uint32_t>& substituto = substituto_;  // file B's version written in file A's place
  substituto.assign(linhasA.size(), kNenhum);
  std::vector<std::uint32_t>& soDeB = soDeB_;  // lines of file B
  soDeB.clear();
  ResumosChavesCurtos chavesDeB;
  chavesDeB.Reservar(linhasB.size());
  for (std::uint32_t q = 0; q < linhasB.size(); ++q) {
    const No n = DeB(q);
    Conhecer(n);
    std::uint32_t igual = kNenhum;
    if (!acesso.empty())
      if (const auto p =
              acessosDeA.Procurar(Resumo(acesso), [&](std::uint64_t k) { return ChaveDeAcesso(DeA(k)) == acesso; }))
        igual = static_cast<std::uint32_t>(*p);
    if (igual == kNenhum) {
      if (const auto primeiro =
              chavesDeA.Procurar(Resumo(chave), [&](std::uint64_t k) { return ChaveDe(DeA(k)) == chave; }))
        igual = acesso.empty() ? static_cast<std::uint32_t>(*primeiro) : semAcesso[*primeiro];
    }
    if (igual == kNenhum) igual = CanceladoSemParticipante(n);
    if (igual == kNenhum) {
      if (!chavesDeB.Inserir(Resumo(chave), q, [&](std::uint64_t k) { return ChaveDe(DeB(k)) == chave; }).novo)
        AnotarChaveRepetida(n, true);
      soDeB.push_back(n.linha);
      continue;
    }
    const bool canceladoEmB = SituacaoDeCancelamento(SituacaoDoDocumento(n));
    const bool canceladoEmA = SituacaoDeCancelamento(SituacaoDoDocumento(DeA(igual)));
    if (canceladoEmB && !canceladoEmA && substituto[igual] == kNenhum) {
      substituto[igual] = q;
      AnotarReuniao(DeA(igual), n, Origem::Morlanis, "versão cancelada, que prevalece sobre a regular");
    } else if (!SubarvoresIguais(substituto[igual] == kNenhum ? DeA(igual) : DeB(substituto[igual]), n)) {
      AnotarReuniao(DeA(igual), n, Origem::Dovrela,
                    canceladoEmA && !canceladoEmB ? "versão cancelada, que prevalece sobre a regular"
                                                  : "as duas versões diferem");
      AnotarConflito(n);
    }
    if (substituto[igual] != q) Descartar(n);
  }
  // Given back before the writing: the check of the unified lines keeps theirs as they are written.
  chavesDeA.Limpar();
  acessosDeA.Limpar();
  chavesDeB.Limpar();
  semParticipanteDeA.Limpar();
  DevolverSeLonga(semAcesso);

  for (std::uint32_t p = 0; p < linhasA.size(); ++p) {
    if (substituto[p] == kNenhum) {
      EscreverSubarvore(DeA(p));
    } else {
      Descartar(DeA(p));
      EscreverSubarvore(DeB(substituto[p]));
    }
  }
  for (const std::uint32_t linha : soDeB) EscreverSubarvore({true, linha});
  DevolverSeLonga(substituto);
  DevolverSeLonga(soDeB);
}

std::vector<std::vector<No>> UniaoCompleta::GruposPorChave(std::span<const No> nos) {
  TextosNumerados chaves;  // each key numbered by its group's place
  std::vector<std::vector<No>> grupos;
  for (const No n : nos) {
    const auto achado = chaves.Inserir(ChaveDe(n));
    if (achado.novo) grupos.push_back({n});
    else grupos[achado.numero].push_back(n);
  }
  return grupos;
}

// One record per key heading the children of all of them (an ECF printer's days from both files).
void UniaoCompleta::Consolidados(std::span<const No> nos) {
  for (const std::vector<No>& grupo : GruposPorChave(nos)) {
    if (grupo.size() == 1) {
      EscreverSubarvore(grupo.front());
      continue;
    }
    Escrever(grupo.front());
    for (std::size_t i = 1; i < grupo.size(); ++i) {
      contagem_.Repetida(Tipo(grupo[i]));
      andamento_.Avancar(Arvore(grupo[i])[grupo[i].linha].size() + 2);
      if (grupo[i].deB == grupo.front().deB) continue;
      const std::string cabecalho(Preparar(grupo.front()));
      if (Preparar(grupo[i]) != cabecalho) AnotarConflito(grupo[i]);
    }
    MesclarFilhos(grupo, false, nullptr);
  }
}

// Groups of one period: file B's joins the group of file A's with the same group field whose
// period it shares; the groups follow in the order of their first day.
void UniaoCompleta::Periodos(std::span<const No> nos, const RegraDoRegistro& regra) {
  struct Grupo {
    std::vector<No> nos;
    int inicio = 0, fim = 0;
    std::string dtIni, dtFin, chave;
  };
  std::vector<Grupo> grupos;
  grupos.reserve(nos.size());
  // File A's groups of each group field, by first day: while their periods are disjoint, those a
  // period of file B meets are neighbours there, found by a binary search; else by a scan.
  struct GruposDoCampo {
    std::vector<std::uint32_t> porInicio;
    bool disjuntos = true;
  };
  std::map<std::string, GruposDoCampo, std::less<>> deA;
  bool indexado = false;
  const auto Indexar = [&] {
    indexado = true;
    for (std::uint32_t i = 0; i < grupos.size(); ++i)
      if (grupos[i].inicio != 0 && grupos[i].fim != 0) deA[grupos[i].chave].porInicio.push_back(i);
    for (auto& [chave, doCampo] : deA) {
      auto& p = doCampo.porInicio;
      OrdenarEstavel(p, [&](std::uint32_t x, std::uint32_t y) { return grupos[x].inicio < grupos[y].inicio; });
      for (std::size_t k = 1; k < p.size(); ++k)
        doCampo.disjuntos = doCampo.disjuntos && grupos[p[k - 1]].fim < grupos[p[k]].inicio;
    }
  };
  // The first of file A's groups, in file order, whose period meets [inicio, fim].
  const auto Encontrar = [&](std::string_view chave, int inicio, int fim) -> std::pair<std::uint32_t, std::size_t> {
    constexpr std::uint32_t kNenhum = UINT32_MAX;
    const auto doCampo = deA.find(chave);
    if (doCampo == deA.end()) return {kNenhum, 0};
    const auto& p = doCampo->second.porInicio;
    std::size_t de = 0;
    if (doCampo->second.disjuntos)
      de = static_cast<std::size_t>(
          std::partition_point(p.begin(), p.end(), [&](std::uint32_t g) { return grupos[g].fim < inicio; }) - p.begin());
    std::pair<std::uint32_t, std::size_t> achado = {kNenhum, 0};
    for (std::size_t k = de; k < p.size(); ++k) {
      const Grupo& g = grupos[p[k]];
      if (doCampo->second.disjuntos && g.inicio > fim) break;
      if (inicio <= g.fim && g.inicio <= fim && p[k] < achado.first) achado = {p[k], k};
    }
    return achado;
  };
  for (const No n : nos) {
    Preparar(n);
    const RegistroNaVersao& d = Descricao(n);
    const auto Valor = [&](std::string_view nome) -> std::string_view {
      const auto k = d.Campo(nome);
      return k && *k < campos_.size() ? campos_[*k] : std::string_view();
    };
    const std::string_view dtIni = Valor(regra.inicio), dtFin = Valor(regra.fim);
    const std::string_view chave = regra.grupo.empty() ? std::string_view() : Valor(regra.grupo);
    const int inicio = DataOrdenavel(dtIni).value_or(0), fim = DataOrdenavel(dtFin).value_or(0);
    Grupo* junto = nullptr;
    std::pair<std::uint32_t, std::size_t> achado = {UINT32_MAX, 0};
    if (n.deB && inicio != 0 && fim != 0) {
      if (!indexado) Indexar();
      achado = Encontrar(chave, inicio, fim);
      if (achado.first != UINT32_MAX) junto = &grupos[achado.first];
    }
    if (!junto) {
      grupos.push_back({{n}, inicio, fim, std::string(dtIni), std::string(dtFin), std::string(chave)});
      continue;
    }
    junto->nos.push_back(n);
    if (inicio < junto->inicio) {
      junto->inicio = inicio;
      junto->dtIni = dtIni;
    }
    if (fim > junto->fim) {
      junto->fim = fim;
      junto->dtFin = dtFin;
    }
    // A group widened onto its neighbour's days leaves the periods no longer disjoint.
    GruposDoCampo& doCampo = deA.find(chave)->second;
    const auto& p = doCampo.porInicio;
    const std::size_t k = achado.second;
    if ((k > 0 && grupos[p[k - 1]].fim >= junto->inicio) || (k + 1 < p.size() && grupos[p[k + 1]].inicio <= junto->fim))
      doCampo.disjuntos = false;
  }
  OrdenarEstavel(grupos, [](const Grupo& a, const Grupo& b) { return a.inicio < b.inicio; });
  std::vector<std::string_view> estados;  // of the groups written so far
  std::vector<std::pair<bool, std::uint32_t>> e500;  // the IPI apuração's group, if it is one
  for (const Grupo& g : grupos) {
    apuracaoDoGrupo_ = regra.apuracao;
    grupoUf_ = g.chave;
    primeiroDaUf_ = std::find(estados.begin(), estados.end(), grupoUf_) == estados.end();
    if (primeiroDaUf_) estados.push_back(grupoUf_);
    grupoInicio_ = g.inicio;
    grupoFim_ = g.fim;
    grupoDtIni_ = g.dtIni;
    grupoDtFin_ = g.dtFin;
    primeiroGrupo_ = &g == &grupos.front();
    e500.clear();
    if (Tipo(g.nos.front()) == "E500")
      for (const No n : g.nos) e500.emplace_back(n.deB, n.linha);
    ipi_.ComecarPeriodo(e500);
    struct Fim {
      std::string_view& apuracao;
      ~Fim() { apuracao = {}; }
    } fim{apuracaoDoGrupo_};
    if (g.nos.size() == 1) {
      EscreverSubarvore(g.nos.front());
      continue;
    }
    ContextoDoGrupo contexto{g.dtIni, g.dtFin, regra.porEstado ? g.chave : std::string(), false};
    EscreverCombinado(g.nos, regra, contexto);
    if (!contexto.somado)
      achados_.gruposUnidos.push_back({std::string(Tipo(g.nos.front())), contexto.uf, contexto.dtIni, contexto.dtFin, false});
  }
}

// Records of one key as one line, their amounts added (E510's totals per CFOP and CST_IPI).
void UniaoCompleta::SomarPorChave(std::span<const No> nos) {
  Campos campos;
  for (const std::vector<No>& grupo : GruposPorChave(nos)) {
    if (grupo.size() == 1) {
      EscreverSubarvore(grupo.front());
      continue;
    }
    const std::string primeira(Preparar(grupo.front()));
    const RegistroNaVersao& d = Descricao(grupo.front());
    DividirCampos(primeira, campos);
    std::vector<std::string> textos(campos.begin(), campos.end());
    for (std::size_t k = 2; k < textos.size() && k <= d.nomes.size(); ++k) {
      if (d.nomes[k - 1].substr(0, 3) != "VL_") continue;
      std::int64_t soma = 0;
      for (const No n : grupo) {
        const std::string_view texto = Campo(Arvore(n)[n.linha], k).value_or("");
        const auto valor = TextoParaMoeda(texto);
        if (!valor)
          throw Arvore(n).linhas().ErroNaLinha(n.linha, d.tipo,
                                               "o campo " + std::string(d.nomes[k - 1]) + " (\"" + Citar(texto) +
                                                   "\") não é um número, e a união precisa somá-lo ao do outro arquivo.");
        SomarNaLinha(Arvore(n), n.linha, d.tipo, [&] { Acumular(soma, *valor); });
      }
      if (TextoParaMoeda(textos[k]) != soma) textos[k] = TextoDuasCasas(soma);
    }
    std::string linha;
    for (std::size_t k = 0; k < textos.size(); ++k) linha += (k ? "|" : "") + textos[k];
    linha += '|';
    EscreverLinhaUnida(grupo, linha, primeira);
  }
}

// 1010: one line, each indicator "S" where any of the files says "S".
void UniaoCompleta::Indicadores(std::span<const No> nos) {
  if (nos.size() == 1) {
    EscreverSubarvore(nos.front());
    return;
  }
  const std::string primeira(Preparar(nos.front()));
  std::vector<bool> sim;
  Campos campos;
  for (const No n : nos) {
    DividirCampos(Arvore(n)[n.linha], campos);
    if (sim.size() < campos.size()) sim.resize(campos.size(), false);
    for (std::size_t k = 2; k < campos.size(); ++k) sim[k] = sim[k] || campos[k] == "S";
  }
  DividirCampos(primeira, campos);
  std::string linha = "|";
  for (std::size_t k = 1; k < campos.size(); ++k) {
    linha += sim[k] ? std::string_view("S") : campos[k];
    linha += '|';
  }
  EscreverLinhaUnida(nos, linha, primeira);
}

// The line that stands for several records: theirs when it is the first's line, else built.
void UniaoCompleta::EscreverLinhaUnida(std::span<const No> nos, const std::string& linha, std::string_view original) {
  if (linha == original) {
    Escrever(nos.front());
  } else {
    Preparar(nos.front());
    ConferirCodigos(nos.front());
    ipi_.EscreverNovas(linha, saida_);
    saida_.Escrever(ipi_.Ajustar(linha).value_or(linha), Fonte::Gerada);
    contagem_.Repetida(Tipo(nos.front()));
  }
  for (std::size_t i = 1; i < nos.size(); ++i) {
    contagem_.Repetida(Tipo(nos[i]));
    andamento_.Avancar(Arvore(nos[i])[nos[i].linha].size() + 2);
  }
}

}  // namespace fentravo::sped::completa
