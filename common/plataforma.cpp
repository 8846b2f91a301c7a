/*
 * Implements the functions declared in plataforma.h, with two bodies for each, chosen by _WIN32:
 * the Win32 API on Windows, POSIX calls elsewhere, and the parts the two share at the end.
 * Failures come back as std::error_code: errno values go in the generic category, and Windows
 * codes go in a category whose messages come from MotivoDoWindows. Files opened for reading are
 * shared with other programs. New files are created exclusively, written in a loop until every
 * byte is out, and then moved over their target by Substituir. Memory comes from malloc, or on
 * POSIX from posix_memalign for large sizes, so one free releases any block.
 */
#include "common/plataforma.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#ifdef _WIN32
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>
#else
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fentravo::plataforma {

// Must be called right after the failing call, before any other call can overwrite errno.
static std::error_code ErroErrno() { return {errno, std::generic_category()}; }

#ifdef _WIN32

static std::string Utf8DeLargo(const wchar_t* texto, int tamanho) {
  if (tamanho <= 0) return {};
  // Two passes: the first asks only for the size the UTF-8 text needs, the second fills a string
  // of that size. A failed conversion (n <= 0) gives an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, texto, tamanho, nullptr, 0, nullptr, nullptr);
  std::string utf8(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, texto, tamanho, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// Windows errors worded in Portuguese (MotivoDoWindows): the standard library's system_category
// gives the system's own words, in the installation's language and its ANSI code page.
class CategoriaWindows : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }

  // This is what error_code::message() returns, so every Windows error reaches the user in the
  // same Portuguese wording.
  std::string message(int codigo) const override { return MotivoDoWindows(static_cast<unsigned long>(codigo)); }

  // Compares with std::errc as the system category does.
  std::error_condition default_error_condition(int codigo) const noexcept override {
    return std::system_category().default_error_condition(codigo);
  }
};

static std::error_code ErroWindows(DWORD codigo) {
  // One category object is shared by every code made here; error_code compares categories by
  // address, so codes from here compare equal only through this object.
  static const CategoriaWindows categoria;
  return {static_cast<int>(codigo), categoria};
}

// CreateFileW rather than _wfopen, whose errno calls a file open in another program "permission
// denied".
static HANDLE AbrirHandle(const std::filesystem::path& caminho, std::error_code* motivo) {
  // With read, write and delete all shared, another program may keep the file open, write to it or
  // rename it while it is read here. The sequential-scan flag only hints that reading ahead will
  // help.
  const HANDLE h = CreateFileW(caminho.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Taken before GetFileAttributesW, which would replace the last error with its own.
    const DWORD erro = GetLastError();
    // Windows refuses to open a folder as "access denied"; the user is better told what it is.
    const DWORD atributos = GetFileAttributesW(caminho.c_str());
    const bool pasta = atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (motivo) *motivo = pasta ? std::make_error_code(std::errc::is_a_directory) : ErroWindows(erro);
  }
  return h;
}

std::FILE* AbrirParaLeitura(const std::filesystem::path& caminho, std::error_code* motivo) {
  const HANDLE h = AbrirHandle(caminho, motivo);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  // On success the descriptor owns the handle, and closing the descriptor closes the handle. That
  // is why CloseHandle is used only when this call fails, and only _close when _fdopen fails.
  const int descritor = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (descritor < 0) {
    if (motivo) *motivo = ErroErrno();
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* arquivo = _fdopen(descritor, "rb");
  if (!arquivo) {
    if (motivo) *motivo = ErroErrno();
    _close(descritor);
  }
  return arquivo;
}

std::optional<std::string> MotivoDoCodigoDoSistema(int codigo) {
  return MotivoDoWindows(static_cast<unsigned long>(codigo));
}

void ArquivoParaLer::Fechar() {
  if (descritor_ != -1) CloseHandle(reinterpret_cast<HANDLE>(descritor_));
  descritor_ = -1;
}

std::error_code ArquivoParaLer::Abrir(const std::filesystem::path& caminho) {
  Fechar();
  std::error_code motivo;
  const HANDLE h = AbrirHandle(caminho, &motivo);
  if (h == INVALID_HANDLE_VALUE) return motivo;
  descritor_ = reinterpret_cast<std::intptr_t>(h);
  return {};
}

std::error_code ArquivoParaLer::Ler(std::uint64_t posicao, char* destino, std::size_t tamanho, std::size_t& lidos) {
  lidos = 0;
  OVERLAPPED onde{};
  // Passing an offset reads at that position without using the handle's shared file pointer. The
  // 64 bits are split into two halves: 5 GiB (0x140000000) gives Offset 0x40000000 and OffsetHigh
  // 1.
  onde.Offset = static_cast<DWORD>(posicao & 0xFFFFFFFFu);
  onde.OffsetHigh = static_cast<DWORD>(posicao >> 32);
  // A request is capped at 1 GiB to fit ReadFile's DWORD count. A 3 GiB request reads at most 1
  // GiB, and the caller asks again from the new position.
  const DWORD pedido = tamanho > (1u << 30) ? (1u << 30) : static_cast<DWORD>(tamanho);
  DWORD n = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(descritor_), destino, pedido, &n, &onde)) {
    const DWORD erro = GetLastError();
    // A read at or past the end, given an offset, fails with this code; it is reported as the end
    // of the file, with lidos left at 0.
    if (erro == ERROR_HANDLE_EOF) return {};
    return ErroWindows(erro);
  }
  lidos = n;
  return {};
}

std::error_code ArquivoParaLer::LerEstado(Estado& estado) const {
  const HANDLE h = reinterpret_cast<HANDLE>(descritor_);
  LARGE_INTEGER tamanho;
  FILETIME alterado;
  if (!GetFileSizeEx(h, &tamanho) || !GetFileTime(h, nullptr, nullptr, &alterado)) return ErroWindows(GetLastError());
  estado.tamanho = static_cast<std::uint64_t>(tamanho.QuadPart);
  // The two halves are joined into one count of FILETIME's 100-nanosecond ticks. POSIX gives
  // nanoseconds, so values compare only with others from the same system.
  estado.alterado =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(alterado.dwHighDateTime) << 32) | alterado.dwLowDateTime);
  return {};
}

ArquivoNovo::~ArquivoNovo() { Fechar(); }

std::error_code ArquivoNovo::Criar(const std::filesystem::path& caminho) {
  errno = 0;
  // _O_EXCL fails when the path exists, _SH_DENYWR keeps other programs from writing while it is
  // open, and _O_NOINHERIT keeps child processes from inheriting it.
  if (_wsopen_s(&descritor_, caminho.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                _S_IREAD | _S_IWRITE) != 0) {
    descritor_ = -1;
    return ErroErrno();
  }
  return {};
}

std::error_code ArquivoNovo::Gravar(const char* dados, std::size_t tamanho) {
  while (tamanho > 0) {
    // _write takes an unsigned count and returns an int, so each call writes at most 1 GiB and the
    // loop sends the rest. A write of 0 bytes is reported as a full disk, since looping again
    // would never end.
    const unsigned parte = tamanho > (1u << 30) ? (1u << 30) : static_cast<unsigned>(tamanho);
    const int n = _write(descritor_, dados, parte);
    if (n < 0) return ErroErrno();
    if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
    dados += n;
    tamanho -= static_cast<std::size_t>(n);
  }
  return {};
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
    // With write-through, the call returns only once the move has reached the disk.
    if (MoveFileExW(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD erro = GetLastError();
    const bool passageiro = erro == ERROR_ACCESS_DENIED || erro == ERROR_SHARING_VIOLATION || erro == ERROR_LOCK_VIOLATION;
    // Attempts 0 to 20 make 21 tries with at most 20 waits of 50 ms between them, which is about
    // one second. Any other error returns at once.
    if (!passageiro || tentativa >= 20) return ErroWindows(erro);
    Sleep(50);
  }
}

void PrepararConsole() { SetConsoleOutputCP(CP_UTF8); }

std::vector<std::string> ArgumentosEmUtf8(int argc, char** argv) {
  int n = 0;
  // The arguments are parsed again from the wide command line. If that fails, argv is returned as
  // given, in the ANSI code page.
  LPWSTR* largos = CommandLineToArgvW(GetCommandLineW(), &n);
  if (largos == nullptr) return {argv, argv + argc};
  std::vector<std::string> argumentos;
  argumentos.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) argumentos.push_back(Utf8DeLargo(largos[i], static_cast<int>(wcslen(largos[i]))));
  LocalFree(largos);
  return argumentos;
}

Memoria AlocarMemoria(std::size_t tamanho) {
  // malloc(0) may return null; asking for 1 byte leaves null meaning only that memory ran out.
  auto* p = static_cast<char*>(std::malloc(tamanho == 0 ? 1 : tamanho));
  if (p == nullptr) throw std::bad_alloc();
  return Memoria(p);
}

#else

std::FILE* AbrirParaLeitura(const std::filesystem::path& caminho, std::error_code* motivo) {
  std::FILE* arquivo = std::fopen(caminho.c_str(), "rb");
  if (!arquivo && motivo) *motivo = ErroErrno();
  return arquivo;
}

std::optional<std::string> MotivoDoCodigoDoSistema(int) { return std::nullopt; }

void ArquivoParaLer::Fechar() {
  if (descritor_ >= 0) ::close(static_cast<int>(descritor_));
  descritor_ = -1;
}

std::error_code ArquivoParaLer::Abrir(const std::filesystem::path& caminho) {
  Fechar();
  const int d = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (d < 0) return ErroErrno();
  descritor_ = d;
  return {};
}

std::error_code ArquivoParaLer::Ler(std::uint64_t posicao, char* destino, std::size_t tamanho, std::size_t& lidos) {
  lidos = 0;
  for (;;) {
    // pread reads at the given offset without moving the descriptor's position. A short count is
    // returned as it is, and the caller reads again; a call cut off by a signal (EINTR) is simply
    // retried.
    const ssize_t n = ::pread(static_cast<int>(descritor_), destino, tamanho, static_cast<off_t>(posicao));
    if (n >= 0) {
      lidos = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR) return ErroErrno();
  }
}

std::error_code ArquivoParaLer::LerEstado(Estado& estado) const {
  struct stat s;
  if (::fstat(static_cast<int>(descritor_), &s) != 0) return ErroErrno();
  estado.tamanho = static_cast<std::uint64_t>(s.st_size);
  // The modification time as nanoseconds since the epoch: seconds times 10^9 plus the nanosecond
  // part.
  estado.alterado = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
  return {};
}

ArquivoNovo::~ArquivoNovo() { Fechar(); }

std::error_code ArquivoNovo::Criar(const std::filesystem::path& caminho) {
  // O_EXCL makes creation fail when the path already exists. The 0666 mode is further narrowed by
  // the process's umask.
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

std::error_code ArquivoNovo::Fechar() {
  if (descritor_ < 0) return {};
  const int r = ::close(descritor_);
  descritor_ = -1;
  return r == 0 ? std::error_code{} : ErroErrno();
}

std::error_code Substituir(const std::filesystem::path& de, const std::filesystem::path& para) {
  // On POSIX, rename replaces an existing target in one step; it fails when the two paths are on
  // different file systems.
  return std::rename(de.c_str(), para.c_str()) == 0 ? std::error_code{} : ErroErrno();
}

void PrepararConsole() {}

std::vector<std::string> ArgumentosEmUtf8(int argc, char** argv) { return {argv, argv + argc}; }

Memoria AlocarMemoria(std::size_t tamanho) {
  // A block aligned to 2 MiB and sized in whole 2 MiB units is one that the kernel can back with
  // huge pages.
  constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
#if defined(__GLIBC__)
  // Memory of a megabyte or more mapped apart and given back when freed: left to itself the
  // allocator raises that bar to each large block freed, and the arrays a merge grows then leave
  // their old blocks, hundreds of MB on a large pair, held but unused.
  [[maybe_unused]] static const bool kLimiteFixo = mallopt(M_MMAP_THRESHOLD, 1 << 20) != 0;
#endif
  if (tamanho < kPaginaGrande) {
    auto* p = static_cast<char*>(std::malloc(tamanho == 0 ? 1 : tamanho));
    if (p == nullptr) throw std::bad_alloc();
    return Memoria(p);
  }
  // Rounds up to a multiple of 2 MiB: a request of 5 MiB becomes 6 MiB.
  const std::size_t arredondado = (tamanho + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
  void* p = nullptr;
  // posix_memalign's memory is released with free, as malloc's is, so LiberarMemoria serves both
  // branches.
  if (posix_memalign(&p, kPaginaGrande, arredondado) != 0) throw std::bad_alloc();
  madvise(p, arredondado, MADV_HUGEPAGE);  // only advice: without it the memory works the same
  return Memoria(static_cast<char*>(p));
}

#endif

// Every Memoria is released here, whichever branch allocated it; AlocadorGrande::deallocate also
// comes through this call.
void LiberarMemoria::operator()(char* p) const noexcept { std::free(p); }

ArquivoParaLer::~ArquivoParaLer() { Fechar(); }

// The source is left at -1 so that only one destructor closes the handle.
ArquivoParaLer::ArquivoParaLer(ArquivoParaLer&& outro) noexcept : descritor_(outro.descritor_) {
  outro.descritor_ = -1;
}

ArquivoParaLer& ArquivoParaLer::operator=(ArquivoParaLer&& outro) noexcept {
  // Without this check, a move of an object onto itself would close the handle it is about to
  // keep.
  if (this != &outro) {
    Fechar();
    descritor_ = outro.descritor_;
    outro.descritor_ = -1;
  }
  return *this;
}

// Codes are matched by number rather than by the Windows constants, so the table compiles on every
// system. An unknown code is shown by its number.
std::string MotivoDoWindows(unsigned long codigo) {
  constexpr const char* kAbertoEmOutroPrograma =
      "o arquivo está aberto em outro programa: feche-o no outro programa e tente de novo";
  switch (codigo) {
    case 2: return "arquivo inexistente";  // ERROR_FILE_NOT_FOUND
    case 3: return "pasta inexistente";    // ERROR_PATH_NOT_FOUND
    case 5:                                // ERROR_ACCESS_DENIED
      return "acesso negado: o arquivo pode ser somente leitura, estar numa pasta protegida ou aberto em outro "
             "programa (feche-o no outro programa)";
    case 8:                                                    // ERROR_NOT_ENOUGH_MEMORY
    case 14: return "memória insuficiente";                    // ERROR_OUTOFMEMORY
    case 15: return "unidade de disco inexistente";            // ERROR_INVALID_DRIVE
    case 19: return "o disco está protegido contra gravação";  // ERROR_WRITE_PROTECT
    case 21: return "a unidade não está pronta";               // ERROR_NOT_READY
    case 32:                                                   // ERROR_SHARING_VIOLATION
    case 33:                                                   // ERROR_LOCK_VIOLATION
    case 1224: return kAbertoEmOutroPrograma;                  // ERROR_USER_MAPPED_FILE
    case 39:                                                   // ERROR_HANDLE_DISK_FULL
    case 112: return "não há espaço livre no disco";           // ERROR_DISK_FULL
    case 53:                                                   // ERROR_BAD_NETPATH
    case 67: return "caminho de rede inexistente";             // ERROR_BAD_NET_NAME
    case 64: return "a conexão de rede caiu";                  // ERROR_NETNAME_DELETED
    case 80:                                                   // ERROR_FILE_EXISTS
    case 183: return "o arquivo já existe";                    // ERROR_ALREADY_EXISTS
    case 123: return "nome de arquivo inválido";               // ERROR_INVALID_NAME
    case 206: return "nome de arquivo longo demais";           // ERROR_FILENAME_EXCED_RANGE
    case 267: return "o caminho não é uma pasta";              // ERROR_DIRECTORY
    case 1392: return "o arquivo está corrompido";             // ERROR_FILE_CORRUPT
    default: return "erro " + std::to_string(codigo) + " do Windows";
  }
}

}  // namespace fentravo::plataforma
