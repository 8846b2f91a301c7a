#pragma once
// The SINTEGRA record line: fixed columns numbered from 1. A character is a byte, so a column range
// is a byte range, clipped where the line ends: reading a range never fails on a short line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <vector>

namespace fentravo::sintegra {

// The width of a well-formed record; rebuilt lines are cut after it.
inline constexpr std::size_t kColunasRegistro = 126;

// Columns iInicio to iInicio+iQuantidade-1, or the part of them the line has (empty when the line
// ends before iInicio).
std::string_view Colunas(std::string_view sLinha, std::size_t iInicio, std::size_t iQuantidade);

// The record types the merge's stages select. A type is tested on the line's first columns, exactly
// and case-sensitively: "61R..." is 61R and never 61; "60" alone, "60r" or " 54" are none of them.
enum class TipoRegistro : std::uint8_t {
  Outro,
  Vazia,
  R10,
  R11,
  R50,
  R53,
  R54,
  R60M,
  R60A,
  R60D,
  R60I,
  R60R,
  R61,
  R61R,
  R70,
  R74,
  R75,
  R90
};
TipoRegistro ClassificarRegistro(std::string_view sLinha);

// A line of file A with its 14-column product code at iColuna rebuilt, appended to sDestino: "0"
// and the code's first 13 characters take the field, so its 14th character is lost; every other
// column keeps its place and nothing after column 126 is kept.
void ReconstruirCodigo(std::string_view sLinha, std::size_t iColuna, std::string& sDestino);

// The same for an item line 54 of file A, with its one exception: an item with no product code
// (14 blanks) keeps its field and is only cut after column 126.
void ReconstruirRegistro54(std::string_view sLinha, std::string& sDestino);

// That exception for the code at any column.
void ReconstruirCodigoOuBranco(std::string_view sLinha, std::size_t iColuna, std::string& sDestino);

// Lines written per record type, as record 90 reports them: iCont60 covers 60M, 60A, 60D, 60I and
// 60R; iCont61 covers 61 and 61R.
struct ContadoresSintegra {
  std::uint64_t iCont50 = 0;
  std::uint64_t iCont53 = 0;
  std::uint64_t iCont54 = 0;
  std::uint64_t iCont60 = 0;
  std::uint64_t iCont61 = 0;
  std::uint64_t iCont70 = 0;
  std::uint64_t iCont74 = 0;
  std::uint64_t iCont75 = 0;
};

// The totals record 90: the prefix (columns 1-30 of file A's record 90, or what it has of them),
// the nine type and count pairs, zeros included, five blanks and "1". A prefix shorter than 30
// columns moves everything after it to the left.
std::string MontarRegistro90(std::string_view sPrefixo, const ContadoresSintegra& contadores, std::uint64_t iCont99);

// A record type and the lines of it that record 90 counts.
struct TotalRegistro {
  std::string_view tipo;
  std::uint64_t quantidade = 0;
};

// A line of record 90 holds nine pairs: 30 columns of prefix, nine of ten, five blanks and column 126.
inline constexpr std::size_t kParesPorRegistro90 = 9;

// Records 90 for any number of pairs, nine to a line in the given order: each line is the prefix,
// its pairs, blanks up to five past the ninth pair's place, and the number of lines in column 126.
std::vector<std::string> MontarRegistros90(std::string_view sPrefixo, std::span<const TotalRegistro> pares);

}  // namespace fentravo::sintegra
