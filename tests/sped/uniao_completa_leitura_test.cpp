// The complete merge reads each input through once and its lines again by number, never holding
// the file: read from disk it writes what it writes from the same lines in memory, whatever the
// breaks and the byte-order mark, and the lines before a file's opening wait for the version it
// declares, however many come first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/leitor_linhas.h"
#include "common/lista_linhas.h"
#include "sped/uniao_completa/uniao_completa.h"
#include "tests/common/coletor_linhas.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

namespace fs = std::filesystem;

const fs::path kPastaCasos = fs::path(FENTRAVO_DADOS_TESTE) / "sped_completo";

// The unified lines and the report, as one text to compare.
struct Unido {
  std::vector<std::string> linhas;
  std::string relatorio;
};

Unido Resumir(const Relatorio& r, std::vector<std::string> linhas) {
  std::string texto = std::to_string(r.linhas) + " " + std::to_string(r.documentosA) + " " + std::to_string(r.documentosB) +
                      " " + std::to_string(r.semTipoA) + " " + std::to_string(r.semTipoB) + "\n";
  for (const LinhaRelatorio& l : r.registros)
    texto += l.tipo + " " + std::to_string(l.a) + " " + std::to_string(l.b) + " " + std::to_string(l.deA) + " " +
             std::to_string(l.deB) + " " + std::to_string(l.repetidos) + " " + std::to_string(l.naoUnidos) + " " +
             std::to_string(l.gerados) + " " + l.motivo + "\n";
  const Achados& a = r.achados;
  for (const Achados::Ocorrencias* o : {&a.camposForaDoLeiaute, &a.foraDaVersao, &a.semPai, &a.semCadastro})
    for (const Achados::Exemplo& e : o->exemplos)
      texto += std::to_string(e.linha) + " " + e.registro + " " + e.detalhe + "\n";
  texto += a.versaoA + " " + a.versaoB + " " + a.versaoUnida + " " + a.primeiraDataA + " " + a.ultimaDataB + "\n";
  for (const std::string& t : a.totaisDivergentes) texto += t + "\n";
  return {std::move(linhas), std::move(texto)};
}

Unido EmMemoria(const ListaLinhas& a, const ListaLinhas& b) {
  ColetorLinhas saida;
  Andamento andamento;
  const Relatorio r = sped::UnirSpedCompleto(a, b, saida, andamento);
  return Resumir(r, std::move(saida.linhas));
}

Unido DoDisco(const fs::path& a, const fs::path& b) {
  ColetorLinhas saida;
  Andamento andamento;
  sped::UniaoSpedCompleta uniao(LeitorLinhas::Abrir(a, Origem::Dovrela), LeitorLinhas::Abrir(b, Origem::Morlanis), &andamento);
  const Relatorio r = uniao.Escrever(saida, andamento);
  return Resumir(r, std::move(saida.linhas));
}

// CR LF breaks, a UTF-8 mark before the first line, the last line without a break.
std::string ComoNoWindows(const std::string& texto) {
  std::string convertido = "\xEF\xBB\xBF";
  for (const char c : texto) {
    if (c == '\r') continue;
    if (c == '\n') convertido += '\r';
    convertido += c;
  }
  while (!convertido.empty() && (convertido.back() == '\n' || convertido.back() == '\r')) convertido.pop_back();
  return convertido;
}

TEST(UniaoCompletaLida, FromDiskAsFromMemoryWhateverTheBreaks) {
  ASSERT_TRUE(fs::is_directory(kPastaCasos));
  for (const auto& caso : fs::directory_iterator(kPastaCasos)) {
    if (!fs::exists(caso.path() / "a.txt") || fs::exists(caso.path() / "expected_error.txt")) continue;
    SCOPED_TRACE(caso.path().filename().string());
    PastaTemporaria pasta;
    const std::string a = ComoNoWindows(PastaTemporaria::Ler(caso.path() / "a.txt"));
    const std::string b = PastaTemporaria::Ler(caso.path() / "b.txt");
    const fs::path caminhoA = pasta.Escrever("a.txt", a), caminhoB = pasta.Escrever("b.txt", b);
    const Unido doDisco = DoDisco(caminhoA, caminhoB);
    const Unido emMemoria = EmMemoria(CarregarLinhas(caminhoA, Origem::Dovrela), CarregarLinhas(caminhoB, Origem::Morlanis));
    EXPECT_EQ(doDisco.linhas, emMemoria.linhas);
    EXPECT_EQ(doDisco.relatorio, emMemoria.relatorio);
  }
}

// The opening declares the version the file is read in: lines before it, a few or more than the
// merge keeps waiting, are read in that version all the same.
TEST(UniaoCompletaLida, LinesBeforeTheOpeningAreReadInTheVersionItDeclares) {
  const fs::path caso = kPastaCasos / "leiaute_anterior_no_morlanis";
  const std::string a = PastaTemporaria::Ler(caso / "a.txt");
  const std::string b = PastaTemporaria::Ler(caso / "b.txt");
  const std::size_t abertura = b.find("|0000|");
  ASSERT_NE(abertura, std::string::npos);
  for (const std::size_t antes : {std::size_t{0}, std::size_t{3}, std::size_t{40000}}) {
    SCOPED_TRACE(antes);
    // Lines without a record type, passed over by the merge, and a record that the opening's
    // version does not have.
    std::string comAntes;
    for (std::size_t k = 0; k < antes; ++k) comAntes += "linha sem registro, com bytes bastantes para contar\n";
    const std::string deB = b.substr(0, abertura) + comAntes + b.substr(abertura);
    PastaTemporaria pasta;
    ColetorLinhas comAntesLidas, semAntesLidas;
    Andamento andamento;
    sped::UniaoSpedCompleta uniao(LeitorLinhas::Abrir(pasta.Escrever("a.txt", a), Origem::Dovrela),
                                  LeitorLinhas::Abrir(pasta.Escrever("b.txt", deB), Origem::Morlanis));
    const Relatorio r = uniao.Escrever(comAntesLidas, andamento);
    const Relatorio semAntes = sped::UnirSpedCompleto(
        ListaLinhas::DeTexto(a, Origem::Dovrela), ListaLinhas::DeTexto(b, Origem::Morlanis), semAntesLidas, andamento);
    EXPECT_EQ(comAntesLidas.linhas, semAntesLidas.linhas);
    EXPECT_EQ(r.semTipoB, semAntes.semTipoB + antes);
    EXPECT_EQ(r.achados.camposForaDoLeiaute.quantidade, semAntes.achados.camposForaDoLeiaute.quantidade);
    EXPECT_EQ(r.achados.foraDaVersao.quantidade, semAntes.achados.foraDaVersao.quantidade);
  }
}

}  // namespace
}  // namespace fentravo
