#include "sped/linha_sped.h"

#include "common/texto.h"

namespace fentravo::sped {

void DividirCampos(std::string_view linha, Campos& campos) {
  campos.clear();
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t pipe = linha.find('|', inicio);
    if (pipe == std::string_view::npos) {
      if (inicio < linha.size()) campos.push_back(linha.substr(inicio));
      return;
    }
    campos.push_back(linha.substr(inicio, pipe - inicio));
    inicio = pipe + 1;
  }
}

Campos DividirCampos(std::string_view linha) {
  Campos campos;
  DividirCampos(linha, campos);
  return campos;
}

std::string_view TipoDoRegistro(std::string_view linha) {
  const std::size_t primeiro = linha.find('|');
  if (primeiro == std::string_view::npos || primeiro + 1 >= linha.size()) return {};
  const std::size_t segundo = linha.find('|', primeiro + 1);
  return linha.substr(primeiro + 1, segundo == std::string_view::npos ? std::string_view::npos : segundo - primeiro - 1);
}

bool TemTipo(std::string_view linha) {
  const std::size_t primeiro = linha.find('|');
  return primeiro != std::string_view::npos && primeiro + 1 < linha.size();
}

std::string CodigoItemPreenchido(std::string_view codigo) { return PreencherOitoZeros(codigo); }

std::string LinhaReconstruida(const Campos& campos, std::size_t n) {
  std::size_t tamanho = 1;
  for (std::size_t k = 1; k <= n; ++k) tamanho += campos[k].size() + 1;
  std::string linha;
  linha.reserve(tamanho);
  linha += '|';
  for (std::size_t k = 1; k <= n; ++k) {
    linha += campos[k];
    linha += '|';
  }
  return linha;
}

ErroFentravo ErroDeCampos(const ListaLinhas& lista, std::size_t i, std::string_view tipo,
                          std::size_t encontrados, std::size_t necessarios) {
  return lista.ErroNaLinha(i, tipo,
                           "a linha tem " + std::to_string(encontrados) + (encontrados == 1 ? " campo" : " campos") +
                               " e o registro precisa de pelo menos " + std::to_string(necessarios) + ".");
}

void ReconstruirComCodigo(const ListaLinhas& lista, std::size_t i, std::string_view tipo, std::size_t campoCodigo,
                          std::size_t nCampos, Campos& campos, std::string& destino) {
  DividirCampos(lista[i], campos);
  if (campos.size() <= nCampos) throw ErroDeCampos(lista, i, tipo, campos.empty() ? 0 : campos.size() - 1, nCampos);
  const std::string_view codigo = campos[campoCodigo];
  destino.clear();
  destino += '|';
  for (std::size_t k = 1; k <= nCampos; ++k) {
    if (k == campoCodigo) {
      // The padded item code: Right("00000000" + code, 8).
      if (codigo.size() < 8) destino.append(8 - codigo.size(), '0');
      destino += codigo.size() <= 8 ? codigo : codigo.substr(codigo.size() - 8);
    } else {
      destino += campos[k];
    }
    destino += '|';
  }
}

std::string ReconstruirComCodigo(const ListaLinhas& lista, std::size_t i, std::string_view tipo,
                                 std::size_t campoCodigo, std::size_t nCampos, Campos& campos) {
  std::string linha;
  ReconstruirComCodigo(lista, i, tipo, campoCodigo, nCampos, campos, linha);
  return linha;
}

std::string_view TemMovimento(const ListaLinhas& sArquivo, std::string_view sReg, std::size_t i) {
  return sArquivo[i].substr(0, 8) == sReg ? "0" : "";
}

}  // namespace fentravo::sped
