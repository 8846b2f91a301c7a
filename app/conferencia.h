#pragma once
// The checks a request passes before anything is written: the output must not be one of the
// inputs, and the two inputs must look like the two halves of one company's month, in their boxes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/uniao.h"

namespace fentravo {

// The output would replace an input (the same file by any path that reaches it). Never overridden.
std::optional<ErroFentravo> SaidaEhEntrada(const Pedido& pedido);

// What the pair's first lines (record 0000 or record 10) and the files' bytes say against it: the
// same file twice or identical contents, another company, another month, periods that are not one
// month together. Every finding, in that order.
std::vector<ErroFentravo> ConferirPar(const Pedido& pedido, std::string_view primeiraA, std::string_view primeiraB);

// The files swapped: every dated document of file A (SPED: C100, C405, D100; SINTEGRA: records 50
// and 60M) later than every dated document of file B, from each file's first and last dates of
// documents (AAAAMMDD; empty when it has none) as the merges note them while they read their inputs.
struct DatasDoArquivo {
  std::string caminho;
  std::string primeira, ultima;
};
std::optional<ErroFentravo> ConferirTroca(const DatasDoArquivo& a, const DatasDoArquivo& b);

// Why a file does not begin like the chosen format, and what to do: the message names the box
// (Dovrela or Morlanis) and the file, and tells the other format, a zip, a PDF or another binary
// file apart from a text that is no such file. primeira is the file's first line.
std::string RecusaDaAssinatura(Formato formato, Origem origem, const std::string& caminho, std::string_view primeira);

// The refusal of a pair: one finding's sentence as it is; several listed, one paragraph each.
std::vector<std::string> MensagemDosAchados(const std::vector<ErroFentravo>& achados);

}  // namespace fentravo
