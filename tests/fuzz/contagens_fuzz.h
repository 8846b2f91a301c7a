#pragma once
// The counts of a unified file against its lines, as plain checks that name the first disagreement
// (the GoogleTest checkers of the merge tests cannot run inside a fuzzing process). Written for any
// input, garbage included: only what the merge promises whatever it reads is checked.

#include <charconv>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lista_linhas.h"
#include "common/relatorio.h"
#include "sintegra/leiaute_sintegra.h"
#include "sintegra/mesclagem_sintegra.h"

namespace fentravo::fuzz {

// Field 1 of a SPED line: the text between its first pipe and the next (or the end); empty when the
// line has no pipe or nothing after it. This is the record type by which the merge counts.
inline std::string_view Campo1(std::string_view linha) {
  const std::size_t primeiro = linha.find('|');
  if (primeiro == std::string_view::npos || primeiro + 1 >= linha.size()) return {};
  const std::size_t segundo = linha.find('|', primeiro + 1);
  return linha.substr(primeiro + 1, segundo == std::string_view::npos ? std::string_view::npos : segundo - primeiro - 1);
}

// Decimal digits without a sign, separator or leading zero.
inline std::optional<std::uint64_t> Contagem(std::string_view texto) {
  if (texto.empty() || (texto.size() > 1 && texto[0] == '0')) return std::nullopt;
  std::uint64_t valor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return valor;
}

// "|TIPO|n|" with its count, or nothing.
inline std::optional<std::uint64_t> ContagemDaLinha(std::string_view linha, std::string_view tipo) {
  const std::string inicio = "|" + std::string(tipo) + "|";
  if (!linha.starts_with(inicio) || !linha.ends_with("|") || linha.size() <= inicio.size()) return std::nullopt;
  return Contagem(linha.substr(inicio.size(), linha.size() - inicio.size() - 1));
}

// Block G is asked for from January 2011 on: a unified file whose 0000 reads a period that begins
// earlier may go without it.
inline bool PeriodoAntesDoBlocoG(std::string_view linha0000) {
  std::size_t inicio = 0;
  for (int k = 0; k < 4; ++k) {  // |0000|COD_VER|COD_FIN|DT_INI|, DT_INI as ddmmaaaa
    inicio = linha0000.find('|', inicio);
    if (inicio == std::string_view::npos) return false;
    ++inicio;
  }
  const std::string_view dtIni = linha0000.substr(inicio, linha0000.find('|', inicio) - inicio);
  unsigned ano = 0;
  if (dtIni.size() != 8 || std::from_chars(dtIni.data() + 4, dtIni.data() + 8, ano).ptr != dtIni.data() + 8) return false;
  return ano < 2011;
}

// A unified SPED file: blocks 0, (B), C, D, E, G, H, (K) and 1 one after the other, each closing line counting
// its block; block 9 with one 9900 line per record type present, holding the number of lines of
// that type; 9990 and 9999 last. Empty when all agree, otherwise the first disagreement. Linhas:
// the lines by index (std::string or std::string_view).
template <class Linhas>
std::string ProblemaSped(const Linhas& linhas) {
  const std::size_t n = linhas.size();
  if (n == 0) return "arquivo unificado vazio";
  auto Linha = [&](std::size_t i) {
    return "linha " + std::to_string(i + 1) + " \"" + std::string(std::string_view(linhas[i]).substr(0, 80)) + "\"";
  };

  // Each block opens on the line after the previous closing (block 0 on the first line) and closes
  // on the first line from there that passes the record-type test of its closing type. Lines copied
  // from an input may be of any type, and "|C990" without its pipe is no C990 record.
  // Blocks B and K are there when the period asks for them (the complete merge writes them), G
  // unless the period is older than the block.
  const bool semBlocoG = PeriodoAntesDoBlocoG(linhas[0]);
  static constexpr struct {
    const char* abertura;
    const char* fechamento;
    bool opcional;
  } kBlocos[] = {{nullptr, "0990", false}, {"B001", "B990", true},  {"C001", "C990", false},
                 {"D001", "D990", false},  {"E001", "E990", false}, {"G001", "G990", false},
                 {"H001", "H990", false},  {"K001", "K990", true},  {"1001", "1990", false}};
  std::size_t inicio = 0;
  for (const auto& bloco : kBlocos) {
    const bool opcional = bloco.opcional || (semBlocoG && bloco.fechamento == std::string_view("G990"));
    if (opcional && (inicio >= n || Campo1(linhas[inicio]) != bloco.abertura)) continue;
    if (inicio >= n) return std::string("o arquivo acaba antes do bloco de ") + bloco.fechamento;
    if (bloco.abertura && Campo1(linhas[inicio]) != bloco.abertura)
      return Linha(inicio) + ": esperada a abertura " + bloco.abertura;
    std::size_t fim = inicio;
    const std::string teste = "|" + std::string(bloco.fechamento) + "|";
    while (fim < n && !linhas[fim].starts_with(teste)) ++fim;
    if (fim == n) return std::string("não há a linha ") + bloco.fechamento;
    const auto contagem = ContagemDaLinha(linhas[fim], bloco.fechamento);
    if (!contagem) return Linha(fim) + ": contagem ilegível";
    if (*contagem != fim - inicio + 1)
      return Linha(fim) + ": o bloco tem " + std::to_string(fim - inicio + 1) + " linhas";
    inicio = fim + 1;
  }

  // Block 9.
  const std::size_t i9001 = inicio;
  if (i9001 + 2 >= n || linhas[i9001] != "|9001|0|") return "o bloco 9 não começa com |9001|0| após o bloco 1";
  const auto total = ContagemDaLinha(linhas[n - 1], "9999");
  if (!total || *total != n) return Linha(n - 1) + ": a última linha não é |9999|" + std::to_string(n) + "|";
  const auto bloco9 = ContagemDaLinha(linhas[n - 2], "9990");
  if (!bloco9 || *bloco9 != n - i9001) return Linha(n - 2) + ": esperado |9990|" + std::to_string(n - i9001) + "|";

  // Keyed by views into the lines; a file's lines come in runs of one type, so a run costs one lookup.
  // The nodes come from a buffer on the stack: a few dozen types are no allocation each.
  std::byte nos[16384];
  std::pmr::monotonic_buffer_resource memoria(nos, sizeof nos);
  std::pmr::map<std::string_view, std::uint64_t> presentes(&memoria);
  std::string_view tipoAnterior;
  std::uint64_t* quantidadeAnterior = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view tipo = Campo1(linhas[i]);
    if (!quantidadeAnterior || tipo != tipoAnterior) {
      quantidadeAnterior = &presentes[tipo];
      tipoAnterior = tipo;
    }
    ++*quantidadeAnterior;
  }
  std::pmr::map<std::string_view, std::uint64_t> declarados(&memoria);
  for (std::size_t i = i9001 + 1; i < n - 2; ++i) {
    const std::string_view linha = linhas[i];
    if (!linha.starts_with("|9900|") || !linha.ends_with("|")) return Linha(i) + ": esperado |9900|TIPO|n|";
    const std::string_view resto = linha.substr(6, linha.size() - 7);
    const std::size_t pipe = resto.rfind('|');
    if (pipe == std::string_view::npos) return Linha(i) + ": esperado |9900|TIPO|n|";
    const std::string_view tipo = resto.substr(0, pipe);
    const auto contagem = Contagem(resto.substr(pipe + 1));
    if (!contagem) return Linha(i) + ": contagem ilegível";
    if (!declarados.emplace(tipo, *contagem).second)
      return Linha(i) + ": segunda linha 9900 do registro " + std::string(tipo);
  }
  for (const auto& [tipo, quantidade] : presentes) {
    const auto achado = declarados.find(tipo);
    if (achado == declarados.end())
      return "o registro \"" + std::string(tipo) + "\" (" + std::to_string(quantidade) + " linhas) não tem linha 9900";
    if (achado->second != quantidade)
      return "a linha 9900 do registro \"" + std::string(tipo) + "\" diz " + std::to_string(achado->second) +
             " e o arquivo tem " + std::to_string(quantidade);
  }
  if (declarados.size() != presentes.size()) return "há linha 9900 de um registro que não está no arquivo";
  return {};
}

// A unified SINTEGRA file: every line a record of a type the merge carries, records 10 and 11 only
// at the top, and last a record 90 whose prefix is columns 1-30 of file A's first record 90 and
// whose pairs count the lines of each type, and every line of the file in its "99" pair, each as the
// last eight digits of the count.
inline std::string ProblemaSintegra(const std::vector<std::string>& linhas, const ListaLinhas& a) {
  const std::size_t n = linhas.size();
  if (n == 0) return "arquivo unificado vazio";
  static constexpr const char* kTipos[] = {"50", "53", "54", "60", "61", "70", "74", "75", "99"};
  std::uint64_t contagens[9] = {};
  bool noTopo = true;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const std::string_view linha = linhas[i];
    const std::string_view tipo = linha.substr(0, 2);
    if (tipo == "10" || tipo == "11") {
      if (!noTopo) return "linha " + std::to_string(i + 1) + ": registro " + std::string(tipo) + " fora do topo";
      continue;
    }
    noTopo = false;
    if (tipo == "60" && (linha.size() < 3 || std::string_view("MADIR").find(linha[2]) == std::string_view::npos))
      return "linha " + std::to_string(i + 1) + ": registro 60 de um subtipo que a união não leva";
    std::size_t k = 0;
    while (k < 8 && tipo != kTipos[k]) ++k;
    if (k == 8) return "linha " + std::to_string(i + 1) + ": registro de um tipo que a união não leva";
    ++contagens[k];
  }
  contagens[8] = n;

  std::string_view prefixo;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].starts_with("90")) {
      prefixo = a[i].substr(0, 30);
      break;
    }
  const std::string_view r90 = linhas[n - 1];
  constexpr std::size_t kCauda = 9 * 10 + 6;
  if (r90.size() != prefixo.size() + kCauda) return "o registro 90 não tem o tamanho do prefixo mais 96 colunas";
  if (r90.substr(0, prefixo.size()) != prefixo) return "o registro 90 não começa com o prefixo do registro 90 de A";
  for (std::size_t k = 0; k < 9; ++k) {
    const std::string_view par = r90.substr(prefixo.size() + 10 * k, 10);
    std::string esperado = std::to_string(contagens[k] % 100000000u);
    esperado.insert(0, 8 - esperado.size(), '0');
    if (par != std::string(kTipos[k]) + esperado)
      return "o par \"" + std::string(par) + "\" do registro 90 devia ser " + kTipos[k] + esperado;
  }
  if (r90.substr(r90.size() - 6) != "     1") return "o registro 90 não termina com cinco brancos e \"1\"";
  return {};
}

// The complete SINTEGRA merge's unified file: only record types of the layout, in its order (10 and
// 11 first), then as many records 90 as its pairs need, nine to a line: each line file A's prefix
// (columns 1-30 of its first record 90), its pairs, blanks and the number of records 90 in column
// 126; one pair per type written, in the layout's order, counting its lines, and "99" last counting
// every line of the file, the records 90 included.
inline std::string ProblemaSintegraCompleto(const std::vector<std::string>& linhas, const ListaLinhas& a) {
  using sintegra::RegistrosSintegra;
  const std::size_t n = linhas.size();
  std::size_t registros90 = 0;
  while (registros90 < n && linhas[n - 1 - registros90].starts_with("90")) ++registros90;
  if (registros90 == 0) return "o arquivo unificado não termina com o registro 90";

  std::map<std::size_t, std::uint64_t> porRegistro;  // lines of each place in the table
  std::size_t grupoAnterior = 0;
  for (std::size_t i = 0; i + registros90 < n; ++i) {
    const int r = sintegra::ProcurarRegistroSintegra(sintegra::TipoParaRelatorio(linhas[i]));
    if (r < 0) return "linha " + std::to_string(i + 1) + ": registro de um tipo que o leiaute não tem";
    const std::size_t grupo = RegistrosSintegra()[static_cast<std::size_t>(r)].grupo;
    if (grupo < grupoAnterior) return "linha " + std::to_string(i + 1) + ": registro fora da ordem do leiaute";
    grupoAnterior = grupo;
    ++porRegistro[static_cast<std::size_t>(r)];
  }
  std::vector<std::string> esperados;
  for (const auto& [r, quantidade] : porRegistro) {
    const std::string_view tipo = RegistrosSintegra()[r].totalizado;
    if (tipo.empty()) continue;
    if (!esperados.empty() && esperados.back().starts_with(tipo)) {
      const std::uint64_t antes = std::stoull(esperados.back().substr(2));
      esperados.back().resize(2);
      esperados.back() += std::to_string(antes + quantidade);
    } else {
      esperados.push_back(std::string(tipo) + std::to_string(quantidade));
    }
  }
  esperados.push_back("99" + std::to_string(n));
  for (std::string& par : esperados) par.insert(2, 10 - par.size(), '0');

  std::string_view prefixo;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].starts_with("90")) {
      prefixo = a[i].substr(0, 30);
      break;
    }
  std::vector<std::string> pares;
  for (std::size_t k = n - registros90; k < n; ++k) {
    const std::string_view r90 = linhas[k];
    if (r90.size() != prefixo.size() + 96) return "um registro 90 não tem o tamanho do prefixo mais 96 colunas";
    if (r90.substr(0, prefixo.size()) != prefixo) return "um registro 90 não começa com o prefixo do registro 90 de A";
    if (r90.back() != static_cast<char>('0' + registros90)) return "a coluna 126 do registro 90 não diz quantos são";
    bool brancos = false;
    for (std::size_t p = 0; p < 9; ++p) {
      const std::string_view par = r90.substr(prefixo.size() + 10 * p, 10);
      if (par == std::string_view("          ")) {
        brancos = true;
      } else if (brancos) {
        return "um par do registro 90 depois de brancos";
      } else {
        pares.emplace_back(par);
      }
    }
    if (r90.substr(prefixo.size() + 90, 5) != "     ") return "um registro 90 sem os cinco brancos antes da coluna 126";
  }
  if (pares != esperados) {
    std::string texto;
    for (const std::string& par : esperados) texto += " " + par;
    std::string obtidos;
    for (const std::string& par : pares) obtidos += " " + par;
    return "os pares do registro 90 são" + obtidos + " e deviam ser" + texto;
  }
  if (pares.size() > registros90 * 9 || pares.size() <= (registros90 - 1) * 9)
    return "registros 90 a mais ou a menos para os pares";
  return {};
}

// The report accounts for every input line of every type.
inline std::string ProblemaRelatorio(const Relatorio& relatorio) {
  for (const LinhaRelatorio& l : relatorio.registros)
    if (l.a + l.b != l.deA + l.deB + l.repetidos + static_cast<std::uint64_t>(l.naoUnidos) + l.recontados || l.naoUnidos < 0)
      return "o relatório não conta todas as linhas do registro " + l.tipo;
  return {};
}

}  // namespace fentravo::fuzz
