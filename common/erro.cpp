#include "common/erro.h"

namespace fentravo {

const char* NomeProduto(Origem origem) { return origem == Origem::Dovrela ? "Dovrela" : "Morlanis"; }

std::string Utf8De1252(std::string_view texto) {
  // Bytes 0x80 to 0x9F of Windows-1252; 0 where the code page leaves the byte undefined.
  static constexpr char16_t kAltos[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string r;
  r.reserve(texto.size());
  for (const char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    char32_t u = b;
    if (b >= 0x80 && b < 0xA0) u = kAltos[b - 0x80] ? kAltos[b - 0x80] : U'?';
    if (u < 0x80) {
      r += static_cast<char>(u);
    } else if (u < 0x800) {
      r += static_cast<char>(0xC0 | (u >> 6));
      r += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      r += static_cast<char>(0xE0 | (u >> 12));
      r += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return r;
}

static std::string DescricaoArquivo(Origem origem, const std::string& caminho) {
  return std::string("Arquivo gerado no ") + NomeProduto(origem) + " (" + caminho + ")";
}

ErroFentravo ErroNaLinha(Origem origem, const std::string& caminho, std::size_t numeroLinha,
                         std::string_view registro, const std::string& problema) {
  std::string mensagem = DescricaoArquivo(origem, caminho) + ", linha " + std::to_string(numeroLinha);
  if (!registro.empty()) {
    mensagem += ", registro ";
    mensagem += Utf8De1252(registro);
  }
  mensagem += ": " + problema;
  return ErroFentravo(mensagem, caminho, numeroLinha);
}

ErroFentravo ErroNoArquivo(Origem origem, const std::string& caminho, const std::string& problema) {
  return ErroFentravo(DescricaoArquivo(origem, caminho) + ": " + problema, caminho, 0);
}

ErroFentravo ErroDoSistema(const std::string& acao, const std::string& caminho, std::error_code motivo) {
  return ErroFentravo("Não foi possível " + acao + " \"" + caminho + "\": " + motivo.message() + ".",
                      caminho, 0);
}

}  // namespace fentravo
