/*
 * Loads a whole input file into one allocation and splits it into lines, with each line's start
 * kept in `inicios_` plus one final entry for the end of the text. A file that begins with a
 * byte-order mark is first decoded into Windows-1252, so the lines handed out are always
 * Windows-1252 bytes; characters with no such byte become "?". `CarregarLinhas` reads the file in
 * pieces, growing the buffer as needed and reporting progress. `LerPrimeiraLinha` reads only the
 * first 64 KiB and takes its first line.
 */
#include "common/lista_linhas.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "common/plataforma.h"
#include "common/texto.h"
#include "common/windows1252.h"

namespace fentravo {

namespace {

// Line starts are stored as `uint32_t`, so no text larger than this is accepted.
constexpr std::size_t kTamanhoMaximo = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kPedacoLeitura = std::size_t{8} << 20;

// Code points below 0x80 and from 0xA0 to 0xFF are the same byte in Windows-1252. The rest are
// looked up among the 32 characters `kAltos1252` gives for bytes 0x80 to 0x9F, and anything else
// becomes "?".
char Para1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kAltos1252[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

// Each well-formed sequence becomes one byte through `Para1252`. For example, "\xC3\xA9" gives c =
// (0x03 << 6) | 0x29 = 0xE9, kept as byte 0xE9.
std::string DeUtf8(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      r += static_cast<char>(b);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t minimo = 0;
    if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
      minimo = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
      minimo = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
      minimo = 0x10000;
    } else {
      r += '?';
      ++i;
      continue;
    }  // a stray continuation byte or an invalid lead
    std::size_t j = i + 1;
    int lidos = 0;
    while (lidos < extra && j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) {
      c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
      ++j;
      ++lidos;
    }
    // Overlong forms, surrogates and values past 0x10FFFF give one "?", as a cut-short sequence
    // does.
    if (lidos < extra || c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      r += '?';
      // A cut-short sequence resumes at the byte that broke it, so in "\xC3A" the "A" is kept. A
      // complete but invalid one skips its lead and all its continuation bytes.
      i = lidos < extra ? j : i + 1 + static_cast<std::size_t>(extra);
      continue;
    }
    r += Para1252(c);
    i = j;
  }
  return r;
}

// Two bytes make one unit, in the order the mark chose. A surrogate pair gives a single "?" for
// both units, and a lone surrogate gives one "?".
std::string DeUtf16(std::string_view s, bool bigEndian) {
  std::string r;
  r.reserve(s.size() / 2 + 1);
  auto unidade = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(s[i]);
    const auto b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  std::size_t i = 0;
  for (; i + 1 < s.size(); i += 2) {
    const char32_t u = unidade(i);
    // The pair is tried only when the second unit is whole in the text.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
      const char32_t v = unidade(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        r += '?';  // outside the Basic Multilingual Plane: no Windows-1252 character
        i += 2;
        continue;
      }
    }
    r += (u >= 0xD800 && u <= 0xDFFF) ? '?' : Para1252(u);
  }
  if (i < s.size()) r += '?';  // an odd last byte is half a character
  return r;
}

}  // namespace

// Only these three marks are recognised. Without one, nothing is skipped and Windows-1252 is
// assumed.
Codificacao CodificacaoDaMarca(std::string_view inicio, std::size_t* tamanhoDaMarca) {
  const auto [codificacao, tamanho] = inicio.starts_with("\xEF\xBB\xBF") ? std::pair{Codificacao::Utf8, 3}
                                      : inicio.starts_with("\xFF\xFE")   ? std::pair{Codificacao::Utf16LE, 2}
                                      : inicio.starts_with("\xFE\xFF")   ? std::pair{Codificacao::Utf16BE, 2}
                                                                         : std::pair{Codificacao::Windows1252, 0};
  if (tamanhoDaMarca) *tamanhoDaMarca = static_cast<std::size_t>(tamanho);
  return codificacao;
}

std::string DecodificarSemMarca(std::string_view bytes, Codificacao codificacao) {
  switch (codificacao) {
    case Codificacao::Utf8: return DeUtf8(bytes);
    case Codificacao::Utf16LE: return DeUtf16(bytes, false);
    case Codificacao::Utf16BE: return DeUtf16(bytes, true);
    case Codificacao::Windows1252: break;
  }
  return std::string(bytes);
}

std::string DecodificarParaWindows1252(std::string_view bytes) {
  std::size_t marca = 0;
  const Codificacao codificacao = CodificacaoDaMarca(bytes, &marca);
  return DecodificarSemMarca(bytes.substr(marca), codificacao);
}

std::string_view ListaLinhas::operator[](std::size_t i) const {
  const std::size_t inicio = inicios_[i];
  std::size_t fim = inicios_[i + 1];
  // What lies between a line and the next start is its break: CR LF, LF, CR, or nothing at the end.
  if (fim > inicio && dados_[fim - 1] == '\n') --fim;
  if (fim > inicio && dados_[fim - 1] == '\r') --fim;
  return {dados_.get() + inicio, fim - inicio};
}

namespace {

// The first CR or LF at or after pos, or n; eight bytes at a time, since lines run to dozens.
std::size_t ProximaQuebra(const char* p, std::size_t pos, std::size_t n) {
  constexpr std::uint64_t k01 = 0x0101010101010101ull;
  constexpr std::uint64_t k80 = 0x8080808080808080ull;
  while (pos + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, p + pos, 8);
    // XOR makes each byte equal to LF or CR zero. `(x - k01) & ~x` then sets a byte's high bit
    // when `x` holds a zero byte, so any hit stops the word loop. The byte loop after it finds the
    // exact place.
    const std::uint64_t lf = w ^ (k01 * '\n');
    const std::uint64_t cr = w ^ (k01 * '\r');
    if ((((lf - k01) & ~lf) | ((cr - k01) & ~cr)) & k80) break;
    pos += 8;
  }
  while (pos < n && p[pos] != '\n' && p[pos] != '\r') ++pos;
  return pos;
}

}  // namespace

void ListaLinhas::Dividir() {
  inicios_.clear();
  const char* const p = dados_.get();
  const std::size_t n = tamanho_;
  // A guess of one line per 48 bytes, so most files need no reallocation.
  inicios_.reserve(n / 48 + 16);
  std::size_t pos = 0;
  while (pos < n) {
    inicios_.push_back(static_cast<std::uint32_t>(pos));
    pos = ProximaQuebra(p, pos, n);
    // A CR at the very end, or one not followed by LF, is a break by itself.
    if (pos < n && p[pos] == '\r' && pos + 1 < n && p[pos + 1] == '\n') ++pos;  // CR LF is one break
    ++pos;
  }
  // For "A\nB\n", the starts are 0 and 2, then 4: two lines, with no empty line after the last
  // break.
  inicios_.push_back(static_cast<std::uint32_t>(n));
  // An empty text has no lines rather than one empty line.
  if (inicios_.size() == 1) inicios_.clear();
}

ListaLinhas ListaLinhas::DeTexto(std::string_view texto, Origem origem, std::string caminho) {
  ListaLinhas lista;
  if (texto.size() > kTamanhoMaximo)
    throw ErroNoArquivo(TipoErro::ArquivoInvalido, origem, caminho, "o arquivo passa de 4 GiB.");
  lista.dados_ = plataforma::AlocarMemoria(texto.size());
  std::memcpy(lista.dados_.get(), texto.data(), texto.size());
  lista.tamanho_ = texto.size();
  lista.origem_ = origem;
  lista.caminho_ = std::move(caminho);
  lista.Dividir();
  return lista;
}

ErroFentravo ListaLinhas::ErroNaLinha(std::size_t i, std::string_view registro, const std::string& problema) const {
  return fentravo::ErroNaLinha(origem_, caminho_, i + 1, registro, problema);
}

std::optional<std::string> LerPrimeiraLinha(const std::filesystem::path& caminho, Origem origem) {
  const std::string nome = Utf8DeCaminho(caminho);
  std::error_code motivo;
  std::FILE* arquivo = plataforma::AbrirParaLeitura(caminho, &motivo);
  if (!arquivo) throw ErroDoSistema(TipoErro::ArquivoIlegivel, "abrir o arquivo", nome, motivo, origem);
  // A first line longer than 64 KiB comes back cut at that size.
  std::string bytes(std::size_t{64} << 10, '\0');
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), arquivo);
  const bool falhou = std::ferror(arquivo) != 0;
  std::fclose(arquivo);
  if (falhou)
    throw ErroDoSistema(TipoErro::ArquivoIlegivel, "ler o arquivo", nome, {errno, std::generic_category()}, origem);
  bytes.resize(n);
  const ListaLinhas lista = ListaLinhas::DeTexto(DecodificarParaWindows1252(bytes), origem, nome);
  // An empty file gives no line.
  if (lista.empty()) return std::nullopt;
  return std::string(lista[0]);
}

ListaLinhas CarregarLinhas(const std::filesystem::path& caminho, Origem origem, Andamento* andamento) {
  const std::string nome = Utf8DeCaminho(caminho);
  std::error_code motivo;
  std::FILE* arquivo = plataforma::AbrirParaLeitura(caminho, &motivo);
  if (!arquivo) throw ErroDoSistema(TipoErro::ArquivoIlegivel, "abrir o arquivo", nome, motivo, origem);
  struct Fechar {
    std::FILE* f;
    ~Fechar() { std::fclose(f); }
  } fechar{arquivo};

  std::error_code erroTamanho;
  const auto tamanhoEsperado = std::filesystem::file_size(caminho, erroTamanho);
  // One byte more than the expected size lets the read that reaches the end come back short and
  // hit end of file, instead of filling the buffer and doubling it. If the size is unknown,
  // reading starts with 64 KiB.
  std::size_t capacidade = erroTamanho ? std::size_t{1} << 16 : static_cast<std::size_t>(tamanhoEsperado) + 1;
  if (capacidade > kTamanhoMaximo + 1)
    throw ErroNoArquivo(TipoErro::ArquivoInvalido, origem, nome, "o arquivo passa de 4 GiB.");
  if (andamento)
    andamento->Iniciar(origem == Origem::Dovrela ? Etapa::LendoA : Etapa::LendoB, erroTamanho ? 0 : tamanhoEsperado);
  auto dados = plataforma::AlocarMemoria(capacidade);
  std::size_t lidos = 0;
  for (;;) {
    // In pieces, so that progress is told and a stop is heard while a large file is read.
    const std::size_t pedido = std::min(capacidade - lidos, kPedacoLeitura);
    const std::size_t n = std::fread(dados.get() + lidos, 1, pedido, arquivo);
    lidos += n;
    if (andamento) andamento->Avancar(n);
    // A short read ends the loop only on end of file; an error throws, and anything else reads
    // again.
    if (n < pedido) {
      if (std::ferror(arquivo))
        throw ErroDoSistema(TipoErro::ArquivoIlegivel, "ler o arquivo", nome, {errno, std::generic_category()}, origem);
      if (std::feof(arquivo)) break;
      continue;
    }
    // A full piece with room left just reads on. Only a full buffer leads below.
    if (lidos < capacidade) continue;
    // The file grew or its size was unknown: make room and go on.
    if (capacidade > kTamanhoMaximo)
      throw ErroNoArquivo(TipoErro::ArquivoInvalido, origem, nome, "o arquivo passa de 4 GiB.");
    auto maior = plataforma::AlocarMemoria(capacidade * 2);
    std::memcpy(maior.get(), dados.get(), lidos);
    dados = std::move(maior);
    capacidade *= 2;
  }

  ListaLinhas lista;
  const std::string_view bytes(dados.get(), lidos);
  // With a mark, the lines come from a decoded copy, and `DeTexto` checks its size again. Without
  // one, the buffer just read becomes the list's storage with no copy.
  const bool temBom = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (temBom) {
    lista = ListaLinhas::DeTexto(DecodificarParaWindows1252(bytes), origem, nome);
  } else {
    lista.dados_ = std::move(dados);
    lista.tamanho_ = lidos;
    lista.origem_ = origem;
    lista.caminho_ = nome;
    lista.Dividir();
  }
  return lista;
}

}  // namespace fentravo
