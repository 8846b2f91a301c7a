#include "common/plataforma.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fentravo::plataforma {

static std::error_code ErroErrno() { return {errno, std::generic_category()}; }

#ifdef _WIN32

std::filesystem::path CaminhoDoPrograma() {
  std::wstring caminho(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
    if (n < caminho.size()) {
      caminho.resize(n);
      return caminho;
    }
    caminho.resize(caminho.size() * 2);
  }
}

std::FILE* AbrirParaLeitura(const std::filesystem::path& caminho) {
  return _wfopen(caminho.c_str(), L"rb");
}

ArquivoNovo::~ArquivoNovo() { Fechar(); }

std::error_code ArquivoNovo::Criar(const std::filesystem::path& caminho) {
  errno = 0;
  if (_wsopen_s(&descritor_, caminho.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYWR,
                _S_IREAD | _S_IWRITE) != 0) {
    descritor_ = -1;
    return ErroErrno();
  }
  return {};
}

std::error_code ArquivoNovo::Gravar(const char* dados, std::size_t tamanho) {
  while (tamanho > 0) {
    const unsigned parte = tamanho > (1u << 30) ? (1u << 30) : static_cast<unsigned>(tamanho);
    const int n = _write(descritor_, dados, parte);
    if (n < 0) return ErroErrno();
    if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
    dados += n;
    tamanho -= static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code ArquivoNovo::Sincronizar() {
  return _commit(descritor_) == 0 ? std::error_code{} : ErroErrno();
}

std::error_code ArquivoNovo::Fechar() {
  if (descritor_ < 0) return {};
  const int r = _close(descritor_);
  descritor_ = -1;
  return r == 0 ? std::error_code{} : ErroErrno();
}

std::error_code Substituir(const std::filesystem::path& de, const std::filesystem::path& para) {
  if (MoveFileExW(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return {static_cast<int>(GetLastError()), std::system_category()};
}

void PrepararConsole() {
  SetConsoleOutputCP(CP_UTF8);
}

#else

std::filesystem::path CaminhoDoPrograma() {
  std::error_code erro;
  auto caminho = std::filesystem::read_symlink("/proc/self/exe", erro);
  return erro ? std::filesystem::path() : caminho;
}

std::FILE* AbrirParaLeitura(const std::filesystem::path& caminho) { return std::fopen(caminho.c_str(), "rb"); }

ArquivoNovo::~ArquivoNovo() { Fechar(); }

std::error_code ArquivoNovo::Criar(const std::filesystem::path& caminho) {
  descritor_ = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return descritor_ < 0 ? ErroErrno() : std::error_code{};
}

std::error_code ArquivoNovo::Gravar(const char* dados, std::size_t tamanho) {
  while (tamanho > 0) {
    const ssize_t n = ::write(descritor_, dados, tamanho);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErroErrno();
    }
    if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
    dados += n;
    tamanho -= static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code ArquivoNovo::Sincronizar() { return ::fsync(descritor_) == 0 ? std::error_code{} : ErroErrno(); }

std::error_code ArquivoNovo::Fechar() {
  if (descritor_ < 0) return {};
  const int r = ::close(descritor_);
  descritor_ = -1;
  return r == 0 ? std::error_code{} : ErroErrno();
}

std::error_code Substituir(const std::filesystem::path& de, const std::filesystem::path& para) {
  return std::rename(de.c_str(), para.c_str()) == 0 ? std::error_code{} : ErroErrno();
}

void PrepararConsole() {}

#endif

}  // namespace fentravo::plataforma
