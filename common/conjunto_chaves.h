#pragma once
// Keys that are views into text that outlives the table (input lines, kept lines), each with a
// number: open addressing in one array, so that adding a key allocates nothing but the array's
// occasional growth. The array is made at the first key: a merge holds many tables that most
// files leave empty. For keys too many to keep their text, ResumosChaves keeps a digest of each and
// where its text can be read again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "common/memoria.h"

namespace fentravo {

// The table of both: a key's place holds its view and, for a map, its number. A set's places hold
// the view alone, so that a set of millions of keys costs no more than their views.
template <class Valor>
class TabelaChaves {
 public:
  // The number of the key, inserting it with valor when it is new; novo says which.
  struct Achado {
    Valor& valor;
    bool novo;
  };
  Achado Inserir(std::string_view chave, Valor valor) {
    if ((ocupadas_ + 1) * 2 > casas_.size()) Crescer();
    Casa& casa = casas_[Posicao(casas_, chave)];
    if (casa.chave.data() != nullptr) return {casa.valor, false};
    casa.chave = Marcar(chave);
    casa.valor = valor;
    ++ocupadas_;
    return {casa.valor, true};
  }

  // The number of the key, or nullptr.
  const Valor* Procurar(std::string_view chave) const {
    if (casas_.empty()) return nullptr;
    const Casa& casa = casas_[Posicao(casas_, chave)];
    return casa.chave.data() != nullptr ? &casa.valor : nullptr;
  }

  bool Contem(std::string_view chave) const { return Procurar(chave) != nullptr; }

  // Keeps the array's memory for the keys to come.
  void Limpar() {
    casas_.clear();
    ocupadas_ = 0;
  }

  // Room for n keys in all, so that adding them never grows the table: growing a table of millions
  // reads every key again, each a cache miss.
  void Reservar(std::size_t n) {
    std::size_t casas = std::max(casas_.size(), kInicial);
    while ((n + 1) * 2 > casas) casas *= 2;
    if (casas == casas_.size()) return;
    if (ocupadas_ == 0) casas_ = VetorGrande<Casa>(casas);
    else
      while (casas_.size() < casas) Crescer();
  }

 private:
  // Small: a merge makes a table per record type and parent, most of them for a few keys.
  static constexpr std::size_t kInicial = 16;

  struct Casa {
    std::string_view chave;  // free while it has no data
    [[no_unique_address]] Valor valor{};
  };

  // An empty key points at a static byte so as not to look free.
  static std::string_view Marcar(std::string_view chave) {
    static const char kVazia = 0;
    return chave.data() != nullptr ? chave : std::string_view(&kVazia, 0);
  }

  // The place of the key, or the free place where it would go.
  static std::size_t Posicao(const VetorGrande<Casa>& casas, std::string_view chave) {
    const std::size_t mascara = casas.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(chave)&mascara;
    while (casas[i].chave.data() != nullptr && casas[i].chave != chave) i = (i + 1) & mascara;
    return i;
  }

  static_assert(!std::is_empty_v<Valor> || sizeof(Casa) == sizeof(std::string_view), "a set's place is its key alone");

  void Crescer() {
    if (casas_.empty()) {
      casas_.assign(kInicial, Casa{});
      return;
    }
    VetorGrande<Casa> novas(casas_.size() * 2);
    for (const Casa& casa : casas_)
      if (casa.chave.data() != nullptr) novas[Posicao(novas, casa.chave)] = casa;
    casas_.swap(novas);
  }

  VetorGrande<Casa> casas_;  // empty until the first key
  std::size_t ocupadas_ = 0;
};

// Keys with a number each.
using MapaChaves = TabelaChaves<std::uint32_t>;

// The same keys without numbers.
class ConjuntoChaves {
 public:
  // Adds the key; false when it was there already.
  bool Inserir(std::string_view chave) { return tabela_.Inserir(chave, {}).novo; }
  bool Contem(std::string_view chave) const { return tabela_.Contem(chave); }
  void Limpar() { tabela_.Limpar(); }

 private:
  struct Nada {};
  TabelaChaves<Nada> tabela_;
};

// Short keys (up to 15 bytes) kept in the table itself, 16 bytes a place: a key is looked up and
// added in one step that reads one place, where a table of views reads the key's text elsewhere
// too. For the millions of fixed-width codes a SINTEGRA merge de-duplicates.
class ConjuntoChavesCurtas {
 public:
  static constexpr std::size_t kTamanhoMaximo = 15;

  // Adds the key; false when it was there already.
  bool Inserir(std::string_view chave) {
    if (chave.size() > kTamanhoMaximo) throw std::length_error("chave longa demais para o conjunto");
    if ((ocupadas_ + 1) * 2 > casas_.size()) Crescer();
    const Casa nova = Montar(chave);
    Casa& casa = casas_[Posicao(casas_, nova)];
    if (casa.tamanhoMaisUm != 0) return false;
    casa = nova;
    ++ocupadas_;
    return true;
  }
  // Asks for the key's place ahead of Inserir, so that a run of lookups waits for memory once
  // rather than once each.
  void Antecipar(std::string_view chave) const {
    if (casas_.empty() || chave.size() > kTamanhoMaximo) return;
    __builtin_prefetch(&casas_[Inicio(casas_, Montar(chave))]);
  }
  // Keeps the array's memory for the keys to come.
  void Limpar() {
    std::fill(casas_.begin(), casas_.end(), Casa{});
    ocupadas_ = 0;
  }

 private:
  static constexpr std::size_t kInicial = 16;

  struct Casa {
    char bytes[kTamanhoMaximo];  // the key, zeros after it
    std::uint8_t tamanhoMaisUm;  // 0: free
    std::uint64_t Parte(int i) const {
      std::uint64_t p;
      std::memcpy(&p, reinterpret_cast<const char*>(this) + 8 * i, 8);
      return p;
    }
    bool operator==(const Casa& outra) const { return Parte(0) == outra.Parte(0) && Parte(1) == outra.Parte(1); }
  };
  static_assert(sizeof(Casa) == 16);

  static Casa Montar(std::string_view chave) {
    Casa casa{};
    if (!chave.empty()) std::memcpy(casa.bytes, chave.data(), chave.size());  // an empty view may have no data
    casa.tamanhoMaisUm = static_cast<std::uint8_t>(chave.size() + 1);
    return casa;
  }

  // Where the key is looked for first: its two words mixed as a 128-bit product folds them, which
  // is fast and lets every byte move the place.
  static std::size_t Inicio(const VetorGrande<Casa>& casas, const Casa& chave) {
    __extension__ typedef unsigned __int128 Produto;
    const Produto p = static_cast<Produto>(chave.Parte(0) ^ 0x9E3779B97F4A7C15ull) * (chave.Parte(1) ^ 0xC2B2AE3D27D4EB4Full);
    const auto h = static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
    return static_cast<std::size_t>(h) & (casas.size() - 1);
  }

  // The place of the key, or the free place where it would go.
  static std::size_t Posicao(const VetorGrande<Casa>& casas, const Casa& chave) {
    const std::size_t mascara = casas.size() - 1;
    std::size_t i = Inicio(casas, chave);
    while (casas[i].tamanhoMaisUm != 0 && !(casas[i] == chave)) i = (i + 1) & mascara;
    return i;
  }

  void Crescer() {
    VetorGrande<Casa> novas(std::max(kInicial, casas_.size() * 2), Casa{});
    for (const Casa& casa : casas_)
      if (casa.tamanhoMaisUm != 0) novas[Posicao(novas, casa)] = casa;
    casas_.swap(novas);
  }

  VetorGrande<Casa> casas_;  // empty until the first key
  std::size_t ocupadas_ = 0;
};

// Keys known by a digest and a number each, the number saying where the caller can find the key's
// text again (a line's place in its file): 16 bytes a key, or 8 with Numero of 32 bits (numbers
// below UINT32_MAX, the digest's upper half kept), so that millions of keys cost little beside
// their files. Equal digests do not make equal keys: the caller confirms each match on the texts.
template <class Numero>
class ResumosChavesDe {
 public:
  struct Achado {
    std::uint64_t valor;
    bool novo;
  };
  // The number of the key whose digest is resumo and for which mesma(numero) is true, or valor,
  // inserted for it, when there is none. valor is below UINT64_MAX.
  template <class Mesma>
  Achado Inserir(std::uint64_t resumoInteiro, std::uint64_t valor, Mesma mesma) {
    if (ocupadas_ + 1 > Capacidade(casas_.size())) Crescer(casas_.empty() ? kInicial : casas_.size() * 2);
    const std::size_t n = casas_.size();
    const Numero resumo = Parte(resumoInteiro);
    for (std::size_t i = Inicio(resumo, n);; i = i + 1 == n ? 0 : i + 1) {
      Casa& casa = casas_[i];
      if (casa.valorMaisUm == 0) {
        casa = {resumo, static_cast<Numero>(valor + 1)};
        ++ocupadas_;
        return {valor, true};
      }
      if (casa.resumo == resumo && mesma(casa.valorMaisUm - 1)) return {casa.valorMaisUm - 1, false};
    }
  }

  // The number of the key whose digest is resumo and for which mesma(numero) is true, if any.
  template <class Mesma>
  std::optional<std::uint64_t> Procurar(std::uint64_t resumoInteiro, Mesma mesma) const {
    if (casas_.empty()) return std::nullopt;
    const std::size_t n = casas_.size();
    const Numero resumo = Parte(resumoInteiro);
    for (std::size_t i = Inicio(resumo, n);; i = i + 1 == n ? 0 : i + 1) {
      const Casa& casa = casas_[i];
      if (casa.valorMaisUm == 0) return std::nullopt;
      if (casa.resumo == resumo && mesma(casa.valorMaisUm - 1)) return casa.valorMaisUm - 1;
    }
  }

  // Asks for the place of a digest ahead of Inserir or Procurar, so that a run of lookups waits
  // for memory once rather than once each.
  void Antecipar(std::uint64_t resumoInteiro) const {
    if (!casas_.empty()) __builtin_prefetch(&casas_[Inicio(Parte(resumoInteiro), casas_.size())]);
  }

  // Gives back the memory as well: the next group's table is allocated anew, at its first key.
  void Limpar() {
    VetorGrande<Casa>().swap(casas_);
    ocupadas_ = 0;
  }

  // Room for n keys in all, so that adding them never grows the table. The table is not a power of
  // two long, so that a group's table is no more than a third larger than its keys.
  void Reservar(std::size_t n) {
    if (n <= Capacidade(casas_.size())) return;
    const std::size_t casas = n + n / 3 + 1;
    if (ocupadas_ == 0) casas_ = VetorGrande<Casa>(casas);
    else Crescer(casas);
  }

 private:
  static constexpr std::size_t kInicial = 16;

  static_assert(std::is_same_v<Numero, std::uint64_t> || std::is_same_v<Numero, std::uint32_t>);
  static constexpr int kBits = sizeof(Numero) * 8;

  struct Casa {
    Numero resumo = 0;
    Numero valorMaisUm = 0;  // 0: free
  };

  // The digest's upper bits: those that place it, so that growing can place it again.
  static Numero Parte(std::uint64_t resumo) { return static_cast<Numero>(resumo >> (64 - kBits)); }

  // At most three quarters full: the probes stay short.
  static std::size_t Capacidade(std::size_t casas) { return casas - casas / 4; }

  // The digest's place in a table of n, from its high bits (a multiply, not a mask).
  static std::size_t Inicio(Numero resumo, std::size_t n) {
    __extension__ typedef unsigned __int128 Produto;
    return static_cast<std::size_t>((static_cast<Produto>(resumo) * n) >> kBits);
  }

  // Moved by digest alone: growing never reads a key again.
  void Crescer(std::size_t casas) {
    VetorGrande<Casa> novas(casas);
    for (const Casa& casa : casas_) {
      if (casa.valorMaisUm == 0) continue;
      std::size_t i = Inicio(casa.resumo, casas);
      while (novas[i].valorMaisUm != 0) i = i + 1 == casas ? 0 : i + 1;
      novas[i] = casa;
    }
    casas_.swap(novas);
  }

  VetorGrande<Casa> casas_;  // empty until the first key
  std::size_t ocupadas_ = 0;
};

using ResumosChaves = ResumosChavesDe<std::uint64_t>;
// For numbers that are places in a list of records: half the memory.
using ResumosChavesCurtos = ResumosChavesDe<std::uint32_t>;

// Texts the table keeps itself, packed one after another, each known by its number (the order it
// came in). Some 12 to 16 bytes a text beside its characters, where a table of views over an arena
// costs 40 or more: for block 0's codes, a million in each file of a large pair.
class TextosNumerados {
 public:
  struct Achado {
    std::uint32_t numero;
    bool novo;
  };
  // The number of texto, keeping it when it is new.
  Achado Inserir(std::string_view texto) {
    if ((size() + std::size_t{1}) * 2 > casas_.size()) Crescer();
    std::uint32_t& casa = casas_[Posicao(texto)];
    if (casa != 0) return {casa - 1, false};
    if (textos_.size() + texto.size() > UINT32_MAX || size() + std::size_t{1} >= UINT32_MAX)
      throw std::length_error("textos demais para uma tabela");
    textos_.insert(textos_.end(), texto.begin(), texto.end());
    fins_.push_back(static_cast<std::uint32_t>(textos_.size()));
    casa = size();
    return {casa - 1, true};
  }

  // The number of texto, if kept.
  std::optional<std::uint32_t> Procurar(std::string_view texto) const {
    if (casas_.empty()) return std::nullopt;
    const std::uint32_t casa = casas_[Posicao(texto)];
    return casa == 0 ? std::nullopt : std::optional<std::uint32_t>(casa - 1);
  }
  bool Contem(std::string_view texto) const { return Procurar(texto).has_value(); }

  std::string_view operator[](std::uint32_t numero) const {
    const std::uint32_t inicio = numero == 0 ? 0 : fins_[numero - 1];
    return {textos_.data() + inicio, fins_[numero] - inicio};
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(fins_.size()); }

  // Forgets every text. A small table keeps its memory for the next ones: a merge numbers the keys
  // of each record type and parent anew, most of them a few. A large one gives its memory back.
  void Esvaziar() {
    if (casas_.size() > kGuardadas || textos_.capacity() > kGuardadas * 16) {
      *this = TextosNumerados();
      return;
    }
    std::fill(casas_.begin(), casas_.end(), 0);
    fins_.clear();
    textos_.clear();
  }

 private:
  static constexpr std::size_t kInicial = 16;
  static constexpr std::size_t kGuardadas = 1024;

  // The place of texto, or the free place where it would go.
  std::size_t Posicao(std::string_view texto) const {
    const std::size_t mascara = casas_.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(texto)&mascara;
    while (casas_[i] != 0 && (*this)[casas_[i] - 1] != texto) i = (i + 1) & mascara;
    return i;
  }

  void Crescer() {
    casas_ = VetorGrande<std::uint32_t>(std::max(kInicial, casas_.size() * 2));
    // At most half the places hold a text: the ends grow with the places, not one doubling each.
    fins_.reserve(casas_.size() / 2);
    if (textos_.empty()) textos_.reserve(kInicial * 16);
    for (std::uint32_t k = 0; k < size(); ++k) casas_[Posicao((*this)[k])] = k + 1;
  }

  VetorGrande<char> textos_;
  VetorGrande<std::uint32_t> fins_;   // where each text ends in textos_
  VetorGrande<std::uint32_t> casas_;  // 1 + a text's number, by its hash; 0 for a free place
};

}  // namespace fentravo
