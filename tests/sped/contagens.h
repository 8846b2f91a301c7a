#pragma once
// Checks a unified SPED file against itself: every count it carries (block closings, the 9900
// lines, 9990 and 9999) must agree with the lines it holds. It knows nothing of the two inputs, so
// it serves the hand-worked expected files, the files the program writes and the merges of real
// files alike. Also the running of fentravo-cli that the end-to-end tests share.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>


namespace fentravo::teste {

// Field 1 of a line, the text between its first two pipes; empty when the line does not begin
// with a pipe or has no second one.
inline std::string_view TipoDaLinha(std::string_view linha) {
  if (linha.size() < 2 || linha[0] != '|') return {};
  const auto fim = linha.find('|', 1);
  if (fim == std::string_view::npos) return {};
  return linha.substr(1, fim - 1);
}

// The fields of "|f1|f2|...|fn|" as f1..fn; nullopt when the line does not end with a pipe.
inline std::optional<std::vector<std::string_view>> CamposDaLinha(std::string_view linha) {
  if (linha.size() < 2 || linha.front() != '|' || linha.back() != '|') return std::nullopt;
  std::vector<std::string_view> campos;
  std::size_t inicio = 1;
  while (inicio < linha.size()) {
    const auto fim = linha.find('|', inicio);
    campos.push_back(linha.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  return campos;
}

// A count as the file writes it: decimal digits, no sign, no leading zero.
inline std::optional<std::uint64_t> LerContagem(std::string_view texto) {
  if (texto.empty() || (texto.size() > 1 && texto[0] == '0')) return std::nullopt;
  std::uint64_t valor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return valor;
}

// Where a record type stands among the 9900 lines: blocks 0, B, C, D, E, G, H, K, 1, then any
// other first character, then 9; ascending by type within a block, except block 9, whose lines
// go 9001, 9990, 9999 and 9900 last.
inline std::tuple<int, int, std::string> OrdemDo9900(std::string_view tipo) {
  static constexpr std::string_view kBlocos = "0BCDEGHK1";
  const char bloco = tipo.empty() ? '\0' : tipo[0];
  if (bloco == '9') {
    int posicao = 1;
    if (tipo == "9001") posicao = 0;
    else if (tipo == "9990") posicao = 2;
    else if (tipo == "9999") posicao = 3;
    else if (tipo == "9900") posicao = 4;
    return {static_cast<int>(kBlocos.size()) + 1, posicao, std::string(tipo)};
  }
  const auto achado = kBlocos.find(bloco);
  const int ordem = achado == std::string_view::npos ? static_cast<int>(kBlocos.size()) : static_cast<int>(achado);
  return {ordem, 0, std::string(tipo)};
}

inline std::string DescreverLinha(const std::vector<std::string>& linhas, std::size_t i) {
  return "linha " + std::to_string(i + 1) + " \"" + linhas[i] + "\"";
}

// Every count of a unified SPED file against its lines, one EXPECT per disagreement, each naming
// the line at fault.
inline void VerificarContagens(const std::vector<std::string>& linhas) {
  ASSERT_FALSE(linhas.empty()) << "arquivo unificado vazio";

  std::map<std::string, std::uint64_t, std::less<>> quantidades;
  std::map<std::string, std::vector<std::size_t>, std::less<>> posicoes;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto tipo = TipoDaLinha(linhas[i]);
    EXPECT_FALSE(tipo.empty()) << DescreverLinha(linhas, i) << ": linha sem tipo de registro";
    EXPECT_TRUE(!linhas[i].empty() && linhas[i].back() == '|') << DescreverLinha(linhas, i) << ": não termina com |";
    if (tipo.empty()) continue;
    ++quantidades[std::string(tipo)];
    posicoes[std::string(tipo)].push_back(i);
  }

  // The one line of a type that must appear exactly once, or nullopt.
  auto Unica = [&](std::string_view tipo) -> std::optional<std::size_t> {
    const auto achado = posicoes.find(tipo);
    const std::size_t vezes = achado == posicoes.end() ? 0 : achado->second.size();
    EXPECT_EQ(vezes, 1u) << "o registro " << tipo << " aparece " << vezes << " vezes";
    if (vezes == 0) return std::nullopt;
    return achado->second.front();
  };
  // The count of a line "|TYPE|n|".
  auto ContagemDe = [&](std::size_t i) -> std::optional<std::uint64_t> {
    const auto campos = CamposDaLinha(linhas[i]);
    if (!campos || campos->size() != 2) {
      ADD_FAILURE() << DescreverLinha(linhas, i) << ": esperado |" << TipoDaLinha(linhas[i]) << "|n|";
      return std::nullopt;
    }
    const auto valor = LerContagem((*campos)[1]);
    if (!valor) ADD_FAILURE() << DescreverLinha(linhas, i) << ": contagem ilegível";
    return valor;
  };

  // Blocks in file order: each runs from its opening line (block 0: the first line of the file)
  // through its closing line. Records of another block inside one (a stretch of file B's ECF group
  // copies whatever it holds) are counted where they stand.
  // Blocks B and K are checked where the file has them.
  struct Bloco {
    char letra;
    const char* abertura;
    const char* fechamento;
    bool opcional;
  };
  static constexpr Bloco kBlocos[] = {
      {'0', nullptr, "0990", false}, {'B', "B001", "B990", true},  {'C', "C001", "C990", false},
      {'D', "D001", "D990", false},  {'E', "E001", "E990", false}, {'G', "G001", "G990", false},
      {'H', "H001", "H990", false},  {'K', "K001", "K990", true},  {'1', "1001", "1990", false}};
  std::size_t fimAnterior = 0;
  bool primeiro = true;
  for (const auto& bloco : kBlocos) {
    if (bloco.opcional && !posicoes.count(bloco.abertura) && !posicoes.count(bloco.fechamento)) continue;
    const auto abertura = bloco.abertura ? Unica(bloco.abertura) : std::optional<std::size_t>(0);
    const auto fechamento = Unica(bloco.fechamento);
    if (!abertura || !fechamento) continue;
    EXPECT_TRUE(primeiro || *abertura == fimAnterior + 1)
        << DescreverLinha(linhas, *abertura) << ": o bloco " << bloco.letra << " não segue o bloco anterior";
    EXPECT_LE(*abertura, *fechamento) << DescreverLinha(linhas, *fechamento) << ": fechamento antes da abertura";
    if (*abertura > *fechamento) continue;
    if (const auto contagem = ContagemDe(*fechamento)) {
      EXPECT_EQ(*contagem, *fechamento - *abertura + 1)
          << DescreverLinha(linhas, *fechamento) << ": o bloco tem " << (*fechamento - *abertura + 1) << " linhas";
    }
    fimAnterior = *fechamento;
    primeiro = false;
  }

  // Block 9: 9001, the 9900 lines one after another, 9990, and 9999 as the last line of the file.
  const auto i9001 = Unica("9001");
  const auto i9990 = Unica("9990");
  const auto i9999 = Unica("9999");
  if (i9001) {
    EXPECT_EQ(*i9001, fimAnterior + 1) << DescreverLinha(linhas, *i9001) << ": o bloco 9 não segue o bloco 1";
  }
  if (i9999) {
    EXPECT_EQ(*i9999, linhas.size() - 1) << DescreverLinha(linhas, *i9999) << ": não é a última linha";
    if (const auto contagem = ContagemDe(*i9999)) {
      EXPECT_EQ(*contagem, linhas.size())
          << DescreverLinha(linhas, *i9999) << ": o arquivo tem " << linhas.size() << " linhas";
    }
  }
  if (i9001 && i9999 && i9990 && *i9001 < *i9999) {
    EXPECT_EQ(*i9990 + 1, *i9999) << DescreverLinha(linhas, *i9990) << ": 9990 não vem logo antes de 9999";
    if (const auto contagem = ContagemDe(*i9990)) {
      EXPECT_EQ(*contagem, *i9999 - *i9001 + 1)
          << DescreverLinha(linhas, *i9990) << ": o bloco 9 tem " << (*i9999 - *i9001 + 1) << " linhas";
    }
  }

  // The 9900 lines: one per record type present, with its number of lines, in order.
  const auto achados9900 = posicoes.find("9900");
  const std::vector<std::size_t> linhas9900 = achados9900 == posicoes.end() ? std::vector<std::size_t>()
                                                                            : achados9900->second;
  std::map<std::string, std::size_t, std::less<>> declarados;
  std::optional<std::tuple<int, int, std::string>> ordemAnterior;
  for (std::size_t k = 0; k < linhas9900.size(); ++k) {
    const std::size_t i = linhas9900[k];
    if (i9001) {
      EXPECT_EQ(i, *i9001 + 1 + k) << DescreverLinha(linhas, i) << ": as linhas 9900 não são seguidas";
    }
    const auto campos = CamposDaLinha(linhas[i]);
    if (!campos || campos->size() != 3) {
      ADD_FAILURE() << DescreverLinha(linhas, i) << ": esperado |9900|TIPO|n|";
      continue;
    }
    const std::string tipo((*campos)[1]);
    const auto contagem = LerContagem((*campos)[2]);
    EXPECT_TRUE(contagem.has_value()) << DescreverLinha(linhas, i) << ": contagem ilegível";
    if (!declarados.emplace(tipo, i).second) {
      ADD_FAILURE() << DescreverLinha(linhas, i) << ": segunda linha 9900 do registro " << tipo;
      continue;
    }
    const auto presente = quantidades.find(tipo);
    if (presente == quantidades.end()) {
      ADD_FAILURE() << DescreverLinha(linhas, i) << ": o registro " << tipo << " não está no arquivo";
    } else if (contagem) {
      EXPECT_EQ(*contagem, presente->second)
          << DescreverLinha(linhas, i) << ": o arquivo tem " << presente->second << " linhas " << tipo;
    }
    const auto ordem = OrdemDo9900(tipo);
    if (ordemAnterior) {
      EXPECT_LT(*ordemAnterior, ordem) << DescreverLinha(linhas, i) << ": fora da ordem das linhas 9900";
    }
    ordemAnterior = ordem;
  }
  for (const auto& [tipo, quantidade] : quantidades)
    EXPECT_TRUE(declarados.count(tipo)) << "o registro " << tipo << " (" << quantidade << " linhas, a primeira na linha "
                                        << posicoes[tipo].front() + 1 << ") não tem linha 9900";
  if (const auto i = declarados.find("9900"); i != declarados.end()) {
    const auto campos = CamposDaLinha(linhas[i->second]);
    EXPECT_EQ(LerContagem((*campos)[2]), std::optional<std::uint64_t>(linhas9900.size()))
        << DescreverLinha(linhas, i->second) << ": há " << linhas9900.size() << " linhas 9900";
  }
}

// The lines of a unified file's bytes: every line, the last too, ends with CR LF, and no CR or LF
// stands anywhere else.
inline std::vector<std::string> LinhasDoArquivo(const std::string& bytes) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < bytes.size()) {
    const auto fim = bytes.find("\r\n", inicio);
    if (fim == std::string::npos) {
      ADD_FAILURE() << "a linha " << linhas.size() + 1 << " não termina com CR LF";
      linhas.push_back(bytes.substr(inicio));
      break;
    }
    linhas.push_back(bytes.substr(inicio, fim - inicio));
    EXPECT_EQ(linhas.back().find_first_of("\r\n"), std::string::npos) << "CR ou LF solto na linha " << linhas.size();
    inicio = fim + 2;
  }
  return linhas;
}

inline void VerificarContagensDoArquivo(const std::string& bytes) { VerificarContagens(LinhasDoArquivo(bytes)); }

}  // namespace fentravo::teste
