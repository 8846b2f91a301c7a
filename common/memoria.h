#pragma once
// Large, long-lived memory of a merge: arrays with a line's worth of data per input line, and the
// built lines that must outlive their stage. Taken in big pieces from plataforma::AlocarMemoria,
// so that hundreds of megabytes cost few page faults.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "common/plataforma.h"

namespace fentravo {

template <class T>
struct AlocadorGrande {
  using value_type = T;
  AlocadorGrande() = default;
  template <class U>
  AlocadorGrande(const AlocadorGrande<U>&) noexcept {}

  T* allocate(std::size_t n) { return reinterpret_cast<T*>(plataforma::AlocarMemoria(n * sizeof(T)).release()); }
  void deallocate(T* p, std::size_t) noexcept { plataforma::LiberarMemoria{}(reinterpret_cast<char*>(p)); }

  template <class U>
  bool operator==(const AlocadorGrande<U>&) const noexcept {
    return true;
  }
};

template <class T>
using VetorGrande = std::vector<T, AlocadorGrande<T>>;

// Texts copied in and never moved again: the views it hands out stay valid while it lives.
class ArenaTexto {
 public:
  std::string_view Guardar(std::string_view texto) {
    if (texto.size() > livre_) {
      // Pieces grow from small ones: a merge of small files keeps a few keys, and a large piece
      // costs its pages even when little of it is used.
      const std::size_t tamanho = texto.size() > proximo_ / 4 ? texto.size() : proximo_;
      proximo_ = std::min(proximo_ * 2, kPedaco);
      if (pedacos_.empty()) tamanhoPrimeiro_ = tamanho;
      pedacos_.push_back(plataforma::AlocarMemoria(tamanho));
      atual_ = pedacos_.back().get();
      livre_ = tamanho;
    }
    char* destino = atual_;
    if (!texto.empty()) std::memcpy(destino, texto.data(), texto.size());
    atual_ += texto.size();
    livre_ -= texto.size();
    return {destino, texto.size()};
  }

  // Forgets every text: the first piece is kept for the next ones, the others are freed.
  void Esvaziar() {
    if (pedacos_.empty()) return;
    pedacos_.resize(1);
    atual_ = pedacos_.front().get();
    livre_ = tamanhoPrimeiro_;
    proximo_ = std::min(std::max(kInicial, tamanhoPrimeiro_) * 2, kPedaco);
  }

 private:
  static constexpr std::size_t kPedaco = std::size_t{4} << 20;
  static constexpr std::size_t kInicial = std::size_t{4} << 10;
  std::size_t proximo_ = kInicial;
  std::size_t tamanhoPrimeiro_ = 0;
  std::vector<plataforma::Memoria> pedacos_;
  char* atual_ = nullptr;
  std::size_t livre_ = 0;
};

}  // namespace fentravo
