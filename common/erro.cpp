#include "common/erro.h"

#include "common/plataforma.h"
#include "common/windows1252.h"

namespace fentravo {

const char* NomeProduto(Origem origem) { return origem == Origem::Dovrela ? "Dovrela" : "Morlanis"; }

std::string Utf8De1252(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (const char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    char32_t u = b;
    if (b >= 0x80 && b < 0xA0) u = kAltos1252[b - 0x80];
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

std::string Citar(std::string_view texto) {
  std::string r = Utf8De1252(texto);
  // Control characters quoted from a file could move a terminal's cursor or change its colours.
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return r;
}

std::string DescricaoArquivo(Origem origem, const std::string& caminho) {
  return std::string("Arquivo gerado no ") + NomeProduto(origem) + " (" + caminho + ")";
}

ErroFentravo ErroNaLinha(Origem origem, const std::string& caminho, std::size_t numeroLinha, std::string_view registro,
                         const std::string& problema) {
  std::string mensagem = DescricaoArquivo(origem, caminho) + ", linha " + std::to_string(numeroLinha);
  if (!registro.empty()) {
    mensagem += ", registro ";
    mensagem += Citar(registro);
  }
  mensagem += ": " + problema;
  return ErroFentravo(TipoErro::LinhaInvalida, mensagem, origem, caminho, numeroLinha, Citar(registro));
}

ErroFentravo ErroNoArquivo(TipoErro tipo, Origem origem, const std::string& caminho, const std::string& problema) {
  return ErroFentravo(tipo, DescricaoArquivo(origem, caminho) + ": " + problema, origem, caminho);
}

ErroFentravo ErroDoSistema(TipoErro tipo, const std::string& acao, const std::string& caminho, std::error_code motivo,
                           std::optional<Origem> origem) {
  // An input is named by its box too: the same path could be either.
  const std::string qual = origem ? std::string(" do ") + NomeProduto(*origem) : std::string();
  return ErroFentravo(tipo, "Não foi possível " + acao + qual + " \"" + caminho + "\": " + MotivoDoSistema(motivo) + ".",
                      origem, caminho);
}

std::string MotivoDoSistema(std::error_code motivo) {
  // Windows' codes are worded in plataforma.cpp; the C library's errno texts are English everywhere,
  // and a text of the system is never shown raw.
  if (motivo.category() == std::system_category())
    if (auto texto = plataforma::MotivoDoCodigoDoSistema(motivo.value())) return *texto;
  if (motivo.category() != std::generic_category() && motivo.category() != std::system_category())
    return motivo.message();
  const std::error_condition condicao = motivo.default_error_condition();
  if (condicao.category() != std::generic_category()) return "erro " + std::to_string(motivo.value()) + " do sistema";
  switch (static_cast<std::errc>(condicao.value())) {
    case std::errc::no_such_file_or_directory: return "arquivo ou pasta inexistente";
    case std::errc::permission_denied: return "permissão negada";
    case std::errc::operation_not_permitted: return "operação não permitida";
    case std::errc::is_a_directory: return "é uma pasta";
    case std::errc::not_a_directory: return "parte do caminho não é uma pasta";
    case std::errc::file_exists: return "o arquivo já existe";
    case std::errc::no_space_on_device: return "não há espaço livre no disco";
    case std::errc::file_too_large: return "arquivo grande demais";
    case std::errc::read_only_file_system: return "o disco só permite leitura";
    case std::errc::too_many_files_open:
    case std::errc::too_many_files_open_in_system: return "arquivos abertos demais";
    case std::errc::io_error: return "erro de leitura ou gravação no dispositivo";
    case std::errc::filename_too_long: return "nome de arquivo longo demais";
    case std::errc::device_or_resource_busy:
    case std::errc::text_file_busy: return "o arquivo está em uso";
    case std::errc::not_enough_memory: return "memória insuficiente";
    case std::errc::invalid_argument: return "argumento inválido";
    case std::errc::too_many_symbolic_link_levels: return "ligações simbólicas demais no caminho";
    case std::errc::cross_device_link: return "o destino está em outro disco";
    case std::errc::no_such_device: return "dispositivo inexistente";
    case std::errc::resource_unavailable_try_again: return "recurso temporariamente indisponível";
    case std::errc::interrupted: return "operação interrompida";
    default: return "erro " + std::to_string(motivo.value()) + " do sistema";
  }
}

}  // namespace fentravo
