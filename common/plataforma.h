#pragma once
// The only place that speaks to the operating system directly (POSIX or Windows). Everything else
// in the core uses the C++ standard library alone.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fentravo::plataforma {

// Opens a file for reading in binary mode, letting other programs read and write it meanwhile;
// nullptr on failure, with the system's reason in motivo when given (on Windows its own code, which
// tells a file open in another program apart from one the user may not read).
std::FILE* AbrirParaLeitura(const std::filesystem::path& caminho, std::error_code* motivo = nullptr);

// A file read at any position, shared as AbrirParaLeitura shares it. Read, never mapped: a file that
// another program cuts short is then an error to report, not a signal that ends the program.
class ArquivoParaLer {
 public:
  ArquivoParaLer() = default;
  ~ArquivoParaLer();
  ArquivoParaLer(ArquivoParaLer&& outro) noexcept;
  ArquivoParaLer& operator=(ArquivoParaLer&& outro) noexcept;

  // The system's reason on failure, as AbrirParaLeitura gives it.
  std::error_code Abrir(const std::filesystem::path& caminho);
  // Up to tamanho bytes from posicao; lidos is 0 only at the end of the file.
  std::error_code Ler(std::uint64_t posicao, char* destino, std::size_t tamanho, std::size_t& lidos);

  // What tells that the file changed: its size and the time of its last change.
  struct Estado {
    std::uint64_t tamanho = 0;
    std::int64_t alterado = 0;
    bool operator==(const Estado&) const = default;
  };
  std::error_code LerEstado(Estado& estado) const;

 private:
  void Fechar();
  std::intptr_t descritor_ = -1;  // a descriptor, or Windows' handle
};

// The reason of a Windows error code in Portuguese, the same on every installation: the system's own
// text follows its language (and Wine's is English), so it is never shown. Known on every system,
// so that its table is tested anywhere.
std::string MotivoDoWindows(unsigned long codigo);

// The reason of an error code of std::system_category() in Portuguese where this system's codes need
// it (Windows'); nothing where they are errno values, which the caller words.
std::optional<std::string> MotivoDoCodigoDoSistema(int codigo);

// A file opened for writing that did not exist before (exclusive creation).
class ArquivoNovo {
 public:
  ArquivoNovo() = default;
  ~ArquivoNovo();
  ArquivoNovo(const ArquivoNovo&) = delete;
  ArquivoNovo& operator=(const ArquivoNovo&) = delete;

  std::error_code Criar(const std::filesystem::path& caminho);
  std::error_code Gravar(const char* dados, std::size_t tamanho);
  std::error_code Fechar();

 private:
  int descritor_ = -1;
};

// Renames de over para, replacing para if it exists, as one step.
std::error_code Substituir(const std::filesystem::path& de, const std::filesystem::path& para);

// Lets the console show UTF-8 text (Windows); nothing elsewhere.
void PrepararConsole();

// The program's arguments as UTF-8, whatever the system's code page (Windows hands main its
// arguments in the ANSI code page, which cannot hold every file name); argv itself elsewhere.
std::vector<std::string> ArgumentosEmUtf8(int argc, char** argv);

// Memory for a whole input file. Where the system allows it, in huge pages: touching hundreds of
// megabytes then costs hundreds of page faults instead of tens of thousands.
struct LiberarMemoria {
  void operator()(char* p) const noexcept;
};
using Memoria = std::unique_ptr<char[], LiberarMemoria>;
// Throws std::bad_alloc when the memory cannot be had.
Memoria AlocarMemoria(std::size_t tamanho);

}  // namespace fentravo::plataforma
