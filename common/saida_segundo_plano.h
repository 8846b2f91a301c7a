#pragma once
// Lines passed on to another SaidaLinhas by a thread of their own, in the order written, so that
// what the destination does with each line (check it, write it to disk) overlaps the work of the
// merge that makes them. The destination sees the same lines in the same order as if it were
// written to directly, and its failures reach the writer as they would: the first one a direct
// write would have met.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/saida.h"

namespace fentravo {

class SaidaEmSegundoPlano : public SaidaLinhas {
 public:
  // lote: bytes of lines handed over at once.
  explicit SaidaEmSegundoPlano(SaidaLinhas& destino, std::size_t lote = std::size_t{1} << 18);
  // Waits for the thread; what it had not passed on yet is dropped.
  ~SaidaEmSegundoPlano() override;
  SaidaEmSegundoPlano(const SaidaEmSegundoPlano&) = delete;
  SaidaEmSegundoPlano& operator=(const SaidaEmSegundoPlano&) = delete;

  // Throws what the destination threw on an earlier line, if it did.
  void Escrever(std::string_view linha) override;
  // Waits until the destination has every line written so far; throws what it threw.
  void Concluir();

 private:
  // Lines one after the other, and where each ends.
  struct Lote {
    std::string texto;
    std::vector<std::size_t> fins;
  };
  void Entregar();
  void Passar();
  [[noreturn]] void Relancar();

  SaidaLinhas& destino_;
  const std::size_t tamanhoLote_;
  Lote atual_;
  std::mutex mutex_;
  std::condition_variable mudou_;
  std::deque<Lote> cheios_;   // handed over, in order
  std::vector<Lote> livres_;  // passed on, for reuse
  bool emUso_ = false;        // the thread is passing a lote on
  bool fim_ = false;
  std::exception_ptr falha_;
  std::thread trabalho_;
};

// Runs escrever(saida), whose lines reach destino through a SaidaEmSegundoPlano, and returns what
// it returns once destino has them all. When escrever throws, destino still gets the lines written
// before; a failure of destino on one of them is what a direct write would have thrown first, and
// is thrown instead.
template <class Escrever>
auto EscreverEmSegundoPlano(SaidaLinhas& destino, Escrever&& escrever) {
  SaidaEmSegundoPlano saida(destino);
  try {
    auto resultado = escrever(static_cast<SaidaLinhas&>(saida));
    saida.Concluir();
    return resultado;
  } catch (...) {
    saida.Concluir();
    throw;
  }
}

}  // namespace fentravo
