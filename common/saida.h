#pragma once
// Where a merge puts the unified file's lines, one after the other. The merges write to this
// interface and never touch the file system themselves.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "common/plataforma.h"

namespace fentravo {

class LeitorLinhas;

class SaidaLinhas {
 public:
  virtual ~SaidaLinhas() = default;
  // Appends one line (without its break).
  virtual void Escrever(std::string_view linha) = 0;

  // Whether CopiarBytes may be asked for: an output that is one file of bytes.
  virtual bool CopiaBytes() const { return false; }
  // Appends the tamanho bytes from posicao of an input read through, which are whole lines
  // each followed by CR LF, as Escrever would have written them one by one.
  virtual void CopiarBytes(LeitorLinhas& leitor, std::uint64_t posicao, std::size_t tamanho);
};

// The unified file, written atomically: the lines go, in Windows-1252 with CR LF after each, to a
// new temporary file beside the target, which Confirmar renames over the target. Until then the
// target keeps what it had (or stays absent); on any failure, or if Confirmar is never reached, the
// temporary file is removed.
class ArquivoAtomico : public SaidaLinhas {
 public:
  // Creates the temporary file; throws ErroFentravo when the target cannot be written.
  explicit ArquivoAtomico(std::filesystem::path destino);
  ~ArquivoAtomico() override;
  ArquivoAtomico(const ArquivoAtomico&) = delete;
  ArquivoAtomico& operator=(const ArquivoAtomico&) = delete;

  void Escrever(std::string_view linha) override;
  bool CopiaBytes() const override { return true; }
  void CopiarBytes(LeitorLinhas& leitor, std::uint64_t posicao, std::size_t tamanho) override;
  // Where the next line written begins in the file.
  std::uint64_t Posicao() const { return gravados_ + usado_; }
  // The tamanho bytes written from posicao, read back (from the buffer, or else from the temporary
  // file); the view lasts until the next call. Throws as writing does on failure.
  std::string_view Reler(std::uint64_t posicao, std::size_t tamanho);
  // Writes what is buffered, closes and renames over the target. Throws on failure.
  void Confirmar();

 protected:
  // The one write to the disk; tests replace it to fail part way.
  virtual std::error_code GravarBloco(const char* dados, std::size_t tamanho);

 private:
  void Descarregar();
  [[noreturn]] void Falhar(std::error_code motivo);

  std::filesystem::path destino_;
  std::filesystem::path temporario_;
  plataforma::ArquivoNovo arquivo_;
  plataforma::ArquivoParaLer relido_;  // opened at the first read back
  bool relidoAberto_ = false;
  std::string releitura_;
  std::unique_ptr<char[]> buffer_;
  std::size_t usado_ = 0;
  std::uint64_t gravados_ = 0;  // bytes handed to the disk
  bool confirmado_ = false;
};

}  // namespace fentravo
