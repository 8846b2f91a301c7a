// The complete merge end to end. Whole-file cases, one per folder of data/sped_completo, each
// showing one rule: fentravo-cli sped a.txt b.txt -o out.txt --completo must write expected.txt
// byte for byte; a folder with expected_error.txt is a refusal whose message holds each of its
// lines; an optional expected_avisos.txt lists warnings the result must carry. Every expected file
// and every unified file passes the layout's structural rules but for the defects its inputs
// already have, every count agrees with the lines, and the report accounts for every input line.
// Then the real samples, merged with themselves and with a copy as Morlanis would write them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/texto.h"
#include "sped/comum/arvore_sped.h"
#include "sped/leiaute/leiaute.h"
#include "sped/comum/linha_sped.h"
#include "sped/leiaute/moeda.h"
#include "sped/uniao_completa/totais_ipi.h"
#include "tests/common/executar.h"
#include "tests/common/json.h"
#include "tests/common/pasta_temporaria.h"
#include "tests/sped/apoio_casos.h"
#include "tests/sped/contagens.h"
#include "tests/sped/estrutura_sped.h"
#include "tests/sped/valores_sped.h"

namespace fentravo {
namespace {

namespace fs = std::filesystem;
using teste::ArquivosSpedReais;
using teste::Json;
using teste::LinhasDoArquivo;
using teste::LinhasNaoVazias;
using teste::ProblemasDeValor;
using teste::ProblemasEstruturais;
using teste::ProblemasNovos;
using teste::VerificarContagens;

const fs::path kPastaCasos = fs::path(FENTRAVO_DADOS_TESTE) / "sped_completo";

// The lines of an input as the merge reads them: through the first 9999, whatever the line breaks.
std::vector<std::string> LinhasDaEntrada(const std::string& bytes) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < bytes.size()) {
    std::size_t fim = bytes.find_first_of("\r\n", inicio);
    if (fim == std::string::npos) fim = bytes.size();
    linhas.push_back(bytes.substr(inicio, fim - inicio));
    if (linhas.back().rfind("|9999|", 0) == 0) break;
    inicio = fim + (bytes.compare(fim, 2, "\r\n") == 0 ? 2 : 1);
  }
  return linhas;
}

std::string ComItensDeOitoCaracteres(const std::string& bytes, bool comoMorlanis);

// The unified file breaks no rule of the layout, and no value rule of block E, that its inputs do
// not break already (file A's defects as the unified file writes its lines); obligations (E116)
// that no longer add up only where the report says so.
// The obligations (E116, E250, E316) that the report warns no longer add up.
std::set<std::string> ObrigacoesAvisadas(const Json& resultado) {
  std::set<std::string> avisadas;
  for (const Json& aviso : resultado["avisos"].lista)
    for (const char* tipo : {"E116 ", "E250 ", "E316 "})
      if (aviso.texto.rfind(tipo, 0) == 0) avisadas.insert(aviso.texto.substr(0, 4));
  return avisadas;
}

void SemProblemasNovos(const std::vector<std::string>& unificado, const std::string& a, const std::string& b,
                       const Json& resultado) {
  const std::set<std::string> obrigacoesAvisadas = ObrigacoesAvisadas(resultado);
  auto deA = ProblemasEstruturais(LinhasDaEntrada(ComItensDeOitoCaracteres(a, false)));
  const auto deAComoEra = ProblemasEstruturais(LinhasDaEntrada(a));
  deA.insert(deA.end(), deAComoEra.begin(), deAComoEra.end());
  const auto novos = ProblemasNovos(ProblemasEstruturais(unificado), deA, ProblemasEstruturais(LinhasDaEntrada(b)));
  for (const auto& p : novos) ADD_FAILURE() << "regra do leiaute quebrada: " << p.Texto();
  const auto novosValores = ProblemasNovos(ProblemasDeValor(unificado), ProblemasDeValor(LinhasDaEntrada(a)),
                                           ProblemasDeValor(LinhasDaEntrada(b)));
  for (const auto& p : novosValores)
    if (!obrigacoesAvisadas.count(p.registro)) ADD_FAILURE() << "regra de valor quebrada: " << p.Texto();
}

// Every input line accounted for, type by type, and the written ones are the file's lines.
void ConferirRelatorio(const Json& resultado, std::size_t linhasDoArquivo) {
  std::int64_t escritas = 0;
  for (const Json& r : resultado["registros"].lista) {
    SCOPED_TRACE(r["tipo"].texto);
    EXPECT_EQ(r["a"].numero + r["b"].numero, r["de_a"].numero + r["de_b"].numero + r["repetidos"].numero +
                                                 r["nao_unidos"].numero + r["recontados"].numero);
    EXPECT_GE(r["nao_unidos"].numero, 0);
    if (r["nao_unidos"].numero > 0) {
      EXPECT_FALSE(r["motivo"].texto.empty());
    }
    escritas += r["de_a"].numero + r["de_b"].numero + r["gerados"].numero;
  }
  EXPECT_EQ(escritas, resultado["linhas"].numero);
  EXPECT_EQ(static_cast<std::size_t>(resultado["linhas"].numero), linhasDoArquivo);
}

struct Uniao {
  int codigo = -1;
  Json resultado;
  std::vector<std::string> linhas;  // of the unified file, when written
};

Uniao UnirCompleto(const PastaTemporaria& pasta, const std::string& a, const std::string& b, bool forcar = false) {
  std::vector<std::string> argumentos = {"sped", a, b, "-o", "out.txt", "--completo", "--json"};
  if (forcar) argumentos.push_back("--forcar");
  const Execucao execucao = ExecutarCli(pasta.caminho(), argumentos);
  Uniao u;
  u.codigo = execucao.codigo;
  EXPECT_EQ(execucao.erros, "");
  u.resultado = teste::LerJson(execucao.saida);
  if (fs::exists(pasta.caminho() / "out.txt"))
    u.linhas = LinhasDoArquivo(PastaTemporaria::Ler(pasta.caminho() / "out.txt"));
  return u;
}

class CasoCompleto : public ::testing::TestWithParam<std::string> {};

TEST_P(CasoCompleto, SaidaIgualAoEsperado) {
  const fs::path caso = kPastaCasos / GetParam();
  PastaTemporaria pasta;
  fs::copy_file(caso / "a.txt", pasta.caminho() / "a.txt");
  fs::copy_file(caso / "b.txt", pasta.caminho() / "b.txt");
  const std::string a = PastaTemporaria::Ler(caso / "a.txt");
  const std::string b = PastaTemporaria::Ler(caso / "b.txt");
  const Uniao u = UnirCompleto(pasta, "a.txt", "b.txt");

  if (fs::exists(caso / "expected_error.txt")) {
    EXPECT_EQ(u.codigo, 1);
    teste::ConferirRecusaEsperada(caso, u.resultado["erro"]["mensagem"].texto);
    EXPECT_EQ(pasta.Arquivos(), (std::vector<std::string>{"a.txt", "b.txt"}));
    return;
  }

  const std::string esperado = PastaTemporaria::Ler(caso / "expected.txt");
  ASSERT_FALSE(esperado.empty()) << "caso sem expected.txt nem expected_error.txt";
  const auto linhasEsperadas = LinhasDoArquivo(esperado);
  {
    SCOPED_TRACE("expected.txt");
    VerificarContagens(linhasEsperadas);
    SemProblemasNovos(linhasEsperadas, a, b, u.resultado);
  }

  ASSERT_EQ(u.codigo, 0) << u.resultado["erro"]["mensagem"].texto;
  teste::CompararComEsperado(PastaTemporaria::Ler(pasta.caminho() / "out.txt"), esperado);
  ConferirRelatorio(u.resultado, u.linhas.size());
  teste::ConferirAvisosEsperados(caso, u.resultado);
}

INSTANTIATE_TEST_SUITE_P(Casos, CasoCompleto, ::testing::ValuesIn(teste::ListarCasos(kPastaCasos)), teste::NomeDoCaso);

// ------------------------------------------------------------------------------------------------
// The real samples.

// A file with its item codes of eight characters, in every field that holds one. As Morlanis
// writes the same month (every code padded, and each reduction Z moved to another day, day d to
// 29 - d, so that the printers' days differ from file A's), or as the unified file writes file
// A's lines (codes that padding would make equal to another item's keep their own). Only lines up
// to 9999 are rewritten; a signature trailer goes through untouched.
std::string ComItensDeOitoCaracteres(const std::string& bytes, bool comoMorlanis) {
  using namespace sped;
  const auto entrada = LinhasDaEntrada(bytes);
  const auto versao = VersaoDoCodigo(Campo(entrada.front(), 2).value_or(""));
  const LeiauteDaVersao leiaute(versao ? versao->numero : kUltimaVersao);
  std::map<std::string, std::set<std::string>> deCadaCodigo;  // padded code -> the items' codes padding to it
  for (const std::string& linha : entrada)
    if (TipoDoRegistro(linha) == "0200") {
      const std::string codigo(Campo(linha, 2).value_or(""));
      deCadaCodigo[PreencherOitoZeros(codigo)].insert(codigo);
    }
  const auto Preencher = [&](const std::string& codigo) {
    const std::string preenchido = PreencherOitoZeros(codigo);
    if (comoMorlanis) return preenchido;
    const auto itens = deCadaCodigo.find(preenchido);
    return itens != deCadaCodigo.end() && itens->second.size() > 1 ? codigo : preenchido;
  };

  std::string copia;
  bool depois9999 = false;
  std::size_t inicio = 0;
  while (inicio < bytes.size()) {
    std::size_t fim = bytes.find('\n', inicio);
    if (fim == std::string::npos) fim = bytes.size();
    std::string linha = bytes.substr(inicio, fim - inicio);
    std::string quebra = fim < bytes.size() ? "\n" : "";
    if (!linha.empty() && linha.back() == '\r') {
      linha.pop_back();
      quebra = "\r" + quebra;
    }
    const std::uint16_t r = depois9999 ? kSemRegistro : LeiauteDaVersao::Linha(TipoDoRegistro(linha));
    if (r != kSemRegistro && !leiaute[r].camposDeItem.empty()) {
      Campos campos = DividirCampos(linha);
      std::vector<std::string> novos(campos.begin(), campos.end());
      for (const std::size_t k : leiaute[r].camposDeItem)
        if (k < novos.size() && !novos[k].empty()) novos[k] = Preencher(novos[k]);
      std::string nova;
      for (std::size_t k = 0; k < novos.size(); ++k) nova += (k ? "|" : "") + novos[k];
      if (linha.back() == '|') nova += '|';
      linha = nova;
    } else if (comoMorlanis && r != kSemRegistro && leiaute[r].tipo == "C405") {
      const std::string data(Campo(linha, 2).value_or(""));
      if (data.size() == 8 && std::isdigit(static_cast<unsigned char>(data[0])) &&
          std::isdigit(static_cast<unsigned char>(data[1]))) {
        const int dia = (data[0] - '0') * 10 + (data[1] - '0');
        const int outro = std::max(1, 29 - dia);
        linha = "|C405|" + std::string(1, static_cast<char>('0' + outro / 10)) +
                std::string(1, static_cast<char>('0' + outro % 10)) + data.substr(2) + linha.substr(14);
      }
    }
    depois9999 = depois9999 || linha.rfind("|9999|", 0) == 0;
    copia += linha + quebra;
    inicio = fim + 1;
  }
  return copia;
}

// The value checker finds what the guide's rules per state find: on each hand-worked case, only
// the obligations the report warns of; with the state's line of both files merely added (the NF-e
// of both files counted twice), the amount the documents give, though the obligations then add up.
TEST(ValoresDoBlocoE, ApuracaoPorUfContraOsDocumentos) {
  struct Caso {
    std::string pasta, obrigacoes, escrita, somada, problema;
  };
  const Caso casos[] = {
      {"apuracao_st_dos_documentos", "E250 (RJ) VL_OR não soma VL_ICMS_RECOL_ST + DEB_ESP_ST",
       "|E210|1|0|0|0|0|0|80,00|2,00|5,00|87,00|0|87,00|0|0|", "|E210|1|0|0|0|0|0|130,00|2,00|5,00|137,00|0|137,00|0|0|",
       "E210 (RJ) VL_RETENCAO_ST não é a soma do que o guia manda somar"},
      {"apuracao_difal_dos_documentos", "E316 (MG) VL_OR não soma o que o E310 manda recolher",
       "|E310|1|0|60,00|0|0|0|60,00|0|60,00|0|0|0|3,00|0|0|0|3,00|0|3,00|0|0|",
       "|E310|1|0|100,00|0|0|0|100,00|0|100,00|0|0|0|5,00|0|0|0|5,00|0|5,00|0|0|",
       "E310 (MG) VL_TOT_DEBITOS_DIFAL não é a soma do que o guia manda somar"},
      {"apuracao_difal_extemporanea", "E316 (RJ) VL_OR não soma o que o E310 manda recolher",
       "|E310|1|0|20,00|0|0|0|20,00|0|20,00|0|10,00|0|2,00|0|0|0|2,00|0|2,00|0|1,00|",
       "|E310|1|0|20,00|0|0|0|20,00|0|20,00|0|20,00|0|2,00|0|0|0|2,00|0|2,00|0|2,00|",
       "E310 (RJ) DEB_ESP_DIFAL não é a soma do que o guia manda somar"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.pasta);
    std::vector<std::string> linhas = LinhasNaoVazias(PastaTemporaria::Ler(kPastaCasos / caso.pasta / "expected.txt"));
    const auto Problemas = [&] {
      std::vector<std::string> textos;
      for (const auto& p : ProblemasDeValor(linhas))
        if (p.registro[0] == 'E' && p.registro != "E110" && p.registro != "E116")
          textos.push_back(p.registro + " " + p.detalhe);
      return textos;
    };
    EXPECT_EQ(Problemas(), std::vector<std::string>{caso.obrigacoes});
    ASSERT_EQ(std::count(linhas.begin(), linhas.end(), caso.escrita), 1);
    std::replace(linhas.begin(), linhas.end(), caso.escrita, caso.somada);
    const auto problemas = Problemas();
    EXPECT_EQ(std::count(problemas.begin(), problemas.end(), caso.problema), 1);
  }
}

// Lines of each record type.
std::map<std::string, std::size_t> PorTipo(const std::vector<std::string>& linhas) {
  std::map<std::string, std::size_t> n;
  for (const std::string& linha : linhas)
    if (sped::TemTipo(linha)) ++n[std::string(sped::TipoDoRegistro(linha))];
  return n;
}

class DadosReaisCompletos : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(FENTRAVO_REALDATA)) GTEST_SKIP() << "sem a pasta " << FENTRAVO_REALDATA;
    arquivos_ = ArquivosSpedReais();
    if (arquivos_.empty()) GTEST_SKIP() << "nenhum arquivo do SPED Fiscal em " << FENTRAVO_REALDATA;
  }

  // The unified file, its counts, its structure and its report checked.
  static std::vector<std::string> Unir(const fs::path& a, const fs::path& b, const PastaTemporaria& pasta) {
    const Uniao u = UnirCompleto(pasta, a.string(), b.string(), true);
    EXPECT_EQ(u.codigo, 0) << u.resultado["erro"]["mensagem"].texto;
    if (u.codigo != 0) return {};
    VerificarContagens(u.linhas);
    SemProblemasNovos(u.linhas, PastaTemporaria::Ler(a), PastaTemporaria::Ler(b), u.resultado);
    ConferirRelatorio(u.resultado, u.linhas.size());
    return u.linhas;
  }

  std::vector<fs::path> arquivos_;
};

// The IPI apuração of a file: its E510 lines by key (but those of nothing) and its E520.
std::map<std::string, std::string> ApuracaoDoIpi(const std::vector<std::string>& linhas) {
  std::map<std::string, std::string> porChave;
  for (const std::string& linha : linhas) {
    const std::string_view tipo = sped::TipoDoRegistro(linha);
    const std::string chave = tipo == "E510" ? linha.substr(0, linha.find('|', linha.find('|', 6) + 1)) : std::string(tipo);
    if (tipo == "E520" || (tipo == "E510" && linha.substr(chave.size()) != "|0,00|0,00|0,00|")) porChave[chave] = linha;
  }
  return porChave;
}

// Records the file writes anew, and those of blocks E, G, H and K, whose groups of one period hold
// the records of both files.
bool ContadoDeNovo(std::string_view tipo) {
  return tipo.substr(1) == "001" || tipo.substr(1) == "990" || tipo[0] == '9' || tipo[0] == 'E' || tipo[0] == 'G' ||
         tipo[0] == 'H' || tipo[0] == 'K';
}

TEST_F(DadosReaisCompletos, ArquivoUnidoComEleMesmo) {
  for (const auto& arquivo : arquivos_) {
    SCOPED_TRACE(arquivo.filename().string());
    PastaTemporaria pasta;
    const auto linhas = Unir(arquivo, arquivo, pasta);
    if (linhas.empty()) continue;
    const auto entrada = LinhasDaEntrada(PastaTemporaria::Ler(arquivo));
    const auto antes = PorTipo(entrada);
    const auto depois = PorTipo(linhas);

    // Every register and document once; an item twice when its padded code is not its own, as
    // file A's padded item and file B's.
    std::map<std::string, std::set<std::string>> deCadaCodigo;  // padded code -> the codes padding to it
    for (const std::string& linha : entrada)
      if (sped::TipoDoRegistro(linha) == "0200") {
        const std::string codigo(sped::Campo(linha, 2).value_or(""));
        deCadaCodigo[PreencherOitoZeros(codigo)].insert(codigo);
      }
    std::size_t itensEmDobro = 0;
    for (const auto& [preenchido, codigos] : deCadaCodigo)
      if (codigos.size() == 1 && *codigos.begin() != preenchido) ++itensEmDobro;
    std::size_t itens = 0;
    for (const auto& [preenchido, codigos] : deCadaCodigo) itens += codigos.size();
    EXPECT_EQ(depois.count("0200") ? depois.at("0200") : 0, itens + itensEmDobro);

    for (const auto& [tipo, quantidade] : antes) {
      if (ContadoDeNovo(tipo) || tipo == "0000" || tipo.rfind("02", 0) == 0) continue;
      SCOPED_TRACE(tipo);
      EXPECT_EQ(depois.count(tipo) ? depois.at(tipo) : 0, quantidade);
    }
    // Each document's IPI once: the sample's apuração.
    EXPECT_EQ(ApuracaoDoIpi(linhas), ApuracaoDoIpi(entrada));
  }
}

TEST_F(DadosReaisCompletos, ArquivoUnidoComOMesmoMesDoMorlanis) {
  for (const auto& arquivo : arquivos_) {
    SCOPED_TRACE(arquivo.filename().string());
    PastaTemporaria pasta;
    const std::string bytes = PastaTemporaria::Ler(arquivo);
    const auto copia = pasta.Escrever("morlanis.txt", ComItensDeOitoCaracteres(bytes, true));
    const auto linhas = Unir(arquivo, copia, pasta);
    if (linhas.empty()) continue;
    const auto antes = PorTipo(LinhasDaEntrada(bytes));
    const auto depois = PorTipo(linhas);
    // Each document once, and each printer once with the days of both files.
    for (const auto& [tipo, quantidade] : antes) {
      if (ContadoDeNovo(tipo) || tipo[0] == '0') continue;
      SCOPED_TRACE(tipo);
      const bool dia = tipo == "C405" || tipo == "C410" || tipo == "C420" || tipo == "C425" || tipo == "C460" ||
                       tipo == "C470" || tipo == "C490";
      EXPECT_EQ(depois.count(tipo) ? depois.at(tipo) : 0, dia ? 2 * quantidade : quantidade);
    }
  }
}

// A real sample split at a day as Dovrela and Morlanis write their parts of the month: block 0 in
// both; each document of blocks C and D (a record of level 2 with what hangs from it) in file A
// when dated up to the day or undated, else in file B; block E in both, each E110's document
// amounts from its own file's documents, the adjustments, the opening balance and the rest of
// blocks E to 1 in file A only; where the sample has E510, each file's E500 with its own
// documents' E510 and an E520 of them (file B's without opening balance nor adjustments). Counts
// are left as they were: the merge writes its own.
// The file with each E500's E510 from its documents and its E520's debits, credits and balance
// from them; an E500 without E520 gets one with no opening balance nor adjustments.
std::vector<std::string> ComE510DosDocumentos(const std::vector<std::string>& linhas, int versao) {
  using namespace sped;
  using teste::valores::Valor;
  TotaisIpiDosDocumentos documentos;
  const LeiauteDaVersao& leiaute = LeiauteDaVersao::DaVersao(versao);
  for (const std::string& linha : linhas)
    if (const std::uint16_t r = LeiauteDaVersao::Linha(TipoDoRegistro(linha)); r != kSemRegistro)
      documentos.Somar(leiaute[r], linha);
  documentos.Concluir();
  const auto E520 = [](long long anterior, long long debitos, long long creditos, long long od, long long oc) {
    const long long saldo = debitos + od - anterior - creditos - oc;
    return "|E520|" + TextoDuasCasas(anterior) + "|" + TextoDuasCasas(debitos) + "|" + TextoDuasCasas(creditos) + "|" +
           TextoDuasCasas(od) + "|" + TextoDuasCasas(oc) + "|" + TextoDuasCasas(std::max(0LL, -saldo)) + "|" +
           TextoDuasCasas(std::max(0LL, saldo)) + "|";
  };
  std::vector<std::string> novas;
  long long debitos = 0, creditos = 0;
  bool semE520 = false;
  for (const std::string& linha : linhas) {
    const std::string_view tipo = TipoDoRegistro(linha);
    if (semE520 && tipo != "E510" && tipo != "E520") {
      novas.push_back(E520(0, debitos, creditos, 0, 0));
      semE520 = false;
    }
    if (tipo == "E510") continue;
    if (tipo == "E520") {
      novas.push_back(E520(Valor(Campo(linha, 2).value_or("")), debitos, creditos, Valor(Campo(linha, 5).value_or("")),
                           Valor(Campo(linha, 6).value_or(""))));
      semE520 = false;
      continue;
    }
    novas.push_back(linha);
    if (tipo != "E500") continue;
    const int inicio = teste::valores::Dia(Campo(linha, 3).value_or("")),
              fim = teste::valores::Dia(Campo(linha, 4).value_or(""));
    debitos = creditos = 0;
    semE520 = true;
    for (const auto& [chave, t] : documentos.NoPeriodo(inicio, fim, Campo(linha, 2).value_or("0").front())) {
      novas.push_back("|E510|" + chave + "|" + TextoDuasCasas(t.valores[0]) + "|" + TextoDuasCasas(t.valores[1]) + "|" +
                      TextoDuasCasas(t.valores[2]) + "|");
      (chave[0] == '5' || chave[0] == '6' ? debitos : chave[0] <= '3' ? creditos : debitos) += t.valores[2];
    }
  }
  return novas;
}

std::pair<std::vector<std::string>, std::vector<std::string>> DividirNoDia(const std::vector<std::string>& linhas, int dia) {
  using namespace sped;
  const int versao = VersaoDoCodigo(Campo(linhas.front(), 2).value_or(""))->numero;
  const bool comE510 =
      std::any_of(linhas.begin(), linhas.end(), [](const std::string& l) { return TipoDoRegistro(l) == "E510"; });
  std::vector<std::string> a, b;
  bool paraB = false;
  for (const std::string& linha : linhas) {
    const std::string tipo(TipoDoRegistro(linha));
    const auto d = DescreverRegistro(tipo, versao);
    const char bloco = tipo.empty() ? ' ' : tipo[0];
    if (bloco == '0' && tipo != "0990") {
      a.push_back(linha);
      b.push_back(linha);
      continue;
    }
    if ((bloco == 'C' || bloco == 'D') && d && d->nivel == 2) {
      std::string_view data;
      for (const std::string_view nome : {"DT_E_S", "DT_A_P", "DT_DOC", "DT_DOC_FIN"})
        if (data.empty())
          data = IndiceDoCampo(tipo, versao, nome) ? Campo(linha, *IndiceDoCampo(tipo, versao, nome)).value_or("") : "";
      paraB = data.size() == 8 && std::stoi(std::string(data.substr(0, 2))) > dia;
    } else if (!((bloco == 'C' || bloco == 'D') && d && d->nivel > 2)) {
      paraB = false;
    }
    if (tipo == "C001" || tipo == "D001" || tipo == "E001" || tipo == "E100" || tipo == "E110" || (tipo == "E500" && comE510))
      b.push_back(linha);
    if (!(paraB && (bloco == 'C' || bloco == 'D'))) a.push_back(linha);
    if (paraB && (bloco == 'C' || bloco == 'D')) b.push_back(linha);
    if (tipo == "9999") b.push_back(linha);
  }
  // Each side's E110 from its own documents; file B's without adjustments nor opening balance.
  for (auto* lado : {&a, &b}) {
    const auto doE110 = teste::E110DosDocumentos(*lado);
    std::size_t n = 0;
    for (std::string& linha : *lado) {
      if (TipoDoRegistro(linha) != "E110" || n >= doE110.size()) continue;
      auto valores = doE110[n++];
      if (lado == &b) valores["VL_SLD_CREDOR_ANT"] = 0;
      linha = teste::E110ComValores(linha, versao, valores);
    }
  }
  if (comE510)
    for (auto* lado : {&a, &b}) *lado = ComE510DosDocumentos(*lado, versao);
  return {a, b};
}

// Split at the first day, the middle, near the end and the last: the unified file breaks no rule
// that its inputs do not break already, no value rule of E110, E500 and H005 that the sample does
// not (the obligations but where the report warns), and its E110 agrees with its documents
// whatever the sample's did.
TEST_F(DadosReaisCompletos, ArquivoDivididoEmVariosDiasUneDeVoltaComOBlocoEDeAcordo) {
  std::size_t documentosNoB = 0;
  for (const auto& arquivo : arquivos_) {
    const auto amostra = LinhasDaEntrada(PastaTemporaria::Ler(arquivo));
    const auto problemasDaAmostra = ProblemasDeValor(amostra);
    const auto antes = PorTipo(amostra);
    for (const int dia : {1, 15, 28, 31}) {
      SCOPED_TRACE(arquivo.filename().string() + ", dia " + std::to_string(dia));
      PastaTemporaria pasta;
      const auto [a, b] = DividirNoDia(amostra, dia);
      std::string textoA, textoB;
      for (const auto& l : a) textoA += l + "\r\n";
      for (const auto& l : b) textoB += l + "\r\n";
      if (dia == 15)
        documentosNoB += static_cast<std::size_t>(std::count_if(b.begin(), b.end(), [](const std::string& l) {
          return sped::TipoDoRegistro(l) == "C100" || sped::TipoDoRegistro(l) == "D100";
        }));
      const auto caminhoA = pasta.Escrever("dovrela.txt", textoA);
      const auto caminhoB = pasta.Escrever("morlanis.txt", textoB);
      for (const auto& p : ProblemasDeValor(a))
        if (p.registro == "E110") ADD_FAILURE() << "Dovrela: " << p.Texto();
      for (const auto& p : ProblemasDeValor(b))
        if (p.registro == "E110") ADD_FAILURE() << "Morlanis: " << p.Texto();
      const Uniao u = UnirCompleto(pasta, caminhoA.string(), caminhoB.string(), true);
      ASSERT_EQ(u.codigo, 0) << u.resultado["erro"]["mensagem"].texto;
      const auto& linhas = u.linhas;
      VerificarContagens(linhas);
      SemProblemasNovos(linhas, textoA, textoB, u.resultado);
      ConferirRelatorio(u.resultado, linhas.size());
      const std::set<std::string> obrigacoesAvisadas = ObrigacoesAvisadas(u.resultado);
      // File A keeps the sample's E200 and E300 groups, whose amounts are the whole month's: the
      // merge carries what they differ from file A's documents, so that those are the sample's
      // plus file B's part, and are checked against the inputs only.
      for (const auto& p : ProblemasNovos(ProblemasDeValor(linhas), problemasDaAmostra, {}))
        if (p.registro != "E210" && p.registro != "E310" && !obrigacoesAvisadas.count(p.registro))
          ADD_FAILURE() << "unificado: " << p.Texto();
      for (const auto& p : ProblemasDeValor(linhas))
        if (p.registro == "E110") ADD_FAILURE() << "unificado: " << p.Texto();
      // Every document of the sample once.
      const auto depois = PorTipo(linhas);
      for (const char* tipo : {"C100", "C190", "C405", "C490", "D100", "D190", "C500", "C590"})
        EXPECT_EQ(depois.count(tipo) ? depois.at(tipo) : 0, antes.count(tipo) ? antes.at(tipo) : 0) << tipo;
      // The month's IPI apuração.
      EXPECT_EQ(ApuracaoDoIpi(linhas), ApuracaoDoIpi(amostra));
    }
  }
  EXPECT_GT(documentosNoB, 100u) << "as amostras mal se dividem: o teste não prova nada";
}

}  // namespace
}  // namespace fentravo
