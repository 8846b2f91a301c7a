#pragma once
// Runs fentravo-cli as a user would, in a given folder, and keeps what it printed.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "tests/common/pasta_temporaria.h"

namespace fentravo {

struct Execucao {
  int codigo = -1;
  std::string saida;  // standard output
  std::string erros;  // standard error
};

inline std::string Aspas(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

#ifdef _WIN32
// The words of a POSIX shell's command line: blanks separate them, '...' and "..." quote, a
// backslash outside quotes escapes the next character.
inline std::vector<std::string> PalavrasDoShell(const std::string& texto) {
  std::vector<std::string> palavras;
  std::string atual;
  bool temPalavra = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '\'' || c == '"') {
      const auto fim = std::min(texto.find(c, i + 1), texto.size());
      atual.append(texto, i + 1, fim - i - 1);
      i = fim;
      temPalavra = true;
    } else if (c == '\\' && i + 1 < texto.size()) {
      atual += texto[++i];
      temPalavra = true;
    } else if (c == ' ' || c == '\t') {
      if (temPalavra) palavras.push_back(atual);
      atual.clear();
      temPalavra = false;
    } else {
      atual += c;
      temPalavra = true;
    }
  }
  if (temPalavra) palavras.push_back(atual);
  return palavras;
}

// One argument quoted as the Windows command line splits it back.
inline std::string AspasWindows(const std::string& texto) {
  std::string r = "\"";
  std::size_t barras = 0;
  for (char c : texto) {
    if (c == '\\') {
      ++barras;
      continue;
    }
    r.append(c == '"' ? barras * 2 + 1 : barras, '\\');
    r += c;
    barras = 0;
  }
  r.append(barras * 2, '\\');
  return r + "\"";
}

// The console's CR LF, read back as the LF the program wrote.
inline std::string SemCRLF(std::string texto) {
  std::string r;
  for (std::size_t i = 0; i < texto.size(); ++i)
    if (!(texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')) r += texto[i];
  return r;
}
#endif

// argumentos: already quoted for a POSIX shell; on Windows they are quoted again for cmd.exe.
inline Execucao ExecutarCli(const std::filesystem::path& pasta, const std::string& argumentos) {
  const auto saida = pasta / ".stdout";
  const auto erros = pasta / ".stderr";
  Execucao e;
#ifdef _WIN32
  // cmd.exe changes the drive only with /d; the whole line in quotes keeps the inner ones.
  std::string comando = "cd /d " + AspasWindows(pasta.string()) + " && " + AspasWindows(FENTRAVO_CLI);
  for (const auto& palavra : PalavrasDoShell(argumentos)) comando += " " + AspasWindows(palavra);
  comando += " >" + AspasWindows(saida.string()) + " 2>" + AspasWindows(erros.string());
  // 9009 is cmd.exe's "not recognized" and -1 std::system's own failure to start it: under Wine,
  // with two tests starting programs at once, either now and then comes for a program that is
  // there. The program itself never ends with either.
  for (int tentativa = 0; tentativa < 3; ++tentativa) {
    e.codigo = std::system(("\"" + comando + "\"").c_str());
    if (e.codigo != 9009 && e.codigo != -1) break;
  }
  e.saida = SemCRLF(PastaTemporaria::Ler(saida));
  e.erros = SemCRLF(PastaTemporaria::Ler(erros));
#else
  const std::string comando = "cd " + Aspas(pasta.string()) + " && " + Aspas(FENTRAVO_CLI) + " " + argumentos + " >" +
                              Aspas(saida.string()) + " 2>" + Aspas(erros.string());
  const int estado = std::system(comando.c_str());
  e.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  e.saida = PastaTemporaria::Ler(saida);
  e.erros = PastaTemporaria::Ler(erros);
#endif
  std::filesystem::remove(saida);
  std::filesystem::remove(erros);
  return e;
}

// The same with each argument given apart, quoted here.
inline Execucao ExecutarCli(const std::filesystem::path& pasta, const std::vector<std::string>& argumentos) {
  std::string linha;
  for (const auto& argumento : argumentos) linha += (linha.empty() ? "" : " ") + Aspas(argumento);
  return ExecutarCli(pasta, linha);
}

}  // namespace fentravo
