// The default SPED merge reads its inputs through readers on disk: the same unified lines, report
// and errors as the merge of the same files loaded whole, whatever their line breaks or encoding.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/leitor_linhas.h"
#include "common/lista_linhas.h"
#include "sped/uniao_padrao/mesclagem_sped.h"
#include "tests/common/coletor_linhas.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo::sped {
namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

// Every break of the text made CR alone, or LF alone.
std::string ComQuebras(const std::string& texto, const char* quebra) {
  // Rewrites every line break to quebra, taking CR LF as one break and a lone CR or a lone LF as
  // one each: with quebra "\n", "a\r\nb\rc" becomes "a\nb\nc".
  std::string r;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    // A CR followed by LF steps onto the LF, so the pair yields one break rather than two.
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    if (texto[i] == '\r' || texto[i] == '\n') r += quebra;
    else r += texto[i];
  }
  return r;
}

// Starts with the UTF-16 little-endian byte order mark and follows each byte with a zero byte, so
// "A" becomes FF FE 41 00; each byte becomes one code unit, which matches UTF-16 for ASCII text.
std::string EmUtf16Le(const std::string& texto) {
  std::string bytes = "\xFF\xFE";
  for (const char c : texto) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// What a merge gave: its lines and its report's figures, or its error.
struct Desfecho {
  V linhas;
  // Holds Figuras of the report, and stays empty when the merge threw; erro then holds the
  // exception's message instead.
  std::string relatorio;
  std::string erro;
};

// Flattens the report's counts, findings and one line per record into a single string, so one
// EXPECT_EQ compares them all; of codigosIguais only the size is compared.
std::string Figuras(const Relatorio& r) {
  std::string texto = std::to_string(r.linhas) + " " + std::to_string(r.semTipoA) + " " + std::to_string(r.semTipoB) +
                      " " + r.achados.versaoA + " " + r.achados.versaoB + " " + r.achados.primeiraDataA + " " +
                      r.achados.ultimaDataA + " " + r.achados.primeiraDataB + " " + r.achados.ultimaDataB + " " +
                      std::to_string(r.achados.copiasNoGrupoEcf) + " " + std::to_string(r.achados.codigosIguais.size());
  for (const LinhaRelatorio& l : r.registros)
    texto += "\n" + l.tipo + " " + std::to_string(l.a) + " " + std::to_string(l.b) + " " + std::to_string(l.deA) + " " +
             std::to_string(l.deB) + " " + std::to_string(l.repetidos) + " " + std::to_string(l.naoUnidos) + " " +
             std::to_string(l.cortados);
  return texto;
}

template <class Mesclar>
Desfecho Executar(Mesclar mesclar) {
  Desfecho d;
  ColetorLinhas saida;
  Andamento andamento;
  try {
    d.relatorio = Figuras(mesclar(saida, andamento));
  } catch (const ErroFentravo& erro) {
    d.erro = erro.what();
  }
  // Moved out after the try, so a failed merge still yields whatever lines it wrote before
  // throwing, and that partial output is compared too.
  d.linhas = std::move(saida.linhas);
  return d;
}

// Each entry of this directory is taken as one case folder holding an a.txt and a b.txt; every
// case runs under all four variants below.
TEST(FluxoSped, FromDiskAsFromMemoryWithAnyBreaksAndEncoding) {
  const fs::path casos = fs::path(FENTRAVO_DADOS_TESTE) / "sped";
  const struct {
    const char* nome;
    std::string (*mudar)(const std::string&);
  } variantes[] = {
      {"as stored", [](const std::string& t) { return t; }},
      {"CR alone", [](const std::string& t) { return ComQuebras(t, "\r"); }},
      {"LF alone", [](const std::string& t) { return ComQuebras(t, "\n"); }},
      {"UTF-16 LE with its mark", [](const std::string& t) { return EmUtf16Le(ComQuebras(t, "\r\n")); }},
  };
  std::size_t comparados = 0;
  for (const fs::directory_entry& caso : fs::directory_iterator(casos)) {
    for (const auto& variante : variantes) {
      SCOPED_TRACE(caso.path().filename().string() + ", " + variante.nome);
      PastaTemporaria pasta;
      // Each variant is written to a fresh temporary folder, so both merges read exactly the
      // changed bytes of this case.
      const fs::path a = pasta.Escrever("a.txt", variante.mudar(PastaTemporaria::Ler(caso.path() / "a.txt")));
      const fs::path b = pasta.Escrever("b.txt", variante.mudar(PastaTemporaria::Ler(caso.path() / "b.txt")));
      // Reference path: both files loaded whole, A tagged Origem::Dovrela and B Origem::Morlanis.
      const Desfecho naMemoria = Executar([&](SaidaLinhas& saida, Andamento& andamento) {
        return MesclarSped(CarregarLinhas(a, Origem::Dovrela), CarregarLinhas(b, Origem::Morlanis), saida, andamento);
      });
      const Desfecho doDisco = Executar([&](SaidaLinhas& saida, Andamento& andamento) {
        // Same files and origins, but read through readers opened on disk and merged by UniaoSped.
        UniaoSped uniao(LeitorLinhas::Abrir(a, Origem::Dovrela), LeitorLinhas::Abrir(b, Origem::Morlanis));
        return uniao.Escrever(saida, andamento);
      });
      // Error, report and lines must all match, which also covers both merges failing with the
      // same message.
      EXPECT_EQ(doDisco.erro, naMemoria.erro);
      EXPECT_EQ(doDisco.relatorio, naMemoria.relatorio);
      EXPECT_EQ(doDisco.linhas, naMemoria.linhas);
      ++comparados;
    }
  }
  // Four variants per case, so more than 40 comparisons needs at least eleven case folders; an
  // empty or missing folder would otherwise let every loop pass silently.
  EXPECT_GT(comparados, 40u) << "the whole-file cases were not found";
}

}  // namespace
}  // namespace fentravo::sped
