#pragma once
// The unified file's 0000 and the layout version it declares. File A's 0000, its period made the
// union of both files' (earliest DT_INI, latest DT_FIN) and its COD_VER the version that period
// requires; lines of a file of another version whose record only lacks the fields that version
// added at the end get them, empty.

#include <cstddef>
#include <string>
#include <string_view>

namespace fentravo::sped {

struct AberturaUnida {
  std::string linha;
  int versao = 0;     // the version the line declares
  std::string aviso;  // the periods leave days out between them, or do not make one month (UTF-8)
};

// a and b are the files' 0000 lines (either may be empty: the file has none); versaoA is the
// version file A is read in, kept when the period does not give one.
AberturaUnida UnirAberturas(std::string_view a, std::string_view b, int versaoA);

// How many empty fields a line of a record in layout version deVersao gets to be read in
// paraVersao: the difference when the fields of the first are the first fields of the second,
// else 0.
std::size_t CamposAcrescentados(std::string_view tipo, int deVersao, int paraVersao);

}  // namespace fentravo::sped
