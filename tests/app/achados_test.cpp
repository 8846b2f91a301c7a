// Every finding about a pair at once: swapped files (file A's documents all later than file B's),
// periods that are not one month together, another company and another month, listed in one
// refusal; a forced merge that says what it went past, in the message, the report and the JSON.
// And every refusal of a file naming its box, the file and what to do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/relatorio.h"
#include "app/uniao.h"
#include "tests/common/executar.h"
#include "tests/common/json.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

// Builds a SPED opening record from a CNPJ and period dates given as DDMMAAAA, the form every case
// passes ("01012024" is 1 January 2024); all other fields are fixed, so cases differ only in
// company and period.
std::string Sped0000(const std::string& cnpj, const std::string& inicio, const std::string& fim) {
  return "|0000|017|0|" + inicio + "|" + fim + "|EMPRESA|" + cnpj + "||SP|1|3550308|||A|1|";
}
// A C100 document with the given number; the same date goes into both of its date columns, so the
// document has one date whichever column is read.
std::string C100(const std::string& numero, const std::string& data) {
  return "|C100|0|1||55|00|1|" + numero + "||" + data + "|" + data + "|10|0|0|0|10|0|0|0|0|0|0|0|0|0|0|0|0|0|";
}
// A C405 record dated by its first field, used to show that findings look past C100 documents.
std::string C405(const std::string& data) { return "|C405|" + data + "|1|10|100|1000|10|"; }
// A D100 record with the date in both date columns, like C100.
std::string D100(const std::string& data) {
  return "|D100|0|1||57|00|1||1|12345678901234567890123456789012345678901234|" + data + "|" + data +
         "|0||10|0|10|0|0|0|0|0||||";
}

// Record 10 with the period's dates (AAAAMMDD, columns 108-123), as the pair checks read it.
std::string Sintegra10(const std::string& cnpj, const std::string& inicio, const std::string& fim) {
  // Record 10 is laid out by column: "10" plus a 14-digit CNPJ is 16 characters, padded with
  // spaces to 107.
  std::string r = "10" + cnpj;
  // After this pad, the two 8-character dates fill columns 108 to 123 and "331" fills 124 to 126.
  r.resize(107, ' ');
  // Appending 126 spaces and cutting to 126 fixes every line at exactly 126 characters, padding a
  // short record and truncating a long one.
  return (r + inicio + fim + "331").append(126, ' ').substr(0, 126);
}
// A record 50 with its date and number at fixed offsets behind a fixed prefix, forced to 126
// characters like record 10.
std::string Sintegra50(const std::string& data, const std::string& numero) {
  return ("5099888777000166ISENTO        " + data + "SP551  " + numero).append(126, ' ').substr(0, 126);
}
// A record 60M carrying only the date that varies per case.
std::string Sintegra60M(const std::string& data) {
  return ("60M" + data + "FAB0000000000000001").append(126, ' ').substr(0, 126);
}
// The closing record 90 takes the CNPJ, so a file of another company can end with its own CNPJ.
std::string Sintegra90(const std::string& cnpj) {
  return ("90" + cnpj + "ISENTO        ").append(126, ' ').substr(0, 126);
}

// The company of every case except the Sintegra case that deliberately uses another CNPJ.
const std::string kCnpj = "12345678000190";

// One pair per case: the lines of a and b are joined into a.txt and b.txt, and the expected
// findings are compared as an ordered list.
struct CasoPar {
  const char* nome;
  Formato formato;
  V a, b;
  std::vector<TipoErro> achados;  // in the refusal's order; none: merged
  std::string mensagem;           // the refusal's whole text
};

// Each case goes through three paths: the core call, the CLI refusal text, and the forced merge,
// both through the core and through the CLI's JSON.
TEST(AchadosDoPar, AllOfThemInOneRefusalAndForcedTheyAreSaid) {
  // A whole January shared by the SPED cases, so that only the document dates decide swapped or
  // not.
  const std::string janeiro = Sped0000(kCnpj, "01012024", "31012024");
  // The Sintegra equivalent of janeiro, with dates as AAAAMMDD.
  const std::string r10 = Sintegra10(kCnpj, "20240101", "20240131");
  // In the fourth case, A runs from 20/01 to 25/01 and B from 03/01 to 19/01; A's earliest date is
  // after B's latest, so the files are swapped. In the second case, 15/01 at both ends is equal,
  // not later. In the third case, "2001202" has seven digits, so B has no readable date and the
  // check is skipped. The halves 01–15 and 16–31 cover January. Days 11–19 of February are missing
  // in the gap case. The last case expects the period finding before the swap, and its empty
  // message skips the CLI text check.
  const CasoPar casos[] = {
      {"SPED, A's documents before B's: a pair",
       Formato::Sped,
       {janeiro, C100("1", "05012024"), C405("10012024")},
       {janeiro, C100("2", "10012024"), D100("20012024")},
       {},
       ""},
      {"SPED, the same day at both ends: not swapped",
       Formato::Sped,
       {janeiro, C100("1", "15012024")},
       {janeiro, C100("2", "15012024")},
       {},
       ""},
      {"SPED, one file without a dated document: nothing to compare",
       Formato::Sped,
       {janeiro, C100("1", "20012024")},
       {janeiro, C100("2", "2001202")},
       {},
       ""},
      {"SPED, every document of A after every one of B (C100, C405, D100)",
       Formato::Sped,
       {janeiro, C100("1", "20012024"), C405("25012024")},
       {janeiro, C100("2", "03012024"), D100("19012024")},
       {TipoErro::ArquivosTrocados},
       "Os arquivos parecem trocados: todos os documentos do arquivo do Dovrela (a.txt), de 20/01/2024 a "
       "25/01/2024, são posteriores aos do arquivo do Morlanis (b.txt), de 03/01/2024 a 19/01/2024. O arquivo do "
       "Dovrela é o de antes da conversão: selecione-o no lugar do arquivo A e o do Morlanis no lugar do arquivo B."},
      {"SPED, halves of the month: a pair",
       Formato::Sped,
       {Sped0000(kCnpj, "01012024", "15012024")},
       {Sped0000(kCnpj, "16012024", "31012024")},
       {},
       ""},
      {"SPED, a gap between the periods",
       Formato::Sped,
       {Sped0000(kCnpj, "01022024", "10022024")},
       {Sped0000(kCnpj, "20022024", "29022024")},
       {TipoErro::PeriodoIncompleto},
       "Os períodos dos arquivos não formam juntos um mês inteiro: Dovrela de 01/02/2024 a 10/02/2024, Morlanis de "
       "20/02/2024 a 29/02/2024. Selecione os dois arquivos do mês da conversão."},
      {"SPED, a period past the month's end",
       Formato::Sped,
       {Sped0000(kCnpj, "01012024", "15022024")},
       {janeiro},
       {TipoErro::PeriodoIncompleto},
       "Os períodos dos arquivos não formam juntos um mês inteiro: Dovrela de 01/01/2024 a 15/02/2024, Morlanis de "
       "01/01/2024 a 31/01/2024. Selecione os dois arquivos do mês da conversão."},
      {"SINTEGRA, records 50 and 60M of A after B's",
       Formato::Sintegra,
       {r10, Sintegra50("20240125", "000001"), Sintegra60M("20240130"), Sintegra90(kCnpj)},
       {r10, Sintegra50("20240102", "000002"), Sintegra60M("20240110"), Sintegra90(kCnpj)},
       {TipoErro::ArquivosTrocados},
       "Os arquivos parecem trocados: todos os documentos do arquivo do Dovrela (a.txt), de 25/01/2024 a "
       "30/01/2024, são posteriores aos do arquivo do Morlanis (b.txt), de 02/01/2024 a 10/01/2024. O arquivo do "
       "Dovrela é o de antes da conversão: selecione-o no lugar do arquivo A e o do Morlanis no lugar do arquivo B."},
      {"SINTEGRA, another company and another month: both, then the period",
       Formato::Sintegra,
       {r10, Sintegra90(kCnpj)},
       {Sintegra10("99999999000199", "20240201", "20240229"), Sintegra90("99999999000199")},
       {TipoErro::EmpresasDiferentes, TipoErro::PeriodosDiferentes},
       "Os arquivos selecionados não parecem as duas partes do mês de uma empresa (2 problemas):\n\n"
       "- Os arquivos são de empresas diferentes: Dovrela CNPJ 12345678000190, Morlanis CNPJ 99999999000199. "
       "Selecione os dois arquivos da mesma empresa.\n\n"
       "- Os arquivos são de meses diferentes: Dovrela 01/2024, Morlanis 02/2024. Selecione os dois arquivos do "
       "mesmo mês."},
      {"SINTEGRA, a short period and swapped files",
       Formato::Sintegra,
       {Sintegra10(kCnpj, "20240101", "20240120"), Sintegra50("20240118", "000001"), Sintegra90(kCnpj)},
       {Sintegra10(kCnpj, "20240101", "20240120"), Sintegra50("20240103", "000002"), Sintegra90(kCnpj)},
       {TipoErro::PeriodoIncompleto, TipoErro::ArquivosTrocados},
       ""},
  };
  // Cases are independent: each writes its own pair and checks only its own outcome.
  for (const CasoPar& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A fresh folder per case, so one case's u.txt cannot make another case's existence checks
    // pass or fail.
    PastaTemporaria pasta;
    pasta.Escrever("a.txt", JuntarLinhas(caso.a));
    pasta.Escrever("b.txt", JuntarLinhas(caso.b));
    // The CLI subcommand that matches the case's format.
    const std::string formato = caso.formato == Formato::Sped ? "sped" : "sintegra";

    // The core call, as the windows make it: every finding apart, and one message.
    Pedido pedido;
    pedido.formato = caso.formato;
    pedido.arquivoA = (pasta.caminho() / "a.txt").string();
    pedido.arquivoB = (pasta.caminho() / "b.txt").string();
    pedido.saida = (pasta.caminho() / "u.txt").string();
    // First call with forcar left at its default, so any finding must refuse.
    const Resultado r = Unir(pedido);
    std::vector<TipoErro> tipos;
    // Only the kinds are compared, in order, because the order is part of what the refusal shows.
    for (const ErroUniao& achado : r.achados) tipos.push_back(achado.tipo);
    EXPECT_EQ(tipos, caso.achados);
    // With no findings, the pair must be merged without being marked forced; continue skips the
    // refusal and forced checks.
    if (caso.achados.empty()) {
      EXPECT_EQ(r.desfecho, Desfecho::Gerado) << (r.erro ? r.erro->mensagem : "");
      EXPECT_FALSE(r.forcado);
      continue;
    }
    // ASSERT rather than EXPECT, because r.erro is dereferenced next and would be empty if the
    // merge had gone through.
    ASSERT_EQ(r.desfecho, Desfecho::Recusado);
    EXPECT_TRUE(r.erro->podeForcar);
    // A refusal must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "u.txt"));

    // fentravo-cli shows the same message, paths as typed.
    const Execucao recusa = ExecutarCli(pasta.caminho(), formato + " a.txt b.txt -o u.txt");
    // Exit code 1 is the CLI's code for a refusal.
    EXPECT_EQ(recusa.codigo, 1);
    // An empty expected message means only the exit code is checked for this case.
    if (!caso.mensagem.empty()) {
      EXPECT_EQ(recusa.erros, caso.mensagem + "\n");
    }

    // Forced: merged, and said so in the message, the report and the JSON, every finding named.
    pedido.forcar = true;
    const Resultado forcada = Unir(pedido);
    // A forced merge must always produce output, or nothing below can be checked.
    ASSERT_EQ(forcada.desfecho, Desfecho::Gerado) << (forcada.erro ? forcada.erro->mensagem : "");
    EXPECT_TRUE(forcada.forcado);
    // Forcing keeps every finding; it only stops them from refusing.
    ASSERT_EQ(forcada.achados.size(), caso.achados.size());
    // The first message's paragraphs are joined into one text, so each finding can be searched for
    // in it.
    const std::string mensagem = TextoDosParagrafos(forcada.mensagens.at(0).paragrafos);
    EXPECT_NE(mensagem.find("Os arquivos foram unidos mesmo assim (união forçada), apesar de:"), std::string::npos)
        << mensagem;
    const std::string relatorio = TextoRelatorio(pedido, forcada);
    EXPECT_NE(relatorio.find("União forçada, apesar de:\n"), std::string::npos) << relatorio;
    // Each finding's own text must appear in the message and as a "- " bullet line of its own in
    // the report.
    for (const ErroUniao& achado : forcada.achados) {
      EXPECT_NE(mensagem.find(achado.mensagem), std::string::npos) << achado.mensagem;
      EXPECT_NE(relatorio.find("- " + achado.mensagem + "\n"), std::string::npos) << achado.mensagem;
    }
    // The same forced merge through the CLI must exit 0 and print JSON on standard output.
    const Execucao json = ExecutarCli(pasta.caminho(), formato + " a.txt b.txt -o u.txt --forcar --json");
    EXPECT_EQ(json.codigo, 0) << json.erros;
    const teste::Json j = teste::LerJson(json.saida);
    EXPECT_TRUE(j["forcado"].booleano);
    ASSERT_EQ(j["achados"].lista.size(), caso.achados.size());
    // This maps the first expected kind to its JSON name. Every case with findings here starts
    // with one of these three kinds, so the last branch stands for EmpresasDiferentes.
    const std::string primeiro = caso.achados[0] == TipoErro::ArquivosTrocados    ? "arquivos_trocados"
                                 : caso.achados[0] == TipoErro::PeriodoIncompleto ? "periodo_incompleto"
                                                                                  : "empresas_diferentes";
    // Only the first entry's kind is checked by name; the count was checked just above.
    EXPECT_EQ(j["achados"].lista[0]["tipo"].texto, primeiro);
  }
}

// A pair that passes says it was not forced, in the JSON too; a refusal in JSON lists its findings.
TEST(AchadosDoPar, TheJsonSaysWhetherTheMergeWasForced) {
  PastaTemporaria pasta;
  const std::string janeiro = Sped0000(kCnpj, "01012024", "31012024");
  // A's only document is dated 20/01 and B's is dated 03/01, so their order on the command line
  // decides the outcome.
  pasta.Escrever("a.txt", JuntarLinhas({janeiro, C100("1", "20012024")}));
  pasta.Escrever("b.txt", JuntarLinhas({janeiro, C100("2", "03012024")}));
  pasta.Escrever("c.txt", JuntarLinhas({janeiro, C100("3", "25012024")}));
  // With b.txt given as A, the earlier documents come first: a plain pair, exit 0, not forced, no
  // findings.
  Execucao e = ExecutarCli(pasta.caminho(), "sped b.txt a.txt -o u.txt --json");
  ASSERT_EQ(e.codigo, 0) << e.erros;
  teste::Json j = teste::LerJson(e.saida);
  EXPECT_FALSE(j["forcado"].booleano);
  EXPECT_TRUE(j["achados"].lista.empty());
  // The same files in the other order are refused with exit 1, yet the JSON still goes to standard
  // output.
  e = ExecutarCli(pasta.caminho(), "sped a.txt b.txt -o u.txt --json");
  EXPECT_EQ(e.codigo, 1);
  j = teste::LerJson(e.saida);
  EXPECT_FALSE(j["forcado"].booleano);
  // The refusal lists its single finding, and pode_forcar tells the caller that --forcar would go
  // past it.
  ASSERT_EQ(j["achados"].lista.size(), 1u);
  EXPECT_EQ(j["achados"].lista[0]["tipo"].texto, "arquivos_trocados");
  EXPECT_TRUE(j["erro"]["pode_forcar"].booleano);
}

// Each refusal of one file: which box, which file, why, and what to do.
TEST(RecusaDeArquivo, NamesTheBoxTheFileAndTheRemedy) {
  // A bare SPED opening line ending in CRLF, with the same CNPJ as kCnpj.
  const std::string sped = "|0000|017|0|01012024|31012024|EMPRESA|12345678000190||SP|1|3550308|||A|1|\r\n";
  // A Sintegra record 10 for January, also ending in CRLF.
  const std::string sintegra = Sintegra10(kCnpj, "20240101", "20240131") + "\r\n";
  const struct {
    const char* nome;
    Formato formato;
    std::string a, b;
    Origem culpado;
    TipoErro tipo;
    std::string mensagem;  // with A for file a's path and B for file b's
  } casos[] = {
      {"a SINTEGRA file in the SPED box of Dovrela", Formato::Sped, sintegra, sped, Origem::Dovrela, TipoErro::AssinaturaErrada,
       "Selecione arquivos do SPED Fiscal. O arquivo do Dovrela (A) parece um arquivo do Sintegra: marque Sintegra."},
      {"a SPED file in the SINTEGRA box of Morlanis", Formato::Sintegra, sintegra, sped, Origem::Morlanis,
       TipoErro::AssinaturaErrada,
       "Selecione arquivos do Sintegra. O arquivo do Morlanis (B) parece um arquivo do SPED Fiscal: marque SPED "
       "Fiscal."},
      {"a zip", Formato::Sped, std::string("PK\x03\x04\x14\x00\x00\x00", 8) + "sped.txt", sped, Origem::Dovrela,
       TipoErro::AssinaturaErrada,
       "Selecione arquivos do SPED Fiscal. O arquivo do Dovrela (A) é um arquivo compactado (zip): extraia o .txt e "
       "selecione-o."},
      {"a PDF", Formato::Sintegra, sintegra, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", Origem::Morlanis, TipoErro::AssinaturaErrada,
       "Selecione arquivos do Sintegra. O arquivo do Morlanis (B) é um PDF, não o arquivo que o validador recebe: "
       "selecione o arquivo de texto gerado pelo Morlanis."},
      {"another binary file", Formato::Sped, sped, std::string("MZ\x90\x00\x03\x00\x00\x00", 8), Origem::Morlanis,
       TipoErro::AssinaturaErrada,
       "Selecione arquivos do SPED Fiscal. O arquivo do Morlanis (B) não é um arquivo de texto: selecione o arquivo "
       "de texto gerado pelo Morlanis."},
      {"a text that is no SPED file", Formato::Sped, "Relatório de vendas\r\n", sped, Origem::Dovrela, TipoErro::AssinaturaErrada,
       "Selecione arquivos do SPED Fiscal. O arquivo do Dovrela (A) não começa com |0000|, como todo arquivo do SPED "
       "Fiscal: selecione o arquivo de texto gerado pelo Dovrela."},
      {"a text that is no SINTEGRA file", Formato::Sintegra, sintegra, "11xyz\r\n", Origem::Morlanis, TipoErro::AssinaturaErrada,
       "Selecione arquivos do Sintegra. O arquivo do Morlanis (B) não começa com o registro 10, como todo arquivo do "
       "Sintegra: selecione o arquivo de texto gerado pelo Morlanis."},
      {"an empty file", Formato::Sped, sped, "", Origem::Morlanis, TipoErro::ArquivoVazio,
       "Arquivo gerado no Morlanis (B): o arquivo está vazio."},
  };
  // Every case has exactly one bad file; the culprit field names the box that the message must
  // blame.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastaTemporaria pasta;
    Pedido pedido;
    pedido.formato = caso.formato;
    // Escrever returns the path it wrote, and the core receives that full path rather than the
    // bare name.
    pedido.arquivoA = pasta.Escrever("a.txt", caso.a).string();
    pedido.arquivoB = pasta.Escrever("b.txt", caso.b).string();
    pedido.saida = (pasta.caminho() / "u.txt").string();
    const Resultado r = Unir(pedido);
    // ASSERT, because r.erro is dereferenced below.
    ASSERT_TRUE(r.erro.has_value());
    std::string esperada = caso.mensagem;
    // find gives the position of "(", so +1 is the letter A or B; that one character is replaced
    // by the culprit's full path. For example, "(A)" becomes "(" followed by the full a.txt path
    // and ")".
    esperada.replace(esperada.find(caso.culpado == Origem::Dovrela ? "(A)" : "(B)") + 1, 1,
                     caso.culpado == Origem::Dovrela ? pedido.arquivoA : pedido.arquivoB);
    EXPECT_EQ(r.erro->mensagem, esperada);
    // A refusal of a file carries exactly one message, whose text equals the error's.
    ASSERT_EQ(r.mensagens.size(), 1u);
    EXPECT_EQ(TextoDosParagrafos(r.mensagens[0].paragrafos), esperada);
    EXPECT_EQ(r.erro->arquivo, caso.culpado);
    EXPECT_EQ(r.erro->tipo, caso.tipo);
    // No output is written when a file is refused.
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "u.txt"));
  }

  // A file that cannot be opened names its box, the path and the reason.
  PastaTemporaria pasta;
  pasta.Escrever("a.txt", sped);
  // falta.txt is never written; the message quotes the path as typed and appends the reason held
  // in kMotivoArquivoInexistente.
  const Execucao e = ExecutarCli(pasta.caminho(), "sped a.txt falta.txt -o u.txt");
  EXPECT_EQ(e.codigo, 1);
  EXPECT_EQ(e.erros, std::string("Não foi possível abrir o arquivo do Morlanis \"falta.txt\": ") +
                         kMotivoArquivoInexistente + ".\n");
}

}  // namespace
}  // namespace fentravo
