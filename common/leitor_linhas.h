#pragma once
// An input file read line by line through a buffer of bounded size, so that memory does not grow
// with the file. The lines are those ListaLinhas gives for the same file (the same breaks, the same
// decoding of a byte-order mark); a merge notes where a stretch of lines begins and ends and reads
// it again when the unified file's order needs it there.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/andamento.h"
#include "common/erro.h"
#include "common/lista_linhas.h"
#include "common/plataforma.h"

namespace fentravo {

class LeitorLinhas {
 public:
  // Opens a file; throws ErroFentravo naming it and the system's reason, as CarregarLinhas does.
  static LeitorLinhas Abrir(const std::filesystem::path& caminho, Origem origem);
  // The lines of a text in memory (Windows-1252, no mark looked for), which must outlive the reader.
  static LeitorLinhas DeTexto(std::string_view texto, Origem origem, std::string caminho = {});
  static LeitorLinhas DeLista(const ListaLinhas& lista) {
    return DeTexto(lista.texto(), lista.origem(), lista.caminho());
  }

  LeitorLinhas(LeitorLinhas&&) noexcept;
  LeitorLinhas& operator=(LeitorLinhas&&) noexcept;
  ~LeitorLinhas();

  Origem origem() const { return origem_; }
  const std::string& caminho() const { return caminho_; }
  // The file's size when it was opened, in bytes as stored.
  std::uint64_t tamanho() const { return tamanho_; }
  Codificacao codificacao() const { return codificacao_; }
  // Progress: the bytes read from the file, from now on.
  void Acompanhar(Andamento* andamento);

  // The next line without its break; false at the end of the file, or of the stretch being read
  // again. The view lasts until the next call.
  bool Proxima(std::string_view& linha);
  // Where the line just read begins and where the next one begins (positions in the file as
  // stored), and its 1-based number.
  std::uint64_t inicio() const { return inicioLinha_; }
  std::uint64_t fim() const { return fimLinha_; }
  std::uint64_t numero() const { return numero_; }

  // From now on Proxima reads again the lines from inicio (where a line began) up to fim (where a
  // later line began, or the end), the first numbered numero. Throws ErroFentravo naming the file
  // when it changed since it was read.
  void Reler(std::uint64_t inicio, std::uint64_t fim, std::uint64_t numero);
  // While a stretch is read again: from now on Proxima goes on from inicio (where a line of the
  // stretch begins, numbered numero), behind or ahead of where it was. Without a new read when
  // the bytes are already at hand.
  void Saltar(std::uint64_t inicio, std::uint64_t numero);
  // One line again, from inicio to fim as inicio() and fim() gave them, decoded into destino
  // where it must be; the view lasts until the next call. The lines being read go on as they were.
  std::string_view LerLinha(std::uint64_t inicio, std::uint64_t fim, std::string& destino);
  // The tamanho bytes from posicao, as stored, of a file read through, into destino; the lines
  // being read go on as they were. Throws ErroFentravo naming the file when it changed since.
  void LerBytes(std::uint64_t posicao, char* destino, std::size_t tamanho);

  // The error of a file that changed since it was read through.
  [[noreturn]] void Mudou() const;
  // The error for a line, worded for the user; numero is 1-based.
  ErroFentravo ErroNaLinha(std::uint64_t numero, std::string_view registro, const std::string& problema) const;

 private:
  LeitorLinhas() = default;
  // Reads more after what the buffer holds, first moving the unread part to its start; returns by
  // how much that moved it.
  std::size_t Encher();
  void Ler(std::uint64_t posicao, char* destino, std::size_t tamanho, std::size_t& lidos);
  // Exactly tamanho bytes from the file, or the error of a file cut short.
  void LerTodos(std::uint64_t posicao, char* destino, std::size_t tamanho);
  void ConferirEstado();
  // Reading again from inicio (up to limite_), the first fill at most pedido bytes.
  void Recomecar(std::uint64_t inicio, std::size_t pedido);
  std::size_t Unidade() const;
  bool EhQuebra(std::size_t pos, char c) const;
  std::size_t Quebra(std::size_t pos);
  void Entregar(std::size_t fimTexto, std::size_t depois, std::string_view& linha);

  Origem origem_ = Origem::Dovrela;
  std::string caminho_;
  plataforma::ArquivoParaLer arquivo_;
  bool emMemoria_ = false;
  Codificacao codificacao_ = Codificacao::Windows1252;
  std::uint64_t tamanho_ = 0;
  plataforma::ArquivoParaLer::Estado estado_;  // the file as read through once
  bool lidoTodo_ = false;
  Andamento* andamento_ = nullptr;

  // dados_[0] is the byte at position base_; cursor_ is where the next line begins, cheio_ where
  // the bytes read end. limite_ is where reading stops (the end of a stretch read again).
  std::unique_ptr<char[]> buffer_;
  std::size_t capacidade_ = 0;
  const char* dados_ = nullptr;
  std::uint64_t base_ = 0;
  std::size_t cursor_ = 0;
  std::size_t cheio_ = 0;
  std::uint64_t limite_ = UINT64_MAX;
  bool semMais_ = false;  // nothing more to read up to limite_
  // The most the next fill reads. After a jump fills start small and double, so that a line read
  // at random costs a few KB, not a whole buffer, and a stretch read on grows back to it.
  std::size_t proximoPedido_ = SIZE_MAX;
  std::uint64_t saltos_ = 0;  // jumps outside the buffer
  // Where the next LF is, or where the bytes searched for it ended without one.
  std::uint64_t lfAdiante_ = 0;
  bool lfAchado_ = false;

  // What LerLinha read last: the bytes from janelaInicio_.
  std::string janela_;
  std::uint64_t janelaInicio_ = 0;

  std::uint64_t inicioLinha_ = 0;
  std::uint64_t fimLinha_ = 0;
  std::uint64_t numero_ = 0;
  std::string decodificada_;
};

}  // namespace fentravo
