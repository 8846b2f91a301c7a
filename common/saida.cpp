/*
 * Writes the unified file through a hidden temporary file beside the target, which is renamed over
 * the target only in Confirmar. The constructor refuses a directory or an owner-read-only target,
 * creates the temporary file and copies the old permissions onto it. Escrever and CopiarBytes fill
 * a 1 MiB buffer, which Descarregar hands to GravarBloco while advancing gravados_. Reler serves
 * recent bytes from the buffer and older ones through a second handle on the temporary file. Each
 * failure goes through Falhar, which removes the temporary file before throwing; the destructor
 * does the same when Confirmar never finished.
 */
#include "common/saida.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "common/erro.h"
#include "common/leitor_linhas.h"
#include "common/texto.h"

namespace fentravo {

namespace {

constexpr std::size_t kTamanhoBuffer = std::size_t{1} << 20;
constexpr const char* kAcaoGravar = "gravar o arquivo";

// Mixes the clock, a process-wide atomic counter and the attempt number, so that objects made at
// once, or a retry after a clash, try different names. For example, a target "x.txt" gives
// ".x.txt.<numero>.tmp" in the same directory.
std::filesystem::path NomeTemporario(const std::filesystem::path& destino, unsigned tentativa) {
  static std::atomic<unsigned> contador{0};
  const auto semente = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  const auto numero = (semente + contador++ * 7919u + tentativa) % 1000000007ull;
  const std::string nome = "." + Utf8DeCaminho(destino.filename()) + "." + std::to_string(numero) + ".tmp";
  return destino.parent_path() / CaminhoDeUtf8(nome);
}

}  // namespace

// The base class only takes lines, so callers must check CopiaBytes(), which is false unless
// overridden, before calling this.
void SaidaLinhas::CopiarBytes(LeitorLinhas&, std::uint64_t, std::size_t) {
  throw std::logic_error("saída que só recebe linhas");
}

ArquivoAtomico::ArquivoAtomico(std::filesystem::path destino) : destino_(std::move(destino)) {
  const std::string nome = Utf8DeCaminho(destino_);
  std::error_code erro;
  const auto estado = std::filesystem::status(destino_, erro);
  if (std::filesystem::is_directory(estado))
    throw ErroDoSistema(TipoErro::Gravacao, kAcaoGravar, nome, std::make_error_code(std::errc::is_a_directory));
  const bool existe = std::filesystem::exists(estado);
  // A file its owner made read-only stays as it is, as it would where replacing it is refused.
  if (existe && (estado.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
    throw ErroDoSistema(TipoErro::Gravacao, kAcaoGravar, nome, std::make_error_code(std::errc::permission_denied));

  // Only a name clash leads to another try. Any other error, or a clash at tentativa 101 (the
  // 102nd try), throws.
  for (unsigned tentativa = 0;; ++tentativa) {
    temporario_ = NomeTemporario(destino_, tentativa);
    erro = arquivo_.Criar(temporario_);
    if (!erro) break;
    if (erro != std::errc::file_exists || tentativa > 100)
      throw ErroDoSistema(TipoErro::Gravacao, kAcaoGravar, nome, erro);
  }
  if (existe) {
    // Keep the permissions the replaced file had.
    std::filesystem::permissions(temporario_, estado.permissions(), erro);
  }
  buffer_ = std::make_unique_for_overwrite<char[]>(kTamanhoBuffer);
}

ArquivoAtomico::~ArquivoAtomico() {
  if (!confirmado_) {
    relido_ = {};
    arquivo_.Fechar();
    std::error_code ignorado;
    std::filesystem::remove(temporario_, ignorado);
  }
}

std::error_code ArquivoAtomico::GravarBloco(const char* dados, std::size_t tamanho) {
  return arquivo_.Gravar(dados, tamanho);
}

// Setting confirmado_ keeps the destructor, which runs while the exception unwinds, from repeating
// this cleanup.
void ArquivoAtomico::Falhar(std::error_code motivo) {
  relido_ = {};
  arquivo_.Fechar();
  std::error_code ignorado;
  std::filesystem::remove(temporario_, ignorado);
  confirmado_ = true;  // nothing left to clean up
  throw ErroDoSistema(TipoErro::Gravacao, kAcaoGravar, Utf8DeCaminho(destino_), motivo);
}

void ArquivoAtomico::Descarregar() {
  if (usado_ == 0) return;
  if (const auto erro = GravarBloco(buffer_.get(), usado_)) Falhar(erro);
  gravados_ += usado_;
  usado_ = 0;
}

void ArquivoAtomico::Escrever(std::string_view linha) {
  // The +2 is the CR LF. With usado_ = 1,048,000 and a 600-byte line, 1,048,602 > 1,048,576, so
  // the buffer is flushed first. Only a line longer than 1,048,574 bytes bypasses the buffer, in
  // two direct writes.
  if (usado_ + linha.size() + 2 > kTamanhoBuffer) {
    Descarregar();
    if (linha.size() + 2 > kTamanhoBuffer) {
      if (const auto erro = GravarBloco(linha.data(), linha.size())) Falhar(erro);
      if (const auto erro = GravarBloco("\r\n", 2)) Falhar(erro);
      gravados_ += linha.size() + 2;
      return;
    }
  }
  std::memcpy(buffer_.get() + usado_, linha.data(), linha.size());
  usado_ += linha.size();
  buffer_[usado_++] = '\r';
  buffer_[usado_++] = '\n';
}

void ArquivoAtomico::CopiarBytes(LeitorLinhas& leitor, std::uint64_t posicao, std::size_t tamanho) {
  // Read straight into the buffer the disk is written from, as whole as it has room.
  while (tamanho > 0) {
    if (usado_ == kTamanhoBuffer) Descarregar();
    const std::size_t parte = std::min(tamanho, kTamanhoBuffer - usado_);
    leitor.LerBytes(posicao, buffer_.get() + usado_, parte);
    usado_ += parte;
    posicao += parte;
    tamanho -= parte;
  }
}

std::string_view ArquivoAtomico::Reler(std::uint64_t posicao, std::size_t tamanho) {
  // The buffer holds the bytes from gravados_ to Posicao(). With gravados_ = 1000 and usado_ =
  // 500, posicao 1200 and tamanho 100 return buffer_ + 200 without touching the disk. Any other
  // range flushes first, so that the file holds every byte asked for.
  if (posicao >= gravados_ && posicao + tamanho <= Posicao()) return {buffer_.get() + (posicao - gravados_), tamanho};
  Descarregar();
  if (!relidoAberto_) {
    if (const auto erro = relido_.Abrir(temporario_)) Falhar(erro);
    relidoAberto_ = true;
  }
  releitura_.resize(tamanho);
  for (std::size_t lidos = 0, agora; lidos < tamanho; lidos += agora) {
    if (const auto erro = relido_.Ler(posicao + lidos, releitura_.data() + lidos, tamanho - lidos, agora)) Falhar(erro);
    if (agora == 0) Falhar(std::make_error_code(std::errc::io_error));  // cut short by another program
  }
  return releitura_;
}

void ArquivoAtomico::Confirmar() {
  Descarregar();
  relido_ = {};
  relidoAberto_ = false;
  // No flush to the disk before the rename: the output can always be made again from its inputs,
  // and waiting for the disk would cost more than the whole merge.
  if (auto erro = arquivo_.Fechar()) Falhar(erro);
  if (auto erro = plataforma::Substituir(temporario_, destino_)) Falhar(erro);
  confirmado_ = true;
}

}  // namespace fentravo
