/*
 * Turns each line of an input into a one-byte code through a 256-slot open-addressing table built
 * once from kTiposConhecidos, and tallies it by type. Adicionar is called once per line in file
 * order; the Primeira scans then search the stored bytes.
 */
#include "sped/uniao_padrao/tipos_sped.h"

#include <cstring>

#include "sped/comum/linha_sped.h"

namespace fentravo::sped {

namespace {

struct Tabela {
  // 4-character types hashed into a small open-addressing table.
  std::array<std::uint32_t, 256> chaves{};
  std::array<std::uint8_t, 256> ids{};

  static std::uint32_t Chave(const char* p) {
    std::uint32_t k;
    std::memcpy(&k, p, 4);
    return k;
  }
  static std::size_t Casa(std::uint32_t k) { return (k * 2654435761u) >> 24; }

  // Ids are the index plus one, so 0 marks a free slot. With 50 types in 256 slots a free one
  // always remains, which ends every probe in Procurar.
  Tabela() {
    for (std::size_t i = 0; i < kTiposConhecidos.size(); ++i) {
      const std::uint32_t k = Chave(kTiposConhecidos[i].data());
      std::size_t c = Casa(k);
      while (ids[c] != 0) c = (c + 1) & 255;
      chaves[c] = k;
      ids[c] = static_cast<std::uint8_t>(i + 1);
    }
  }
  std::uint8_t Procurar(const char* p) const {
    const std::uint32_t k = Chave(p);
    for (std::size_t c = Casa(k);; c = (c + 1) & 255) {
      if (ids[c] == 0) return 0;
      if (chaves[c] == k) return ids[c];
    }
  }
};

const Tabela kTabela;

}  // namespace

std::uint8_t IndiceTipos::Adicionar(std::string_view linha) {
  std::uint8_t id = 0;
  if (!TemTipo(linha)) {
    ++semTipo_;
  } else {
    const std::string_view tipo = TipoDoRegistro(linha);
    contagem_.Entrada(tipo, origem_);
    // A line beginning "|TYPE|" gets the plain id. Otherwise a known 4-character field 1 gets its
    // id with kSoCampo1 set.
    if (linha.size() >= 6 && linha[0] == '|' && linha[5] == '|') {
      id = kTabela.Procurar(linha.data() + 1);
    } else if (tipo.size() == 4) {
      id = kTabela.Procurar(tipo.data());
      if (id != 0) id |= kSoCampo1;
    }
  }
  tipos_.push_back(id);
  return id;
}

std::size_t IndiceTipos::Primeira(std::uint8_t id, std::size_t desde) const {
  if (desde >= tipos_.size()) return tipos_.size();
  // memchr compares whole bytes, so a line with kSoCampo1 set never matches the plain id.
  const void* achado = std::memchr(tipos_.data() + desde, id, tipos_.size() - desde);
  return achado ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(achado) - tipos_.data()) : tipos_.size();
}

std::size_t IndiceTipos::Primeira(std::uint8_t a, std::uint8_t b) const {
  for (std::size_t i = 0; i < tipos_.size(); ++i)
    if (tipos_[i] == a || tipos_[i] == b) return i;
  return tipos_.size();
}

}  // namespace fentravo::sped
