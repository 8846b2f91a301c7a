/*
 * Passes lines to destino_ on a thread of their own, in batches. Escrever appends to atual_, and
 * Entregar queues it in cheios_ under mutex_, waiting while kLotesAFrente batches are already
 * queued. Passar, running on trabalho_, writes each batch's lines and returns the batch to livres_
 * for reuse. The first exception from destino_ is stored in falha_; the queue is then dropped and
 * the thread ends, and Entregar or Concluir rethrows it on the writer's thread.
 */
#include "common/saida_segundo_plano.h"

#include <utility>

namespace fentravo {

namespace {
// Lotes handed over and not yet passed on: enough to smooth the two threads' pace, few enough that
// the memory stays small.
constexpr std::size_t kLotesAFrente = 4;
}  // namespace

SaidaEmSegundoPlano::SaidaEmSegundoPlano(SaidaLinhas& destino, std::size_t lote)
    : destino_(destino), tamanhoLote_(lote) {
  trabalho_ = std::thread([this] { Passar(); });
}

SaidaEmSegundoPlano::~SaidaEmSegundoPlano() {
  {
    std::lock_guard trava(mutex_);
    fim_ = true;
    cheios_.clear();
  }
  mudou_.notify_all();
  trabalho_.join();
}

void SaidaEmSegundoPlano::Escrever(std::string_view linha) {
  atual_.texto += linha;
  // fins holds end offsets: the lines "ab" and "cde" give texto "abcde" and fins {2, 5}, which
  // Passar slices between consecutive ends.
  atual_.fins.push_back(atual_.texto.size());
  if (atual_.texto.size() >= tamanhoLote_) Entregar();
}

void SaidaEmSegundoPlano::Entregar() {
  std::unique_lock trava(mutex_);
  mudou_.wait(trava, [this] { return falha_ || cheios_.size() < kLotesAFrente; });
  if (falha_) Relancar();
  Lote proximo;
  if (!livres_.empty()) {
    proximo = std::move(livres_.back());
    livres_.pop_back();
  }
  cheios_.push_back(std::move(atual_));
  atual_ = std::move(proximo);
  atual_.texto.clear();
  atual_.fins.clear();
  trava.unlock();
  mudou_.notify_all();
}

void SaidaEmSegundoPlano::Concluir() {
  if (!atual_.fins.empty()) Entregar();
  std::unique_lock trava(mutex_);
  mudou_.wait(trava, [this] { return falha_ || (cheios_.empty() && !emUso_); });
  if (falha_) Relancar();
}

void SaidaEmSegundoPlano::Relancar() {
  std::exception_ptr falha = falha_;
  std::rethrow_exception(falha);
}

void SaidaEmSegundoPlano::Passar() {
  std::unique_lock trava(mutex_);
  for (;;) {
    mudou_.wait(trava, [this] { return fim_ || !cheios_.empty(); });
    // The queue is only empty here once fim_ is set; the destructor has already cleared it, so
    // batches still queued are never written.
    if (cheios_.empty()) return;
    Lote lote = std::move(cheios_.front());
    cheios_.pop_front();
    emUso_ = true;
    trava.unlock();
    try {
      std::size_t inicio = 0;
      for (const std::size_t fim : lote.fins) {
        destino_.Escrever(std::string_view(lote.texto).substr(inicio, fim - inicio));
        inicio = fim;
      }
    } catch (...) {
      trava.lock();
      falha_ = std::current_exception();
      emUso_ = false;
      cheios_.clear();
      trava.unlock();
      mudou_.notify_all();
      return;
    }
    trava.lock();
    emUso_ = false;
    livres_.push_back(std::move(lote));
    mudou_.notify_all();
  }
}

}  // namespace fentravo
