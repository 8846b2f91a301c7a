#include "sped/saida_sped.h"

#include <array>
#include <functional>

namespace fentravo::sped {

namespace {

// The types pGeraSped is asked for; only their lines need the key index.
constexpr std::array<std::string_view, 10> kTiposIndexados = {"0000", "0001", "0005", "0100", "0190",
                                                              "0200", "0400", "0450", "0500", "H010"};

bool EhIndexado(std::string_view tipo) {
  if (tipo.size() != 4 || (tipo[0] != '0' && tipo[0] != 'H')) return false;
  for (auto t : kTiposIndexados)
    if (t == tipo) return true;
  return false;
}

std::uint32_t Empacotar(std::string_view tipo) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(tipo[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tipo[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tipo[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tipo[3])) << 24;
}

std::size_t Espalhar(std::uint32_t x) { return (x * 2654435761u) >> 7; }

// "TYPE|KEY" of a line: from field 1 to the end of field 2, contiguous in the line. Empty when the
// line has no field 2.
std::string_view TipoEChave(std::string_view linha) {
  const std::size_t primeiro = linha.find('|');
  if (primeiro == std::string_view::npos) return {};
  const std::size_t segundo = linha.find('|', primeiro + 1);
  if (segundo == std::string_view::npos || segundo + 1 >= linha.size()) return {};
  const std::size_t terceiro = linha.find('|', segundo + 1);
  return linha.substr(primeiro + 1, terceiro == std::string_view::npos ? std::string_view::npos
                                                                       : terceiro - primeiro - 1);
}

}  // namespace

SaidaSped::SaidaSped(SaidaLinhas& destino) : destino_(destino) {}

void SaidaSped::Adicionar(std::string_view linha) {
  const std::string_view tipo = TipoDoRegistro(linha);
  Contar(tipo);
  if (EhIndexado(tipo)) Indexar(linha);
  ++total_;
  destino_.Escrever(linha);
}

void SaidaSped::AdicionarCopiada(std::string_view linha) {
  // Only lines the index points into need to outlive this call.
  Adicionar(EhIndexado(TipoDoRegistro(linha)) ? Guardar(linha) : linha);
}

void SaidaSped::Contar(std::string_view tipo) {
  if (tipo.size() == 4) {
    const std::uint32_t chave = Empacotar(tipo);
    const std::size_t mascara = tabela_.size() - 1;
    for (std::size_t i = Espalhar(chave) & mascara;; i = (i + 1) & mascara) {
      Casa& casa = tabela_[i];
      if (casa.usada && casa.tipo == chave) {
        ++casa.quantidade;
        return;
      }
      if (!casa.usada) {
        if (usadas_ * 2 >= tabela_.size()) break;  // table full enough: the rest go aside
        casa = {chave, true, 1};
        ++usadas_;
        return;
      }
    }
  }
  auto it = outrosTipos_.find(tipo);
  if (it == outrosTipos_.end()) it = outrosTipos_.emplace(std::string(tipo), 0).first;
  ++it->second;
}

bool SaidaSped::Indexar(std::string_view linha) {
  const std::string_view chave = TipoEChave(linha);
  return !chave.empty() && chaves_.Inserir(chave);  // without field 2 a line can equal no key
}

bool SaidaSped::ExisteRegSped(std::string_view sRegistro, std::string_view sCodigo) {
  consulta_.assign(sRegistro);
  consulta_ += '|';
  consulta_ += sCodigo;
  return chaves_.Contem(consulta_);
}

std::uint64_t SaidaSped::Quantidade(std::string_view tipo) const {
  if (tipo.size() == 4) {
    const std::uint32_t chave = Empacotar(tipo);
    const std::size_t mascara = tabela_.size() - 1;
    for (std::size_t i = Espalhar(chave) & mascara; tabela_[i].usada; i = (i + 1) & mascara)
      if (tabela_[i].tipo == chave) return tabela_[i].quantidade;
  }
  auto it = outrosTipos_.find(tipo);
  return it == outrosTipos_.end() ? 0 : it->second;
}

std::vector<std::pair<std::string, std::uint64_t>> SaidaSped::Tipos() const {
  std::vector<std::pair<std::string, std::uint64_t>> tipos(outrosTipos_.begin(), outrosTipos_.end());
  for (const Casa& casa : tabela_) {
    if (!casa.usada) continue;
    std::string tipo(4, ' ');
    for (int k = 0; k < 4; ++k) tipo[static_cast<std::size_t>(k)] = static_cast<char>((casa.tipo >> (8 * k)) & 0xFF);
    tipos.emplace_back(std::move(tipo), casa.quantidade);
  }
  return tipos;
}

std::size_t SaidaSped::pGeraSped(const ListaLinhas& sArquivo, const IndiceTipos& tipos, std::string_view sRegistro) {
  const std::uint8_t id = IdDe(sRegistro);
  std::size_t iQt_Reg = 0;
  for (std::size_t i = 0; i < sArquivo.size(); ++i) {
    if (tipos.Tipo(i) != id) continue;
    const std::string_view linha = sArquivo[i];
    const std::string_view chave = TipoEChave(linha);
    if (chave.empty()) {
      throw ErroDeCampos(sArquivo, i, sRegistro, 1, 2);
    }
    if (ExisteRegSped(sRegistro, chave.substr(sRegistro.size() + 1))) continue;
    Adicionar(linha);
    ++iQt_Reg;
  }
  return iQt_Reg;
}

std::size_t SaidaSped::pGeraSped(const std::vector<std::string_view>& sReg, std::string_view sRegistro) {
  std::size_t iQt_Reg = 0;
  for (const std::string_view linha : sReg) {
    if (TipoDoRegistro(linha) != sRegistro) continue;
    const std::string_view chave = TipoEChave(linha);
    if (!chave.empty() && ExisteRegSped(sRegistro, chave.substr(sRegistro.size() + 1))) continue;
    Adicionar(linha);
    ++iQt_Reg;
  }
  return iQt_Reg;
}

}  // namespace fentravo::sped
