#pragma once
// The layout's structural rules checked on a whole SPED file, by the layout table alone: every
// record known to the declared version with that version's field count, the blocks in order and
// those the period requires present, each record under its parent, the children of a record in
// the table's order, a record that occurs once per parent once, no repeated key under a parent,
// every code a record uses defined in block 0. Block counts and block 9 are VerificarContagens's.
// Each problem is described without its line number, so that the problems of a unified file can be
// looked up among those of its inputs.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sped/arvore_sped.h"
#include "sped/leiaute.h"
#include "sped/linha_sped.h"

namespace fentravo::teste {

struct Problema {
  std::string regra;     // "campos", "versao", "desconhecido", "bloco", "hierarquia", "ordem", "ocorrencia", "chave", "codigo"
  std::string registro;  // the record type
  std::string detalhe;   // what is wrong, the same wherever the line stands
  std::size_t linha = 0; // 1-based, to find it

  auto Identidade() const { return std::tie(regra, registro, detalhe); }
  bool operator<(const Problema& outro) const { return Identidade() < outro.Identidade(); }
  std::string Texto() const {
    return "linha " + std::to_string(linha) + ", " + registro + " (" + regra + "): " + detalhe;
  }
};

inline std::vector<Problema> ProblemasEstruturais(const std::vector<std::string>& linhas) {
  using namespace sped;
  std::vector<Problema> problemas;
  if (linhas.empty()) return {{"bloco", "0000", "arquivo vazio", 0}};

  // The declared version, as COD_VER says; else the period's.
  std::string_view dtIni;
  int versao = kUltimaVersao;
  for (const std::string& linha : linhas) {
    if (TipoDoRegistro(linha) != "0000") continue;
    dtIni = Campo(linha, 4).value_or("");
    if (const auto v = VersaoDoCodigo(Campo(linha, 2).value_or(""))) versao = v->numero;
    else if (const auto p = VersaoDoPeriodo(dtIni)) versao = p->numero;
    break;
  }
  const LeiauteDaVersao leiaute(versao);
  const std::string nomeVersao = (versao < 10 ? "00" : "0") + std::to_string(versao);

  // Codes defined in block 0, by table.
  std::map<Cadastro, std::set<std::string, std::less<>>> definidos;
  for (const std::string& linha : linhas) {
    const std::uint16_t r = LeiauteDaVersao::Linha(TipoDoRegistro(linha));
    if (r == kSemRegistro || leiaute[r].define == Cadastro::Nenhum) continue;
    definidos[leiaute[r].define].insert(std::string(Campo(linha, leiaute[r].campoDefinido).value_or("")));
  }

  // An open record: its row, its level, and what it holds so far.
  struct Aberto {
    std::uint16_t registro;
    int nivel;
    std::uint16_t ultimoFilho = 0;
    std::map<std::uint16_t, int> vezes;
    std::set<std::pair<std::uint16_t, std::string>> chaves;
  };
  std::vector<Aberto> pilha;  // pilha[0]: the open block
  std::string blocos;         // the blocks opened, in order
  std::map<char, bool> comRegistros;
  char blocoAberto = 0;
  std::map<std::uint16_t, int> porArquivo;

  const auto Anotar = [&](std::string regra, std::string_view registro, std::string detalhe, std::size_t i) {
    problemas.push_back({std::move(regra), std::string(registro), std::move(detalhe), i + 1});
  };

  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const std::string& linha = linhas[i];
    if (!TemTipo(linha)) continue;
    const std::string_view tipo = TipoDoRegistro(linha);
    const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
    if (r == kSemRegistro) {
      Anotar("desconhecido", tipo, "registro fora do leiaute", i);
      continue;
    }
    const RegistroNaVersao& d = leiaute[r];
    if (!d.naVersao) {
      Anotar("versao", tipo, "fora do leiaute " + nomeVersao, i);
    } else if (ContarCampos(linha) != d.campos) {
      Anotar("campos", tipo,
             std::to_string(ContarCampos(linha)) + " campos, o leiaute " + nomeVersao + " pede " + std::to_string(d.campos), i);
    }

    if (d.nivel <= 1) {
      if (d.ocorrencia == Ocorrencia::UmPorArquivo && ++porArquivo[r] > 1) Anotar("ocorrencia", tipo, "mais de uma vez no arquivo", i);
      pilha.clear();
      if (tipo.substr(1) == "001") {
        if (!blocos.empty() && kBlocosEmOrdem.find(blocos.back()) >= kBlocosEmOrdem.find(d.bloco))
          Anotar("bloco", tipo, std::string("o bloco ") + d.bloco + " depois do bloco " + blocos.back(), i);
        blocos += d.bloco;
        blocoAberto = d.bloco;
        pilha.push_back({r, 1, 0, {}, {}});
        comRegistros[d.bloco] = false;
      } else if (tipo.substr(1) == "990") {
        blocoAberto = 0;
      }
      continue;
    }
    if (d.bloco != blocoAberto) {
      Anotar("bloco", tipo, std::string("fora do bloco ") + d.bloco, i);
      continue;
    }
    comRegistros[d.bloco] = true;
    while (pilha.size() > 1 && pilha.back().nivel >= d.nivel) pilha.pop_back();
    Aberto& pai = pilha.back();
    if (pai.nivel != d.nivel - 1 || (d.nivel > 2 && pai.registro != d.pai)) {
      Anotar("hierarquia", tipo, "sem o registro " + std::string(leiaute[d.pai].tipo) + " antes dele", i);
      continue;
    }
    const std::string nomePai(leiaute[pai.registro].tipo);
    if (r < pai.ultimoFilho)
      Anotar("ordem", tipo, "depois de " + std::string(leiaute[pai.ultimoFilho].tipo) + " sob " + nomePai, i);
    pai.ultimoFilho = std::max(pai.ultimoFilho, r);
    if (d.ocorrencia != Ocorrencia::VariosPorPai && ++pai.vezes[r] > 1)
      Anotar("ocorrencia", tipo, "mais de uma vez sob " + nomePai, i);
    if (!d.chave.empty()) {
      std::string chave;
      for (const std::size_t k : d.chave) chave += std::string(Campo(linha, k).value_or("")) + "|";
      if (!pai.chaves.emplace(r, chave).second) Anotar("chave", tipo, "chave repetida sob " + nomePai + ": " + chave, i);
    }
    for (const Referencia& referencia : d.referencias) {
      const std::string_view codigo = Campo(linha, referencia.campo).value_or("");
      if (!codigo.empty() && !definidos[referencia.cadastro].count(codigo))
        Anotar("codigo", tipo,
               std::string(d.nomes[referencia.campo - 1]) + " \"" + std::string(codigo) + "\" sem " +
                   std::string(TipoDoCadastro(referencia.cadastro)),
               i);
    }
    pilha.push_back({r, d.nivel, 0, {}, {}});
  }

  // The blocks the period requires, and each block's indicator against what it holds.
  for (const char bloco : kBlocosEmOrdem) {
    const bool presente = blocos.find(bloco) != std::string::npos;
    if (!presente && BlocoObrigatorio(bloco, dtIni)) Anotar("bloco", std::string(1, bloco) + "001", "bloco ausente", 0);
  }
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const std::string_view tipo = TipoDoRegistro(linhas[i]);
    if (tipo.size() != 4 || tipo.substr(1) != "001" || tipo == "9001") continue;
    const bool declaraDados = Campo(linhas[i], kCampoIndicadorDeMovimento) == std::optional<std::string_view>("0");
    const bool temDados = comRegistros[tipo[0]];
    if (declaraDados != temDados)
      Anotar("bloco", tipo, std::string("indicador de movimento ") + (declaraDados ? "0" : "1") + " em bloco " +
                                (temDados ? "com" : "sem") + " registros", i);
  }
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
