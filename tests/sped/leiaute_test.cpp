// The layout table against the real files of ../shared/realdata, against facts read in the guide,
// and against itself (hierarchy, keys), and the apuração arithmetic on worked examples.

#include "sped/leiaute/leiaute.h"
#include "sped/leiaute/moeda.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sped/comum/linha_sped.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo::sped {
namespace {

namespace fs = std::filesystem;

// A record's field count in a version, 0 when it does not exist in that version.
std::size_t NumeroDeCampos(std::string_view tipo, int versao) { return NomesDosCampos(tipo, versao).size(); }

// Lines of a file up to and including |9999|: the PVA appends its signature after it.
std::vector<std::string> LinhasAte9999(const fs::path& caminho) {
  // Splits on LF only and drops one trailing CR, so both CR LF and LF files read the same; empty
  // lines are skipped, and reading stops after the 9999 line, dropping whatever follows it.
  const std::string texto = PastaTemporaria::Ler(caminho);
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    auto fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string linha = texto.substr(inicio, fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    // Past the last LF, fim is the text size, so inicio moves beyond it and the loop ends.
    inicio = fim + 1;
    if (linha.empty()) continue;
    // The type is read before linha is moved into the list.
    const bool fimDoArquivo = TipoDoRegistro(linha) == "9999";
    linhas.push_back(std::move(linha));
    if (fimDoArquivo) break;
  }
  return linhas;
}

// One real file, the layout number it must declare, and the lines allowed to disagree with the
// table.
struct ArquivoReal {
  std::string nome;
  // Checked against both the version read from COD_VER and the one its period start gives.
  int versao;
  // Lines (1-based) whose field count differs from the table: the synthetic 2022 file holds
  // records of layouts other than 016.
  std::set<int> divergentes;
};

// An empty divergentes set means every line of that file must match the table.
const ArquivoReal kArquivosReais[] = {
    {"sped_efd_2012-01_lay005_real_pva_signed_trailer.txt", 5, {}},
    {"sped_efd_2017-01_lay011_real_ecf_c400.txt", 11, {}},
    // 23: 0210, which left the layout after 2021; 64: C177 with the selo fields it had until
    // 2018; 112: C181 with 20 fields where the guide has 21.
    {"sped_efd_2022-07_lay016_all_blocks_synthetic.txt", 16, {23, 64, 112}},
    {"sped_efd_2026-01_lay020_c400_h010_k_small.txt", 20, {}},
};

// The real files live beside the repository, where this machine has them.
class LeiauteArquivosReais : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails when FENTRAVO_REALDATA is not a directory, so the suite still runs
    // where the files are absent.
    if (!fs::is_directory(FENTRAVO_REALDATA)) GTEST_SKIP() << "sem arquivos reais nesta máquina: " << FENTRAVO_REALDATA;
  }
};

TEST_F(LeiauteArquivosReais, CadaLinhaTemOsCamposDaSuaVersao) {
  for (const ArquivoReal& arquivo : kArquivosReais) {
    SCOPED_TRACE(arquivo.nome);
    const auto linhas = LinhasAte9999(fs::path(FENTRAVO_REALDATA) / arquivo.nome);
    ASSERT_FALSE(linhas.empty());
    // The last kept line must be 9999, which shows the file had its closing record.
    ASSERT_EQ(TipoDoRegistro(linhas.back()), "9999");
    // Fields are numbered with REG at index 1, so index 2 of the 0000 line is COD_VER and index 4
    // is DT_INI.
    const auto versao = VersaoDoCodigo(DividirCampos(linhas.front())[2]);
    ASSERT_TRUE(versao.has_value());
    EXPECT_EQ(versao->numero, arquivo.versao);
    // exata: the code names a version the table holds, not a nearest match.
    EXPECT_TRUE(versao->exata);
    EXPECT_EQ(VersaoDoPeriodo(DividirCampos(linhas.front())[4])->numero, arquivo.versao);
    std::set<int> divergentes;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
      const auto tipo = TipoDoRegistro(linhas[i]);
      // A type the table lacks expects 0 fields, so any such line lands among the divergent ones.
      const std::size_t esperados = NumeroDeCampos(tipo, arquivo.versao);
      if (esperados == ContarCampos(linhas[i])) continue;
      // Stored 1-based to match the positions listed in kArquivosReais.
      divergentes.insert(static_cast<int>(i + 1));
      if (!arquivo.divergentes.count(static_cast<int>(i + 1)))
        ADD_FAILURE() << "linha " << i + 1 << " (" << tipo << "): " << ContarCampos(linhas[i])
                      << " campos, a tabela diz " << esperados;
    }
    // Equality also fails when a line listed as divergent now matches, keeping each list exact.
    EXPECT_EQ(divergentes, arquivo.divergentes);
  }
}


// The derived amounts of E110, E210, E310, E520 and G110 in files the PVA accepted equal what the guide's
// formulas give from the other amounts.
TEST_F(LeiauteArquivosReais, ApuracoesRecalculadasSaoAsMesmas) {
  for (const ArquivoReal& arquivo : kArquivosReais) {
    SCOPED_TRACE(arquivo.nome);
    int apuracoes = 0;
    for (const auto& linha : LinhasAte9999(fs::path(FENTRAVO_REALDATA) / arquivo.nome)) {
      const auto tipo = TipoDoRegistro(linha);
      if (tipo != "E110" && tipo != "E210" && tipo != "E310" && tipo != "E520" && tipo != "G110") continue;
      SCOPED_TRACE(linha);
      ++apuracoes;
      // Recomputes the derived amounts from the others; the rewritten line must come back
      // identical to the text read.
      const auto recalculada = RecalcularLinhaApuracao(linha, arquivo.versao);
      ASSERT_TRUE(recalculada.has_value());
      EXPECT_EQ(*recalculada, linha);
    }
    // Each real file must hold at least one of these records, so the check cannot pass with
    // nothing compared.
    EXPECT_GT(apuracoes, 0);
  }
}

// One expected field count; kContagens pairs versions on each side of a change, such as 0200 going
// from 12 to 13 fields in version 11, and gives 0 for a version where the record is absent.
struct Contagem {
  std::string_view tipo;
  int versao;
  std::size_t campos;  // 0: the record does not exist in that version
};

// Field counts read in the guide's record chapters and change notes.
const Contagem kContagens[] = {
    {"0000", 2, 15},  {"0000", 20, 15}, {"C100", 2, 29},  {"C100", 20, 29}, {"E110", 11, 15}, {"9999", 20, 2},
    {"0200", 10, 12}, {"0200", 11, 13},  // CEST from 2017
    {"C170", 12, 37}, {"C170", 13, 38},  // VL_ABAT_NT from 2019
    {"H010", 8, 10},  {"H010", 9, 11},   // VL_ITEM_IR from 2015
    {"H005", 5, 3},   {"H005", 6, 4},    // MOT_INV from July 2012
    {"1010", 5, 0},   {"1010", 6, 10},  {"1010", 13, 13}, {"1010", 14, 14}, {"0210", 9, 0},   {"0210", 10, 4},
    {"0210", 15, 4},  {"0210", 16, 0},                                                        // 2016 to 2021 only
    {"1600", 15, 4},  {"1600", 16, 0},  {"1601", 16, 6},  {"C177", 12, 3},  {"C177", 13, 2},  // selo de controle until 2018, then COD_INF_ITEM
    {"E310", 9, 0},   {"E310", 10, 14}, {"E310", 11, 22},  // DIFAL EC 87/15: first layout only in 2016
    {"C176", 10, 9},  {"C176", 11, 26}, {"C176", 13, 27}, {"C500", 13, 27}, {"C500", 14, 33}, {"C500", 16, 40},
    {"D100", 11, 23}, {"D100", 12, 25}, {"K220", 11, 5},  {"K220", 12, 6},  {"D700", 16, 0},  {"D700", 18, 31},
    {"D700", 19, 32}, {"D750", 18, 16}, {"D750", 19, 17}, {"1391", 17, 20}, {"1391", 18, 23}, {"1310", 19, 10},
    {"1310", 20, 11}, {"0221", 16, 0},  {"0221", 17, 3},  {"K010", 17, 2},  {"K001", 9, 0},   {"K001", 10, 2},
    {"K290", 12, 0},  {"K290", 13, 4},  {"B001", 12, 0},  {"B001", 13, 2},  {"B020", 13, 21}, {"G110", 3, 11},
    {"G110", 4, 10},  {"ZZZZ", 11, 0},
};

TEST(LeiauteFatos, NumeroDeCamposPorVersao) {
  for (const Contagem& c : kContagens) {
    SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.versao));
    // NumeroDeCampos, ExisteNaVersao and NomesDosCampos must agree: a record exists in a version
    // exactly when it has fields there.
    EXPECT_EQ(NumeroDeCampos(c.tipo, c.versao), c.campos);
    EXPECT_EQ(ExisteNaVersao(c.tipo, c.versao), c.campos != 0);
    EXPECT_EQ(NomesDosCampos(c.tipo, c.versao).size(), c.campos);
  }
}

TEST(LeiauteFatos, CamposPorNome) {
  struct Caso {
    std::string_view tipo;
    int versao;
    std::string_view nome;
    std::optional<std::size_t> indice;
  };
  // Indices are field numbers with REG as 1, so CEST is field 13 of 0200 in version 11; a name
  // absent from that version, or from the record, gives nullopt.
  const Caso casos[] = {
      {"0200", 11, "CEST", 13},
      {"0200", 10, "CEST", std::nullopt},
      {"C170", 13, "VL_ABAT_NT", 38},
      {"C170", 12, "VL_ABAT_NT", std::nullopt},
      {"H010", 9, "VL_ITEM_IR", 11},
      {"1310", 20, "CAP_TANQUE", 11},
      {"E310", 10, "IND_MOV_DIFAL", 2},
      {"E310", 11, "IND_MOV_FCP_DIFAL", 2},
      {"E310", 11, "VL_RECOL_FCP", 20},
      {"E310", 10, "VL_RECOL", 12},
      {"C177", 13, "COD_INF_ITEM", 2},
      {"G110", 3, "ICMS_APROP", 11},
      {"G110", 4, "ICMS_APROP", 9},
      {"C100", 5, "CHV_NFE", 9},
      {"E110", 5, "VL_SLD_CREDOR_TRANSPORTAR", 14},
      {"0000", 5, "REG", 1},
      {"C170", 13, "ALIQ_PIS_R", 29},
      {"C100", 5, "NADA", std::nullopt},
  };
  // G110 shows a name moving: ICMS_APROP is field 11 in version 3 and field 9 in version 4, when
  // the record drops from 11 to 10 fields.
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.versao) + " " + std::string(c.nome));
    EXPECT_EQ(IndiceDoCampo(c.tipo, c.versao, c.nome), c.indice);
  }
}

// Every name of a record is unique in each version, so that a name finds one field.
TEST(LeiauteTabela, NomesUnicosEmCadaVersao) {
  for (const LinhaLeiaute& linha : TabelaLeiaute()) {
    // Checks every version in each row's range, from desde to ate inclusive.
    for (int v = linha.desde; v <= linha.ate; ++v) {
      const auto nomes = NomesDosCampos(linha.tipo, v);
      ASSERT_FALSE(nomes.empty());
      EXPECT_EQ(nomes.front(), "REG") << linha.tipo << " " << v;
      // The set of names is as large as the list only when no name repeats.
      EXPECT_EQ(std::set<std::string_view>(nomes.begin(), nomes.end()).size(), nomes.size()) << linha.tipo << " " << v;
    }
  }
}

TEST(LeiauteTabela, HierarquiaEOrdem) {
  const auto tabela = TabelaLeiaute();
  std::map<std::string_view, std::size_t> posicao;
  std::string ordemDosBlocos;
  for (std::size_t i = 0; i < tabela.size(); ++i) {
    const LinhaLeiaute& r = tabela[i];
    SCOPED_TRACE(r.tipo);
    // emplace fails on a type already seen, so each type may appear once.
    EXPECT_TRUE(posicao.emplace(r.tipo, i).second) << "tipo repetido";
    const char bloco = r.tipo[0];
    // A letter is appended only when the block changes, so a block split into two runs appears
    // twice and fails the comparison with kBlocosEmOrdem.
    if (ordemDosBlocos.empty() || ordemDosBlocos.back() != bloco) ordemDosBlocos += bloco;
    // Every row's range lies within kPrimeiraVersao and kUltimaVersao.
    EXPECT_LE(kPrimeiraVersao, r.desde);
    EXPECT_LE(r.desde, r.ate);
    EXPECT_LE(r.ate, kUltimaVersao);
    // 0000 and 9999 are level 0, each X001 and X990 level 1, everything else at least 2.
    if (r.tipo == "0000" || r.tipo == "9999") {
      EXPECT_EQ(r.nivel, 0);
    } else if (r.tipo.substr(1) == "001" || r.tipo.substr(1) == "990") {
      EXPECT_EQ(r.nivel, 1);
    } else {
      ASSERT_GE(r.nivel, 2);
    }
    // Exactly the records of levels 0 and 1 occur once per file.
    EXPECT_EQ(r.nivel <= 1, r.ocorrencia == Ocorrencia::UmPorArquivo);
    if (r.nivel <= 1) {
      EXPECT_TRUE(r.pai.empty());
      continue;
    }
    // The parent exists, comes earlier in the same block, one level up, and lives at least as long.
    const auto pai = posicao.find(r.pai);
    ASSERT_NE(pai, posicao.end()) << "pai " << r.pai;
    const LinhaLeiaute& p = tabela[pai->second];
    EXPECT_EQ(p.tipo[0], bloco);
    EXPECT_EQ(p.nivel + 1, r.nivel);
    // Together with the next check, a child never exists in a version where its parent does not.
    EXPECT_LE(p.desde, r.desde);
    EXPECT_GE(p.ate, r.ate);
    // Records directly under a block hang from that block's X001.
    if (r.nivel == 2) {
      EXPECT_EQ(r.pai.substr(1), "001");
    }
    // A child group stays under its parent: nothing of a lower level sits between them.
    for (std::size_t j = pai->second + 1; j < i; ++j) EXPECT_GT(tabela[j].nivel, p.nivel) << tabela[j].tipo;
  }
  EXPECT_EQ(ordemDosBlocos, kBlocosEmOrdem);
  // Each block opens with its X001 and closes with its X990; the file with 0000 and 9999.
  std::map<char, std::vector<std::string_view>> porBloco;
  // Groups the types by block, keeping table order inside each group.
  for (const LinhaLeiaute& r : tabela) porBloco[r.tipo[0]].push_back(r.tipo);
  for (auto& [bloco, tipos] : porBloco) {
    SCOPED_TRACE(bloco);
    // 0000 and 9999 are set aside, so 0001 and 9990 must be what opens block 0 and closes block 9.
    if (bloco == '0') tipos.erase(tipos.begin());
    if (bloco == '9') tipos.pop_back();
    EXPECT_EQ(tipos.front(), std::string(1, bloco) + "001");
    EXPECT_EQ(tipos.back(), std::string(1, bloco) + "990");
  }
  EXPECT_EQ(tabela.front().tipo, "0000");
  EXPECT_EQ(tabela.back().tipo, "9999");
}

// A key names fields of its record; a version older than one of those fields has the rest of the key.
TEST(LeiauteTabela, ChavesSaoCamposDoRegistro) {
  for (const LinhaLeiaute& linha : TabelaLeiaute()) {
    // Keys are space-separated field lists: "2 3 4" has two spaces plus one, three fields; an
    // empty key declares none.
    const std::size_t declaradas = std::count(linha.chave.begin(), linha.chave.end(), ' ') + !linha.chave.empty();
    // The full key is checked at the row's last version, where all its fields exist; earlier
    // versions may lack fields added later, so their keys can only be shorter.
    const auto d = DescreverRegistro(linha.tipo, linha.ate);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->chave.size(), declaradas) << linha.tipo;
    for (int v = linha.desde; v < linha.ate; ++v) EXPECT_LE(DescreverRegistro(linha.tipo, v)->chave.size(), declaradas);
  }
}

TEST(LeiauteFatos, DescricaoDeRegistros) {
  struct Caso {
    std::string_view tipo;
    int versao;
    int nivel;
    std::string_view pai;
    Ocorrencia ocorrencia;
    std::vector<std::size_t> chave;
  };
  // Keys are compared sorted, so their order in the table does not matter; C500 gains field 28 in
  // its key from version 14.
  const Caso casos[] = {
      {"0000", 11, 0, "", Ocorrencia::UmPorArquivo, {}},
      {"C001", 11, 1, "", Ocorrencia::UmPorArquivo, {}},
      {"0150", 11, 2, "0001", Ocorrencia::VariosPorPai, {2}},
      {"0190", 11, 2, "0001", Ocorrencia::VariosPorPai, {2}},
      {"0200", 11, 2, "0001", Ocorrencia::VariosPorPai, {2}},
      {"0206", 11, 3, "0200", Ocorrencia::UmPorPai, {}},
      {"0220", 11, 3, "0200", Ocorrencia::VariosPorPai, {2}},
      {"0300", 11, 2, "0001", Ocorrencia::VariosPorPai, {2}},
      {"0400", 11, 2, "0001", Ocorrencia::VariosPorPai, {2}},
      {"0450", 11, 2, "0001", Ocorrencia::VariosPorPai, {2}},
      {"0460", 11, 2, "0001", Ocorrencia::VariosPorPai, {2}},
      {"0500", 11, 2, "0001", Ocorrencia::VariosPorPai, {2, 6}},
      {"0600", 11, 2, "0001", Ocorrencia::VariosPorPai, {2, 3}},
      {"C100", 11, 2, "C001", Ocorrencia::VariosPorPai, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"C170", 13, 3, "C100", Ocorrencia::VariosPorPai, {2}},
      {"C190", 11, 3, "C100", Ocorrencia::VariosPorPai, {2, 3, 4}},
      {"C400", 11, 2, "C001", Ocorrencia::VariosPorPai, {2, 3, 4}},
      {"C405", 11, 3, "C400", Ocorrencia::VariosPorPai, {}},
      {"C425", 11, 5, "C420", Ocorrencia::VariosPorPai, {2}},
      {"C500", 13, 2, "C001", Ocorrencia::VariosPorPai, {2, 3, 4, 7, 8, 10, 11}},
      {"C500", 14, 2, "C001", Ocorrencia::VariosPorPai, {2, 3, 4, 7, 8, 10, 11, 28}},
      {"E110", 11, 3, "E100", Ocorrencia::UmPorPai, {}},
      {"E200", 11, 2, "E001", Ocorrencia::VariosPorPai, {2, 3, 4}},
      {"H005", 11, 2, "H001", Ocorrencia::VariosPorPai, {}},
      {"H010", 11, 3, "H005", Ocorrencia::VariosPorPai, {}},
      {"K200", 11, 3, "K100", Ocorrencia::VariosPorPai, {2, 3, 5, 6}},
      {"9900", 11, 2, "9001", Ocorrencia::VariosPorPai, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.versao));
    const auto d = DescreverRegistro(c.tipo, c.versao);
    ASSERT_TRUE(d.has_value());
    // The block is the type's first character.
    EXPECT_EQ(d->bloco, c.tipo[0]);
    EXPECT_EQ(d->nivel, c.nivel);
    EXPECT_EQ(d->pai, c.pai);
    EXPECT_EQ(d->ocorrencia, c.ocorrencia);
    // campos must equal the field count of the same version.
    EXPECT_EQ(d->campos, NumeroDeCampos(c.tipo, c.versao));
    auto chave = d->chave;
    std::sort(chave.begin(), chave.end());
    EXPECT_EQ(chave, c.chave);
    // ordem indexes TabelaLeiaute at the record's own row.
    EXPECT_EQ(TabelaLeiaute()[d->ordem].tipo, c.tipo);
  }
  // C170 has no description in version 1, nor B020 in version 12, the layout before block B
  // appears.
  EXPECT_FALSE(DescreverRegistro("C170", 1).has_value());
  EXPECT_FALSE(DescreverRegistro("B020", 12).has_value());
}

TEST(LeiauteFatos, CodigosApontamParaOBloco0) {
  struct Caso {
    std::string_view tipo;
    std::string_view campo;
    Cadastro cadastro;
  };
  // A code points to block 0 only where it refers to a register; the field that defines the code
  // in its own block 0 record, such as 0200 COD_ITEM or 0150 COD_PART, refers to nothing.
  const Caso casos[] = {
      {"C170", "COD_ITEM", Cadastro::Item},
      {"0200", "COD_ITEM", Cadastro::Nenhum},
      {"0210", "COD_ITEM_COMP", Cadastro::Item},
      {"0221", "COD_ITEM_ATOMICO", Cadastro::Item},
      {"K210", "COD_ITEM_ORI", Cadastro::Item},
      {"K215", "COD_ITEM_DES", Cadastro::Item},
      {"K220", "COD_ITEM_DEST", Cadastro::Item},
      {"K235", "COD_INS_SUBST", Cadastro::Item},
      {"0205", "COD_ANT_ITEM", Cadastro::Nenhum},
      {"0206", "COD_COMB", Cadastro::Nenhum},
      {"C177", "COD_INF_ITEM", Cadastro::Nenhum},
      {"1400", "COD_ITEM_IPM", Cadastro::Nenhum},
      {"C100", "COD_PART", Cadastro::Participante},
      {"0150", "COD_PART", Cadastro::Nenhum},
      {"C176", "COD_PART_NFE_RET", Cadastro::Participante},
      {"0200", "UNID_INV", Cadastro::Unidade},
      {"0220", "UNID_CONV", Cadastro::Unidade},
      {"0190", "UNID", Cadastro::Nenhum},
      {"C170", "UNID", Cadastro::Unidade},
      {"C170", "COD_NAT", Cadastro::Natureza},
      {"0400", "COD_NAT", Cadastro::Nenhum},
      {"0500", "COD_NAT_CC", Cadastro::Nenhum},
      {"C110", "COD_INF", Cadastro::InfComplementar},
      {"C195", "COD_OBS", Cadastro::Observacao},
      {"B020", "COD_INF_OBS", Cadastro::Observacao},
      {"H010", "COD_CTA", Cadastro::Conta},
      {"0500", "COD_CTA", Cadastro::Nenhum},
      {"0305", "COD_CCUS", Cadastro::CentroCusto},
      {"G125", "COD_IND_BEM", Cadastro::Bem},
      {"0300", "COD_IND_BEM", Cadastro::Nenhum},
      {"0300", "COD_PRNC", Cadastro::Bem},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " " + std::string(c.campo));
    EXPECT_EQ(CadastroReferido(c.tipo, c.campo), c.cadastro);
  }
  // The description lists them by field number.
  const auto d = DescreverRegistro("C170", 13);
  ASSERT_TRUE(d.has_value());
  std::vector<std::pair<std::size_t, std::string_view>> referencias;
  // Each reference becomes its field number and the block 0 record type of its register, in the
  // order the description keeps them.
  for (const Referencia& r : d->referencias) referencias.emplace_back(r.campo, TipoDoCadastro(r.cadastro));
  const std::vector<std::pair<std::size_t, std::string_view>> esperadas = {
      {3, "0200"}, {6, "0190"}, {12, "0400"}, {37, "0500"}};
  EXPECT_EQ(referencias, esperadas);
}

TEST(LeiauteVersoes, CodigoEPeriodo) {
  struct Codigo {
    std::string_view texto;
    std::optional<int> numero;
    bool exata;
  };
  const Codigo codigos[] = {
      {"002", 2, true},  {"011", 11, true},           {"020", 20, true},           {"021", 20, false},
      {"001", 2, false}, {"11", std::nullopt, false}, {"0a1", std::nullopt, false}};
  for (const Codigo& c : codigos) {
    SCOPED_TRACE(c.texto);
    const auto v = VersaoDoCodigo(c.texto);
    ASSERT_EQ(v.has_value(), c.numero.has_value());
    if (!v) continue;
    EXPECT_EQ(v->numero, *c.numero);
    EXPECT_EQ(v->exata, c.exata);
  }
  // Periods map by their start date: June 2012 is still layout 5 and July 2012 starts 6; dates
  // after the last layout give 20, not exact, while dates before 2009, impossible dates and short
  // text give nullopt.
  const Codigo periodos[] = {{"01012009", 2, true},
                             {"01122010", 3, true},
                             {"01012012", 5, true},
                             {"01062012", 5, true},
                             {"01072012", 6, true},
                             {"01012013", 7, true},
                             {"01012015", 9, true},
                             {"01012017", 11, true},
                             {"01072022", 16, true},
                             {"01012026", 20, true},
                             {"01012027", 20, false},
                             {"31122008", std::nullopt, false},
                             {"32012020", std::nullopt, false},
                             {"2020", std::nullopt, false}};
  for (const Codigo& p : periodos) {
    SCOPED_TRACE(p.texto);
    const auto v = VersaoDoPeriodo(p.texto);
    ASSERT_EQ(v.has_value(), p.numero.has_value());
    if (!v) continue;
    EXPECT_EQ(v->numero, *p.numero);
    EXPECT_EQ(v->exata, p.exata);
  }
}

TEST(LeiauteVersoes, BlocosObrigatorios) {
  struct Caso {
    char bloco;
    std::string_view dtIni;
    bool obrigatorio;
  };
  // G is required from 2011, K from 2017 and B from 2019; with no date B is not required and E is;
  // an unknown block never is.
  const Caso casos[] = {{'0', "01012009", true},  {'C', "01012009", true},  {'H', "01012009", true},
                        {'1', "01012009", true},  {'9', "01012009", true},  {'G', "01122010", false},
                        {'G', "01012011", true},  {'K', "01122016", false}, {'K', "01012017", true},
                        {'B', "01122018", false}, {'B', "01012019", true},  {'B', "", false},
                        {'E', "", true},          {'X', "01012020", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(1, c.bloco) + " " + std::string(c.dtIni));
    EXPECT_EQ(BlocoObrigatorio(c.bloco, c.dtIni), c.obrigatorio);
  }
}

// Amounts in ten-thousandths, as sped/leiaute/moeda.h reads them.
constexpr std::int64_t R(std::int64_t reais) { return reais * 10000; }

TEST(LeiauteApuracao, FormulasEmExemplos) {
  struct Caso {
    std::string_view nome;
    std::string_view tipo;
    int versao;
    std::vector<std::int64_t> entrada;  // element k is field k; derived fields hold garbage
    std::vector<std::int64_t> esperado;
  };
  // E110 devedor worked: debits 1000 + 10 + 20 + 5 = 1035 against credits 600 + 15 + 25 + 5 plus
  // the previous 100 = 745 leave a balance of 290; minus deductions 50 gives 240 to pay, nothing
  // carried, and field 15 passes through.
  const Caso casos[] = {
      // Element 0 is unused and element 1 is REG. E110: 02 debits 03-05 adjustments, 06-09 credits, 10 previous credit, 11 balance, 12 deductions,
      // 13 to pay, 14 credit carried, 15 extra.
      {"E110 devedor",
       "E110",
       11,
       {0, 0, R(1000), R(10), R(20), R(5), R(600), R(15), R(25), R(5), R(100), 9, R(50), 9, 9, R(7)},
       {0, 0, R(1000), R(10), R(20), R(5), R(600), R(15), R(25), R(5), R(100), R(290), R(50), R(240), 0, R(7)}},
      {"E110 credor",
       "E110",
       11,
       {0, 0, R(100), 0, 0, 0, R(300), 0, 0, 0, R(50), 9, 0, 9, 9, 0},
       {0, 0, R(100), 0, 0, 0, R(300), 0, 0, 0, R(50), 0, 0, 0, R(250), 0}},
      {"E110 deducoes acima do saldo",
       "E110",
       11,
       {0, 0, R(100), 0, 0, 0, R(40), 0, 0, 0, 0, 9, R(70), 9, 9, 0},
       {0, 0, R(100), 0, 0, 0, R(40), 0, 0, 0, 0, R(60), R(70), 0, R(10), 0}},
      {"E110 credor com deducoes",
       "E110",
       11,
       {0, 0, R(100), 0, 0, 0, R(130), 0, 0, 0, 0, 9, R(20), 9, 9, 0},
       {0, 0, R(100), 0, 0, 0, R(130), 0, 0, 0, 0, 0, R(20), 0, R(50), 0}},
      // E210: 03 previous credit, 04-07 credits, 08-10 debits, 11 balance, 12 deductions, 13 to pay,
      // 14 credit carried.
      {"E210 devedor",
       "E210",
       11,
       {0, 0, 0, R(10), R(5), R(5), R(10), R(0), R(200), R(20), R(30), 9, R(30), 9, 9, 0},
       {0, 0, 0, R(10), R(5), R(5), R(10), R(0), R(200), R(20), R(30), R(220), R(30), R(190), 0, 0}},
      {"E210 credor",
       "E210",
       11,
       {0, 0, 0, R(300), 0, 0, 0, 0, R(100), 0, 0, 9, R(5), 9, 9, 0},
       {0, 0, 0, R(300), 0, 0, 0, 0, R(100), 0, 0, 0, R(5), 0, R(205), 0}},
      // E520: 02 previous balance, 03 debits, 04 credits, 05 other debits, 06 other credits, 07 credit,
      // 08 to pay.
      {"E520 devedor",
       "E520",
       11,
       {0, 0, R(10), R(100), R(30), R(5), R(5), 9, 9},
       {0, 0, R(10), R(100), R(30), R(5), R(5), 0, R(60)}},
      {"E520 credor", "E520", 11, {0, 0, R(90), R(50), R(30), 0, 0, 9, 9}, {0, 0, R(90), R(50), R(30), 0, 0, R(70), 0}},
  };
  // When credits and deductions exceed debits the excess is carried: 100 against 130 leaves 30,
  // plus deductions 20, carried as 50; deductions of 70 above a balance of 60 carry 10, with
  // nothing to pay.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto valores = c.entrada;
    // Recomputes the derived fields in place; the placeholder 9s there must be overwritten while
    // every given field stays as it was.
    ASSERT_TRUE(RecalcularApuracao(c.tipo, c.versao, valores));
    EXPECT_EQ(valores, c.esperado);
  }
}

TEST(LeiauteApuracao, E310SeparaDifalEFcp) {
  // 23 slots hold version 11's 22 fields with index 0 unused, all preset to 9 so that a derived
  // field left unset shows.
  std::vector<std::int64_t> v(23, 9);
  // Addresses each field by name through the table, so the test does not depend on field
  // positions.
  const auto campo = [&](std::string_view nome) -> std::int64_t& { return v[*IndiceDoCampo("E310", 11, nome)]; };
  // DIFAL: previous credit 10, debits 100 + 20, credits 30 + 0, deductions 5: 80 due, 75 to pay.
  campo("VL_SLD_CRED_ANT_DIFAL") = R(10);
  campo("VL_TOT_DEBITOS_DIFAL") = R(100);
  campo("VL_OUT_DEB_DIFAL") = R(20);
  campo("VL_TOT_CREDITOS_DIFAL") = R(30);
  campo("VL_OUT_CRED_DIFAL") = 0;
  campo("VL_DEDUCOES_DIFAL") = R(5);
  // FCP: previous credit 50, debits 10, credits 0 + 5, deductions 0: 45 carried forward.
  campo("VL_SLD_CRED_ANT_FCP") = R(50);
  campo("VL_TOT_DEB_FCP") = R(10);
  campo("VL_OUT_DEB_FCP") = 0;
  campo("VL_TOT_CRED_FCP") = 0;
  campo("VL_OUT_CRED_FCP") = R(5);
  campo("VL_DEDUCOES_FCP") = 0;
  ASSERT_TRUE(RecalcularApuracao("E310", 11, v));
  EXPECT_EQ(campo("VL_SLD_DEV_ANT_DIFAL"), R(80));
  EXPECT_EQ(campo("VL_RECOL_DIFAL"), R(75));
  EXPECT_EQ(campo("VL_SLD_CRED_TRANSPORTAR_DIFAL"), 0);
  EXPECT_EQ(campo("VL_SLD_DEV_ANT_FCP"), 0);
  EXPECT_EQ(campo("VL_RECOL_FCP"), 0);
  EXPECT_EQ(campo("VL_SLD_CRED_TRANSPORTAR_FCP"), R(45));
  // The 2016 layout kept DIFAL and FCP in one balance; it is not recomputed.
  std::vector<std::int64_t> antigo(15, 0);
  // Refused rather than recomputed, leaving the vector untouched as far as the result tells.
  EXPECT_FALSE(RecalcularApuracao("E310", 10, antigo));
}

TEST(LeiauteApuracao, RecusasEPapeis) {
  // Refused: a vector shorter than the record's fields, and a record that takes no part in the
  // apuração.
  std::vector<std::int64_t> curto(10, 0);
  EXPECT_FALSE(RecalcularApuracao("E110", 11, curto));
  std::vector<std::int64_t> qualquer(40, 0);
  EXPECT_FALSE(RecalcularApuracao("C100", 11, qualquer));
  // Line forms are refused when the field count is wrong for the version.
  EXPECT_FALSE(RecalcularLinhaApuracao("|E110|1,00|", 11).has_value());
  // A non-numeric amount is refused; in the next check 100 + 5 - 30 - 5 gives 70,00 for the last
  // field while the 0 credit keeps its text.
  EXPECT_FALSE(RecalcularLinhaApuracao("|E520|x|0|0|0|0|0|0|", 11).has_value());
  // Only the wrong amount is rewritten.
  EXPECT_EQ(RecalcularLinhaApuracao("|E520|0|100|30|5|5|0|9|", 11), "|E520|0|100|30|5|5|0|70,00|");
  // Balances past the count's range (about 922 trillion reais) are refused, not wrapped around.
  EXPECT_THROW(RecalcularLinhaApuracao("|E520|0|900000000000000|0|900000000000000|0|0|0|", 11), ValorForaDoLimite);
  // 900 trillion reais is 9 × 10^18 units; adding it to itself, or subtracting a negative balance
  // of the same size from it, passes the 64-bit limit of about 9.22 × 10^18 units.
  EXPECT_THROW(RecalcularLinhaApuracao("|E520|-900000000000000|900000000000000|0|0|0|0|0|", 11), ValorForaDoLimite);

  struct Caso {
    std::string_view tipo;
    std::string_view campo;
    PapelCampo papel;
  };
  // Roles cover summed amounts, the opening balance, derived fields, sums over child records,
  // movement flags and every other field.
  const Caso casos[] = {
      {"E110", "VL_TOT_DEBITOS", PapelCampo::Soma},
      {"E110", "VL_SLD_CREDOR_ANT", PapelCampo::SaldoAnterior},
      {"E110", "VL_SLD_APURADO", PapelCampo::Derivado},
      {"E110", "DEB_ESP", PapelCampo::Soma},
      {"E210", "VL_SLD_CRED_ANT_ST", PapelCampo::SaldoAnterior},
      {"E210", "UF", PapelCampo::Outro},
      {"E310", "VL_SLD_CRED_ANT_FCP", PapelCampo::SaldoAnterior},
      {"E520", "VL_SD_IPI", PapelCampo::Derivado},
      {"H005", "VL_INV", PapelCampo::SomaDosFilhos},
      {"H005", "MOT_INV", PapelCampo::Outro},
      {"E210", "IND_MOV_ST", PapelCampo::Movimento},
      {"G110", "SALDO_IN_ICMS", PapelCampo::SaldoAnterior},
      {"G110", "SOM_PARC", PapelCampo::SomaDosFilhos},
      {"G110", "IND_PER_SAI", PapelCampo::Derivado},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " " + std::string(c.campo));
    // Every role is asked in version 11.
    EXPECT_EQ(PapelNaApuracao(c.tipo, 11, c.campo), c.papel);
  }
}

// Two files' lines of one period as one: what adds up summed, the opening balance file A's, the
// derived amounts recomputed, an amount that did not change with its text.
TEST(LeiauteApuracao, LinhasDoMesmoPeriodoCombinadas) {
  struct Caso {
    const char* nome;
    std::vector<std::string_view> linhas;
    std::vector<ValorDosFilhos> dosFilhos;
    std::string esperada;
  };
  // E110 worked: debits 100 + 50 and credits 60 + 80 are summed, the previous credit is A's 10,
  // not B's 5, so 150 - 140 - 10 leaves 0,00 balance and 0,00 to pay, while the carried field
  // keeps A's text 0 because its value did not change.
  const Caso casos[] = {
      {"E110: débitos e créditos somados, saldo credor anterior do Dovrela",
       {"|E110|100|0|0|0|60|0|0|0|10|30|0|30|0|0|", "|E110|50|0|0|0|80|0|0|0|5|0|0|0|35|0|"},
       {},
       "|E110|150,00|0|0|0|140,00|0|0|0|10|0,00|0|0,00|0|0|"},
      {"E210: indicador de movimento 1 quando um dos dois diz 1",
       {"|E210|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E210|1|0|0|0|0|0|50|0|0|0|0|0|0|0|"},
       {},
       "|E210|1|0|0|0|0|0|50,00|0|0|50,00|0|50,00|0|0|"},
      {"H005: valor do inventário pelos itens",
       {"|H005|31122023|100,00|01|", "|H005|31122023|50,00|01|"},
       {{"VL_INV", 1300000}},
       "|H005|31122023|130,00|01|"},
      {"H005 sem os itens: a soma das linhas", {"|H005|31122023|100,00|01|", "|H005|31122023|50,00|01|"}, {}, "|H005|31122023|150,00|01|"},
      {"G110: índice de oito casas e crédito apropriado refeitos",
       {"|G110|01012024|31012024|1000,00|100,00|300,00|1000,00|0,30000000|30,00|0,00|",
        "|G110|01012024|31012024|900,00|120,00|100,00|600,00|0,16666667|20,00|5,00|"},
       {{"SOM_PARC", 1000000}, {"SOM_ICMS_OC", 50000}},
       "|G110|01012024|31012024|1000,00|100,00|400,00|1600,00|0,25000000|25,00|5,00|"},
      {"uma linha só sai como entrou", {"|E520|0|100,00|30,00|5,00|5,00|0,00|70,00|"}, {}, "|E520|0|100,00|30,00|5,00|5,00|0,00|70,00|"},
  };
  // H005 takes VL_INV from its items, 1300000 units or 130,00, instead of 100 + 50; G110 takes
  // SOM_PARC 100,00 and SOM_ICMS_OC 5,00 from the children and A's opening 1000,00, sums 300 + 100
  // and 1000 + 600, so the index is 400 / 1600 = 0,25000000 and ICMS_APROP 100 × 0,25 = 25,00.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(CombinarLinhasApuracao(c.linhas, 11, c.dosFilhos), std::optional<std::string>(c.esperada));
  }

  // falha receives where combining stopped: the unreadable amount sits in the second line, index
  // 1, field VL_TOT_DEBITOS, with its text.
  FalhaNaApuracao falha;
  const std::string_view ilegivel[] = {"|E110|1|0|0|0|0|0|0|0|0|1|0|1|0|0|", "|E110|x|0|0|0|0|0|0|0|0|0|0|0|0|0|"};
  EXPECT_FALSE(CombinarLinhasApuracao(ilegivel, 11, {}, &falha).has_value());
  EXPECT_EQ(falha.linha, 1u);
  EXPECT_EQ(falha.campo, "VL_TOT_DEBITOS");
  EXPECT_EQ(falha.valor, "x");
  const std::string_view outro[] = {"|C100|0|"};
  // A record outside the apuração fails without naming a field, so falha.campo comes back empty.
  EXPECT_FALSE(CombinarLinhasApuracao(outro, 11, {}, &falha).has_value());
  EXPECT_TRUE(falha.campo.empty());
}

// The default merge rewrites file A's lines to the field count of A's layout version, read here from
// the table: a record that gained a field keeps the older count on a line without it, a version that
// did not read (0) or lies past the last is taken as the nearest.
TEST(Leiaute, CamposParaReescreverUmaLinha) {
  struct Caso {
    std::string_view tipo;
    int versao;
    std::size_t camposDaLinha;
    std::size_t esperado;
  };
  // Version 0 reads as the first layout and 99 as the last, so 0200 gives 12 and 13; a line
  // without the added field is rewritten to the older count, even when shorter still, as C170 with
  // 30 fields in version 13 gives 37; an unknown type gives 0.
  const Caso casos[] = {
      {"0200", 0, 13, 12},  {"0200", 10, 13, 12}, {"0200", 11, 13, 13}, {"0200", 11, 12, 12}, {"0200", 99, 14, 13},
      {"C170", 12, 38, 37}, {"C170", 13, 38, 38}, {"C170", 13, 30, 37}, {"H010", 8, 11, 10},  {"H010", 9, 11, 11},
      {"C321", 11, 5, 10},  {"C495", 20, 15, 15}, {"XXXX", 11, 5, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " versão " + std::to_string(c.versao));
    EXPECT_EQ(CamposDoRegistro(c.tipo, c.versao).Para(c.camposDaLinha), c.esperado);
  }
}

// COD_VER is read in one place: as written for the report, and as the version the file is read in,
// its period's when COD_VER does not read.
TEST(Leiaute, VersaoDeclaradaNaAbertura) {
  struct Caso {
    std::string_view linha;
    std::string_view codVer;
    std::optional<int> versao;
  };
  // A COD_VER past the last maps to 20; one that does not read, such as 1.0, falls back to the
  // period, 2017 giving 11; when neither reads there is no version, and a bare 0000 has an empty
  // COD_VER.
  const Caso casos[] = {
      {"|0000|011|0|01012017|31012017|", "011", 11},
      {"|0000|021|0|01012017|31012017|", "021", 20},
      {"|0000|1.0|0|01012017|31012017|", "1.0", 11},
      {"|0000|XYZ|0|ontem|hoje|", "XYZ", std::nullopt},
      {"|0000|", "", std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linha);
    EXPECT_EQ(CodVerDaAbertura(c.linha), c.codVer);
    const std::optional<Versao> versao = VersaoDaAbertura(c.linha);
    EXPECT_EQ(versao ? std::optional<int>(versao->numero) : std::nullopt, c.versao);
  }
}

}  // namespace
}  // namespace fentravo::sped
