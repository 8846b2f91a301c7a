// Each record's key in its file's layout version, and what the report notes of the keys: the
// conflicts, the repeats, the documents of both files made one.

#include "sped/uniao_completa/uniao_completa_interna.h"

namespace fentravo::sped::completa {

const ChaveResolvida& UniaoCompleta::Resolver(const RegistroNaVersao& registro) {
  return UmaVezPorProcesso(registro, [](const RegistroNaVersao& d) {
    ChaveResolvida chave;
    chave.identidade = ResolverIdentidade(d, Regras()[d.linha].chave);
    chave.linhaInteira = chave.identidade.campos.empty() && d.ocorrencia == Ocorrencia::VariosPorPai;
    return chave;
  });
}

// The key of record n, its fields joined by "|"; its line from field 2 when it has no key.
std::string_view UniaoCompleta::ChaveDe(No n) {
  const std::string_view linha = Preparar(n);
  const ChaveResolvida& c = Resolver(n);
  if (c.linhaInteira) {
    const std::size_t segundo = linha.find('|', 1);
    const std::string_view resto = segundo == std::string_view::npos ? std::string_view() : linha.substr(segundo + 1);
    chave_.assign(resto);
    return chave_;
  }
  chave_.clear();
  MontarIdentidade(c.identidade, campos_, n.deB ? participantesB_ : participantesA_, chave_);
  return chave_;
}

std::optional<std::string_view> UniaoCompleta::ChaveSemParticipante(No n) {
  Preparar(n);
  const ChaveResolvida& c = Resolver(n);
  if (c.linhaInteira) return std::nullopt;
  chave_.clear();
  if (!MontarIdentidade(c.identidade, campos_, n.deB ? participantesB_ : participantesA_, chave_, true))
    return std::nullopt;
  return chave_;
}

// The key's fields of record n as its file writes them (the identity compares some otherwise).
std::string UniaoCompleta::ChaveComoEscrita(No n) {
  const ChaveResolvida& c = Resolver(n);
  if (c.linhaInteira) return ChaveParaLer(ChaveDe(n));
  Preparar(n);
  std::string chave;
  for (const std::size_t k : c.identidade.campos) {
    if (k < campos_.size()) chave += campos_[k];
    chave += '|';
  }
  return ChaveParaLer(chave);
}

void UniaoCompleta::AnotarConflito(No n) {
  const std::string_view tipo = Tipo(n);
  auto conflito = std::find_if(achados_.conflitos.begin(), achados_.conflitos.end(),
                               [&](const Achados::Conflito& c) { return c.tipo == tipo; });
  if (conflito == achados_.conflitos.end()) {
    achados_.conflitos.push_back({std::string(tipo), 0, {}});
    conflito = achados_.conflitos.end() - 1;
  }
  // The key is made only for the few the report quotes: a file may repeat a record a million times.
  if (conflito->quantidade++ < Achados::Ocorrencias::kExemplos) conflito->chaves.push_back(ChaveComoEscrita(n));
}

void UniaoCompleta::AnotarChaveRepetida(No n, bool mantido) {
  achados_.chavesRepetidas.AnotarCom([&] {
    return Achados::Exemplo{Arvore(n).origem(), n.linha + std::uint64_t{1}, std::string(Tipo(n)),
                            "a chave \"" + ChaveComoEscrita(n) + "\" já veio antes no mesmo arquivo" +
                                (mantido ? "; os dois foram levados" : "; ficou o primeiro")};
  });
}

std::string_view UniaoCompleta::ChaveDeAcesso(No n) {
  const std::size_t k = Resolver(n).identidade.chaveDeAcesso;
  if (k == 0) return {};
  Preparar(n);
  return k < campos_.size() ? campos_[k] : std::string_view();
}

std::string_view UniaoCompleta::SituacaoDoDocumento(No n) {
  const std::size_t k = Resolver(n).identidade.codSit;
  if (k == 0) return {};
  Preparar(n);
  return k < campos_.size() ? campos_[k] : std::string_view();
}

void UniaoCompleta::AnotarReuniao(No deA, No deB, Origem mantido, std::string_view motivo) {
  achados_.documentosReunidos.push_back({std::string(Tipo(deA)), ChaveComoEscrita(deA), deA.linha + std::uint64_t{1},
                                         deB.linha + std::uint64_t{1}, mantido, std::string(motivo)});
}

}  // namespace fentravo::sped::completa
