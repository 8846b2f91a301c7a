#pragma once
// Keys that are views into text that outlives the table (input lines, kept lines), each with a
// number: open addressing in one array, so that adding a key allocates nothing but the array's
// occasional growth.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/memoria.h"

namespace fentravo {

class MapaChaves {
 public:
  // The number of the key, inserting it with valor when it is new; novo says which.
  struct Achado {
    std::uint32_t& valor;
    bool novo;
  };
  Achado Inserir(std::string_view chave, std::uint32_t valor) {
    if ((ocupadas_ + 1) * 2 > casas_.size()) Crescer();
    Casa& casa = casas_[Posicao(casas_, chave)];
    if (casa.chave.data() != nullptr) return {casa.valor, false};
    casa.chave = Marcar(chave);
    casa.valor = valor;
    ++ocupadas_;
    return {casa.valor, true};
  }

  // The number of the key, or nullptr.
  const std::uint32_t* Procurar(std::string_view chave) const {
    const Casa& casa = casas_[Posicao(casas_, chave)];
    return casa.chave.data() != nullptr ? &casa.valor : nullptr;
  }

  bool Contem(std::string_view chave) const { return Procurar(chave) != nullptr; }

  void Limpar() {
    casas_.assign(kInicial, Casa{});
    ocupadas_ = 0;
  }

 private:
  static constexpr std::size_t kInicial = 1024;

  struct Casa {
    std::string_view chave;  // free while it has no data
    std::uint32_t valor = 0;
  };

  // An empty key points at a static byte so as not to look free.
  static std::string_view Marcar(std::string_view chave) {
    static const char kVazia = 0;
    return chave.data() != nullptr ? chave : std::string_view(&kVazia, 0);
  }

  // The place of the key, or the free place where it would go.
  static std::size_t Posicao(const VetorGrande<Casa>& casas, std::string_view chave) {
    const std::size_t mascara = casas.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(chave) & mascara;
    while (casas[i].chave.data() != nullptr && casas[i].chave != chave) i = (i + 1) & mascara;
    return i;
  }

  void Crescer() {
    VetorGrande<Casa> novas(casas_.size() * 2);
    for (const Casa& casa : casas_)
      if (casa.chave.data() != nullptr) novas[Posicao(novas, casa.chave)] = casa;
    casas_.swap(novas);
  }

  VetorGrande<Casa> casas_ = VetorGrande<Casa>(kInicial);
  std::size_t ocupadas_ = 0;
};

// The same keys without numbers.
class ConjuntoChaves {
 public:
  // Adds the key; false when it was there already.
  bool Inserir(std::string_view chave) { return mapa_.Inserir(chave, 0).novo; }
  bool Contem(std::string_view chave) const { return mapa_.Contem(chave); }
  void Limpar() { mapa_.Limpar(); }

 private:
  MapaChaves mapa_;
};

}  // namespace fentravo
