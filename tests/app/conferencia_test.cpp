// The checks of a pair through fentravo-cli: a pair from two companies or two months, or the same
// file twice, is refused with what was found; --forcar merges it as if nothing had been checked;
// a check whose field is missing in either file is not made.

#include <gtest/gtest.h>

#include "tests/common/executar.h"

namespace fentravo {
namespace {

// The last day of the month of a date DDMMAAAA, as DT_FIN writes it.
std::string FimDoMes(const std::string& inicio) {
  // A start that is not eight characters long gets a fixed end date, so a header can still be
  // built for the cases that test a malformed start.
  if (inicio.size() != 8) return "31012024";
  const int mes = std::stoi(inicio.substr(2, 2)), ano = std::stoi(inicio.substr(4));
  // February gets 29 days when the year divides by 4; April, June, September and November get 30,
  // all others 31. For example "01022024" gives mes 2, ano 2024 and 29 days.
  const int dias = mes == 2 ? (ano % 4 == 0 ? 29 : 28) : (mes == 4 || mes == 6 || mes == 9 || mes == 11) ? 30 : 31;
  // The day count replaces the two day digits and the rest of the start is kept, so "01022024"
  // becomes "29022024".
  return std::to_string(dias) + inicio.substr(2);
}

// Builds a small SPED file with CR LF line ends: a 0000 header with the start, its month's end,
// the CNPJ and the CPF, then one 0200 item and the closing lines. In a passing pair the item code
// is what differs, so A and B never have the same contents and are not refused for that.
std::string Sped(const std::string& cnpj, const std::string& cpf, const std::string& inicio, const std::string& item) {
  return "|0000|017|0|" + inicio + "|" + FimDoMes(inicio) + "|EMPRESA|" + cnpj + "|" + cpf +
         "|SP|1|3550308|||A|1|\r\n"
         "|0001|0|\r\n|0200|" +
         item + "|ITEM|||UN|00|22030000||22||18,00||\r\n|0990|4|\r\n|9999|5|\r\n";
}

// Record 10: CNPJ in columns 3-16, the period's start (AAAAMMDD) in 108-115; then one 50 and a 90.
std::string Sintegra(const std::string& cnpj, const std::string& inicio, const std::string& documento) {
  // The type and the 14-digit CNPJ fill columns 1-16; padding to 107 characters puts the start
  // date at column 108.
  std::string r10 = "10" + cnpj;
  r10.resize(107, ' ');
  r10 += inicio;
  // The fields after the start are appended only for an eight-character start, so an empty start
  // leaves a record 10 that ends before its dates.
  if (inicio.size() == 8) r10 += "20240131331";
  // Records 50 and 90 are padded with spaces and cut to exactly 126 characters; the document
  // number keeps A and B apart in content.
  const std::string r50 =
      ("50" + std::string("99888777000166") + "ISENTO        20240105SP551  " + documento).append(126, ' ').substr(0, 126);
  const std::string r90 = (std::string("90") + cnpj + "1234567890  ").append(126, ' ').substr(0, 126);
  return r10 + "\r\n" + r50 + "\r\n" + r90 + "\r\n";
}

struct Caso {
  const char* nome;
  std::string formato;
  std::string a, b;
  // One pair to merge: the format argument, the bytes of A and B, and the exact text expected on
  // stderr.
  std::string mensagem;  // empty: merged
};

TEST(ConferirPar, RefusesAnotherCompanyOrMonthAndSkipsWhatIsMissing) {
  const std::string cnpj = "12345678000190";
  // A blank CNPJ is compared as text; an empty CNPJ on one side with an empty CPF on the other, a
  // start that is not eight digits, or a header or record 10 cut short leaves that check out and
  // the pair merges.
  const Caso casos[] = {
      {"SPED, same company and month", "sped", Sped(cnpj, "", "01012024", "1"), Sped(cnpj, "", "01012024", "2"), ""},
      {"SPED, other CNPJ", "sped", Sped(cnpj, "", "01012024", "1"), Sped("99999999000199", "", "01012024", "2"),
       "Os arquivos são de empresas diferentes: Dovrela CNPJ 12345678000190, Morlanis CNPJ 99999999000199. "
       "Selecione os dois arquivos da mesma empresa.\n"},
      {"SPED, CNPJ blank against empty: compared as text", "sped", Sped(" ", "", "01012024", "1"),
       Sped("99999999000199", "", "01012024", "2"),
       "Os arquivos são de empresas diferentes: Dovrela CNPJ  , Morlanis CNPJ 99999999000199. Selecione os dois "
       "arquivos da mesma empresa.\n"},
      {"SPED, no CNPJ: other CPF", "sped", Sped("", "11111111111", "01012024", "1"), Sped("", "22222222222", "01012024", "2"),
       "Os arquivos são de empresas diferentes: Dovrela CPF 11111111111, Morlanis CPF 22222222222. Selecione os "
       "dois arquivos da mesma empresa.\n"},
      {"SPED, one CNPJ empty and one CPF empty: nothing to compare", "sped", Sped("", "11111111111", "01012024", "1"),
       Sped(cnpj, "", "01012024", "2"), ""},
      {"SPED, other month", "sped", Sped(cnpj, "", "01012017", "1"), Sped(cnpj, "", "01022017", "2"),
       "Os arquivos são de meses diferentes: Dovrela 01/2017, Morlanis 02/2017. Selecione os dois arquivos do "
       "mesmo mês.\n"},
      {"SPED, same month of another year", "sped", Sped(cnpj, "", "01012024", "1"), Sped(cnpj, "", "15012023", "2"),
       "Os arquivos são de meses diferentes: Dovrela 01/2024, Morlanis 01/2023. Selecione os dois arquivos do "
       "mesmo mês.\n"},
      {"SPED, a start date that is not eight digits is not compared", "sped", Sped(cnpj, "", "1012017", "1"),
       Sped(cnpj, "", "01012026", "2"), ""},
      {"SPED, company and month both differ: both listed, the company first", "sped", Sped(cnpj, "", "01012017", "1"),
       Sped("99999999000199", "", "01012026", "2"),
       "Os arquivos selecionados não parecem as duas partes do mês de uma empresa (2 problemas):\n\n"
       "- Os arquivos são de empresas diferentes: Dovrela CNPJ 12345678000190, Morlanis CNPJ 99999999000199. "
       "Selecione os dois arquivos da mesma empresa.\n\n"
       "- Os arquivos são de meses diferentes: Dovrela 01/2017, Morlanis 01/2026. Selecione os dois arquivos do "
       "mesmo mês.\n"},
      {"SPED, a 0000 line without the CNPJ is not compared", "sped", "|0000|017|0|01012024|31012024|EMPRESA|\r\n",
       Sped("99999999000199", "", "01012024", "2"), ""},
      {"SINTEGRA, same company and month", "sintegra", Sintegra(cnpj, "20240101", "000001"),
       Sintegra(cnpj, "20240101", "000002"), ""},
      {"SINTEGRA, other CNPJ", "sintegra", Sintegra(cnpj, "20240101", "000001"),
       Sintegra("99999999000199", "20240101", "000002"),
       "Os arquivos são de empresas diferentes: Dovrela CNPJ 12345678000190, Morlanis CNPJ 99999999000199. "
       "Selecione os dois arquivos da mesma empresa.\n"},
      {"SINTEGRA, other month", "sintegra", Sintegra(cnpj, "20240101", "000001"), Sintegra(cnpj, "20231201", "000002"),
       "Os arquivos são de meses diferentes: Dovrela 01/2024, Morlanis 12/2023. Selecione os dois arquivos do "
       "mesmo mês.\n"},
      {"SINTEGRA, a record 10 that ends before its dates is not compared by month", "sintegra",
       Sintegra(cnpj, "", "000001"), Sintegra(cnpj, "20231201", "000002"), ""},
      {"SINTEGRA, a record 10 that ends inside the CNPJ is not compared", "sintegra",
       "10123\r\n" + Sintegra(cnpj, "20240101", "000001").substr(Sintegra(cnpj, "20240101", "000001").find('\n') + 1),
       Sintegra("99999999000199", "20240101", "000002"), ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A fresh folder per case, so no output file from one case can satisfy another's checks.
    PastaTemporaria pasta;
    pasta.Escrever("a.txt", caso.a);
    pasta.Escrever("b.txt", caso.b);
    const Execucao e = ExecutarCli(pasta.caminho(), caso.formato + " a.txt b.txt -o u.txt");
    if (caso.mensagem.empty()) {
      EXPECT_EQ(e.codigo, 0) << e.erros;
      continue;
    }
    // A refusal exits with 1, prints the findings exactly, and leaves no output file behind.
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.erros, caso.mensagem);
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "u.txt"));

    // Forced, the pair merges as a pair that passes would: file B's header is not carried.
    const Execucao forcada = ExecutarCli(pasta.caminho(), caso.formato + " a.txt b.txt -o forcado.txt --forcar");
    EXPECT_EQ(forcada.codigo, 0) << forcada.erros;
    // A B that passes: A's first line, its header or record 10, then everything after B's first
    // line. The forced output must equal the merge of A with this B byte for byte, so forcing
    // changes nothing but skipping the checks.
    pasta.Escrever("b_igual.txt", caso.a.substr(0, caso.a.find('\n') + 1) + caso.b.substr(caso.b.find('\n') + 1));
    // Asserted, so the comparison below never reads a file that was not written.
    ASSERT_EQ(ExecutarCli(pasta.caminho(), caso.formato + " a.txt b_igual.txt -o igual.txt").codigo, 0);
    EXPECT_EQ(PastaTemporaria::Ler(pasta.caminho() / "forcado.txt"), PastaTemporaria::Ler(pasta.caminho() / "igual.txt"));
  }
}

TEST(ConferirPar, TheSameFileOrTheSameContentsAreRefused) {
  PastaTemporaria pasta;
  const std::string a = Sped("12345678000190", "", "01012024", "1");
  pasta.Escrever("a.txt", a);
  pasta.Escrever("copia.txt", a);
  // The folder x exists only so that x/../a.txt resolves: the path text differs from a.txt but
  // names the same file, which must still be caught.
  std::filesystem::create_directory(pasta.caminho() / "x");
  const struct {
    const char* argumentos;
    std::string mensagem;
  } casos[] = {
      {"sped a.txt x/../a.txt -o u.txt",
       "Os dois arquivos selecionados são o mesmo arquivo (a.txt). Selecione o arquivo gerado no Dovrela e o gerado "
       "no Morlanis.\n"},
      {"sped a.txt copia.txt -o u.txt",
       "Os arquivos do Dovrela (a.txt) e do Morlanis (copia.txt) têm o mesmo conteúdo: unidos, cada documento "
       "apareceria duas vezes. Selecione o arquivo gerado em cada sistema.\n"},
      {"sped copia.txt a.txt -o a.txt",
       "O arquivo unificado não pode ser gravado sobre o arquivo gerado no Morlanis (a.txt), que seria perdido. "
       "Escolha outro nome ou outra pasta para o arquivo unificado.\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.argumentos);
    // The third case names a.txt both as the second input and as the output; a.txt must keep its
    // bytes.
    const Execucao e = ExecutarCli(pasta.caminho(), caso.argumentos);
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.erros, caso.mensagem);
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "u.txt"));
    EXPECT_EQ(PastaTemporaria::Ler(pasta.caminho() / "a.txt"), a);
  }
  // With --completo the same-contents message drops its clause about each document appearing
  // twice.
  EXPECT_EQ(ExecutarCli(pasta.caminho(), "sped a.txt copia.txt -o u.txt --completo").erros,
            "Os arquivos do Dovrela (a.txt) e do Morlanis (copia.txt) têm o mesmo conteúdo. Selecione o arquivo "
            "gerado em cada sistema.\n");
  // Forcing lifts the same-contents refusal: the copy merges with exit code 0.
  EXPECT_EQ(ExecutarCli(pasta.caminho(), "sped a.txt copia.txt -o u.txt --forcar").codigo, 0);
}

}  // namespace
}  // namespace fentravo
