// The complete merge walks both files as trees (arvore_sped.h) block by block, in the layout's
// order, and decides at each record type where the two files meet what becomes of their records
// (regras_uniao.h): registers one per key, documents of file B left out when file A has them,
// ECF printers consolidated, groups of one period made one. Lines copied unchanged are views into
// the inputs; only file A's lines with an item code to pad, and the lines of combined groups, are
// built.

#include "sped/uniao_completa/uniao_completa.h"

#include "sped/uniao_completa/uniao_completa_interna.h"

namespace fentravo::sped {

namespace completa {

void UniaoCompleta::Escrever(No n) {
  const std::string_view linha = Preparar(n);
  ConferirCodigos(n);
  const std::uint16_t r = Registro(n);
  if (entraNosTotais_[r]) totaisEscritos_.Somar(Descricao(n), linha);
  if (entraNosTotaisPorUf_[r]) totaisPorUfEscritos_.Somar(Descricao(n), linha);
  ipi_.SomarEscrita(Descricao(n), linha);
  ipi_.EscreverNovas(linha, saida_);
  if (const auto ipi = ipi_.Ajustar(linha)) {
    saida_.Escrever(*ipi, Fonte::Gerada);
    contagem_.Repetida(Tipo(n));
    return;
  }
  if (Tipo(n) == apuracaoDoGrupo_) {
    const No nos[] = {n};
    const std::string ajustada = AjustarApuracao(nos, linha);
    ConferirObrigacoes(nos, ajustada);
    if (ajustada != linha) {
      saida_.Escrever(ajustada, Fonte::Gerada);
      contagem_.Repetida(Tipo(n));
      return;
    }
  }
  saida_.Escrever(linha, n.deB ? Fonte::B : Fonte::A);
}

// The record and its children, each child group in the layout's order.
void UniaoCompleta::EscreverSubarvore(No n, std::size_t profundidade) {
  Escrever(n);
  if (Arvore(n).Fim(n.linha) == n.linha + 1) return;
  std::vector<std::uint32_t>& filhos = filhos_[profundidade];
  Arvore(n).Filhos(n.linha, filhos);
  for (std::size_t i = 0; i < filhos.size(); ++i) EscreverSubarvore({n.deB, filhos[i]}, profundidade + 1);
}

// The record and its children, left out: the unified file holds them already.
void UniaoCompleta::Descartar(No n) {
  const ArvoreSped& arvore = Arvore(n);
  std::uint64_t bytes = 0;
  for (std::uint32_t j = n.linha; j < arvore.Fim(n.linha); ++j) {
    if (arvore.Estado(j) != EstadoLinha::Registro) continue;
    contagem_.Repetida(arvore.Descricao(j).tipo);
    bytes += arvore[j].size() + 2;
  }
  andamento_.Avancar(bytes);
}

// The two records with their children hold the same lines, as the unified file writes them or as
// the kept one's file wrote them.
bool UniaoCompleta::SubarvoresIguais(No mantido, No outro) {
  const ArvoreSped& am = Arvore(mantido);
  const ArvoreSped& ao = Arvore(outro);
  std::uint32_t j = mantido.linha, k = outro.linha;
  const std::uint32_t fimM = am.Fim(mantido.linha), fimO = ao.Fim(outro.linha);
  for (;;) {
    while (j < fimM && am.Estado(j) != EstadoLinha::Registro) ++j;
    while (k < fimO && ao.Estado(k) != EstadoLinha::Registro) ++k;
    if (j == fimM || k == fimO) return j == fimM && k == fimO;
    // A copy: reading the kept one's line may read the other's file.
    std::string& linhaOutro = linhaComparada_;
    linhaOutro.assign(outro.deB ? ao[k] : Preparar({false, k}));
    // An item of file A under its own code is the same item: the pair may be a file and itself.
    if (Preparar({mantido.deB, j}) != linhaOutro && am[j] != linhaOutro) return false;
    ++j;
    ++k;
  }
}

// 0000: file A's first, over the period of both files and in the version it requires; every
// other is the same file's opening, written once.
void UniaoCompleta::ConhecerAbertura() {
  for (const bool deB : {false, true}) {
    const ArvoreSped& arvore = deB ? B_ : A_;
    for (std::uint32_t i = 0; i < arvore.size(); ++i) {
      if (arvore.Estado(i) != EstadoLinha::Estrutura || arvore.Descricao(i).tipo != "0000") continue;
      if (!primeirasAberturas_[deB]) primeirasAberturas_[deB].emplace(arvore[i]);
      else ++outrasAberturas_[deB];
    }
  }
  if (!primeirasAberturas_[0] && !primeirasAberturas_[1]) return;
  const auto Abertura = [this](bool deB) {
    return primeirasAberturas_[deB] ? std::string_view(*primeirasAberturas_[deB]) : std::string_view();
  };
  const std::string_view a = Abertura(false), b = Abertura(true);
  abertura_ = UnirAberturas(a, b, A_.leiaute().versao());
  // The informant's state: 0000's UF in every layout version.
  for (const bool deB : {false, true}) totaisPorUfDosArquivos_[deB].UfDoInformante(Campo(deB ? b : a, 9).value_or(""));
  totaisPorUfEscritos_.UfDoInformante(Campo(abertura_.linha, 9).value_or(""));
  versaoUnida_ = abertura_.versao;
  achados_.periodoIrregular = abertura_.aviso;
  if (versaoUnida_ != A_.leiaute().versao()) achados_.versaoUnida = std::string(Campo(abertura_.linha, 2).value_or(""));
}

void UniaoCompleta::EscreverAbertura() {
  const bool ambos = primeirasAberturas_[0] && primeirasAberturas_[1];
  for (std::uint64_t k = 0; k < outrasAberturas_[0] + outrasAberturas_[1] + (ambos ? 1 : 0); ++k)
    contagem_.Repetida("0000");
  if (!primeirasAberturas_[0] && !primeirasAberturas_[1]) return;
  const AberturaUnida& unida = abertura_;
  const std::string& escrita = primeirasAberturas_[0] ? *primeirasAberturas_[0] : *primeirasAberturas_[1];
  if (unida.linha == escrita) {
    saida_.Escrever(escrita, primeirasAberturas_[0] ? Fonte::A : Fonte::B);
  } else {
    saida_.Escrever(unida.linha, Fonte::Gerada);
    contagem_.Repetida("0000");
  }
}

// Records sorted by the layout's order, one type after another.
void UniaoCompleta::MesclarLista(std::span<const No> nos, bool noGrupo, ContextoDoGrupo* contexto) {
  for (std::size_t inicio = 0; inicio < nos.size();) {
    std::size_t fim = inicio + 1;
    while (fim < nos.size() && Registro(nos[fim]) == Registro(nos[inicio])) ++fim;
    MesclarTipo(nos.subspan(inicio, fim - inicio), noGrupo, contexto);
    inicio = fim;
  }
}

// Each file's records are in the layout's order already: each type's, file A's first, go together
// without a list of both files' records (documents are taken as each file's lines).
void UniaoCompleta::MesclarTopo(std::span<const std::uint32_t> topoA, std::span<const std::uint32_t> topoB) {
  std::vector<No>& nos = nosDoTopo_;
  while (!topoA.empty() || !topoB.empty()) {
    const std::uint16_t r = std::min(topoA.empty() ? kSemRegistro : A_.Registro(topoA.front()),
                                     topoB.empty() ? kSemRegistro : B_.Registro(topoB.front()));
    const auto QuantosDoTipo = [r](const ArvoreSped& arvore, std::span<const std::uint32_t> topo) {
      std::size_t n = 0;
      while (n < topo.size() && arvore.Registro(topo[n]) == r) ++n;
      return n;
    };
    const std::size_t deA = QuantosDoTipo(A_, topoA), deB = QuantosDoTipo(B_, topoB);
    if (regras_[r].regra == Regra::Documento) {
      Documentos(topoA.first(deA), topoB.first(deB));
    } else {
      nos.clear();
      for (const std::uint32_t i : topoA.first(deA)) nos.push_back({false, i});
      for (const std::uint32_t i : topoB.first(deB)) nos.push_back({true, i});
      MesclarTipo(nos, false, nullptr);
    }
    topoA = topoA.subspan(deA);
    topoB = topoB.subspan(deB);
  }
  DevolverSeLonga(nos);
}

// The children of several records that become one, file A's first, each type in the layout's order.
void UniaoCompleta::MesclarFilhos(std::span<const No> pais, bool noGrupo, ContextoDoGrupo* contexto) {
  // A list per depth, kept from call to call: a child of a group made one may head a group too.
  const std::size_t nivel = nivelDosFilhos_++;
  struct Fim {
    std::size_t& nivel;
    ~Fim() { --nivel; }
  } fim{nivelDosFilhos_};
  if (nivel == filhosPorNivel_.size()) filhosPorNivel_.emplace_back();
  FilhosDe(pais, filhosPorNivel_[nivel]);
  // The lists of deeper levels may move this one, not its elements: known again by its level.
  MesclarLista(filhosPorNivel_[nivel], noGrupo, contexto);
  DevolverSeLonga(filhosPorNivel_[nivel]);
}

// The children of the records given, file A's first, each type in the layout's order.
void UniaoCompleta::FilhosDe(std::span<const No> pais, std::vector<No>& filhos) {
  filhos.clear();
  for (const No pai : pais) {
    Arvore(pai).Filhos(pai.linha, filhosDeUm_);
    for (const std::uint32_t j : filhosDeUm_) filhos.push_back({pai.deB, j});
  }
  OrdenarEstavel(filhos, [this](No a, No b) { return Registro(a) < Registro(b); });
}

// Records of one type from both files, file A's first, under the same parent.
void UniaoCompleta::MesclarTipo(std::span<const No> nos, bool noGrupo, ContextoDoGrupo* contexto) {
  const RegistroNaVersao& d = Descricao(nos.front());
  const RegraDoRegistro& regra = regras_[Registro(nos.front())];
  if (noGrupo) {
    // Under a group made of both files: the record that occurs once is made one too, the others
    // are de-duplicated by their key, and those without a key are all part of the sums.
    if (d.ocorrencia != Ocorrencia::VariosPorPai && nos.size() > 1) {
      EscreverCombinado(nos, regra, *contexto);
    } else if (regra.regra == Regra::SomaPorChave) {
      SomarPorChave(nos);
    } else if (!Resolver(nos.front()).linhaInteira) {
      Executar(UmPorChave(nos));
    } else {
      for (const No n : nos) {
        if (ipi_.Repetido(n.deB, n.linha)) Descartar(n);  // an IPI adjustment of both files, once
        else EscreverSubarvore(n);
      }
    }
    return;
  }
  switch (regra.regra) {
    case Regra::UmPorChave:
    case Regra::SomaPorChave: Executar(UmPorChave(nos)); break;
    case Regra::Documento: Documentos(nos); break;
    case Regra::Consolidado: Consolidados(nos); break;
    case Regra::Periodo: Periodos(nos, regra); break;
    case Regra::Indicadores: Indicadores(nos); break;
  }
}

Relatorio UniaoCompleta::Executar() {
  ConhecerAbertura();
  ConhecerCadastros();
  SomarDocumentosDosArquivos();
  const std::string_view dtIni = !A_.DtIni().empty() ? A_.DtIni() : B_.DtIni();
  for (const char bloco : kBlocosEmOrdem) {
    if (bloco == '9') continue;
    const auto& topoA = A_.Topo(bloco);
    const auto& topoB = B_.Topo(bloco);
    const bool comDados = !topoA.empty() || !topoB.empty();
    // Without a period that reads, the blocks of the declared layout stand for those of the period.
    const bool exigido = VersaoDoPeriodo(dtIni) ? BlocoObrigatorio(bloco, dtIni)
                                                : ExisteNaVersao(std::string(1, bloco) + "001", A_.leiaute().versao());
    if (!comDados && !exigido && !A_.TemAbertura(bloco) && !B_.TemAbertura(bloco)) continue;
    const std::uint64_t inicio = saida_.TotalLinhas();
    if (bloco == '0') EscreverAbertura();
    saida_.Escrever(std::string("|") + bloco + "001|" + (comDados ? "0" : "1") + "|", Fonte::Gerada);
    MesclarTopo(topoA, topoB);
    EscreverFechamento(saida_, std::string(1, bloco) + "990", inicio);
  }
  EscreverBloco9(saida_);

  // Every block's opening and closing, and block 9, are written anew.
  Relatorio r = RelatorioSped(contagem_, kBlocosEmOrdem, {}, [this](const std::string& tipo) {
    for (const ArvoreSped* arvore : {&A_, &B_})
      if (auto motivo = arvore->Motivo(tipo)) return std::move(*motivo);
    return std::string("linhas que a união não soube onde pôr");
  });
  r.semTipoA = A_.SemTipo();
  r.semTipoB = B_.SemTipo();
  r.achados = std::move(achados_);
  Achados& achados = r.achados;
  // The layout each file declares, and the dates of its documents.
  const auto Conhecer = [](const ArvoreSped& arvore, std::string& versao, std::string& primeira, std::string& ultima) {
    const std::uint16_t c100 = LeiauteDaVersao::Linha("C100"), c405 = LeiauteDaVersao::Linha("C405");
    for (std::uint32_t i = 0; i < arvore.size(); ++i) {
      if (arvore.Estado(i) == EstadoLinha::Registro && (arvore.Registro(i) == c100 || arvore.Registro(i) == c405))
        RegistrarDataDoDocumento(arvore[i], primeira, ultima);
      if (versao.empty() && arvore.Estado(i) == EstadoLinha::Estrutura && arvore.Descricao(i).tipo == "0000")
        versao = CodVerDaAbertura(arvore[i]);
    }
  };
  Conhecer(A_, achados.versaoA, achados.primeiraDataA, achados.ultimaDataA);
  Conhecer(B_, achados.versaoB, achados.primeiraDataB, achados.ultimaDataB);
  return r;
}

}  // namespace completa

namespace completa {

namespace {

ArvoreSped LerArvore(LinhasNumeradas& linhas, Contagem& contagem, Achados& achados, Andamento* andamento) {
  LeitorLinhas& leitor = linhas.leitor();
  if (andamento)
    andamento->Iniciar(leitor.origem() == Origem::Dovrela ? Etapa::LendoA : Etapa::LendoB, leitor.tamanho());
  leitor.Acompanhar(andamento);
  ArvoreSped arvore(linhas, contagem, achados);
  // Reading again is the merge's progress, counted as it writes.
  leitor.Acompanhar(nullptr);
  return arvore;
}

}  // namespace

Entradas::Entradas(LeitorLinhas a, LeitorLinhas b, Andamento* andamento)
    : linhasA(std::move(a)),
      linhasB(std::move(b)),
      A(LerArvore(linhasA, contagem, achados, andamento)),
      B(LerArvore(linhasB, contagem, achados, andamento)) {}

}  // namespace completa

UniaoSpedCompleta::UniaoSpedCompleta(LeitorLinhas sArquivo_DV, LeitorLinhas sArquivo_MR, Andamento* andamento)
    : entradas_(std::make_unique<completa::Entradas>(std::move(sArquivo_DV), std::move(sArquivo_MR), andamento)) {}

const ArvoreSped& UniaoSpedCompleta::A() const { return entradas_->A; }
const ArvoreSped& UniaoSpedCompleta::B() const { return entradas_->B; }

UniaoSpedCompleta::UniaoSpedCompleta(UniaoSpedCompleta&&) noexcept = default;
UniaoSpedCompleta::~UniaoSpedCompleta() = default;

Relatorio UniaoSpedCompleta::Escrever(SaidaLinhas& saida, Andamento& andamento) {
  try {
    return completa::UniaoCompleta(*entradas_, saida, andamento).Executar();
  } catch (const ValorForaDoLimite&) {
    throw ErroFentravo(TipoErro::ArquivoInvalido, kSomaForaDoLimite);
  }
}

Relatorio UnirSpedCompleto(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                           Andamento& andamento) {
  return UniaoSpedCompleta(LeitorLinhas::DeLista(sArquivo_DV), LeitorLinhas::DeLista(sArquivo_MR)).Escrever(saida, andamento);
}

}  // namespace fentravo::sped
