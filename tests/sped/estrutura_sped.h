#pragma once
// The product's structural check (sped/leiaute/verificacao_estrutura.h) over a whole file's lines, every
// problem listed, and the problems of a unified file that its inputs do not have already.

#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sped/leiaute/verificacao_estrutura.h"

namespace fentravo::teste {

struct Problema {
  std::string regra;  // "campos", "versao", "desconhecido", "bloco", "hierarquia", "ordem", "ocorrencia", "chave", "codigo"
  std::string registro;   // the record type
  std::string detalhe;    // what is wrong, the same wherever the line stands
  std::size_t linha = 0;  // 1-based, to find it

  auto Identidade() const { return std::tie(regra, registro, detalhe); }
  bool operator<(const Problema& outro) const { return Identidade() < outro.Identidade(); }
  std::string Texto() const {
    return "linha " + std::to_string(linha) + ", " + registro + " (" + regra + "): " + detalhe;
  }
};

// The whole check over a file's lines.
inline sped::EstruturaDoArquivo VerificarEstrutura(const std::vector<std::string_view>& linhas,
                                                   std::size_t limite = sped::VerificacaoEstrutura::kLimitePadrao) {
  sped::VerificacaoEstrutura verificacao(limite);
  for (const std::string_view linha : linhas) verificacao.Linha(linha);
  return verificacao.Concluir();
}

inline std::vector<Problema> ProblemasEstruturais(const std::vector<std::string>& linhas) {
  std::vector<std::string_view> vistas(linhas.begin(), linhas.end());
  std::vector<Problema> problemas;
  for (auto& p : VerificarEstrutura(vistas, std::numeric_limits<std::size_t>::max()).problemas)
    problemas.push_back({std::move(p.regra), std::move(p.registro), std::move(p.mensagem), p.linha});
  return problemas;
}

// The problems of a unified file that neither input has.
inline std::vector<Problema> ProblemasNovos(const std::vector<Problema>& unificado, const std::vector<Problema>& a,
                                            const std::vector<Problema>& b) {
  std::set<std::tuple<std::string, std::string, std::string>> conhecidos;
  for (const auto* lista : {&a, &b})
    for (const Problema& p : *lista) conhecidos.insert(p.Identidade());
  std::vector<Problema> novos;
  for (const Problema& p : unificado)
    if (!conhecidos.count(p.Identidade())) novos.push_back(p);
  return novos;
}

}  // namespace fentravo::teste
