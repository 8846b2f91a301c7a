#pragma once
// An input file held whole in memory as Windows-1252 bytes, read as a list of lines. A line is a
// view into that one buffer: nothing is copied per line.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/andamento.h"
#include "common/erro.h"
#include "common/memoria.h"
#include "common/plataforma.h"

namespace fentravo {

class ListaLinhas {
 public:
  ListaLinhas() = default;
  ListaLinhas(ListaLinhas&&) noexcept = default;
  ListaLinhas& operator=(ListaLinhas&&) noexcept = default;

  // Lines of a text that is already Windows-1252 (no byte-order mark is looked for), split at
  // CR LF, CR or LF; a break at the very end adds no empty line.
  static ListaLinhas DeTexto(std::string_view texto, Origem origem = Origem::Dovrela, std::string caminho = {});

  std::size_t size() const { return inicios_.empty() ? 0 : inicios_.size() - 1; }
  bool empty() const { return size() == 0; }
  // The size of the text, line breaks included.
  std::size_t bytes() const { return tamanho_; }
  std::string_view operator[](std::size_t i) const;
  // The whole text, line breaks included.
  std::string_view texto() const { return {dados_.get(), tamanho_}; }

  Origem origem() const { return origem_; }
  const std::string& caminho() const { return caminho_; }

  // The error for line i (0-based) of this file, worded for the user.
  ErroFentravo ErroNaLinha(std::size_t i, std::string_view registro, const std::string& problema) const;

 private:
  friend ListaLinhas CarregarLinhas(const std::filesystem::path&, Origem, Andamento*);
  void Dividir();

  plataforma::Memoria dados_;
  std::size_t tamanho_ = 0;
  // Start of each line, then the end of the text: the line's break is what lies between the end
  // of its text and the next start. 32 bits keep the index small; files stop at 4 GiB.
  VetorGrande<std::uint32_t> inicios_;
  Origem origem_ = Origem::Dovrela;
  std::string caminho_;
};

// Reads a whole file. A UTF-8, UTF-16 LE or UTF-16 BE byte-order mark selects that encoding, which
// is converted to Windows-1252 (a character it lacks becomes "?"); any other file is taken as its
// Windows-1252 bytes. Throws ErroFentravo naming the file and the system's reason. Progress, when
// asked for, is the bytes read.
ListaLinhas CarregarLinhas(const std::filesystem::path& caminho, Origem origem, Andamento* andamento = nullptr);

// The first line of a file, decoded as CarregarLinhas would, from the first bytes alone; nothing
// for a file without lines. Enough for a signature or a header record; a first line longer than
// 64 KiB comes cut there.
std::optional<std::string> LerPrimeiraLinha(const std::filesystem::path& caminho, Origem origem);

// The byte-order-mark decoding of CarregarLinhas, on bytes in memory.
std::string DecodificarParaWindows1252(std::string_view bytes);

// What a byte-order mark at the start of a file says, and how long the mark is.
enum class Codificacao : std::uint8_t { Windows1252, Utf8, Utf16LE, Utf16BE };
Codificacao CodificacaoDaMarca(std::string_view inicio, std::size_t* tamanhoDaMarca = nullptr);
// Bytes after the mark in that encoding, as Windows-1252. Decoding a file line by line gives what
// decoding it whole gives, since no character's bytes hold a line break.
std::string DecodificarSemMarca(std::string_view bytes, Codificacao codificacao);

}  // namespace fentravo
