/*
 * Tests the per-CFOP and per-CST_IPI IPI totals that TotaisIpiDosDocumentos builds from document
 * lines, set against what an E510 declares. Each line is handed to Somar with its layout row,
 * Concluir is called once after the last line, and NoPeriodo then picks the documents of a period
 * and an apuração indicator. Built cases trace the value rules, a real validated file must
 * reproduce its own E510, and the value checker must flag an E510 whose VL_IPI was inflated.
 */
#include "sped/uniao_completa/totais_ipi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sped/leiaute/leiaute.h"
#include "sped/comum/linha_sped.h"
#include "sped/leiaute/moeda.h"
#include "tests/common/pasta_temporaria.h"
#include "tests/sped/apoio_casos.h"
#include "tests/sped/valores_sped.h"

namespace fentravo::sped {
namespace {

constexpr int kVersao = 17;

// A line of the 2023 layout with the fields named, the others empty.
std::string Registro(std::string_view tipo, const std::map<std::string, std::string>& campos) {
  // Field 0 of the layout is the type itself, so the loop starts at 1; a name in campos that the
  // layout lacks is silently dropped.
  std::string linha = "|" + std::string(tipo) + "|";
  const auto nomes = NomesDosCampos(tipo, kVersao);
  for (std::size_t k = 1; k < nomes.size(); ++k) {
    const auto campo = campos.find(std::string(nomes[k]));
    linha += (campo != campos.end() ? campo->second : std::string()) + "|";
  }
  return linha;
}

void Somar(TotaisIpiDosDocumentos& totais, const std::vector<std::string>& linhas, int versao) {
  const LeiauteDaVersao& leiaute = LeiauteDaVersao::DaVersao(versao);
  for (const std::string& linha : linhas) {
    // Lines whose type this layout lacks are skipped rather than summed.
    const std::uint16_t r = LeiauteDaVersao::Linha(TipoDoRegistro(linha));
    if (r != kSemRegistro) totais.Somar(leiaute[r], linha);
  }
  // Concluir runs once, after every line has been added.
  totais.Concluir();
}

// Each key's amounts as "VL_CONT_IPI|VL_BC_IPI|VL_IPI".
std::map<std::string, std::string> ParaLer(const TotaisE510PorChave& totais) {
  std::map<std::string, std::string> textos;
  for (const auto& [chave, t] : totais)
    textos[chave] = TextoDuasCasas(t.valores[0]) + "|" + TextoDuasCasas(t.valores[1]) + "|" + TextoDuasCasas(t.valores[2]);
  return textos;
}

std::string C100(std::string dtDoc, std::string dtES) {
  return Registro("C100", {{"DT_DOC", dtDoc}, {"DT_E_S", dtES}});
}
std::string C170(std::string cfop, std::string cst, std::string item, std::string bc, std::string ipi,
                 std::map<std::string, std::string> outros = {}) {
  // insert keeps keys already in outros, so a caller's IND_APUR "1" overrides this default "0".
  outros.insert({{"CFOP", cfop}, {"CST_IPI", cst}, {"VL_ITEM", item}, {"VL_BC_IPI", bc}, {"VL_IPI", ipi}, {"IND_APUR", "0"}});
  return Registro("C170", outros);
}
std::string C190(std::string cfop, std::string opr, std::string ipi, std::string aliq = "18") {
  // CST_ICMS is fixed at 000; a second aliquota lets two C190 lines of one CFOP differ.
  return Registro("C190", {{"CST_ICMS", "000"}, {"CFOP", cfop}, {"ALIQ_ICMS", aliq}, {"VL_OPR", opr}, {"VL_IPI", ipi}});
}

TEST(TotaisIpiDosDocumentos, E510PorCfopECstIpi) {
  struct Caso {
    const char* nome;
    std::vector<std::string> linhas;
    char indApur;
    std::map<std::string, std::string> esperado;
  };
  const Caso casos[] = {
      {"o valor contábil do item (VL_ITEM - VL_DESC + VL_ICMS_ST + VL_IPI); o que o C190 tem a mais (frete) no primeiro item do CFOP",
       {C100("05012023", "05012023"),
        C170("5101", "50", "1000,00", "900,00", "90,00", {{"VL_DESC", "100,00"}, {"VL_ICMS_ST", "10,00"}}),
        C170("5101", "51", "200,00", "0", "0"), C190("5101", "1250,00", "90,00")},
       '0',
       {{"5101|50", "1050,00|900,00|90,00"}, {"5101|51", "200,00|0,00|0,00"}}},
      {"NF-e sem itens: CST_IPI pelo sentido do CFOP e pelo IPI (50/99 nas saídas, 00/49 nas entradas)",
       {C100("05012023", "05012023"), C190("5101", "440,00", "40,00"), C190("6101", "100,00", "0"),
        C100("06012023", "06012023"), C190("1101", "220,00", "20,00"), C190("2102", "80,00", "")},
       '0',
       {{"5101|50", "440,00|0,00|40,00"},
        {"6101|99", "100,00|0,00|0,00"},
        {"1101|00", "220,00|0,00|20,00"},
        {"2102|49", "80,00|0,00|0,00"}}},
      {"dois C190 do mesmo CFOP (duas alíquotas) contra os itens desse CFOP uma vez",
       {C100("05012023", "05012023"), C170("5101", "50", "100,00", "100,00", "10,00"),
        C170("5101", "50", "100,00", "100,00", "10,00"), C190("5101", "110,00", "10,00", "18"),
        C190("5101", "115,00", "10,00", "12")},
       '0',
       {{"5101|50", "225,00|200,00|20,00"}}},
      {"itens do período decendial fora da apuração mensal",
       {C100("05012023", "05012023"), C170("5101", "50", "100,00", "100,00", "10,00", {{"IND_APUR", "1"}}),
        C190("5101", "110,00", "10,00")},
       '0',
       {}},
      {"itens do período decendial na apuração decendial",
       {C100("05012023", "05012023"), C170("5101", "50", "100,00", "100,00", "10,00", {{"IND_APUR", "1"}}),
        C190("5101", "110,00", "10,00")},
       '1',
       {{"5101|50", "110,00|100,00|10,00"}}},
      {"o documento pela DT_E_S, sem ela pela DT_DOC; fora do período não conta",
       {C100("31122022", "02012023"), C190("5101", "1,00", "0"), C100("15012023", ""), C190("5101", "2,00", "0"),
        C100("31012023", "01022023"), C190("5101", "4,00", "0")},
       '0',
       {{"5101|99", "3,00|0,00|0,00"}}},
  };
  // Each case starts from fresh totals, so nothing carries over between cases.
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TotaisIpiDosDocumentos totais;
    Somar(totais, caso.linhas, kVersao);
    // Period bounds are yyyymmdd integers: January 2023.
    EXPECT_EQ(ParaLer(totais.NoPeriodo(20230101, 20230131, caso.indApur)), caso.esperado);
  }
}

// A file the validator accepted: its E510, key by key, is what its documents give.
TEST(TotaisIpiDosDocumentos, AmostraRealComE510) {
  // The sample ends in a signature after the 9999 record.
  const auto caminho = std::filesystem::path(FENTRAVO_REALDATA) / "sped_efd_2012-01_lay005_real_pva_signed_trailer.txt";
  // Without the sample the test is skipped, not failed.
  if (!std::filesystem::exists(caminho)) GTEST_SKIP() << "sem " << caminho;
  std::ifstream arquivo(caminho, std::ios::binary);
  std::vector<std::string> linhas;
  for (std::string linha; std::getline(arquivo, linha);) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    linhas.push_back(linha);
    // Reading stops at the 9999 record, so the signed trailer after it is never parsed.
    if (linha.rfind("|9999|", 0) == 0) break;
  }
  // The version comes from field 2 of the opening line; an unknown code would dereference an empty
  // optional.
  const int versao = VersaoDoCodigo(Campo(linhas.front(), 2).value_or(""))->numero;
  std::map<std::string, std::string> declarado;
  for (const std::string& linha : linhas)
    if (TipoDoRegistro(linha) == "E510") {
      const auto [cont, bc, ipi] =
          std::tuple{Campo(linha, 4).value_or(""), Campo(linha, 5).value_or(""), Campo(linha, 6).value_or("")};
      // Amounts pass through TextoParaMoeda and back, so "0" and "0,00" both come out as "0,00"
      // and compare equal to the computed text.
      declarado[std::string(Campo(linha, 2).value_or("")) + "|" + std::string(Campo(linha, 3).value_or(""))] =
          TextoDuasCasas(*TextoParaMoeda(cont)) + "|" + TextoDuasCasas(*TextoParaMoeda(bc)) + "|" +
          TextoDuasCasas(*TextoParaMoeda(ipi));
    }
  ASSERT_EQ(declarado.size(), 27u);
  TotaisIpiDosDocumentos totais;
  Somar(totais, linhas, versao);
  // Monthly apuração (indicator '0') for January 2012, the sample's period.
  auto dosDocumentos = ParaLer(totais.NoPeriodo(20120101, 20120131, '0'));
  // E510 lines of nothing (the sample has two) are no amount of the documents.
  for (const auto& [chave, valores] : declarado)
    if (valores == "0,00|0,00|0,00") dosDocumentos.emplace(chave, valores);
  EXPECT_EQ(dosDocumentos, declarado);
}

// The value checker sees an NF-e of both files counted twice in E510, though E520 follows E510.
TEST(ValoresDoBlocoE, E510ContraOsC190) {
  std::vector<std::string> linhas = teste::LinhasNaoVazias(PastaTemporaria::Ler(
      std::filesystem::path(FENTRAVO_DADOS_TESTE) / "sped_completo" / "ipi_nfe_nos_dois_arquivos" / "expected.txt"));
  // The lambda captures linhas by reference, so each call checks the lines as they stand after the
  // replacements below.
  const auto DoIpi = [&] {
    std::vector<std::string> textos;
    for (const auto& p : teste::ProblemasDeValor(linhas))
      if (p.registro == "E510" || p.registro == "E520") textos.push_back(p.registro + " " + p.detalhe);
    return textos;
  };
  // The file as written raises no E510 or E520 problem.
  EXPECT_EQ(DoIpi(), std::vector<std::string>{});
  // Adding 100,00 to E510's VL_IPI (140 to 240) and the same 100,00 to E520's debit and balance
  // (94 to 194) keeps E520 consistent with E510, so only E510 disagrees with the C190 lines.
  const std::pair<std::string, std::string> somadas[] = {
      {"|E510|5101|50|1540,00|1400,00|140,00|", "|E510|5101|50|2640,00|2400,00|240,00|"},
      {"|E520|0|140,00|50,00|7,00|3,00|0|94,00|", "|E520|0|240,00|50,00|7,00|3,00|0|194,00|"}};
  for (const auto& [escrita, somada] : somadas) {
    // Each written line must occur exactly once, so the replace swaps that single line.
    ASSERT_EQ(std::count(linhas.begin(), linhas.end(), escrita), 1) << escrita;
    std::replace(linhas.begin(), linhas.end(), escrita, somada);
  }
  // Exactly one problem is expected: the inflated E510 output total against the C190 output sum.
  EXPECT_EQ(DoIpi(), std::vector<std::string>{"E510 VL_IPI de saída não é a soma do VL_IPI dos C190 de saída"});
}

}  // namespace
}  // namespace fentravo::sped
