#pragma once
// The SPED line model: a line is "|TYPE|field 2|field 3|...|". Fields are numbered as in the
// published layout: the record type is field 1. Field lists are views into the line.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/lista_linhas.h"

namespace fentravo::sped {

// Element 0 is the text before the first pipe, element k is field k. A break at the very end
// makes no element, so a well-formed line has as many elements as pipes; "" has none.
using Campos = std::vector<std::string_view>;
void DividirCampos(std::string_view linha, Campos& campos);
Campos DividirCampos(std::string_view linha);

// Eight bytes of a line read as one number, the first byte lowest: the high bit of each byte that
// is '|', with no false ones. Every line of a merge is scanned for its pipes at least once, often
// twice, and eight bytes at a time costs a fraction of one at a time.
inline constexpr bool kBarrasPorPalavra = std::endian::native == std::endian::little;
inline std::uint64_t MarcasDeBarras(const char* oitoBytes) {
  constexpr std::uint64_t kUns = 0x0101010101010101ull;
  constexpr std::uint64_t kAltos = 0x8080808080808080ull;
  std::uint64_t palavra;
  std::memcpy(&palavra, oitoBytes, 8);
  const std::uint64_t x = palavra ^ (kUns * '|');
  return ~(((x & ~kAltos) + ~kAltos) | x) & kAltos;
}

// Calls achou(k) for each pipe of the line, k its place, in order, while achou returns true.
template <class Achou>
void ParaCadaBarra(std::string_view linha, Achou&& achou) {
  const char* const p = linha.data();
  const std::size_t n = linha.size();
  std::size_t i = 0;
  if constexpr (kBarrasPorPalavra) {
    for (; i + 8 <= n; i += 8)
      for (std::uint64_t marcas = MarcasDeBarras(p + i); marcas != 0; marcas &= marcas - 1)
        if (!achou(i + (static_cast<std::size_t>(std::countr_zero(marcas)) >> 3))) return;
  }
  for (; i < n; ++i)
    if (p[i] == '|' && !achou(i)) return;
}

// Field 1 (the record type), or empty when the line has none. A line without a record type (empty,
// without any pipe, or "|" alone) is passed over by every scan.
bool TemTipo(std::string_view linha);
std::string_view TipoDoRegistro(std::string_view linha);

// The record-type test of the block stages: the first six characters are "|" + tipo + "|".
inline bool EhRegistro(std::string_view linha, std::string_view tipo) {
  return linha.size() >= tipo.size() + 2 && linha[0] == '|' && linha[tipo.size() + 1] == '|' &&
         linha.substr(1, tipo.size()) == tipo;
}

// A date as the records write it, DDMMAAAA, as the number AAAAMMDD, which orders dates; nothing
// when it is no such date.
std::optional<int> DataOrdenavel(std::string_view ddmmaaaa);

// Fields 0 to limite of a line, as DividirCampos gives them, the rest of the line left whole.
// Returns where that rest begins (at the pipe that closes field limite), npos when the whole line
// was split.
std::size_t DividirCamposAte(std::string_view linha, std::size_t limite, Campos& campos);

// The number of fields of a line, the record type being field 1: its field list's size less one.
std::size_t ContarCampos(std::string_view linha);

// Field k of a line, or nothing when the line has fewer fields (as its field list would say).
std::optional<std::string_view> Campo(std::string_view linha, std::size_t k);

// The line with field campoCodigo replaced by its padded item code, rebuilt from fields 1 to
// nCampos, into destino (a buffer the caller reuses, so that rebuilding a line allocates nothing);
// a code that mantidos holds stays as it is. True when the line had fields after nCampos, which the
// rebuilt line leaves out; nothing when it has fewer than nCampos fields.
std::optional<bool> ReconstruirComCodigo(std::string_view linha, std::size_t campoCodigo, std::size_t nCampos,
                                         std::string& destino, const ConjuntoChaves* mantidos = nullptr);
// The same for line i of the list; a line with fewer fields stops the run with an error naming
// file, line, record and the fields found and needed.
bool ReconstruirComCodigo(const ListaLinhas& lista, std::size_t i, std::string_view tipo, std::size_t campoCodigo,
                          std::size_t nCampos, std::string& destino, const ConjuntoChaves* mantidos = nullptr);

// What is wrong with a line with fewer fields than a rebuild or a key reads.
std::string ProblemaDeCampos(std::size_t encontrados, std::size_t necessarios);
// The error for line i (0-based) of a list or an input with such a line.
template <class Linhas>
ErroFentravo ErroDeCampos(const Linhas& linhas, std::size_t i, std::string_view tipo, std::size_t encontrados,
                          std::size_t necessarios) {
  return linhas.ErroNaLinha(i, tipo, ProblemaDeCampos(encontrados, necessarios));
}

// Whether a line opens its block with data: its first eight characters are sReg ("|D001|0|").
inline bool TemMovimento(std::string_view linha, std::string_view sReg) { return linha.substr(0, 8) == sReg; }
inline bool TemMovimento(const ListaLinhas& sArquivo, std::string_view sReg, std::size_t i) {
  return TemMovimento(sArquivo[i], sReg);
}

}  // namespace fentravo::sped
