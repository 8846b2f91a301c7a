#include "sped/comum/relatorio_sped.h"

#include <cstdio>

#include <vector>

#include "sped/comum/escrita_sped.h"
#include "sped/comum/linha_sped.h"

namespace fentravo::sped {

Relatorio RelatorioSped(const Contagem& contagem, std::string_view blocosRefeitos,
                        std::initializer_list<std::string_view> outrosRefeitos,
                        const std::function<std::string(const std::string&)>& motivo) {
  std::vector<std::string> refeitos;
  refeitos.reserve(2 + 2 * blocosRefeitos.size() + outrosRefeitos.size());
  refeitos.insert(refeitos.end(), {"9900", "9999"});
  for (const char bloco : blocosRefeitos) {
    refeitos.push_back(std::string(1, bloco) + "001");
    refeitos.push_back(std::string(1, bloco) + "990");
  }
  refeitos.insert(refeitos.end(), outrosRefeitos.begin(), outrosRefeitos.end());
  const std::vector<std::string_view> recontados(refeitos.begin(), refeitos.end());

  Relatorio r;
  r.registros = contagem.Registros(
      [](std::string_view x, std::string_view y) {
        const int bx = OrdemDoBlocoSped(x), by = OrdemDoBlocoSped(y);
        return bx != by ? bx < by : x < y;
      },
      recontados, motivo);
  r.linhas = contagem.Linhas();
  for (const std::string_view tipo : kDocumentosSped) {
    if (const ContagemTipo* c = contagem.Procurar(tipo)) {
      r.documentosA += c->deA;
      r.documentosB += c->deB;
    }
  }
  return r;
}

void RegistrarDataDoDocumento(std::string_view linha, std::string& primeira, std::string& ultima) {
  const std::string_view tipo = TipoDoRegistro(linha);
  const std::size_t campo = tipo == "C100" ? 10 : tipo == "C405" ? 2 : 0;
  if (campo == 0) return;
  const std::optional<std::string_view> data = Campo(linha, campo);
  if (!data || !OitoDigitos(*data)) return;
  const std::string aaaammdd = std::string(data->substr(4, 4)) + std::string(data->substr(2, 2)) +
                               std::string(data->substr(0, 2));
  RegistrarData(primeira, ultima, aaaammdd);
}

std::optional<int> DataDoDocumentoDatado(std::string_view linha) {
  const std::size_t campo = EhRegistro(linha, "C100")   ? 10
                            : EhRegistro(linha, "C405") ? 2
                            : EhRegistro(linha, "D100") ? 11
                                                        : 0;
  if (campo == 0) return std::nullopt;
  const std::optional<std::string_view> data = Campo(linha, campo);
  return data ? DataOrdenavel(*data) : std::nullopt;
}

void DatasDosDocumentosDatados::Linha(std::string_view linha) {
  // Most lines are of no document: two bytes tell.
  if (linha.size() < 6 || (linha[1] != 'C' && linha[1] != 'D')) return;
  if (const std::optional<int> data = DataDoDocumentoDatado(linha)) {
    char aaaammdd[16];
    std::snprintf(aaaammdd, sizeof aaaammdd, "%08d", *data);
    RegistrarData(primeira_, ultima_, aaaammdd);
  }
}

}  // namespace fentravo::sped
