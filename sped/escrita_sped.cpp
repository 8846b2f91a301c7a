#include "sped/escrita_sped.h"

namespace fentravo::sped {

std::string_view TipoEChave(std::string_view linha) {
  const std::size_t primeiro = linha.find('|');
  if (primeiro == std::string_view::npos) return {};
  const std::size_t segundo = linha.find('|', primeiro + 1);
  if (segundo == std::string_view::npos || segundo + 1 >= linha.size()) return {};
  const std::size_t terceiro = linha.find('|', segundo + 1);
  return linha.substr(primeiro + 1, terceiro == std::string_view::npos ? std::string_view::npos
                                                                       : terceiro - primeiro - 1);
}

bool RegistrosEscritos::ExisteRegSped(std::string_view sRegistro, std::string_view sCodigo) {
  consulta_.assign(sRegistro);
  consulta_ += '|';
  consulta_ += sCodigo;
  return chaves_.Contem(consulta_);
}

void RegistrosEscritos::Indexar(std::string_view sRegistro, std::string_view sCodigo) {
  consulta_.assign(sRegistro);
  consulta_ += '|';
  consulta_ += sCodigo;
  chaves_.Inserir(guardadas_.Guardar(consulta_));
}

void RegistrosEscritos::Indexar(std::string_view linha) {
  const std::string_view chave = TipoEChave(linha);
  if (!chave.empty()) chaves_.Inserir(chave);  // without field 2 a line can equal no key
}

}  // namespace fentravo::sped
