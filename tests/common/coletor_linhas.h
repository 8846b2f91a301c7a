#pragma once
// The unified line list kept in memory, so that a test reads what a merge wrote line by line.

#include <string>
#include <string_view>
#include <vector>

#include "common/saida.h"

namespace fentravo {

class ColetorLinhas : public SaidaLinhas {
 public:
  void Escrever(std::string_view linha) override { linhas.emplace_back(linha); }
  std::vector<std::string> linhas;
};

}  // namespace fentravo
