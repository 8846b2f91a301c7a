// The complete merge walks both files as trees (arvore_sped.h) block by block, in the layout's
// order, and decides at each record type where the two files meet what becomes of their records
// (regras_uniao.h): registers one per key, documents of file B left out when file A has them,
// ECF printers consolidated, groups of one period made one. Lines copied unchanged are views into
// the inputs; only file A's lines with an item code to pad, and the lines of combined groups, are
// built.

#include "sped/uniao_completa.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/contagem.h"
#include "common/memoria.h"
#include "sped/abertura_unida.h"
#include "sped/arvore_sped.h"
#include "sped/codigos_item.h"
#include "sped/escrita_sped.h"
#include "sped/identidade_documento.h"
#include "sped/linha_sped.h"
#include "sped/mesclagem_sped.h"
#include "sped/moeda.h"
#include "sped/regras_uniao.h"
#include "sped/totais_apuracao.h"
#include "sped/totais_ipi.h"

namespace fentravo::sped {

namespace {

// A record of one of the two files.
struct No {
  bool deB = false;
  std::uint32_t linha = 0;
};

// A record type's key in one file, as field numbers of that file's layout version.
struct ChaveResolvida {
  IdentidadeDoRegistro identidade;
  bool linhaInteira = false;  // keyed by its whole line from field 2
};

// A key's text: a view into an input line (estavel), or into a buffer the next key overwrites.
struct TextoDaChave {
  std::string_view texto;
  bool estavel = false;
};

// Field k of "|f1|f2|...|" replaced.
void TrocarCampo(std::string& linha, std::size_t k, std::string_view valor) {
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < k; ++i) {
    inicio = linha.find('|', inicio);
    if (inicio == std::string::npos) return;
    ++inicio;
  }
  std::size_t fim = linha.find('|', inicio);
  if (fim == std::string::npos) fim = linha.size();
  linha.replace(inicio, fim - inicio, valor);
}

// A key as the report quotes it.
std::string ChaveParaLer(std::string_view chave) {
  while (!chave.empty() && chave.back() == '|') chave.remove_suffix(1);
  constexpr std::size_t kMaximo = 60;
  if (chave.size() <= kMaximo) return Citar(chave);
  return Citar(chave.substr(0, kMaximo)) + "...";
}

// The period of a group and what the report says of it.
struct ContextoDoGrupo {
  std::string dtIni, dtFin, uf;
  bool somado = false;
};

class UniaoCompleta {
 public:
  UniaoCompleta(const ListaLinhas& a, const ListaLinhas& b, SaidaLinhas& destino, Andamento& andamento)
      : A_(a, contagem_, achados_),
        B_(b, contagem_, achados_),
        andamento_(andamento),
        saida_(destino, contagem_, andamento),
        itens_(A_, achados_.codigosIguais),
        participantesA_(A_),
        participantesB_(B_),
        filhos_(16) {
    const auto tabela = TabelaLeiaute();
    for (auto& resolvidas : resolvidas_) resolvidas.assign(tabela.size(), 0);
    for (auto& limites : limites_) limites.assign(tabela.size(), 0);
    for (auto& acrescimos : acrescimos_) acrescimos.assign(tabela.size(), -1);
    versaoUnida_ = A_.leiaute().versao();
  }

  Relatorio Executar();

 private:
  const ArvoreSped& Arvore(No n) const { return n.deB ? B_ : A_; }
  const RegistroNaVersao& Descricao(No n) const { return Arvore(n).Descricao(n.linha); }
  std::uint16_t Registro(No n) const { return Arvore(n).Registro(n.linha); }
  std::string_view Tipo(No n) const { return Descricao(n).tipo; }
  // A view into line n of its input, which outlives the merge.
  bool NaEntrada(No n, std::string_view texto) const {
    const std::string_view linha = Arvore(n)[n.linha];
    return texto.data() >= linha.data() && texto.data() + texto.size() <= linha.data() + linha.size();
  }

  // The last field the merge reads of a record type in one file: a line is split no further.
  std::size_t Limite(No n);
  std::string_view Preparar(No n);
  std::size_t Acrescentados(No n, std::string_view linha);
  void ConferirCodigos(No n);
  void Escrever(No n);
  void EscreverSubarvore(No n, std::size_t profundidade = 0);
  void Descartar(No n);
  bool SubarvoresIguais(No mantido, No outro);

  const ChaveResolvida& Resolver(No n);
  TextoDaChave ChaveDe(No n);
  std::string_view Guardar(TextoDaChave chave) { return chave.estavel ? chave.texto : textos_.Guardar(chave.texto); }
  std::string ChaveComoEscrita(No n);
  void AnotarConflito(No n);
  void AnotarChaveRepetida(No n, bool mantido);
  void AnotarReuniao(No deA, No deB, Origem mantido, std::string_view motivo);
  std::string_view ChaveDeAcesso(No n);
  std::string_view SituacaoDoDocumento(No n);

  void ConhecerCadastros();
  void ConhecerAbertura();
  void EscreverAbertura();
  void MesclarLista(std::span<const No> nos, bool noGrupo, ContextoDoGrupo* contexto);
  void MesclarFilhos(std::span<const No> pais, bool noGrupo, ContextoDoGrupo* contexto);
  void MesclarTipo(std::span<const No> nos, bool noGrupo, ContextoDoGrupo* contexto);

  struct Selecao {
    std::vector<No> mantidos;
    std::vector<std::pair<No, No>> deixados;  // each with the record kept in its place
  };
  Selecao UmPorChave(std::span<const No> nos);
  void Executar(const Selecao& selecao);
  void Documentos(std::span<const No> nos);
  void Consolidados(std::span<const No> nos);
  void Periodos(std::span<const No> nos, const RegraDoRegistro& regra);
  void Indicadores(std::span<const No> nos);
  void SomarPorChave(std::span<const No> nos);
  void EscreverCombinado(std::span<const No> nos, const RegraDoRegistro& regra, ContextoDoGrupo& contexto);
  std::int64_t SomarDescendentes(std::span<const No> nos, std::string_view tipo, std::string_view campo);
  void SomarDocumentosDosArquivos();
  std::string AjustarE110(std::span<const No> nos, std::string_view linha);
  std::string AjustarE210(std::span<const No> nos, std::string_view linha);
  std::string AjustarE310(std::span<const No> nos, std::string_view linha);
  std::string AjustarApuracao(std::span<const No> nos, std::string_view linha);
  template <std::size_t N, typename Ler, typename NoPeriodo>
  TotaisDeApuracao<N> DosArquivosPorUf(std::span<const No> nos, const std::string_view (&nomes)[N], Ler ler,
                                       NoPeriodo noPeriodo);
  void ConferirObrigacoes(std::span<const No> nos, std::string_view linha);
  std::uint32_t PaiE100(No e110) const;
  std::uint32_t Pai(No n, std::uint16_t registro) const;
  std::string PeriodoParaLer(No e100);
  void EscreverLinhaUnida(std::span<const No> nos, const std::string& linha, std::string_view original);

  Contagem contagem_;  // first: reading the inputs tallies them
  Achados achados_;
  ArvoreSped A_, B_;
  Andamento& andamento_;
  EscritaSped saida_;
  CodigosDeItem itens_;
  Participantes participantesA_, participantesB_;
  // E110's document amounts: each file's documents, and the documents written.
  std::array<TotaisDosDocumentos, 2> totaisDosArquivos_;
  TotaisDosDocumentos totaisEscritos_;
  const std::vector<bool>& entraNosTotais_ = EntramNosTotais();
  // E210's, per state: each file's documents, and the documents written.
  std::array<TotaisPorUfDosDocumentos, 2> totaisPorUfDosArquivos_;
  TotaisPorUfDosDocumentos totaisPorUfEscritos_;
  const std::vector<bool>& entraNosTotaisPorUf_ = EntramNosTotaisPorUf();
  ApuracaoIpi ipi_{A_, B_, achados_};  // E510 and E520 from the documents written
  std::array<std::uint32_t, 2> primeiroE100_ = {};  // each file's earliest E100 line
  // The E100 group being written: its period, and whether it is the first.
  int grupoInicio_ = 0, grupoFim_ = 0;
  std::string_view grupoDtIni_, grupoDtFin_;
  bool primeiroGrupo_ = false;
  bool emGrupoE100_ = false;
  // The E200 (E300) group being written: its state, and whether it is the state's first period.
  bool emGrupoE200_ = false, emGrupoE300_ = false;
  std::string_view grupoUf_;
  bool primeiroDaUf_ = false;
  // By row of the table; the same for every merge.
  static const std::vector<RegraDoRegistro>& Regras() {
    static const std::vector<RegraDoRegistro> regras = [] {
      std::vector<RegraDoRegistro> porLinha;
      for (const LinhaLeiaute& linha : TabelaLeiaute()) porLinha.push_back(RegraDe(linha.tipo, linha.tipo[0]));
      return porLinha;
    }();
    return regras;
  }
  // Whether each row of the table answers yes.
  static std::vector<bool> PorLinha(bool (*entra)(std::string_view)) {
    std::vector<bool> porLinha;
    for (const LinhaLeiaute& linha : TabelaLeiaute()) porLinha.push_back(entra(linha.tipo));
    return porLinha;
  }
  static const std::vector<bool>& EntramNosTotais() {
    static const std::vector<bool> entram = PorLinha(EntraNosTotaisE110);
    return entram;
  }
  static const std::vector<bool>& EntramNosTotaisPorUf() {
    static const std::vector<bool> entram = PorLinha(EntraNosTotaisPorUf);
    return entram;
  }
  const std::vector<RegraDoRegistro>& regras_ = Regras();
  // Only the types a file holds are resolved: by row, 1 + the place in chaves_, 0 until asked.
  std::deque<ChaveResolvida> chaves_;  // a deque keeps the keys handed out in place
  std::array<std::vector<std::uint16_t>, 2> resolvidas_;
  std::array<std::vector<std::size_t>, 2> limites_;
  std::array<std::vector<std::int16_t>, 2> acrescimos_;  // by row; -1 until asked
  int versaoUnida_ = 0;
  // Each file's first 0000, how many more each has, and the unified file's.
  std::array<std::string_view, 2> primeirasAberturas_ = {};
  std::array<std::uint64_t, 2> outrasAberturas_ = {};
  AberturaUnida abertura_;
  std::array<ConjuntoChaves, 10> definidos_;    // codes block 0 defines, by Cadastro
  std::array<ConjuntoChaves, 10> semCadastro_;  // codes used and defined nowhere, reported once each
  std::array<std::string, 10> ultimoDefinido_;
  ArenaTexto textos_;

  // Scratch of the line in hand: its fields, the padded codes and the line rebuilt with them.
  Campos campos_;
  std::vector<std::string> preenchidos_ = std::vector<std::string>(4);
  std::string reconstruida_;
  std::string chave_;
  std::vector<std::vector<std::uint32_t>> filhos_;  // children lists, one per depth of the walk
};

std::size_t UniaoCompleta::Limite(No n) {
  const std::uint16_t r = Registro(n);
  std::size_t& limite = limites_[n.deB][r];
  if (limite != 0) return limite;
  const RegistroNaVersao& d = Descricao(n);
  const ChaveResolvida& chave = Resolver(n);
  limite = std::max<std::size_t>({1, d.campoDefinido, chave.identidade.UltimoCampo()});
  for (const std::size_t k : d.camposDeItem) limite = std::max(limite, k);
  for (const Referencia& referencia : d.referencias) limite = std::max(limite, referencia.campo);
  const RegraDoRegistro& regra = regras_[r];
  for (const std::string_view nome : {regra.grupo, regra.inicio, regra.fim})
    if (!nome.empty()) limite = std::max(limite, d.Campo(nome).value_or(0));
  return limite;
}

// Line n as the unified file writes it, its fields in campos_ (as far as the merge reads them):
// file A's item codes padded.
std::string_view UniaoCompleta::Preparar(No n) {
  const std::string_view linha = Arvore(n)[n.linha];
  const std::size_t resto = DividirCamposAte(linha, Limite(n), campos_);
  const std::size_t acrescentados = Acrescentados(n, linha);
  bool mudou = false;
  if (!n.deB) {
    const RegistroNaVersao& d = Descricao(n);
    for (std::size_t i = 0; i < d.camposDeItem.size() && i < preenchidos_.size(); ++i) {
      const std::size_t k = d.camposDeItem[i];
      if (k >= campos_.size()) continue;
      const std::string_view escrito = itens_.Escrito(campos_[k], preenchidos_[i]);
      if (escrito.data() != campos_[k].data() || escrito.size() != campos_[k].size()) {
        campos_[k] = escrito;
        mudou = true;
      }
    }
  }
  if (!mudou && acrescentados == 0) return linha;
  if (!mudou) {
    reconstruida_.assign(linha);
  } else {
    reconstruida_.clear();
    for (std::size_t k = 0; k < campos_.size(); ++k) {
      if (k > 0) reconstruida_ += '|';
      reconstruida_ += campos_[k];
    }
    if (resto != std::string_view::npos) {
      reconstruida_ += linha.substr(resto);
    } else if (!linha.empty() && linha.back() == '|') {
      reconstruida_ += '|';
    }
  }
  reconstruida_.append(acrescentados, '|');
  return reconstruida_;
}

// The empty fields line n gets: its record in the unified file's version has them at the end.
std::size_t UniaoCompleta::Acrescentados(No n, std::string_view linha) {
  std::int16_t& acrescimo = acrescimos_[n.deB][Registro(n)];
  if (acrescimo < 0)
    acrescimo = static_cast<std::int16_t>(CamposAcrescentados(Tipo(n), Arvore(n).leiaute().versao(), versaoUnida_));
  if (acrescimo == 0 || linha.empty() || linha.back() != '|' || ContarCampos(linha) != Descricao(n).campos) return 0;
  return static_cast<std::size_t>(acrescimo);
}

void UniaoCompleta::ConferirCodigos(No n) {
  const RegistroNaVersao& d = Descricao(n);
  for (const Referencia& referencia : d.referencias) {
    if (referencia.campo >= campos_.size()) continue;
    const std::string_view codigo = campos_[referencia.campo];
    const auto c = static_cast<std::size_t>(referencia.cadastro);
    // Lines in a row often name the same unit or participant: the last code found is not looked up again.
    if (codigo.empty() || codigo == ultimoDefinido_[c]) continue;
    if (definidos_[c].Contem(codigo)) {
      ultimoDefinido_[c] = codigo;
      continue;
    }
    if (semCadastro_[c].Contem(codigo)) continue;
    semCadastro_[c].Inserir(textos_.Guardar(codigo));
    achados_.semCadastro.Anotar({Arvore(n).origem(), n.linha + std::uint64_t{1}, std::string(d.tipo),
                                 std::string(d.nomes[referencia.campo - 1]) + " \"" + Citar(codigo) +
                                     "\" sem o registro " + std::string(TipoDoCadastro(referencia.cadastro))});
  }
}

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
  if ((emGrupoE100_ && Tipo(n) == "E110") || (emGrupoE200_ && Tipo(n) == "E210") || (emGrupoE300_ && Tipo(n) == "E310")) {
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
    // File B's lines are never rewritten: the other's stays valid while the kept one is prepared.
    std::string copia;
    std::string_view linhaOutro = ao[k];
    if (!outro.deB) linhaOutro = copia = Preparar({false, k});
    // An item of file A under its own code is the same item: the pair may be a file and itself.
    if (Preparar({mantido.deB, j}) != linhaOutro && am[j] != linhaOutro) return false;
    ++j;
    ++k;
  }
}

const ChaveResolvida& UniaoCompleta::Resolver(No n) {
  const std::uint16_t r = Registro(n);
  std::uint16_t& resolvida = resolvidas_[n.deB][r];
  if (resolvida != 0) return chaves_[resolvida - 1];
  ChaveResolvida& chave = chaves_.emplace_back();
  resolvida = static_cast<std::uint16_t>(chaves_.size());
  const RegistroNaVersao& d = Descricao(n);
  chave.identidade = ResolverIdentidade(d, regras_[r].chave);
  chave.linhaInteira = chave.identidade.campos.empty() && d.ocorrencia == Ocorrencia::VariosPorPai;
  return chave;
}

// The key of record n, its fields joined by "|"; its line from field 2 when it has no key.
TextoDaChave UniaoCompleta::ChaveDe(No n) {
  const std::string_view linha = Preparar(n);
  const ChaveResolvida& c = Resolver(n);
  if (c.linhaInteira) {
    const std::size_t segundo = linha.find('|', 1);
    const std::string_view resto = segundo == std::string_view::npos ? std::string_view() : linha.substr(segundo + 1);
    return {resto, NaEntrada(n, resto)};
  }
  chave_.clear();
  MontarIdentidade(c.identidade, campos_, n.deB ? participantesB_ : participantesA_, chave_);
  return {chave_, false};
}

// The key's fields of record n as its file writes them (the identity compares some otherwise).
std::string UniaoCompleta::ChaveComoEscrita(No n) {
  const ChaveResolvida& c = Resolver(n);
  if (c.linhaInteira) return ChaveParaLer(ChaveDe(n).texto);
  Preparar(n);
  std::string chave;
  for (const std::size_t k : c.identidade.campos) {
    if (k < campos_.size()) chave += campos_[k];
    chave += '|';
  }
  return ChaveParaLer(chave);
}

void UniaoCompleta::AnotarConflito(No n) {
  const std::string chave = ChaveComoEscrita(n);
  const std::string_view tipo = Tipo(n);
  auto conflito = std::find_if(achados_.conflitos.begin(), achados_.conflitos.end(),
                               [&](const Achados::Conflito& c) { return c.tipo == tipo; });
  if (conflito == achados_.conflitos.end()) {
    achados_.conflitos.push_back({std::string(tipo), 0, {}});
    conflito = achados_.conflitos.end() - 1;
  }
  if (conflito->quantidade++ < Achados::Ocorrencias::kExemplos) conflito->chaves.push_back(chave);
}

void UniaoCompleta::AnotarChaveRepetida(No n, bool mantido) {
  const std::string chave = ChaveComoEscrita(n);
  achados_.chavesRepetidas.Anotar({Arvore(n).origem(), n.linha + std::uint64_t{1}, std::string(Tipo(n)),
                                   "a chave \"" + chave + "\" já veio antes no mesmo arquivo" +
                                       (mantido ? "; os dois foram levados" : "; ficou o primeiro")});
}

// The codes block 0 of each file defines, as the unified file writes them.
void UniaoCompleta::ConhecerCadastros() {
  for (const bool deB : {false, true}) {
    const ArvoreSped& arvore = deB ? B_ : A_;
    for (const std::uint32_t i : arvore.Topo('0')) {
      const No n{deB, i};
      const RegistroNaVersao& d = Descricao(n);
      if (d.define == Cadastro::Nenhum) continue;
      Preparar(n);
      if (d.campoDefinido >= campos_.size() || campos_[d.campoDefinido].empty()) continue;
      const std::string_view codigo = campos_[d.campoDefinido];
      ConjuntoChaves& definidos = definidos_[static_cast<std::size_t>(d.define)];
      if (!definidos.Contem(codigo)) definidos.Inserir(NaEntrada(n, codigo) ? codigo : textos_.Guardar(codigo));
    }
  }
}

// 0000: file A's first, over the period of both files and in the version it requires; every
// other is the same file's opening, written once.
void UniaoCompleta::ConhecerAbertura() {
  for (const bool deB : {false, true}) {
    const ArvoreSped& arvore = deB ? B_ : A_;
    for (std::uint32_t i = 0; i < arvore.size(); ++i) {
      if (arvore.Estado(i) != EstadoLinha::Estrutura || arvore.Descricao(i).tipo != "0000") continue;
      if (primeirasAberturas_[deB].data() == nullptr) primeirasAberturas_[deB] = arvore[i];
      else ++outrasAberturas_[deB];
    }
  }
  if (!primeirasAberturas_[0].data() && !primeirasAberturas_[1].data()) return;
  abertura_ = UnirAberturas(primeirasAberturas_[0], primeirasAberturas_[1], A_.leiaute().versao());
  // The informant's state: 0000's UF in every layout version.
  for (const bool deB : {false, true})
    totaisPorUfDosArquivos_[deB].UfDoInformante(Campo(primeirasAberturas_[deB], 9).value_or(""));
  totaisPorUfEscritos_.UfDoInformante(Campo(abertura_.linha, 9).value_or(""));
  versaoUnida_ = abertura_.versao;
  achados_.periodoIrregular = abertura_.aviso;
  if (versaoUnida_ != A_.leiaute().versao())
    achados_.versaoUnida = std::string(Campo(abertura_.linha, 2).value_or(""));
}

void UniaoCompleta::EscreverAbertura() {
  const bool ambos = primeirasAberturas_[0].data() && primeirasAberturas_[1].data();
  for (std::uint64_t k = 0; k < outrasAberturas_[0] + outrasAberturas_[1] + (ambos ? 1 : 0); ++k) contagem_.Repetida("0000");
  if (!primeirasAberturas_[0].data() && !primeirasAberturas_[1].data()) return;
  const AberturaUnida& unida = abertura_;
  const std::string_view escrita = primeirasAberturas_[0].data() ? primeirasAberturas_[0] : primeirasAberturas_[1];
  if (unida.linha == escrita) {
    saida_.Escrever(escrita, primeirasAberturas_[0].data() ? Fonte::A : Fonte::B);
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

// The children of several records that become one, file A's first, each type in the layout's order.
void UniaoCompleta::MesclarFilhos(std::span<const No> pais, bool noGrupo, ContextoDoGrupo* contexto) {
  std::vector<No> filhos;
  std::vector<std::uint32_t> deUm;
  for (const No pai : pais) {
    Arvore(pai).Filhos(pai.linha, deUm);
    for (const std::uint32_t j : deUm) filhos.push_back({pai.deB, j});
  }
  std::stable_sort(filhos.begin(), filhos.end(), [this](No a, No b) { return Registro(a) < Registro(b); });
  MesclarLista(filhos, noGrupo, contexto);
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

UniaoCompleta::Selecao UniaoCompleta::UmPorChave(std::span<const No> nos) {
  Selecao selecao;
  MapaChaves porChave;  // key -> position of the record kept in mantidos
  for (const No n : nos) {
    const TextoDaChave chave = ChaveDe(n);
    if (const std::uint32_t* mantido = porChave.Procurar(chave.texto)) {
      selecao.deixados.push_back({n, selecao.mantidos[*mantido]});
      continue;
    }
    porChave.Inserir(Guardar(chave), static_cast<std::uint32_t>(selecao.mantidos.size()));
    selecao.mantidos.push_back(n);
  }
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
}

void UniaoCompleta::Documentos(std::span<const No> nos) {
  const auto primeiroDeB = std::find_if(nos.begin(), nos.end(), [](No n) { return n.deB; });
  const std::span<const No> deA(nos.begin(), primeiroDeB);
  const std::span<const No> deB(primeiroDeB, nos.end());
  constexpr std::uint32_t kNenhum = UINT32_MAX;

  // File A's documents by identity (the first of each, and the first of each without an access
  // key, which any document of that identity meets) and by access key.
  MapaChaves chavesDeA, acessosDeA;
  std::vector<std::uint32_t> semAcesso(deA.size(), kNenhum);
  for (std::uint32_t p = 0; p < deA.size(); ++p) {
    const TextoDaChave chave = ChaveDe(deA[p]);
    const std::string_view acesso = ChaveDeAcesso(deA[p]);
    const auto achado = chavesDeA.Inserir(Guardar(chave), p);
    if (!achado.novo) AnotarChaveRepetida(deA[p], true);
    if (acesso.empty() && semAcesso[achado.valor] == kNenhum) semAcesso[achado.valor] = p;
    if (!acesso.empty()) acessosDeA.Inserir(acesso, p);
  }

  // File B's: those that are one of file A's, and which version of each is written.
  std::vector<std::uint32_t> substituto(deA.size(), kNenhum);  // file B's version written in file A's place
  std::vector<No> soDeB;
  MapaChaves chavesDeB;
  for (std::uint32_t q = 0; q < deB.size(); ++q) {
    const No n = deB[q];
    const TextoDaChave chave = ChaveDe(n);
    const std::string_view acesso = ChaveDeAcesso(n);
    std::uint32_t igual = kNenhum;
    if (const std::uint32_t* p = acesso.empty() ? nullptr : acessosDeA.Procurar(acesso)) igual = *p;
    if (igual == kNenhum) {
      if (const std::uint32_t* primeiro = chavesDeA.Procurar(chave.texto))
        igual = acesso.empty() ? *primeiro : semAcesso[*primeiro];
    }
    if (igual == kNenhum) {
      if (!chavesDeB.Inserir(Guardar(chave), 0).novo) AnotarChaveRepetida(n, true);
      soDeB.push_back(n);
      continue;
    }
    const bool canceladoEmB = SituacaoDeCancelamento(SituacaoDoDocumento(n));
    const bool canceladoEmA = SituacaoDeCancelamento(SituacaoDoDocumento(deA[igual]));
    if (canceladoEmB && !canceladoEmA && substituto[igual] == kNenhum) {
      substituto[igual] = q;
      AnotarReuniao(deA[igual], n, Origem::Morlanis, "versão cancelada, que prevalece sobre a regular");
    } else if (!SubarvoresIguais(substituto[igual] == kNenhum ? deA[igual] : deB[substituto[igual]], n)) {
      AnotarReuniao(deA[igual], n, Origem::Dovrela,
                    canceladoEmA && !canceladoEmB ? "versão cancelada, que prevalece sobre a regular"
                                                  : "as duas versões diferem");
      AnotarConflito(n);
    }
    if (substituto[igual] != q) Descartar(n);
  }

  for (std::uint32_t p = 0; p < deA.size(); ++p) {
    if (substituto[p] == kNenhum) {
      EscreverSubarvore(deA[p]);
    } else {
      Descartar(deA[p]);
      EscreverSubarvore(deB[substituto[p]]);
    }
  }
  for (const No n : soDeB) EscreverSubarvore(n);
}

std::string_view UniaoCompleta::ChaveDeAcesso(No n) {
  const std::size_t k = Resolver(n).identidade.chaveDeAcesso;
  if (k == 0) return {};
  Preparar(n);
  return k < campos_.size() ? campos_[k] : std::string_view();  // never an item code: a view into the input
}

std::string_view UniaoCompleta::SituacaoDoDocumento(No n) {
  const std::size_t k = Resolver(n).identidade.codSit;
  if (k == 0) return {};
  Preparar(n);
  return k < campos_.size() ? campos_[k] : std::string_view();
}

void UniaoCompleta::AnotarReuniao(No deA, No deB, Origem mantido, std::string_view motivo) {
  achados_.documentosReunidos.push_back({std::string(Tipo(deA)), ChaveComoEscrita(deA),
                                         deA.linha + std::uint64_t{1}, deB.linha + std::uint64_t{1}, mantido,
                                         std::string(motivo)});
}

// One record per key heading the children of all of them (an ECF printer's days from both files).
void UniaoCompleta::Consolidados(std::span<const No> nos) {
  MapaChaves porChave;
  std::vector<std::vector<No>> grupos;
  for (const No n : nos) {
    const TextoDaChave chave = ChaveDe(n);
    if (const std::uint32_t* grupo = porChave.Procurar(chave.texto)) {
      grupos[*grupo].push_back(n);
      continue;
    }
    porChave.Inserir(Guardar(chave), static_cast<std::uint32_t>(grupos.size()));
    grupos.push_back({n});
  }
  for (const std::vector<No>& grupo : grupos) {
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
      std::stable_sort(p.begin(), p.end(), [&](std::uint32_t x, std::uint32_t y) { return grupos[x].inicio < grupos[y].inicio; });
      for (std::size_t k = 1; k < p.size(); ++k) doCampo.disjuntos = doCampo.disjuntos && grupos[p[k - 1]].fim < grupos[p[k]].inicio;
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
      de = static_cast<std::size_t>(std::partition_point(p.begin(), p.end(), [&](std::uint32_t g) { return grupos[g].fim < inicio; }) - p.begin());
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
  std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) { return a.inicio < b.inicio; });
  std::vector<std::string_view> estados;  // of the groups written so far
  for (const Grupo& g : grupos) {
    emGrupoE100_ = Tipo(g.nos.front()) == "E100";
    emGrupoE200_ = Tipo(g.nos.front()) == "E200";
    emGrupoE300_ = Tipo(g.nos.front()) == "E300";
    grupoUf_ = g.chave;
    primeiroDaUf_ = std::find(estados.begin(), estados.end(), grupoUf_) == estados.end();
    if (primeiroDaUf_) estados.push_back(grupoUf_);
    grupoInicio_ = g.inicio;
    grupoFim_ = g.fim;
    grupoDtIni_ = g.dtIni;
    grupoDtFin_ = g.dtFin;
    primeiroGrupo_ = &g == &grupos.front();
    std::vector<std::pair<bool, std::uint32_t>> e500;  // the IPI apuração's group, if it is one
    if (Tipo(g.nos.front()) == "E500") for (const No n : g.nos) e500.emplace_back(n.deB, n.linha);
    ipi_.ComecarPeriodo(e500);
    struct Fim {
      bool &emGrupoE100, &emGrupoE200, &emGrupoE300;
      ~Fim() { emGrupoE100 = emGrupoE200 = emGrupoE300 = false; }
    } fim{emGrupoE100_, emGrupoE200_, emGrupoE300_};
    if (g.nos.size() == 1) {
      EscreverSubarvore(g.nos.front());
      continue;
    }
    ContextoDoGrupo contexto{g.dtIni, g.dtFin, regra.grupo == "UF" ? g.chave : std::string(), false};
    EscreverCombinado(g.nos, regra, contexto);
    if (!contexto.somado)
      achados_.gruposUnidos.push_back({std::string(Tipo(g.nos.front())), contexto.uf, contexto.dtIni, contexto.dtFin, false});
  }
}

// Records of one key as one line, their amounts added (E510's totals per CFOP and CST_IPI).
void UniaoCompleta::SomarPorChave(std::span<const No> nos) {
  MapaChaves porChave;
  std::vector<std::vector<No>> grupos;
  for (const No n : nos) {
    const TextoDaChave chave = ChaveDe(n);
    const auto achado = porChave.Inserir(Guardar(chave), static_cast<std::uint32_t>(grupos.size()));
    if (achado.novo) grupos.emplace_back();
    grupos[achado.valor].push_back(n);
  }
  Campos campos;
  for (const std::vector<No>& grupo : grupos) {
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
          throw Arvore(n).lista().ErroNaLinha(n.linha, d.tipo, "o campo " + std::string(d.nomes[k - 1]) + " (\"" +
                                                                 Citar(texto) + "\") não é um número, e a união precisa somá-lo ao do outro arquivo.");
        soma += *valor;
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
        throw arvore.lista().ErroNaLinha(j, tipo, "o campo " + std::string(campo) + " (\"" + Citar(texto) +
                                                      "\") não é um número, e a união precisa somá-lo ao do outro arquivo.");
      soma += *valor;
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
      if (entraNosTotais_[arvore.Registro(i)]) totaisDosArquivos_[deB].Somar(arvore.Descricao(i), arvore[i]);
      if (entraNosTotaisPorUf_[arvore.Registro(i)]) totaisPorUfDosArquivos_[deB].Somar(arvore.Descricao(i), arvore[i]);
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
  return sped::PeriodoParaLer(Campo(linha, 2).value_or(""), Campo(linha, 3).value_or(""));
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
TotaisDeApuracao<N> UniaoCompleta::DosArquivosPorUf(std::span<const No> nos, const std::string_view (&nomes)[N], Ler ler,
                                                    NoPeriodo noPeriodo) {
  TotaisDeApuracao<N> dosArquivos;
  for (const No n : nos) {
    const ArvoreSped& arvore = Arvore(n);
    const std::uint16_t pai = LeiauteDaVersao::Linha(Tipo(n) == "E210" ? "E200" : "E300");
    const std::string_view linhaPai = arvore[Pai(n, pai)];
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
          std::string(Tipo(n)) + " (" + std::string(uf) + ") do " + std::string(NomeProduto(arvore.origem())) + " (linha " +
          std::to_string(n.linha + 1) + ") " +
          sped::PeriodoParaLer(Campo(linhaPai, 3).value_or(""), Campo(linhaPai, 4).value_or("")) + ": " +
          std::string(nomes[t]) + " " + TextoDuasCasas(declarados->valores[t]) + ", e os documentos do arquivo dão " +
          TextoDuasCasas(proprios.valores[t]) + "; a diferença foi levada ao arquivo unificado.");
    }
  }
  return dosArquivos;
}

std::string UniaoCompleta::AjustarE210(std::span<const No> nos, std::string_view linha) {
  const auto NoPeriodo = [](const TotaisPorUfDosDocumentos& t, std::string_view uf, int inicio, int fim, bool primeiro) {
    return t.NoPeriodo(uf, inicio, fim, primeiro);
  };
  const TotaisE210 dosArquivos = DosArquivosPorUf(nos, kCamposDosDocumentosE210, LerTotaisE210, NoPeriodo);
  const TotaisE210 escritos = NoPeriodo(totaisPorUfEscritos_, grupoUf_, grupoInicio_, grupoFim_, primeiroDaUf_);
  return sped::AjustarE210(linha, Arvore(nos.front()).leiaute().versao(), dosArquivos, escritos);
}

std::string UniaoCompleta::AjustarE310(std::span<const No> nos, std::string_view linha) {
  const auto NoPeriodo = [](const TotaisPorUfDosDocumentos& t, std::string_view uf, int inicio, int fim, bool primeiro) {
    return t.DifalNoPeriodo(uf, inicio, fim, primeiro);
  };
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
  static constexpr std::string_view kDoE110[] = {"VL_ICMS_RECOLHER", "DEB_ESP"}, kDoE210[] = {"VL_ICMS_RECOL_ST", "DEB_ESP_ST"},
                                    kDoE310[] = {"VL_RECOL_DIFAL", "DEB_ESP_DIFAL", "VL_RECOL_FCP", "DEB_ESP_FCP"};
  using ListaDeCampos = std::span<const std::string_view>;
  const ListaDeCampos devidos = st ? ListaDeCampos(kDoE210) : difal ? ListaDeCampos(kDoE310) : ListaDeCampos(kDoE110);
  std::int64_t devido = 0;
  std::string nomes;
  for (const std::string_view campo : devidos) {
    const auto k = d.Campo(campo);
    const auto valor = k ? TextoParaMoeda(Campo(linha, *k).value_or("")) : std::nullopt;
    if (!valor) return;
    devido += *valor;
    nomes += (nomes.empty() ? "" : " + ") + std::string(campo);
  }
  // An obligation whose amount does not read is the validator's to refuse: nothing is compared.
  std::int64_t obrigacoes = 0;
  std::string linhas;
  const std::uint16_t obrigacao = LeiauteDaVersao::Linha(tipoObrigacao);
  for (const No n : nos) {
    const ArvoreSped& arvore = Arvore(n);
    for (std::uint32_t j = n.linha; j < arvore.Fim(n.linha); ++j) {
      if (arvore.Estado(j) != EstadoLinha::Registro || arvore.Registro(j) != obrigacao) continue;
      const auto k = arvore.Descricao(j).Campo("VL_OR");
      const auto valor = TextoParaMoeda(k ? Campo(arvore[j], *k).value_or("") : std::string_view());
      if (!valor) return;
      obrigacoes += *valor;
      linhas += (linhas.empty() ? "" : ", ") + std::string(NomeProduto(arvore.origem())) + " linha " + std::to_string(j + 1);
    }
  }
  if (obrigacoes == devido) return;
  const std::string tipo(d.tipo);
  achados_.obrigacoesDivergentes.push_back(
      std::string(tipoObrigacao) + (st || difal ? " (" + std::string(grupoUf_) + ")" : std::string()) + " " +
      sped::PeriodoParaLer(grupoDtIni_, grupoDtFin_) + ": as obrigações a recolher somam " + TextoDuasCasas(obrigacoes) +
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
    std::vector<No> filhos;
    std::vector<std::uint32_t> deUm;
    for (const No pai : nos) {
      Arvore(pai).Filhos(pai.linha, deUm);
      for (const std::uint32_t j : deUm) filhos.push_back({pai.deB, j});
    }
    std::stable_sort(filhos.begin(), filhos.end(), [this](No a, No b) { return Registro(a) < Registro(b); });
    // The children as the group writes them: those of one key once.
    std::vector<No> escritos;
    for (std::size_t inicio = 0; inicio < filhos.size();) {
      std::size_t fim = inicio + 1;
      while (fim < filhos.size() && Registro(filhos[fim]) == Registro(filhos[inicio])) ++fim;
      const std::span<const No> mesmos(filhos.data() + inicio, fim - inicio);
      if (Resolver(mesmos.front()).linhaInteira) {
        escritos.insert(escritos.end(), mesmos.begin(), mesmos.end());
      } else {
        const Selecao selecao = UmPorChave(mesmos);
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
  if (auto combinada = CombinarLinhasApuracao(vistas, Arvore(nos.front()).leiaute().versao(), dosFilhos, &falha)) {
    linha = std::move(*combinada);
    contexto.somado = true;
    achados_.gruposUnidos.push_back({std::string(tipo), contexto.uf, contexto.dtIni, contexto.dtFin, true});
  } else if (!falha.campo.empty()) {
    const No n = nos[falha.linha];
    throw Arvore(n).lista().ErroNaLinha(n.linha, tipo,
                                        "o campo " + std::string(falha.campo) + " (\"" + Citar(falha.valor) +
                                            "\") não é um número, e a união precisa somá-lo ao do outro arquivo.");
  }
  if ((tipo == "E110" && emGrupoE100_) || (tipo == "E210" && emGrupoE200_) || (tipo == "E310" && emGrupoE300_)) {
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

Relatorio UniaoCompleta::Executar() {
  ConhecerAbertura();
  ConhecerCadastros();
  SomarDocumentosDosArquivos();
  const std::string_view dtIni = !A_.DtIni().empty() ? A_.DtIni() : B_.DtIni();
  std::vector<No> nos;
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
    nos.clear();
    for (const std::uint32_t i : topoA) nos.push_back({false, i});
    for (const std::uint32_t i : topoB) nos.push_back({true, i});
    // Each file's records are in the layout's order already: a stable merge keeps file A's first.
    std::inplace_merge(nos.begin(), nos.begin() + static_cast<std::ptrdiff_t>(topoA.size()), nos.end(),
                       [this](No a, No b) { return Registro(a) < Registro(b); });
    MesclarLista(nos, false, nullptr);
    EscreverFechamento(saida_, std::string(1, bloco) + "990", inicio);
  }
  EscreverBloco9(saida_);

  Relatorio r;
  std::vector<std::string> recontados = {"9900", "9999"};
  for (const char bloco : kBlocosEmOrdem) {
    recontados.push_back(std::string(1, bloco) + "001");
    recontados.push_back(std::string(1, bloco) + "990");
  }
  const std::vector<std::string_view> vistas(recontados.begin(), recontados.end());
  r.registros = contagem_.Registros(
      [](std::string_view x, std::string_view y) {
        const int bx = OrdemDoBlocoSped(x), by = OrdemDoBlocoSped(y);
        return bx != by ? bx < by : x < y;
      },
      vistas,
      [this](const std::string& tipo) {
        for (const ArvoreSped* arvore : {&A_, &B_})
          if (const auto motivo = arvore->Motivos().find(tipo); motivo != arvore->Motivos().end()) return motivo->second;
        return std::string("linhas que a união não soube onde pôr");
      });
  r.linhas = contagem_.Linhas();
  for (const std::string_view tipo : kDocumentosSped) {
    if (const ContagemTipo* c = contagem_.Procurar(tipo)) {
      r.documentosA += c->deA;
      r.documentosB += c->deB;
    }
  }
  r.semTipoA = A_.SemTipo();
  r.semTipoB = B_.SemTipo();
  r.achados = std::move(achados_);
  Achados& achados = r.achados;
  achados.codigosMantidos = !achados.codigosIguais.empty();
  // The layout each file declares, and the dates of its documents.
  const auto Conhecer = [](const ArvoreSped& arvore, std::string& versao, std::string& primeira, std::string& ultima) {
    const std::uint16_t c100 = LeiauteDaVersao::Linha("C100"), c405 = LeiauteDaVersao::Linha("C405");
    for (std::uint32_t i = 0; i < arvore.size(); ++i) {
      if (arvore.Estado(i) == EstadoLinha::Registro && (arvore.Registro(i) == c100 || arvore.Registro(i) == c405))
        RegistrarDataDoDocumento(arvore[i], primeira, ultima);
      if (versao.empty() && arvore.Estado(i) == EstadoLinha::Estrutura && arvore.Descricao(i).tipo == "0000")
        versao = Campo(arvore[i], 2).value_or("");
    }
  };
  Conhecer(A_, achados.versaoA, achados.primeiraDataA, achados.ultimaDataA);
  Conhecer(B_, achados.versaoB, achados.primeiraDataB, achados.ultimaDataB);
  return r;
}

}  // namespace

Relatorio UnirSpedCompleto(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                           Andamento& andamento) {
  return UniaoCompleta(sArquivo_DV, sArquivo_MR, saida, andamento).Executar();
}

}  // namespace fentravo::sped
