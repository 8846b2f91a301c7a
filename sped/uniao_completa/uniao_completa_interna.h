#pragma once
// The complete SPED merge's state while one merge runs, shared by the files of its jobs:
// uniao_completa.cpp walks both trees block by block and writes the frames and the report,
// linhas_preparadas.cpp prepares each line (item codes padded, codes checked against block 0),
// chaves_e_achados.cpp gives each record its key and notes what the report tells,
// estrategias.cpp applies each record type's rule (regras_uniao.h), and grupos_de_apuracao.cpp
// combines the groups of one period (E100, E200, E300...) with their amounts.

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/contagem.h"
#include "common/memoria.h"
#include "sped/comum/arvore_sped.h"
#include "sped/comum/codigos_item.h"
#include "sped/comum/escrita_sped.h"
#include "sped/comum/linha_sped.h"
#include "sped/comum/relatorio_sped.h"
#include "sped/leiaute/moeda.h"
#include "sped/uniao_completa/abertura_unida.h"
#include "sped/uniao_completa/identidade_documento.h"
#include "sped/uniao_completa/regras_uniao.h"
#include "sped/uniao_completa/totais_apuracao.h"
#include "sped/uniao_completa/totais_ipi.h"
#include "sped/uniao_completa/uniao_completa.h"

namespace fentravo::sped::completa {

// A scratch list kept from call to call gives its memory back once a large file made it long: it
// would otherwise hold that peak through the rest of the merge.
template <class T>
void DevolverSeLonga(std::vector<T>& lista) {
  constexpr std::size_t kBytesGuardados = std::size_t{64} << 10;
  if (lista.capacity() * sizeof(T) > kBytesGuardados) std::vector<T>().swap(lista);
}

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

// Field k of "|f1|f2|...|" replaced.
inline void TrocarCampo(std::string& linha, std::size_t k, std::string_view valor) {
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
inline std::string ChaveParaLer(std::string_view chave) {
  while (!chave.empty() && chave.back() == '|') chave.remove_suffix(1);
  constexpr std::size_t kMaximo = 60;
  if (chave.size() <= kMaximo) return Citar(chave);
  return Citar(chave.substr(0, kMaximo)) + "...";
}

// "de 01/01/2023 a 31/01/2023", as the report says a period.
std::string PeriodoParaLer(std::string_view dtIni, std::string_view dtFin);

// The period of a group and what the report says of it.
struct ContextoDoGrupo {
  std::string dtIni, dtFin, uf;
  bool somado = false;
};

// Both inputs read through once: their trees, which read their lines again by number.
struct Entradas {
  Entradas(LeitorLinhas a, LeitorLinhas b, Andamento* andamento);

  Contagem contagem;  // first: reading the inputs tallies them
  Achados achados;
  LinhasNumeradas linhasA, linhasB;
  ArvoreSped A, B;
};

class UniaoCompleta {
 public:
  UniaoCompleta(Entradas& entradas, SaidaLinhas& destino, Andamento& andamento)
      : contagem_(entradas.contagem),
        achados_(entradas.achados),
        A_(entradas.A),
        B_(entradas.B),
        andamento_(andamento),
        saida_(destino, contagem_, andamento),
        itens_(A_, achados_.codigosIguais),
        participantesA_(A_),
        participantesB_(B_),
        filhos_(16) {
    versaoUnida_ = A_.leiaute().versao();
    // Room for a long line at once: grown from the first line's size, the copy is allocated again
    // at each longer line.
    linha_.reserve(kLinhaLonga);
  }

  Relatorio Executar();

 private:
  const ArvoreSped& Arvore(No n) const { return n.deB ? B_ : A_; }
  const RegistroNaVersao& Descricao(No n) const { return Arvore(n).Descricao(n.linha); }
  std::uint16_t Registro(No n) const { return Arvore(n).Registro(n.linha); }
  std::string_view Tipo(No n) const { return Descricao(n).tipo; }

  // The last field the merge reads of a record type in one file: a line is split no further. The
  // same for every merge: made once per process.
  static std::size_t Limite(const RegistroNaVersao& registro);
  std::size_t Limite(No n) const { return Limite(Descricao(n)); }
  std::string_view Preparar(No n);
  std::string_view PrepararDeNovo(No n);
  std::size_t Acrescentados(No n, std::string_view linha);
  void ConferirCodigos(No n);
  void Escrever(No n);
  void EscreverSubarvore(No n, std::size_t profundidade = 0);
  void Descartar(No n);
  bool SubarvoresIguais(No mantido, No outro);

  // A record type's key, the same for every merge: made once per process.
  static const ChaveResolvida& Resolver(const RegistroNaVersao& registro);
  const ChaveResolvida& Resolver(No n) const { return Resolver(Descricao(n)); }
  // The key of record n; the view lasts until the next key is asked for.
  std::string_view ChaveDe(No n);
  // The key of a third-party document that names its participant, without it: what a cancelled,
  // denied or unused version of it has, whose COD_PART the guide leaves empty. Nothing for any other
  // record. The view lasts until the next key is asked for.
  std::optional<std::string_view> ChaveSemParticipante(No n);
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
  void FilhosDe(std::span<const No> pais, std::vector<No>& filhos);
  void MesclarTipo(std::span<const No> nos, bool noGrupo, ContextoDoGrupo* contexto);

  struct Selecao {
    std::vector<No> mantidos;
    std::vector<std::pair<No, No>> deixados;  // each with the record kept in its place
  };
  // The selection lasts until the next one is made.
  const Selecao& UmPorChave(std::span<const No> nos);
  void Executar(const Selecao& selecao);
  void Documentos(std::span<const No> nos);
  // The same given as each file's lines: a block's documents, millions in a large pair.
  void Documentos(std::span<const std::uint32_t> linhasA, std::span<const std::uint32_t> linhasB);
  // The records of level 2 of a block of both files, one type after another.
  void MesclarTopo(std::span<const std::uint32_t> topoA, std::span<const std::uint32_t> topoB);
  // The records grouped by key, each group in the order given, the groups by their first record.
  std::vector<std::vector<No>> GruposPorChave(std::span<const No> nos);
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

  Contagem& contagem_;
  Achados& achados_;
  ArvoreSped &A_, &B_;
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
  ApuracaoIpi ipi_{A_, B_, achados_};               // E510 and E520 from the documents written
  std::array<std::uint32_t, 2> primeiroE100_ = {};  // each file's earliest E100 line
  // The period group being written: the record whose amounts it takes from the documents (E110 in
  // an E100 group; empty outside such a group), its period, and whether it is the first.
  std::string_view apuracaoDoGrupo_;
  int grupoInicio_ = 0, grupoFim_ = 0;
  std::string_view grupoDtIni_, grupoDtFin_;
  bool primeiroGrupo_ = false;
  // The E200 (E300) group being written: its state, and whether it is the state's first period.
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
  // By row, -1 until asked; made only for a file in another version than the unified one's.
  std::array<std::vector<std::int16_t>, 2> acrescimos_;
  int versaoUnida_ = 0;
  // Each file's first 0000, how many more each has, and the unified file's.
  std::array<std::optional<std::string>, 2> primeirasAberturas_;
  std::array<std::uint64_t, 2> outrasAberturas_ = {};
  AberturaUnida abertura_;
  std::array<TextosNumerados, 10> definidos_;    // codes block 0 defines, by Cadastro; participants' apart
  std::array<TextosNumerados, 10> semCadastro_;  // codes used and defined nowhere, reported once each
  std::array<std::string, 10> ultimoDefinido_;

  static constexpr std::size_t kLinhaLonga = 512;
  // Scratch of the line in hand: a copy of it (the input's view lasts only until its file is read
  // again), its fields, the padded codes and the line rebuilt with them.
  std::string linha_;
  std::optional<No> preparado_;  // the line in hand, prepared once however often it is asked for
  std::string_view preparada_;
  Campos campos_;
  std::vector<std::string> preenchidos_ = std::vector<std::string>(4);
  std::string reconstruida_;
  std::string chave_;
  std::string linhaComparada_;  // SubarvoresIguais' copy of the other record's line
  std::vector<std::vector<std::uint32_t>> filhos_;  // children lists, one per depth of the walk
  // UmPorChave's, made again for each record type and parent (the keys emptied once numbered):
  // writing the records selected never selects others, so that one of each serves every call.
  Selecao selecao_;
  TextosNumerados chavesDaSelecao_;
  // Scratch of calls that never run inside one another: the records of a block's types, a type's
  // documents by file, a document's identity and access key, and what Documentos keeps by document.
  std::vector<No> nosDoTopo_;
  std::array<std::vector<std::uint32_t>, 2> linhasDosDocumentos_;
  std::string chaveDoDocumento_, acessoDoDocumento_, chaveSemParticipante_;
  std::vector<std::uint32_t> semAcesso_, substituto_, soDeB_;
  std::vector<std::uint32_t> filhosDeUm_;                // FilhosDe's, one parent's children
  std::vector<No> filhosSomados_, escritosSomados_;       // EscreverCombinado's, before it merges children
  std::vector<std::vector<No>> filhosPorNivel_;           // MesclarFilhos', by depth
  std::size_t nivelDosFilhos_ = 0;
};

}  // namespace fentravo::sped::completa
