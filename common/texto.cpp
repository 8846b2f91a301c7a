#include "common/texto.h"

#include <system_error>

#include "common/plataforma.h"

namespace fentravo {

std::string Replicate(std::string_view pP1, std::int32_t pP2) {
  if (pP1.empty() || pP2 <= 0) return {};
  return std::string(static_cast<std::size_t>(pP2), pP1.front());
}

std::string_view Right(std::string_view S, std::uint8_t numCaracteres) {
  if (numCaracteres >= S.size()) return S;
  return S.substr(S.size() - numCaracteres);
}

std::string PreencherOitoZeros(std::string_view valor) {
  if (valor.size() >= 8) return std::string(valor.substr(valor.size() - 8));
  std::string resultado(8 - valor.size(), '0');
  resultado += valor;
  return resultado;
}

std::string PastaDoCaminho(std::string_view caminho, bool estiloWindows) {
  const std::size_t pos = estiloWindows ? caminho.find_last_of("\\:") : caminho.find_last_of('/');
  if (pos == std::string_view::npos) return {};
  if (estiloWindows) {
    // A backslash right after the drive separator stays: the folder part of C:\prog.exe is C:\.
    if (caminho[pos] == '\\' && pos > 0 && caminho[pos - 1] == ':') return std::string(caminho.substr(0, pos + 1));
  } else if (pos == 0) {
    return "/";  // the root stays, as the drive's backslash does
  }
  return std::string(caminho.substr(0, pos));
}

std::string CaminhoExecutavel(std::string_view programa, bool bpastasuperior, bool estiloWindows,
                              bool (*pastaExiste)(const std::string&)) {
  std::string resultado = PastaDoCaminho(programa, estiloWindows);
  if (bpastasuperior) {
    resultado = PastaDoCaminho(resultado, estiloWindows);
    if (!pastaExiste(resultado)) resultado = "..";
  }
  const char separador = estiloWindows ? '\\' : '/';
  if (resultado.empty() || resultado.back() != separador) resultado += separador;
  return resultado;
}

static bool PastaExiste(const std::string& pasta) {
  std::error_code erro;
  return !pasta.empty() && std::filesystem::is_directory(CaminhoDeUtf8(pasta), erro);
}

std::string CaminhoExecutavel(bool bpastasuperior) {
#ifdef _WIN32
  constexpr bool kWindows = true;
#else
  constexpr bool kWindows = false;
#endif
  return CaminhoExecutavel(Utf8DeCaminho(plataforma::CaminhoDoPrograma()), bpastasuperior, kWindows,
                           &PastaExiste);
}

std::filesystem::path CaminhoDeUtf8(std::string_view texto) {
  return std::filesystem::path(std::u8string(texto.begin(), texto.end()));
}

std::string Utf8DeCaminho(const std::filesystem::path& caminho) {
  const std::u8string u8 = caminho.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace fentravo
