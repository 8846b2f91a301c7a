#include "common/leitor_linhas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/linhas_numeradas.h"
#include "common/lista_linhas.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

struct LinhaLida {
  std::string texto;
  std::uint64_t inicio, fim, numero;
};

std::vector<LinhaLida> LerTudo(LeitorLinhas& leitor) {
  std::vector<LinhaLida> linhas;
  std::string_view linha;
  while (leitor.Proxima(linha)) linhas.push_back({std::string(linha), leitor.inicio(), leitor.fim(), leitor.numero()});
  return linhas;
}

V Textos(const std::vector<LinhaLida>& linhas) {
  V textos;
  for (const LinhaLida& l : linhas) textos.push_back(l.texto);
  return textos;
}

V Textos(const ListaLinhas& lista) {
  V textos;
  for (std::size_t i = 0; i < lista.size(); ++i) textos.emplace_back(lista[i]);
  return textos;
}

// Lines of every length around the buffer's size, with every kind of break, so that a break (CR LF
// above all) falls on each side of a refill somewhere.
std::string TextoLongo(std::uint32_t semente, std::size_t tamanho) {
  std::string texto;
  std::uint32_t x = semente;
  auto sortear = [&](std::uint32_t n) {
    x = x * 1664525u + 1013904223u;
    return (x >> 8) % n;
  };
  const char* quebras[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n"};
  while (texto.size() < tamanho) {
    const std::uint32_t comprimento = sortear(50) == 0 ? 300000 + sortear(300000) : sortear(200);
    for (std::uint32_t i = 0; i < comprimento; ++i) texto += static_cast<char>(0x20 + sortear(0xDF));
    texto += quebras[sortear(5)];
  }
  if (sortear(2) == 0) texto += "sem quebra no fim";
  return texto;
}

std::string SoCr(std::string texto) {
  for (char& c : texto)
    if (c == '\n') c = '\r';
  return texto;
}

std::string EmUtf16(const std::string& texto, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : texto) {
    const char unidade[2] = {c, '\0'};
    bytes += bigEndian ? unidade[1] : unidade[0];
    bytes += bigEndian ? unidade[0] : unidade[1];
  }
  return bytes;
}

// The lines, their places and numbers agree with the whole file's ListaLinhas, and every stretch
// and every line read again from its places is what was read first.
TEST(LeitorLinhas, SameLinesAsTheWholeFileAndRereadsFromOffsets) {
  const std::string curto = "10 a\r\n50 \xE7\xE3o\n\n54\r\r\n75";
  const struct {
    const char* nome;
    std::string bytes;
  } casos[] = {
      {"empty file", ""},
      {"one break alone", "\n"},
      {"a final break adds no line", "a\r\nb\r\n"},
      {"lone CR and CR LF", "a\rb\r\nc\n\rd"},
      {"Windows-1252, short", curto},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "10 a\r\n50 \xC3\xA7\xC3\xA3o \xE4\xB8\xAD\n\xFFz\r"},
      {"UTF-16 LE", EmUtf16("10\r\n50\r\r\n\n75", false)},
      {"UTF-16 BE", EmUtf16("10\r\n50\r\r\n\n75", true)},
      {"UTF-16 LE odd last byte", EmUtf16("10\r\n", false) + "X"},
      {"UTF-16 LE CR LF bytes inside characters", std::string("\xFF\xFE\x0D\x0A\x0A\x0D\r\0\n\0", 10)},
      {"long lines over many refills", TextoLongo(7, 3u << 20)},
      {"long lines, another draw", TextoLongo(11, 2u << 20)},
      {"CR alone over many refills", SoCr(TextoLongo(19, 1u << 20))},
      {"UTF-8 long", "\xEF\xBB\xBF" + TextoLongo(13, 1u << 20)},
      {"UTF-16 LE long", EmUtf16(TextoLongo(17, 700u << 10), false)},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastaTemporaria pasta;
    const auto caminho = pasta.Escrever("a.txt", caso.bytes);
    const ListaLinhas lista = CarregarLinhas(caminho, Origem::Morlanis);
    LeitorLinhas leitor = LeitorLinhas::Abrir(caminho, Origem::Morlanis);
    EXPECT_EQ(leitor.caminho(), caminho.string());
    EXPECT_EQ(leitor.tamanho(), caso.bytes.size());
    const std::vector<LinhaLida> linhas = LerTudo(leitor);
    ASSERT_EQ(Textos(linhas), Textos(lista));
    for (std::size_t i = 0; i < linhas.size(); ++i) ASSERT_EQ(linhas[i].numero, i + 1);

    // Stretches of three lines, from the last back to the first; then each line on its own.
    for (std::size_t i = linhas.size(); i > 0;) {
      const std::size_t primeira = i >= 3 ? i - 3 : 0;
      leitor.Reler(linhas[primeira].inicio, linhas[i - 1].fim, primeira + 1);
      const std::vector<LinhaLida> relidas = LerTudo(leitor);
      ASSERT_EQ(relidas.size(), i - primeira);
      for (std::size_t k = 0; k < relidas.size(); ++k) {
        EXPECT_EQ(relidas[k].texto, linhas[primeira + k].texto);
        EXPECT_EQ(relidas[k].numero, primeira + k + 1);
      }
      i = primeira;
    }
    // Each line on its own: in order, as the window read ahead grows; backwards; forwards by leaps
    // and back again, in and out of the window.
    std::string destino;
    for (const LinhaLida& l : linhas) ASSERT_EQ(leitor.LerLinha(l.inicio, l.fim, destino), l.texto);
    for (auto l = linhas.rbegin(); l != linhas.rend(); ++l) ASSERT_EQ(leitor.LerLinha(l->inicio, l->fim, destino), l->texto);
    for (std::size_t i = 0; i < linhas.size(); i += 1 + i % 7) {
      ASSERT_EQ(leitor.LerLinha(linhas[i].inicio, linhas[i].fim, destino), linhas[i].texto) << i;
      const std::size_t atras = i - std::min<std::size_t>(i, i % 4);
      ASSERT_EQ(leitor.LerLinha(linhas[atras].inicio, linhas[atras].fim, destino), linhas[atras].texto) << atras;
    }

    // The same text in memory reads the same.
    LeitorLinhas emMemoria = LeitorLinhas::DeLista(lista);
    const std::vector<LinhaLida> daMemoria = LerTudo(emMemoria);
    EXPECT_EQ(Textos(daMemoria), Textos(lista));
    if (!daMemoria.empty()) {
      emMemoria.Reler(daMemoria.back().inicio, daMemoria.back().fim, 9);
      EXPECT_EQ(Textos(LerTudo(emMemoria)), V{daMemoria.back().texto});
    }
  }
}

TEST(LeitorLinhas, ProgressIsTheBytesRead) {
  PastaTemporaria pasta;
  const std::string texto = TextoLongo(5, 1u << 20);
  const auto caminho = pasta.Escrever("a.txt", texto);
  Andamento andamento;
  LeitorLinhas leitor = LeitorLinhas::Abrir(caminho, Origem::Dovrela);
  leitor.Acompanhar(&andamento);
  LerTudo(leitor);
  EXPECT_EQ(andamento.feito(), texto.size());
}

// A file that another program cuts short, rewrites or replaces after it was read through: the
// stretch read again is refused with an error naming the file, never read as something else.
TEST(LeitorLinhas, FileChangedAfterReadingIsAnErrorNamingIt) {
  namespace fs = std::filesystem;
  const std::string texto = "10 primeira\r\n50 segunda\r\n90 terceira\r\n";
  const struct {
    const char* nome;
    void (*mudar)(const fs::path&);
  } casos[] = {
      {"cut short", [](const fs::path& c) { fs::resize_file(c, 20); }},
      {"grown", [](const fs::path& c) { std::ofstream(c, std::ios::binary | std::ios::app) << "99\r\n"; }},
      {"rewritten with the same size",
       [](const fs::path& c) {
         std::ofstream(c, std::ios::binary) << "10 PRIMEIRA\r\n50 SEGUNDA\r\n90 TERCEIRA\r\n";
         fs::last_write_time(c, fs::last_write_time(c) + std::chrono::seconds(5));
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastaTemporaria pasta;
    const auto caminho = pasta.Escrever("b.txt", texto);
    LeitorLinhas leitor = LeitorLinhas::Abrir(caminho, Origem::Morlanis);
    const std::vector<LinhaLida> linhas = LerTudo(leitor);
    ASSERT_EQ(linhas.size(), 3u);
    caso.mudar(caminho);
    try {
      leitor.Reler(linhas[1].inicio, linhas[2].fim, 2);
      LerTudo(leitor);
      FAIL() << "the change went unnoticed";
    } catch (const ErroFentravo& erro) {
      EXPECT_EQ(erro.tipo(), TipoErro::ArquivoIlegivel);
      EXPECT_EQ(erro.origem(), Origem::Morlanis);
      EXPECT_EQ(erro.caminho(), caminho.string());
      EXPECT_NE(std::string(erro.what()).find("mudou enquanto era unido"), std::string::npos) << erro.what();
    }
  }
}

TEST(LeitorLinhas, MissingFileNamesPathAndReason) {
  PastaTemporaria pasta;
  const auto caminho = pasta.caminho() / "nao_existe.txt";
  try {
    LeitorLinhas::Abrir(caminho, Origem::Dovrela);
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    EXPECT_EQ(std::string(erro.what()), "Não foi possível abrir o arquivo do Dovrela \"" + caminho.string() +
                                            "\": " + kMotivoArquivoInexistente + ".");
  }
}

// Lines read again by number, in every order (ahead, behind, far, near), are those of the whole
// file, from a file on disk and from text in memory; a first reading stopped early reads again too.
TEST(LinhasNumeradas, AnyLineAgainByNumber) {
  const struct {
    const char* nome;
    std::string bytes;
  } casos[] = {
      {"short, every break", "a\rb\r\nc\n\rd\n"},
      {"long lines over many refills", TextoLongo(23, 3u << 20)},
      {"CR alone", SoCr(TextoLongo(29, 1u << 20))},
      {"UTF-16 LE long", EmUtf16(TextoLongo(31, 700u << 10), false)},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastaTemporaria pasta;
    const auto caminho = pasta.Escrever("a.txt", caso.bytes);
    const ListaLinhas lista = CarregarLinhas(caminho, Origem::Dovrela);
    const V esperadas = Textos(lista);
    for (const bool emMemoria : {false, true}) {
      for (const std::size_t parada : {esperadas.size(), esperadas.size() / 2}) {
        SCOPED_TRACE(std::string(emMemoria ? "in memory" : "on disk") + ", first reading stops at " + std::to_string(parada));
        LinhasNumeradas linhas(emMemoria ? LeitorLinhas::DeLista(lista) : LeitorLinhas::Abrir(caminho, Origem::Dovrela));
        std::string_view linha;
        for (std::size_t i = 0; i < parada; ++i) {
          ASSERT_TRUE(linhas.Proxima(linha));
          ASSERT_EQ(linha, esperadas[i]);
        }
        ASSERT_EQ(linhas.size(), parada);
        if (parada == 0) continue;
        std::vector<std::uint32_t> ordem;
        for (std::uint32_t i = 0; i < parada; ++i) ordem.push_back(i);
        for (std::uint32_t i = static_cast<std::uint32_t>(parada); i-- > 0;) ordem.push_back(i);
        std::uint32_t x = 1;
        for (int k = 0; k < 2000; ++k) {
          x = x * 1664525u + 1013904223u;
          const auto i = static_cast<std::uint32_t>((x >> 8) % parada);
          ordem.push_back(i);
          if (k % 3 == 0)
            ordem.push_back(std::min(i + 1 + static_cast<std::uint32_t>(k % 20), static_cast<std::uint32_t>(parada - 1)));
        }
        for (const std::uint32_t i : ordem) {
          linha = linhas.Linha(i);
          ASSERT_EQ(linha, esperadas[i]) << "line " << i;
          ASSERT_EQ(linhas.leitor().numero(), i + 1);
        }
      }
    }
  }
}

// A file rewritten while its lines are being read again at random is noticed within a few dozen
// jumps, not taken for what was read.
TEST(LinhasNumeradas, FileRewrittenBetweenJumpsIsAnError) {
  namespace fs = std::filesystem;
  std::string texto;
  for (int i = 0; i < 40000; ++i) texto += "|C100|" + std::to_string(i) + "|" + std::string(40, 'x') + "|\r\n";
  PastaTemporaria pasta;
  const auto caminho = pasta.Escrever("a.txt", texto);
  LinhasNumeradas linhas(LeitorLinhas::Abrir(caminho, Origem::Dovrela));
  std::string_view linha;
  while (linhas.Proxima(linha)) {
  }
  ASSERT_EQ(linhas.Linha(0), "|C100|0|" + std::string(40, 'x') + "|");
  std::string outro = texto;
  std::replace(outro.begin(), outro.end(), 'x', 'y');
  std::ofstream(caminho, std::ios::binary | std::ios::trunc) << outro;
  fs::last_write_time(caminho, fs::last_write_time(caminho) + std::chrono::seconds(5));
  try {
    // Each line hundreds of KB from the one before: every read is a jump.
    for (std::uint32_t k = 1; k <= 1000; ++k) linhas.Linha(k * 7919 % 40000);
    FAIL() << "the change went unnoticed";
  } catch (const ErroFentravo& erro) {
    EXPECT_EQ(erro.caminho(), caminho.string());
    EXPECT_NE(std::string(erro.what()).find("mudou enquanto era unido"), std::string::npos) << erro.what();
  }
}

}  // namespace
}  // namespace fentravo
