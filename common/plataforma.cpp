#include "common/plataforma.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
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
  if (_wsopen_s(&descritor_, caminho.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _SH_DENYWR, _S_IREAD | _S_IWRITE) != 0) {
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
  // A virus scanner or the search indexer often holds a file just written for a moment; the
  // rename fails while it does, so it is tried again for about a second before giving up.
  for (int tentativa = 0;; ++tentativa) {
    if (MoveFileExW(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD erro = GetLastError();
    const bool passageiro =
        erro == ERROR_ACCESS_DENIED || erro == ERROR_SHARING_VIOLATION || erro == ERROR_LOCK_VIOLATION;
    if (!passageiro || tentativa >= 20) return {static_cast<int>(erro), std::system_category()};
    Sleep(50);
  }
}

void PrepararConsole() {
  SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> ArgumentosEmUtf8(int argc, char** argv) {
  int n = 0;
  LPWSTR* largos = CommandLineToArgvW(GetCommandLineW(), &n);
  if (largos == nullptr) return {argv, argv + argc};
  std::vector<std::string> argumentos;
  argumentos.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int tamanho = WideCharToMultiByte(CP_UTF8, 0, largos[i], -1, nullptr, 0, nullptr, nullptr);
    std::string texto(tamanho > 0 ? static_cast<std::size_t>(tamanho) : 1, '\0');
    if (tamanho > 0) WideCharToMultiByte(CP_UTF8, 0, largos[i], -1, texto.data(), tamanho, nullptr, nullptr);
    texto.pop_back();  // the terminating NUL
    argumentos.push_back(std::move(texto));
  }
  LocalFree(largos);
  return argumentos;
}

Memoria AlocarMemoria(std::size_t tamanho) {
  auto* p = static_cast<char*>(std::malloc(tamanho == 0 ? 1 : tamanho));
  if (p == nullptr) throw std::bad_alloc();
  return Memoria(p);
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

std::vector<std::string> ArgumentosEmUtf8(int argc, char** argv) { return {argv, argv + argc}; }

Memoria AlocarMemoria(std::size_t tamanho) {
  constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
  if (tamanho < 4 * kPaginaGrande) {
    auto* p = static_cast<char*>(std::malloc(tamanho == 0 ? 1 : tamanho));
    if (p == nullptr) throw std::bad_alloc();
    return Memoria(p);
  }
  const std::size_t arredondado = (tamanho + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
  void* p = nullptr;
  if (posix_memalign(&p, kPaginaGrande, arredondado) != 0) throw std::bad_alloc();
  madvise(p, arredondado, MADV_HUGEPAGE);  // only advice: without it the memory works the same
  return Memoria(static_cast<char*>(p));
}

#endif

void LiberarMemoria::operator()(char* p) const noexcept { std::free(p); }

}  // namespace fentravo::plataforma
