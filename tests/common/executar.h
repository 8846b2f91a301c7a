#pragma once
// Runs fentravo-cli as a user would, in a given folder, and keeps what it printed.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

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

// argumentos: already quoted for the shell.
inline Execucao ExecutarCli(const std::filesystem::path& pasta, const std::string& argumentos) {
  const auto saida = pasta / ".stdout";
  const auto erros = pasta / ".stderr";
  const std::string comando = "cd " + Aspas(pasta.string()) + " && " + Aspas(FENTRAVO_CLI) + " " + argumentos +
                              " >" + Aspas(saida.string()) + " 2>" + Aspas(erros.string());
  Execucao e;
  const int estado = std::system(comando.c_str());
  e.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  e.saida = PastaTemporaria::Ler(saida);
  e.erros = PastaTemporaria::Ler(erros);
  std::filesystem::remove(saida);
  std::filesystem::remove(erros);
  return e;
}

}  // namespace fentravo
