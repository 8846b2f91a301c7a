// Loading: any bytes, as a file of file A. The byte-order mark decoding and the split into lines
// are checked against a plain split, Windows-1252 text must come back unchanged through each mark,
// and the loader reading a real file must give the same lines as the in-memory path.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/erro.h"
#include "common/windows1252.h"
#include "tests/fuzz/apoio_fuzz.h"

namespace {

using fentravo::ListaLinhas;
using fentravo::Origem;
using fentravo::fuzz::Achado;

// Lines split at CR LF, CR or LF, one at a time; a break at the very end adds no empty line.
std::vector<std::string_view> DivisaoSimples(std::string_view texto) {
  std::vector<std::string_view> linhas;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '\r' && texto[i] != '\n') continue;
    linhas.push_back(texto.substr(inicio, i - inicio));
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    inicio = i + 1;
  }
  if (inicio < texto.size()) linhas.push_back(texto.substr(inicio));
  return linhas;
}

void ConferirDivisao(const ListaLinhas& lista, std::string_view texto, const char* como) {
  const auto esperadas = DivisaoSimples(texto);
  if (lista.size() != esperadas.size())
    Achado(std::string(como) + ": " + std::to_string(lista.size()) + " linhas, esperadas " +
           std::to_string(esperadas.size()));
  for (std::size_t i = 0; i < esperadas.size(); ++i)
    if (lista[i] != esperadas[i]) Achado(std::string(como) + ": a linha " + std::to_string(i + 1) + " difere");
}

// Windows-1252 byte to its Unicode character (the table the loader decodes with).
char32_t De1252(unsigned char c) { return c >= 0x80 && c < 0xA0 ? fentravo::kAltos1252[c - 0x80] : c; }

std::string ComoUtf8(std::string_view texto) { return "\xEF\xBB\xBF" + fentravo::Utf8De1252(texto); }

std::string ComoUtf16(std::string_view texto, bool bigEndian) {
  std::string r = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (unsigned char byte : texto) {
    const char32_t c = De1252(byte);
    const char alto = static_cast<char>(c >> 8);
    const char baixo = static_cast<char>(c & 0xFF);
    r += bigEndian ? alto : baixo;
    r += bigEndian ? baixo : alto;
  }
  return r;
}

// One file per fuzzing process, on a memory-backed folder when there is one.
const std::filesystem::path& ArquivoDeTrabalho() {
  static const std::filesystem::path caminho = [] {
    std::filesystem::path pasta = "/dev/shm";
    if (!std::filesystem::is_directory(pasta)) pasta = std::filesystem::temp_directory_path();
    return pasta / ("fentravo-fuzz-carregar-" + std::to_string(::getpid()) + ".txt");
  }();
  return caminho;
}

struct Limpeza {
  ~Limpeza() {
    std::error_code ignorado;
    std::filesystem::remove(ArquivoDeTrabalho(), ignorado);
  }
} limpeza;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);

  const std::string texto = fentravo::DecodificarParaWindows1252(bytes);
  const bool temMarca = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!temMarca && texto != bytes) Achado("um arquivo sem marca de ordem de bytes mudou ao ser lido");
  if (texto.size() > bytes.size()) Achado("a decodificação cresceu o texto");
  const ListaLinhas lista = fentravo::fuzz::ListaDeBytes(bytes, Origem::Dovrela);
  ConferirDivisao(lista, texto, "DeTexto");

  for (const std::string& codificado : {ComoUtf8(bytes), ComoUtf16(bytes, false), ComoUtf16(bytes, true)})
    if (fentravo::DecodificarParaWindows1252(codificado) != bytes)
      Achado("texto Windows-1252 não volta igual pela marca " + std::to_string(static_cast<unsigned char>(codificado[0])));

  {
    std::ofstream(ArquivoDeTrabalho(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  try {
    const ListaLinhas doArquivo = fentravo::CarregarLinhas(ArquivoDeTrabalho(), Origem::Dovrela);
    ConferirDivisao(doArquivo, texto, "CarregarLinhas");
  } catch (const fentravo::ErroFentravo& erro) {
    Achado(std::string("CarregarLinhas recusou um arquivo legível: ") + erro.what());
  }
  return 0;
}
