#pragma once
// A set of keys that are views into text that outlives the set (input lines, kept lines): open
// addressing in one array, so that adding a key allocates nothing but the array's occasional growth.

#include <cstddef>
#include <functional>
#include <string_view>

#include "common/memoria.h"

namespace fentravo {

class ConjuntoChaves {
 public:
  // Adds the key; false when it was there already.
  bool Inserir(std::string_view chave) {
    if ((ocupadas_ + 1) * 2 > casas_.size()) Crescer();
    std::string_view& casa = casas_[Casa(casas_, chave)];
    if (casa.data() != nullptr) return false;
    casa = Marcar(chave);
    ++ocupadas_;
    return true;
  }

  bool Contem(std::string_view chave) const { return casas_[Casa(casas_, chave)].data() != nullptr; }

  void Limpar() {
    casas_.assign(kInicial, std::string_view());
    ocupadas_ = 0;
  }

 private:
  static constexpr std::size_t kInicial = 1024;

  // A free place holds a view without data; an empty key points at a static byte so as not to look free.
  static std::string_view Marcar(std::string_view chave) {
    static const char kVazia = 0;
    return chave.data() != nullptr ? chave : std::string_view(&kVazia, 0);
  }

  // The place of the key, or the free place where it would go.
  static std::size_t Casa(const VetorGrande<std::string_view>& casas, std::string_view chave) {
    const std::size_t mascara = casas.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(chave) & mascara;
    while (casas[i].data() != nullptr && casas[i] != chave) i = (i + 1) & mascara;
    return i;
  }

  void Crescer() {
    VetorGrande<std::string_view> novas(casas_.size() * 2);
    for (const std::string_view chave : casas_)
      if (chave.data() != nullptr) novas[Casa(novas, chave)] = chave;
    casas_.swap(novas);
  }

  VetorGrande<std::string_view> casas_ = VetorGrande<std::string_view>(kInicial);
  std::size_t ocupadas_ = 0;
};

}  // namespace fentravo
