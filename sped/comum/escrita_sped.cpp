#include "sped/comum/escrita_sped.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sped/leiaute/leiaute.h"

namespace fentravo::sped {

std::string_view TipoEChave(std::string_view linha) {
  const std::size_t primeiro = linha.find('|');
  if (primeiro == std::string_view::npos) return {};
  const std::size_t segundo = linha.find('|', primeiro + 1);
  if (segundo == std::string_view::npos || segundo + 1 >= linha.size()) return {};
  const std::size_t terceiro = linha.find('|', segundo + 1);
  return linha.substr(primeiro + 1, terceiro == std::string_view::npos ? std::string_view::npos : terceiro - primeiro - 1);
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
  if (!chave.empty()) chaves_.Inserir(guardadas_.Guardar(chave));  // without field 2 a line can equal no key
}

void EscreverFechamento(EscritaSped& saida, std::string_view tipo, std::uint64_t inicio) {
  const std::uint64_t linhas = saida.TotalLinhas() - inicio + 1;
  saida.Escrever("|" + std::string(tipo) + "|" + std::to_string(linhas) + "|", Fonte::Gerada);
}

int OrdemDoBlocoSped(std::string_view tipo) {
  const int fora = static_cast<int>(kBlocosEmOrdem.size()) - 1;  // before block 9, which closes the file
  const std::size_t bloco = tipo.empty() ? std::string_view::npos : kBlocosEmOrdem.find(tipo[0]);
  if (bloco == std::string_view::npos) return fora;
  const int ordem = static_cast<int>(bloco);
  return ordem < fora ? ordem : ordem + 1;
}

void EscreverBloco9(EscritaSped& saida) {
  const std::uint64_t inicio9 = saida.TotalLinhas();
  saida.Escrever("|9001|0|", Fonte::Gerada);

  // Every type of the file gets one 9900 line, those of this block's own closing lines included.
  const auto contados = saida.contagem().Tipos();
  std::vector<std::pair<std::string, std::uint64_t>> tipos;
  tipos.reserve(contados.size() + 3);
  for (const auto& [tipo, c] : contados)
    if (c.Escritas() > 0) tipos.emplace_back(tipo, c.Escritas());
  for (const char* proprio : {"9900", "9990", "9999"}) {
    if (std::none_of(tipos.begin(), tipos.end(), [&](const auto& t) { return t.first == proprio; }))
      tipos.emplace_back(proprio, 0);
  }
  const std::uint64_t linhas9900 = tipos.size();
  for (auto& [tipo, quantidade] : tipos) {
    if (tipo == "9900") quantidade += linhas9900;
    if (tipo == "9990" || tipo == "9999") quantidade += 1;
  }
  std::sort(tipos.begin(), tipos.end(), [](const auto& a, const auto& b) {
    const int blocoA = OrdemDoBlocoSped(a.first);
    const int blocoB = OrdemDoBlocoSped(b.first);
    if (blocoA != blocoB) return blocoA < blocoB;
    // In block 9 the 9900 line of 9900 itself comes last.
    if ((a.first == "9900") != (b.first == "9900")) return b.first == "9900";
    return a.first < b.first;
  });
  for (const auto& [tipo, quantidade] : tipos)
    saida.Escrever("|9900|" + tipo + "|" + std::to_string(quantidade) + "|", Fonte::Gerada);
  // 9990 counts block 9 through the 9999 line that follows it.
  saida.Escrever("|9990|" + std::to_string(saida.TotalLinhas() - inicio9 + 2) + "|", Fonte::Gerada);
  saida.Escrever("|9999|" + std::to_string(saida.TotalLinhas() + 1) + "|", Fonte::Gerada);
}

}  // namespace fentravo::sped
