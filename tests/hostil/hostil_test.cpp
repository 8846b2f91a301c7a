// Hostile and broken inputs through fentravo-cli, as a user would meet them: for each, the exit code
// and the message. Whatever the failure, the output path keeps what it held and no temporary file
// is left beside it; whatever succeeds writes a file whose counts agree with its lines.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/common/executar.h"
#include "tests/fuzz/contagens_fuzz.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

// Reads one of the example files, found two folders above the test data folder, as whole bytes.
std::string Exemplo(const std::string& nome) {
  return PastaTemporaria::Ler(std::filesystem::path(FENTRAVO_DADOS_TESTE) / ".." / ".." / "examples" / nome);
}
// The four example pairs are read once, before any test runs, and every case below builds its
// inputs by cutting or editing them.
const std::string kSpedA = Exemplo("sped_dovrela.txt");
const std::string kSpedB = Exemplo("sped_morlanis.txt");
const std::string kSintegraA = Exemplo("sintegra_dovrela.txt");
const std::string kSintegraB = Exemplo("sintegra_morlanis.txt");

// Standard output of a successful run whose unified file carries no H005 inventory total, once
// SemParagrafosDoResultado has cut what follows.
const std::string kSucesso = "Arquivo gerado com sucesso.\n";
// The example pair has inventory totals: a merge that keeps one ends with the warning about H005.
const std::string kSucessoH005 =
    "Arquivo gerado com sucesso.\n\nAtenção: Verifique o campo \"Valor total do estoque\" do Registro H005, pode ser "
    "necessário fazer ajuste.\n";
// Standard error when file A of a SPED run is not text; garbage and a file of NUL bytes both end
// here.
const std::string kBinarioA =
    "Selecione arquivos do SPED Fiscal. O arquivo do Dovrela (a.txt) não é um arquivo de texto: selecione o arquivo "
    "de texto gerado pelo Dovrela.\n";
// Put in saida.txt before each run: a failing run must leave these exact bytes, CR LF included.
const std::string kAntes = "conteúdo anterior da saída\r\n";
// The refusal to write over file A, expected whether or not --forcar is given and whatever path
// spelling reaches A.
const std::string kSaidaSobreA =
    "O arquivo unificado não pode ser gravado sobre o arquivo gerado no Dovrela (a.txt), que seria perdido. Escolha "
    "outro nome ou outra pasta para o arquivo unificado.\n";
const std::string kSaidaSobreB =
    "O arquivo unificado não pode ser gravado sobre o arquivo gerado no Morlanis (b.txt), que seria perdido. "
    "Escolha outro nome ou outra pasta para o arquivo unificado.\n";

// The success message without what a merge of broken inputs adds after it as a matter of course
// (the validator's refusal of the structure, the pair's findings forced over), which other tests
// assert.
std::string SemParagrafosDoResultado(const std::string& saida) {
  // The markers are tried in this order and the text is cut at the first one found, its leading
  // line break included. For example, "Arquivo gerado com sucesso.\n\nO validador do SPED vai
  // recusar..." becomes kSucesso exactly.
  for (const char* marca : {"\nO validador do SPED vai recusar", "\nOs arquivos foram unidos mesmo assim"}) {
    const auto i = saida.find(marca);
    if (i != std::string::npos) return saida.substr(0, i);
  }
  return saida;
}

// Seeded, so each case gets the same bytes on every run; each byte is the low eight bits of one
// Mersenne Twister draw, and distinct seeds keep files A and B different.
std::string Lixo(std::size_t tamanho, unsigned semente) {
  std::mt19937 gerador(semente);
  std::string s(tamanho, '\0');
  for (char& c : s) c = static_cast<char>(gerador() & 0xFF);
  return s;
}

// The lines of a unified file: CR LF after each, the last too.
V Linhas(const std::string& bytes) {
  // Splits at CR LF only: a lone CR or LF stays inside its line, and an empty file gives no lines.
  V linhas;
  std::size_t inicio = 0;
  while (inicio < bytes.size()) {
    const auto fim = bytes.find("\r\n", inicio);
    if (fim == std::string::npos) {
      // A missing final CR LF is recorded as a failure and the unterminated rest is dropped.
      ADD_FAILURE() << "a última linha não termina com CR LF";
      break;
    }
    linhas.push_back(bytes.substr(inicio, fim - inicio));
    inicio = fim + 2;
  }
  return linhas;
}

// The input is taken as ASCII: each byte becomes one little-endian UTF-16 code unit (the byte,
// then a zero byte) after the FF FE mark.
std::string ComoUtf16Le(const std::string& ascii) {
  std::string r = "\xFF\xFE";
  for (char c : ascii) {
    r += c;
    r += '\0';
  }
  return r;
}

// A line of file A replaced, by its 0-based index.
std::string TrocarLinha(const std::string& arquivo, std::size_t indice, const std::string& nova) {
  // Walks past indice LFs to find the line's start; the line's own CR LF is kept and only the text
  // before it is replaced. The file must have at least indice + 1 lines ending in CR LF.
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < indice; ++i) inicio = arquivo.find('\n', inicio) + 1;
  const std::size_t fim = arquivo.find("\r\n", inicio);
  return arquivo.substr(0, inicio) + nova + arquivo.substr(fim);
}

// A line put before line indice (0-based).
std::string Inserir(const std::string& arquivo, std::size_t indice, const std::string& linha) {
  // Same walk as TrocarLinha; an indice equal to the number of lines appends at the end of a file
  // whose last line ends with LF.
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < indice; ++i) inicio = arquivo.find('\n', inicio) + 1;
  return arquivo.substr(0, inicio) + linha + "\r\n" + arquivo.substr(inicio);
}

// The file moved to a month of 2010, before block G was asked for, and without it.
std::string AntesDoBlocoG(const std::string& arquivo) {
  // Works line by line on LF, so every line, the last too, must end with LF. Lines of block G are
  // dropped, and every "2026" in the rest, not only in dates, becomes "2010". ProblemaSped then
  // reads a DT_INI year before 2011 and treats block G as optional.
  std::string r;
  for (std::size_t inicio = 0; inicio < arquivo.size();) {
    const std::size_t fim = arquivo.find('\n', inicio) + 1;
    std::string linha = arquivo.substr(inicio, fim - inicio);
    inicio = fim;
    if (linha.starts_with("|G")) continue;
    for (std::size_t p = linha.find("2026"); p != std::string::npos; p = linha.find("2026", p)) linha.replace(p, 4, "2010");
    r += linha;
  }
  return r;
}

// The unified file of two inputs as fentravo-cli writes it in a folder of their own.
std::string MesclaNormal(const std::string& formato, const std::string& a, const std::string& b) {
  // The reference for cases whose unified file must equal that of clean inputs. It uses a folder
  // of its own and passes --forcar, so the pair checks cannot refuse.
  PastaTemporaria pasta;
  pasta.Escrever("a.txt", a);
  pasta.Escrever("b.txt", b);
  const Execucao e = ExecutarCli(pasta.caminho(), formato + " a.txt b.txt -o normal.txt --forcar");
  EXPECT_EQ(e.codigo, 0) << e.erros;
  return PastaTemporaria::Ler(pasta.caminho() / "normal.txt");
}

// One case of a merge over broken inputs; the cases are written positionally in this field order.
struct Caso {
  const char* nome;
  std::string formato;  // "sped", "sped --completo", "sintegra" or "sintegra --completo"
  std::string a, b;     // the bytes of a.txt and b.txt
  // Expected exit code: 0 for a written file, 1 for a refusal.
  int codigo;
  std::string mensagem;  // standard output on success, standard error otherwise
  // What the unified file must be, when it matters beyond its counts; empty: anything consistent.
  std::string esperado = {};
  // A line the unified file must hold as it stands in the input.
  std::string contem = {};
};

// Picks the checker by format: both SPED merges use ProblemaSped; "sintegra --completo" uses the
// complete checker; plain sintegra uses the other. File A is decoded as the loader would decode
// it, because the expected record 90 prefix comes from A's first record 90.
void ConferirConsistente(const std::string& formato, const std::string& saida, const std::string& a) {
  const V linhas = Linhas(saida);
  if (formato.starts_with("sped")) {
    EXPECT_EQ(fuzz::ProblemaSped(linhas), "");
  } else if (formato.ends_with("--completo")) {
    EXPECT_EQ(fuzz::ProblemaSintegraCompleto(linhas, ListaLinhas::DeTexto(DecodificarParaWindows1252(a))), "");
  } else {
    EXPECT_EQ(fuzz::ProblemaSintegra(linhas, ListaLinhas::DeTexto(DecodificarParaWindows1252(a))), "");
  }
}

// Runs one case: a.txt, b.txt and an earlier saida.txt in a fresh folder. The pair checks are
// skipped: these inputs are about what the merges do with broken lines, and garbage would rarely
// pass for one company's month.
void Executar(const Caso& caso) {
  // Tags every failure below with the case's name; EXPECT failures do not stop the later checks.
  SCOPED_TRACE(caso.nome);
  PastaTemporaria pasta;
  pasta.Escrever("a.txt", caso.a);
  pasta.Escrever("b.txt", caso.b);
  pasta.Escrever("saida.txt", kAntes);
  const Execucao e = ExecutarCli(pasta.caminho(), caso.formato + " a.txt b.txt -o saida.txt --forcar");
  EXPECT_EQ(e.codigo, caso.codigo);
  // On success the expected message is compared with standard output, on failure with standard
  // error; the other stream must be empty.
  EXPECT_EQ(caso.codigo == 0 ? SemParagrafosDoResultado(e.saida) : e.erros, caso.mensagem);
  EXPECT_EQ(caso.codigo == 0 ? e.erros : e.saida, "");
  // Exactly the three files written above may remain: any leftover temporary file beside the
  // output shows up here.
  EXPECT_EQ(pasta.Arquivos(), (V{"a.txt", "b.txt", "saida.txt"})) << "a temporary file was left behind";
  EXPECT_EQ(PastaTemporaria::Ler(pasta.caminho() / "a.txt"), caso.a);
  EXPECT_EQ(PastaTemporaria::Ler(pasta.caminho() / "b.txt"), caso.b);
  const std::string saida = PastaTemporaria::Ler(pasta.caminho() / "saida.txt");
  // After a failure the output must still hold kAntes, and no consistency check applies.
  if (caso.codigo != 0) {
    EXPECT_EQ(saida, kAntes) << "the output path changed on a failure";
    return;
  }
  ConferirConsistente(caso.formato, saida, caso.a);
  if (!caso.esperado.empty()) {
    EXPECT_EQ(saida, caso.esperado);
  }
  if (!caso.contem.empty()) {
    // The line is searched with CR LF on both sides, so it must be a whole line of the output and
    // cannot be its first line.
    EXPECT_NE(saida.find("\r\n" + caso.contem + "\r\n"), std::string::npos) << "a line was not carried as it was";
  }
}

TEST(Hostil, BrokenInputs) {
  // A carried 0150 line whose name field is 10 MiB (10u << 20 = 10485760 bytes).
  const std::string linha10MB = "|0150|C009|" + std::string(10u << 20, 'X') + "|01058|44555666000172||||3550308||RUA|1||C|";
  const std::string sintegra10MB = "50" + std::string(10u << 20, '5');
  // The file's eighth line (index 7) becomes a 0200 cut after its description; the expected
  // refusal names that line and its field count.
  const std::string c0200Cortada = TrocarLinha(kSpedA, 7, "|0200|7|ARROZ TIPO 1 5KG");
  // The final CR LF removed, so the last line ends without a break.
  const std::string semFimDeLinha = kSpedA.substr(0, kSpedA.size() - 2);
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL; built from a plain const char*, the string would stop at
  // it.
  const std::string linhaComNul = "|0150|C001|CLIENTE\0UM|01058|44555666000172||||3550308||RUA A|10||CENTRO|"s;
  std::string comNul = TrocarLinha(kSpedA, 4, linhaComNul);
  // A last line of 40 NUL bytes.
  comNul += std::string(40, '\0') + "\r\n";

  // Insertions are done from the higher index down: the C170 at index 4 goes in after the 0150 at
  // index 12, so both indices refer to the original file.
  const Caso casos[] = {
      {"binary garbage as file A", "sped", Lixo(65536, 1), kSpedB, 1, kBinarioA},
      {"binary garbage as file B", "sintegra", kSintegraA, Lixo(65536, 2), 1,
       "Selecione arquivos do Sintegra. O arquivo do Morlanis (b.txt) não é um arquivo de texto: selecione o arquivo "
       "de texto gerado pelo Morlanis.\n"},
      {"binary garbage after the signature", "sped", "|0000|" + Lixo(65536, 3), "|0000|" + Lixo(65536, 4), 0, kSucesso},
      {"binary garbage between records 10 and 90", "sintegra",
       "10" + Lixo(65536, 5) + "\r\n" + kSintegraA.substr(kSintegraA.rfind("\r\n90") + 2), "10" + Lixo(65536, 6), 0, kSucesso},
      {"a file of NUL bytes", "sped", std::string(4096, '\0'), kSpedB, 1, kBinarioA},
      {"NUL bytes inside the lines are kept", "sped", comNul, kSpedB, 0, kSucessoH005, {}, linhaComNul},
      {"a 10 MB line of a carried record", "sped", TrocarLinha(kSpedA, 4, linha10MB), kSpedB, 0, kSucessoH005, {}, linha10MB},
      {"a 10 MB line inside a SINTEGRA file", "sintegra", kSintegraA, TrocarLinha(kSintegraB, 2, sintegra10MB), 0, kSucesso, {}, sintegra10MB},
      {"a 10 MB line and no line break at all", "sped", "|0000|" + std::string(10u << 20, 'Z'), kSpedB, 0, kSucessoH005},
      {"file A only a UTF-8 byte-order mark", "sped", "\xEF\xBB\xBF", kSpedB, 1,
       "Arquivo gerado no Dovrela (a.txt): o arquivo está vazio.\n"},
      {"file B only a UTF-16 byte-order mark", "sped", kSpedA, "\xFF\xFE", 1,
       "Arquivo gerado no Morlanis (b.txt): o arquivo está vazio.\n"},
      {"file A only a UTF-16 big-endian byte-order mark", "sintegra", "\xFE\xFF", kSintegraB, 1,
       "Arquivo gerado no Dovrela (a.txt): o arquivo está vazio.\n"},
      // The odd byte is half a character at the end of the last line, which the merge does not carry.
      {"UTF-16 with an odd number of bytes", "sped", ComoUtf16Le(kSpedA) + "X", kSpedB, 0, kSucessoH005,
       MesclaNormal("sped", kSpedA, kSpedB)},
      {"a truncated last line without its break", "sped", semFimDeLinha, kSpedB, 0, kSucessoH005,
       MesclaNormal("sped", kSpedA, kSpedB)},
      {"an item record cut short", "sped", c0200Cortada, kSpedB, 1,
       "Arquivo gerado no Dovrela (a.txt), linha 8, registro 0200: a linha tem 3 campos e o registro precisa de "
       "pelo menos 12.\n"},
      {"a SINTEGRA file cut inside its record 90", "sintegra", kSintegraA.substr(0, kSintegraA.rfind("\r\n90") + 22),
       kSintegraB, 0, kSucesso},
      {"only the first line of each file", "sped", kSpedA.substr(0, kSpedA.find('\n') + 1),
       kSpedB.substr(0, kSpedB.find('\n') + 1), 0, kSucesso},
      {"blocks C, D and H only in file B", "sped", kSpedA.substr(0, kSpedA.find("|C001|")), kSpedB, 0, kSucessoH005},
      {"a SINTEGRA file A without its record 90", "sintegra", kSintegraA.substr(0, kSintegraA.rfind("\r\n90") + 2),
       kSintegraB, 1,
       "Arquivo gerado no Dovrela (a.txt): o arquivo não tem o registro 90 (totalização), de onde o arquivo "
       "unificado tira o CNPJ e a inscrição estadual. Gere o arquivo do Sintegra novamente no Dovrela, completo, "
       "e tente de novo.\n"},
      {"records in the wrong block", "sped",
       Inserir(Inserir(kSpedA, 12, "|0150|C077|CLIENTE NO BLOCO C|01058|44555666000172||||3550308||RUA|1||C|"), 4,
               "|C170|1|7|ARROZ NO BLOCO 0|2|UN|40,00|0,00|0|000|5102|5102|40,00|18,00|7,20|0,00|0,00|0,00|0|||"
               "0,00|0,00|0,00|01|0,00|0,00|0,00|0,00|0,00|01|0,00|0,00|0,00|0,00|0,00||"),
       kSpedB + "|0200|999|ITEM DEPOIS DO FIM||||UN|00|10063021||10|7,00||\r\n|H010|999|UN|1|1|1|0||||\r\n", 0, kSucessoH005},
      {"SINTEGRA records after the record 90 and 60 records after a 70", "sintegra",
       kSintegraA + "50" + std::string(124, '0') + "\r\n", kSintegraB + "60M" + std::string(123, '1') + "\r\n", 0, kSucesso},
  };
  // Each case runs in its own folder, and one failing case does not stop the rest.
  for (const auto& caso : casos) Executar(caso);
}

// The complete merge takes whatever a line holds: it carries the line, or reports it, and never
// stops on it.
TEST(Hostil, BrokenInputsInTheCompleteMerge) {
  // The complete merge succeeds with kSucesso here, since none of its expectations include the
  // H005 warning.
  const std::string completa = "sped --completo";
  const std::string linha10MB = "|0150|C009|" + std::string(10u << 20, 'X') + "|01058|44555666000172||||3550308||RUA|1||C|";
  using namespace std::string_literals;
  const std::string linhaComNul = "|0150|C001|CLIENTE\0UM|01058|44555666000172||||3550308||RUA A|10||CENTRO|"s;
  std::string comNul = TrocarLinha(kSpedA, 4, linhaComNul);
  comNul += std::string(40, '\0') + "\r\n";
  // rfind from fim - 2 skips the current line's own LF and finds the one ending the line before
  // it; none means the line starts at 0. For "X\r\nY\r\n": fim 6 finds the LF at 2 and appends
  // "Y\r\n", then fim 3 finds none and appends "X\r\n". Every line must end with LF.
  std::string aoContrario;  // file A's lines last to first: every child before its parent
  for (std::size_t fim = kSpedA.size(); fim > 0;) {
    const std::size_t inicio = kSpedA.rfind('\n', fim - 2) == std::string::npos ? 0 : kSpedA.rfind('\n', fim - 2) + 1;
    aoContrario += kSpedA.substr(inicio, fim - inicio);
    fim = inicio;
  }
  // The first line is put back in front, so the file still opens with its 0000 line and also holds
  // it last: "X\r\nY\r\nX\r\n" in the example.
  aoContrario = kSpedA.substr(0, kSpedA.find('\n') + 1) + aoContrario;

  // The cut 0200 is not refused here: it must come out as one line whose item code is written as
  // "00000007".
  const Caso casos[] = {
      {"binary garbage as file A", completa, Lixo(65536, 1), kSpedB, 1, kBinarioA},
      {"binary garbage after the signature", completa, "|0000|" + Lixo(65536, 3), "|0000|" + Lixo(65536, 4), 0, kSucesso},
      {"NUL bytes inside the lines are kept", completa, comNul, kSpedB, 0, kSucesso, {}, linhaComNul},
      {"a 10 MB line of a carried record", completa, TrocarLinha(kSpedA, 4, linha10MB), kSpedB, 0, kSucesso, {}, linha10MB},
      {"a 10 MB line and no line break at all", completa, "|0000|" + std::string(10u << 20, 'Z'), kSpedB, 0, kSucesso},
      {"UTF-16 with an odd number of bytes", completa, ComoUtf16Le(kSpedA) + "X", kSpedB, 0, kSucesso,
       MesclaNormal(completa, kSpedA, kSpedB)},
      {"a truncated last line without its break", completa, kSpedA.substr(0, kSpedA.size() - 2), kSpedB, 0, kSucesso,
       MesclaNormal(completa, kSpedA, kSpedB)},
      {"an item record cut short is carried as it is",
       completa,
       TrocarLinha(kSpedA, 7, "|0200|7|ARROZ TIPO 1 5KG"),
       kSpedB,
       0,
       kSucesso,
       {},
       "|0200|00000007|ARROZ TIPO 1 5KG"},
      {"only the first line of each file", completa, kSpedA.substr(0, kSpedA.find('\n') + 1),
       kSpedB.substr(0, kSpedB.find('\n') + 1), 0, kSucesso},
      {"blocks C, D and H only in file B", completa, kSpedA.substr(0, kSpedA.find("|C001|")), kSpedB, 0, kSucesso},
      {"file A's lines last to first", completa, aoContrario, kSpedB, 0, kSucesso},
      {"a month before block G, without it", completa, AntesDoBlocoG(kSpedA), AntesDoBlocoG(kSpedB), 0, kSucesso},
  };
  for (const auto& caso : casos) Executar(caso);
}

// The complete SINTEGRA merge too carries a line or reports it, and never stops on it.
TEST(Hostil, BrokenInputsInTheCompleteSintegraMerge) {
  const std::string completa = "sintegra --completo";
  const std::string sintegra10MB = "50" + std::string(10u << 20, '5');
  // A record 75 line of 10 MiB; the expected line it leads to is 2 + 16 + 1 + 107 = 126 columns, a
  // "0" in column 19.
  const std::string produto10MB = "75" + std::string(10u << 20, '7');
  using namespace std::string_literals;
  // A record 50 with a NUL in its third column.
  const std::string linhaComNul = "50\0"s + std::string(123, '5');
  std::string aoContrario;  // file A's lines last to first, record 90 and all
  for (std::size_t fim = kSintegraA.size(); fim > 0;) {
    const std::size_t inicio = kSintegraA.rfind('\n', fim - 2) == std::string::npos ? 0 : kSintegraA.rfind('\n', fim - 2) + 1;
    aoContrario += kSintegraA.substr(inicio, fim - inicio);
    fim = inicio;
  }
  aoContrario = kSintegraA.substr(0, kSintegraA.find('\n') + 1) + aoContrario;
  // From the start of file A's last line that begins with "90" to the end of the file.
  const std::string fim90 = kSintegraA.substr(kSintegraA.rfind("\r\n90") + 2);

  const Caso casos[] = {
      {"binary garbage as file B", completa, kSintegraA, Lixo(65536, 2), 1,
       "Selecione arquivos do Sintegra. O arquivo do Morlanis (b.txt) não é um arquivo de texto: selecione o arquivo "
       "de texto gerado pelo Morlanis.\n"},
      {"binary garbage between records 10 and 90", completa, "10" + Lixo(65536, 5) + "\r\n" + fim90,
       "10" + Lixo(65536, 6), 0, kSucesso},
      {"NUL bytes inside the lines are kept", completa, kSintegraA, TrocarLinha(kSintegraB, 2, linhaComNul), 0, kSucesso, {}, linhaComNul},
      {"a 10 MB line of file B", completa, kSintegraA, TrocarLinha(kSintegraB, 2, sintegra10MB), 0, kSucesso, {}, sintegra10MB},
      {"a 10 MB product line of file A, cut after column 126",
       completa,
       TrocarLinha(kSintegraA, 2, produto10MB),
       kSintegraB,
       0,
       kSucesso,
       {},
       "75" + std::string(16, '7') + "0" + std::string(107, '7')},
      {"UTF-16 with an odd number of bytes", completa, ComoUtf16Le(kSintegraA) + "X", kSintegraB, 0, kSucesso,
       MesclaNormal(completa, kSintegraA, kSintegraB)},
      {"a SINTEGRA file cut inside its record 90", completa, kSintegraA.substr(0, kSintegraA.rfind("\r\n90") + 22),
       kSintegraB, 0, kSucesso},
      {"a SINTEGRA file A without its record 90", completa, kSintegraA.substr(0, kSintegraA.rfind("\r\n90") + 2),
       kSintegraB, 1,
       "Arquivo gerado no Dovrela (a.txt): o arquivo não tem o registro 90 (totalização), de onde o arquivo "
       "unificado tira o CNPJ e a inscrição estadual. Gere o arquivo do Sintegra novamente no Dovrela, completo, "
       "e tente de novo.\n"},
      {"records after the record 90 and 60 records after a 70", completa, kSintegraA + "50" + std::string(124, '0') + "\r\n",
       kSintegraB + "60M" + std::string(123, '1') + "\r\n", 0, kSucesso},
      {"file A's lines last to first", completa, aoContrario, kSintegraB, 0, kSucesso},
      {"only the first line of each file and A's record 90", completa, kSintegraA.substr(0, kSintegraA.find('\n') + 1) + fim90,
       kSintegraB.substr(0, kSintegraB.find('\n') + 1), 0, kSucesso},
  };
  // As above, every case runs, whatever the earlier ones gave.
  for (const auto& caso : casos) Executar(caso);
}

// Every file of the folder, by relative path, with its bytes; folders as "name/".
std::map<std::string, std::string> Conteudo(const std::filesystem::path& pasta) {
  // Folders are listed as "name/" with empty content, so an added empty folder changes the map as
  // surely as an added file.
  std::map<std::string, std::string> r;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
    const std::string nome = std::filesystem::relative(e.path(), pasta).string();
    r[e.is_directory() ? nome + "/" : nome] = e.is_directory() ? "" : PastaTemporaria::Ler(e.path());
  }
  return r;
}

// fentravo-cli run in the folder after a shell prefix (a limit, say), as ExecutarCli runs it.
Execucao ExecutarComPrefixo(const std::filesystem::path& pasta, const std::string& prefixo, const std::string& argumentos) {
  // The captured streams go beside the folder, not into it, so they never show in Conteudo of the
  // folder.
  const auto saida = pasta.parent_path() / (pasta.filename().string() + ".stdout");
  const auto erros = pasta.parent_path() / (pasta.filename().string() + ".stderr");
  // The prefix runs in the same shell just before fentravo-cli, so a ulimit or trap it sets
  // applies to the program.
  const std::string comando = "cd " + Aspas(pasta.string()) + " && " + prefixo + " && " + Aspas(FENTRAVO_CLI) + " " +
                              argumentos + " >" + Aspas(saida.string()) + " 2>" + Aspas(erros.string());
  Execucao e;
  const int estado = std::system(("sh -c " + Aspas(comando)).c_str());
  // Exit code -1 when the process did not exit normally, for example when killed by a signal.
  e.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  e.saida = PastaTemporaria::Ler(saida);
  e.erros = PastaTemporaria::Ler(erros);
  std::filesystem::remove(saida);
  std::filesystem::remove(erros);
  return e;
}

// One case about paths: the folder holds a.txt, b.txt and an earlier saida.txt, then what
// preparar adds. A failure leaves the whole folder as it was; a success changes only the file
// named in resultado, which then holds the unified file esperado.
struct CasoCaminhos {
  // Cases below fill these fields positionally in this order; b is last so most cases can leave it
  // at kSpedB.
  const char* nome;
  std::string argumentos;
  int codigo;
  std::string mensagem;
  std::string resultado = {};
  std::string esperado = {};
  std::string a = kSpedA;
  std::function<void(const std::filesystem::path&)> preparar = nullptr;
  std::string prefixo = {};  // a shell command run before fentravo-cli, in the same shell
  // Undoes what preparar did to the system (a mount, a flag), before the folder is removed.
  std::function<void(const std::filesystem::path&)> desfazer = nullptr;
  std::string b = kSpedB;
};

// Runs f when it leaves scope, on every way out of Executar, an ASSERT's early return included.
struct AoSair {
  std::function<void()> f;
  ~AoSair() {
    if (f) f();
  }
};

void Executar(const CasoCaminhos& caso) {
  SCOPED_TRACE(caso.nome);
  PastaTemporaria pasta;
  pasta.Escrever("a.txt", caso.a);
  pasta.Escrever("b.txt", caso.b);
  pasta.Escrever("saida.txt", kAntes);
  // Declared after pasta, so it is destroyed first: the mount or flag is undone before the folder
  // is removed.
  AoSair desfazer{caso.desfazer ? std::function<void()>([&] { caso.desfazer(pasta.caminho()); }) : nullptr};
  if (caso.preparar) caso.preparar(pasta.caminho());
  // Taken after preparar, so what preparar adds is part of the state that must survive.
  auto antes = Conteudo(pasta.caminho());
  const Execucao e = caso.prefixo.empty() ? ExecutarCli(pasta.caminho(), caso.argumentos)
                                          : ExecutarComPrefixo(pasta.caminho(), caso.prefixo, caso.argumentos);
  EXPECT_EQ(e.codigo, caso.codigo);
  EXPECT_EQ(caso.codigo == 0 ? SemParagrafosDoResultado(e.saida) : e.erros, caso.mensagem);
  EXPECT_EQ(caso.codigo == 0 ? e.erros : e.saida, "");
  auto depois = Conteudo(pasta.caminho());
  if (caso.codigo == 0) {
    // ASSERT stops the case if the result is missing, so the lookup below never inserts an empty
    // entry.
    ASSERT_TRUE(depois.count(caso.resultado)) << caso.resultado;
    EXPECT_EQ(depois[caso.resultado], caso.esperado) << "the unified file differs from the merge of the same files";
    // With the result removed from both maps, the comparison covers every other file, saida.txt
    // still holding kAntes when the result is written elsewhere.
    antes.erase(caso.resultado);
    depois.erase(caso.resultado);
  }
  EXPECT_EQ(depois, antes) << "a file changed, or a temporary file was left behind";
}

TEST(Hostil, PathsOfInputAndOutput) {
  const std::string c0200Cortada = TrocarLinha(kSpedA, 7, "|0200|7|ARROZ TIPO 1 5KG");
  // Builds a preparar that creates an empty subfolder of this name.
  auto pasta = [](const char* nome) {
    return [nome](const std::filesystem::path& p) { std::filesystem::create_directory(p / nome); };
  };
  // Positional fields: name, arguments, code, message, result file, expected content, file A,
  // preparar, prefix. Success cases compare with MesclaNormal of the same inputs.
  const CasoCaminhos casos[] = {
      {"the same file as A and B", "sped a.txt a.txt -o saida.txt", 1,
       "Os dois arquivos selecionados são o mesmo arquivo (a.txt). Selecione o arquivo gerado no Dovrela e o gerado "
       "no Morlanis.\n"},
      {"the same file as A and B, merged anyway", "sped a.txt ./a.txt -o saida.txt --forcar", 0, kSucessoH005,
       "saida.txt", MesclaNormal("sped", kSpedA, kSpedA)},
      {"output path equal to file A", "sped a.txt b.txt -o a.txt", 1, kSaidaSobreA},
      {"output path equal to file A, even when forced", "sped a.txt b.txt -o a.txt --forcar", 1, kSaidaSobreA},
      {"output path equal to file B", "sped a.txt b.txt -o b.txt", 1, kSaidaSobreB},
      CasoCaminhos{.nome = "output path equal to file B of a SINTEGRA merge",
                   .argumentos = "sintegra a.txt b.txt -o b.txt",
                   .codigo = 1,
                   .mensagem = kSaidaSobreB,
                   .a = kSintegraA,
                   .b = kSintegraB},
      {"output path equal to file A, through another spelling of it",
       "sped a.txt b.txt -o ./x/../a.txt",
       1,
       kSaidaSobreA,
       {},
       {},
       kSpedA,
       pasta("x")},
      {"output path a symbolic link to file A",
       "sped a.txt b.txt -o ligacao.txt",
       1,
       kSaidaSobreA,
       {},
       {},
       kSpedA,
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("a.txt", p / "ligacao.txt"); }},
      {"output path a hard link to file B",
       "sped a.txt b.txt -o outro.txt",
       1,
       kSaidaSobreB,
       {},
       {},
       kSpedA,
       [](const std::filesystem::path& p) { std::filesystem::create_hard_link(p / "b.txt", p / "outro.txt"); }},
      {"output path equal to file A when the merge would fail", "sped a.txt b.txt -o a.txt", 1, kSaidaSobreA, {}, {}, c0200Cortada},
      {"an output folder that does not exist", "sped a.txt b.txt -o nada/saida.txt", 1,
       "Não foi possível gravar o arquivo \"nada/saida.txt\": arquivo ou pasta inexistente.\n"},
      {"an output path that is a folder",
       "sped a.txt b.txt -o pasta",
       1,
       "Não foi possível gravar o arquivo \"pasta\": é uma pasta.\n",
       {},
       {},
       kSpedA,
       pasta("pasta")},
      {"an input path that is a folder",
       "sped pasta b.txt -o saida.txt",
       1,
       "Não foi possível ler o arquivo do Dovrela \"pasta\": é uma pasta.\n",
       {},
       {},
       kSpedA,
       pasta("pasta")},
      {"a read-only existing output file",
       "sped a.txt b.txt -o saida.txt",
       1,
       "Não foi possível gravar o arquivo \"saida.txt\": permissão negada.\n",
       {},
       {},
       kSpedA,
       [](const std::filesystem::path& p) {
         // Permissions are replaced, not added: owner and group may only read, so the owner's
         // write fails.
         std::filesystem::permissions(p / "saida.txt",
                                      std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
       }},
      // A file size limit makes the save's writes fail part way, as a full disk would.
      {"a write that fails during the save",
       "sped a.txt b.txt -o saida.txt",
       1,
       "Não foi possível gravar o arquivo \"saida.txt\": arquivo grande demais.\n",
       {},
       {},
       "|0000|017|\r\n|0150|" + std::string(200000, 'X') + "|\r\n",
       nullptr,
       "trap '' XFSZ && ulimit -f 64"},
  };
  for (const auto& caso : casos) Executar(caso);
}

// As root, permissions do not stop a write: only an immutable folder does, where the file system
// and the container allow the flag.
TEST(Hostil, OutputFolderThatCannotBeWritten) {
  // Root ignores permission bits, so as root only the immutable flag can make the folder
  // unwritable.
  const bool root = ::geteuid() == 0;
  if (root) {
    PastaTemporaria sonda;
    // A throwaway folder tests whether chattr +i is allowed before the real case relies on it.
    if (std::system(("chattr +i " + Aspas(sonda.caminho().string()) + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "running as root, and chattr +i is not allowed here (file system or container): no folder "
                      "is unwritable for root; ArquivoAtomico.RefusesWhatCannotBeWritten covers the refusal";
    // Clears the flag so the probe folder can be removed.
    std::system(("chattr -i " + Aspas(sonda.caminho().string())).c_str());
  }
  // Root gets EPERM from the flag and others EACCES from the mode, hence the two messages expected
  // below.
  const auto travar = root ? "chattr +i " : "chmod a-w ";
  // chmod u+w gives back only the owner's write bit, which is enough for the folder to be removed.
  const auto destravar = root ? "chattr -i " : "chmod u+w ";
  Executar(CasoCaminhos{
      "an output folder that cannot be written",
      "sped a.txt b.txt -o protegida/saida.txt",
      1,
      "Não foi possível gravar o arquivo \"protegida/saida.txt\": " +
          std::string(root ? "operação não permitida" : "permissão negada") + ".\n",
      {},
      {},
      kSpedA,
      [&](const std::filesystem::path& p) {
        std::filesystem::create_directory(p / "protegida");
        // An earlier output inside the locked folder, which the failing run must leave as it was.
        std::ofstream(p / "protegida" / "saida.txt", std::ios::binary) << kAntes;
        // An ASSERT here returns from the lambda only; the mismatch is still recorded as a
        // failure.
        ASSERT_EQ(std::system((travar + Aspas((p / "protegida").string())).c_str()), 0);
      },
      {},
      [&](const std::filesystem::path& p) { std::system((destravar + Aspas((p / "protegida").string())).c_str()); }});
}

// A small tmpfs fills up while the unified file is saved.
TEST(Hostil, DiskThatFillsUpDuringTheSave) {
  {
    // A probe mount shows whether this process may mount at all; if not, the test is skipped.
    PastaTemporaria sonda;
    if (::mount("tmpfs", sonda.caminho().c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "mounting a small tmpfs is not permitted here (" << std::strerror(errno)
                   << "); the full disk is covered by the injected write failures of "
                      "ArquivoAtomico.WriteFailingHalfWayKeepsTargetAndRemovesTemporary and of "
                      "Hostil.PathsOfInputAndOutput";
    ::umount(sonda.caminho().c_str());
  }
  // File A's 200000-byte line cannot fit in a 64k tmpfs, so the save runs out of space part way.
  Executar(CasoCaminhos{"a disk that fills up during the save",
                        "sped a.txt b.txt -o cheio/saida.txt",
                        1,
                        "Não foi possível gravar o arquivo \"cheio/saida.txt\": não há espaço livre no disco.\n",
                        {},
                        {},
                        "|0000|017|\r\n|0150|" + std::string(200000, 'X') + "|\r\n",
                        [](const std::filesystem::path& p) {
                          // The output's subfolder, which becomes the mount point.
                          std::filesystem::create_directory(p / "cheio");
                          ASSERT_EQ(::mount("tmpfs", (p / "cheio").c_str(), "tmpfs", 0, "size=64k"), 0)
                              << std::strerror(errno);
                          // Written after mounting, so the earlier output lives on the tmpfs; a
                          // file written before the mount would be hidden by it.
                          std::ofstream(p / "cheio" / "saida.txt", std::ios::binary) << kAntes;
                        },
                        {},
                        [](const std::filesystem::path& p) { ::umount((p / "cheio").c_str()); }});
}

}  // namespace
}  // namespace fentravo
