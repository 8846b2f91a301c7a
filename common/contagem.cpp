#include "common/contagem.h"

#include <functional>

namespace fentravo {

namespace {

// Room for 31 types: a small file's, or a fuzzed one's, without growing; a real month's grows the
// table twice.
constexpr std::size_t kCasasIniciais = 64;

std::size_t Espalhar(std::uint64_t chave) { return static_cast<std::size_t>((chave * 0x9E3779B97F4A7C15ull) >> 40); }

}  // namespace

Contagem::Contagem() : casas_(kCasasIniciais, Casa{0, 0}) {}

std::uint64_t Contagem::Chave(std::string_view tipo) {
  if (tipo.size() > 7) return 0;
  std::uint64_t chave = 0;
  for (std::size_t i = 0; i < tipo.size(); ++i)
    chave |= static_cast<std::uint64_t>(static_cast<unsigned char>(tipo[i])) << (8 * i);
  // The length in the top byte keeps "60" apart from "60\0" and no key is 0.
  return chave | (static_cast<std::uint64_t>(tipo.size() + 1) << 56);
}

void Contagem::Crescer() {
  std::vector<Casa> novas(casas_.size() * 2, Casa{0, 0});
  const std::size_t mascara = novas.size() - 1;
  for (const Casa& casa : casas_) {
    if (casa.chave == 0) continue;
    std::size_t i = Espalhar(casa.chave) & mascara;
    while (novas[i].chave != 0) i = (i + 1) & mascara;
    novas[i] = casa;
  }
  casas_.swap(novas);
}

ContagemTipo& Contagem::operator[](std::string_view tipo) {
  const std::uint64_t chave = Chave(tipo);
  if (chave == 0) {
    auto it = longos_.find(tipo);
    if (it == longos_.end()) it = longos_.emplace(std::string(tipo), ContagemTipo{}).first;
    return it->second;
  }
  // Lines of one type come in runs: the type before is asked for again most of the time.
  if (chave == ultimaChave_) return contagens_[ultima_];
  for (;;) {
    const std::size_t mascara = casas_.size() - 1;
    for (std::size_t i = Espalhar(chave) & mascara;; i = (i + 1) & mascara) {
      Casa& casa = casas_[i];
      if (casa.chave == chave) {
        ultimaChave_ = chave;
        ultima_ = casa.contagem;
        return contagens_[casa.contagem];
      }
      if (casa.chave != 0) continue;
      if ((usadas_ + 1) * 2 > casas_.size()) break;
      casa.chave = chave;
      casa.contagem = static_cast<std::uint32_t>(contagens_.size());
      ++usadas_;
      return contagens_.emplace_back();
    }
    Crescer();
  }
}

const ContagemTipo* Contagem::Procurar(std::string_view tipo) const {
  const std::uint64_t chave = Chave(tipo);
  if (chave == 0) {
    auto it = longos_.find(tipo);
    return it == longos_.end() ? nullptr : &it->second;
  }
  const std::size_t mascara = casas_.size() - 1;
  for (std::size_t i = Espalhar(chave) & mascara; casas_[i].chave != 0; i = (i + 1) & mascara)
    if (casas_[i].chave == chave) return &contagens_[casas_[i].contagem];
  return nullptr;
}

std::vector<std::pair<std::string, ContagemTipo>> Contagem::Tipos() const {
  std::vector<std::pair<std::string, ContagemTipo>> tipos;
  tipos.reserve(longos_.size() + usadas_);
  tipos.assign(longos_.begin(), longos_.end());
  for (const Casa& casa : casas_) {
    if (casa.chave == 0) continue;
    const std::size_t tamanho = static_cast<std::size_t>(casa.chave >> 56) - 1;
    std::string tipo(tamanho, '\0');
    for (std::size_t i = 0; i < tamanho; ++i) tipo[i] = static_cast<char>((casa.chave >> (8 * i)) & 0xFF);
    tipos.emplace_back(std::move(tipo), contagens_[casa.contagem]);
  }
  return tipos;
}

}  // namespace fentravo
