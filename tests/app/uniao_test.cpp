// The core call as the front ends use it: a request in, a result out. Its messages with what they
// are about, the warnings of a written merge, progress, and a stop or a fault that leaves the
// output as it was.

#include "app/uniao.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/mensagens.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

TEST(ConferirEntradas, MessagesSayWhichProblemOfWhichFile) {
  PastaTemporaria pasta;
  Pedido pedido;
  pedido.formato = Formato::Sped;
  std::optional<Resultado> r = ConferirEntradas(pedido);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->desfecho, Desfecho::Recusado);
  ASSERT_EQ(r->mensagens.size(), 2u);
  EXPECT_EQ(r->mensagens[0].paragrafos, V{"Selecione o arquivo gerado no Dovrela."});
  EXPECT_EQ(r->mensagens[0].problema, TipoErro::CaminhoVazio);
  EXPECT_EQ(r->mensagens[0].arquivo, Origem::Dovrela);
  EXPECT_EQ(r->mensagens[1].paragrafos, V{"Selecione o arquivo gerado no Morlanis."});
  EXPECT_EQ(r->mensagens[1].arquivo, Origem::Morlanis);
  EXPECT_EQ(r->erro->tipo, TipoErro::CaminhoVazio);
  EXPECT_EQ(r->erro->arquivo, Origem::Dovrela);

  pedido.arquivoA = pasta.Escrever("a.txt", "|0000|017|\r\n").string();
  pedido.arquivoB = pasta.Escrever("b.txt", "10xyz\r\n").string();
  r = ConferirEntradas(pedido);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->mensagens.size(), 1u);
  EXPECT_EQ(r->mensagens[0].paragrafos, V{"Selecione arquivos do SPED Fiscal. O arquivo do Morlanis (" +
                                          pedido.arquivoB + ") parece um arquivo do Sintegra: marque Sintegra."});
  EXPECT_EQ(r->mensagens[0].problema, TipoErro::AssinaturaErrada);
  EXPECT_EQ(r->mensagens[0].arquivo, Origem::Morlanis);
  EXPECT_EQ(r->erro->tipo, TipoErro::AssinaturaErrada);
  EXPECT_EQ(r->erro->arquivo, Origem::Morlanis);

  pedido.arquivoB = pasta.Escrever("b.txt", "|0000|017|x|\r\n").string();
  EXPECT_FALSE(ConferirEntradas(pedido)) << "both files of the format: the request goes on";

  pedido.formato = Formato::Nenhum;
  r = ConferirEntradas(pedido);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->desfecho, Desfecho::Recusado);
  EXPECT_TRUE(r->mensagens.empty()) << "no format chosen: nothing is said";
}

const std::string k0000 = "|0000|017|0|01012024|31012024|EMPRESA|12345678000190||SP|1|3550308|||A|1|";
const std::string kSintegra10 =
    "1012345678000190ISENTO        EMPRESA                            CIDADE                        SP0000000000"
    "2024010120240131331";

struct CasoAviso {
  const char* nome;
  Formato formato;
  V a, b;
  V avisos;
};

TEST(Unir, EachFindingIsOneWarning) {
  const std::string item = "|0200|12|ITEM|||UN|00|22030000||22||18,00||";
  const auto c100 = [](const std::string& data) {
    return "|C100|0|1||55|00|1|" + data + "||" + data + "|" + data + "|10|0|0|0|10|0|0|0|0|0|0|0|0|0|0|0|0|0|";
  };
  const std::string r50 = std::string("5099888777000166ISENTO        20240105SP551  000001").append(74, ' ');
  const std::string r90 = std::string("9012345678000190ISENTO        ").append(96, ' ');
  const CasoAviso casos[] = {
      {"nothing to say", Formato::Sped, {k0000, item}, {k0000, "|0200|13|ITEM|||UN|00|22030000||22||18,00||"}, {}},
      {"records not carried",
       Formato::Sped,
       {k0000, "|E100|01012024|31012024|"},
       {k0000},
       {"Registros que não foram levados ao arquivo unificado: E100 (1 no Dovrela, 0 no Morlanis). Confira se fazem "
        "falta a ele."}},
      {"lines without a record type",
       Formato::Sped,
       {k0000, "", "texto solto"},
       {k0000},
       {"Linhas sem tipo de registro, ignoradas: 2 no Dovrela, 0 no Morlanis."}},
      {"fields past the declared layout",
       Formato::Sped,
       {k0000, item + "X|"},
       {k0000},
       {"Linhas do Dovrela gravadas sem os campos além do leiaute declarado: 0200 (1 linha)."}},
      {"item codes that padding would make one",
       Formato::Sped,
       {k0000, item, "|0200|012|ITEM|||UN|00|22030000||22||18,00||"},
       {k0000},
       {"Códigos de item do Dovrela que ficariam iguais com oito caracteres, mantidos como estavam para que "
        "continuem dois itens: \"12\" e \"012\" (00000012)."}},
      {"other layouts",
       Formato::Sped,
       {k0000},
       {"|0000|016|0|01012024|31012024|EMPRESA|12345678000190||SP|1|3550308|||A|1|"},
       {"Os arquivos declaram leiautes diferentes: Dovrela 017, Morlanis 016."}},
      // All of them later is a finding about the pair (ConferirTroca); overlapping is a warning.
      {"file A's documents begin and end after file B's",
       Formato::Sped,
       {k0000, c100("05012024"), c100("25012024")},
       {k0000, c100("02012024"), c100("10012024")},
       {"Os documentos do Dovrela são de datas posteriores aos do Morlanis (Dovrela de 05/01/2024 a 25/01/2024, "
        "Morlanis de 02/01/2024 a 10/01/2024): confira se os arquivos não foram trocados."}},
      {"an inventory total summed",
       Formato::Sped,
       {k0000, "|H001|0|", "|H005|31122023|10|01|"},
       {k0000, "|H001|0|", "|H005|31122023|5|01|"},
       {kAvisoH005}},
      {"SINTEGRA lines of another width",
       Formato::Sintegra,
       {kSintegra10, r50.substr(0, 120), r90},
       {kSintegra10, r90},
       {"Linhas que não têm 126 colunas: 1 no Dovrela, 0 no Morlanis. O validador pode recusá-las."}},
  };
  for (const CasoAviso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastaTemporaria pasta;
    Pedido pedido;
    pedido.formato = caso.formato;
    pedido.arquivoA = pasta.Escrever("a.txt", JuntarLinhas(caso.a)).string();
    pedido.arquivoB = pasta.Escrever("b.txt", JuntarLinhas(caso.b)).string();
    pedido.saida = (pasta.caminho() / "u.txt").string();
    pedido.forcar = true;
    const Resultado r = Unir(pedido);
    ASSERT_EQ(r.desfecho, Desfecho::Gerado) << (r.erro ? r.erro->mensagem : "");
    EXPECT_EQ(r.avisos, caso.avisos);
  }
}

TEST(Unir, ProgressGoesStageByStageAndAStopLeavesTheOutputAsItWas) {
  PastaTemporaria pasta;
  V a = {k0000};
  for (int i = 0; i < 20000; ++i) a.push_back("|0200|" + std::to_string(i) + "|ITEM|||UN|00|22030000||22||18,00||");
  Pedido pedido;
  pedido.formato = Formato::Sped;
  pedido.arquivoA = pasta.Escrever("a.txt", JuntarLinhas(a)).string();
  pedido.arquivoB = pasta.Escrever("b.txt", JuntarLinhas({k0000, "|0001|0|"})).string();
  pedido.saida = pasta.Escrever("u.txt", "antes").string();

  std::vector<Etapa> etapas;
  bool dentroDoTotal = true;
  Resultado r = Unir(pedido, [&](const Progresso& p) {
    if (etapas.empty() || etapas.back() != p.etapa) etapas.push_back(p.etapa);
    dentroDoTotal = dentroDoTotal && (p.total == 0 || p.feito <= p.total);
    return true;
  });
  EXPECT_EQ(r.desfecho, Desfecho::Gerado);
  EXPECT_EQ(etapas, (std::vector<Etapa>{Etapa::LendoA, Etapa::LendoB, Etapa::Unindo, Etapa::Gravando}));
  EXPECT_TRUE(dentroDoTotal);

  for (const Etapa parada : {Etapa::LendoA, Etapa::LendoB, Etapa::Unindo}) {
    SCOPED_TRACE(static_cast<int>(parada));
    pasta.Escrever("u.txt", "antes");
    r = Unir(pedido, [&](const Progresso& p) { return p.etapa != parada || p.feito == 0; });
    EXPECT_EQ(r.desfecho, Desfecho::Cancelado);
    EXPECT_EQ(r.erro->tipo, TipoErro::Cancelado);
    EXPECT_EQ(PastaTemporaria::Ler(pedido.saida), "antes");
    EXPECT_EQ(pasta.Arquivos(), (V{"a.txt", "b.txt", "u.txt"})) << "a temporary file was left behind";
  }
}

TEST(Unir, ALineErrorSaysFileLineAndRecordApart) {
  PastaTemporaria pasta;
  Pedido pedido;
  pedido.formato = Formato::Sped;
  pedido.arquivoA = pasta.Escrever("a.txt", JuntarLinhas({k0000, "|0001|0|", "|C001|0|", "|C170|1|7|"})).string();
  pedido.arquivoB = pasta.Escrever("b.txt", JuntarLinhas({k0000})).string();
  pedido.saida = (pasta.caminho() / "u.txt").string();
  const Resultado r = Unir(pedido);
  EXPECT_EQ(r.desfecho, Desfecho::Falhou);
  ASSERT_TRUE(r.erro);
  EXPECT_EQ(r.erro->tipo, TipoErro::LinhaInvalida);
  EXPECT_EQ(r.erro->arquivo, Origem::Dovrela);
  EXPECT_EQ(r.erro->caminho, pedido.arquivoA);
  EXPECT_EQ(r.erro->linha, 4u);
  EXPECT_EQ(r.erro->registro, "C170");
  ASSERT_EQ(r.mensagens.size(), 1u);
  EXPECT_EQ(r.mensagens[0].paragrafos, V{r.erro->mensagem});
  EXPECT_EQ(r.mensagens[0].problema, TipoErro::LinhaInvalida);
  EXPECT_EQ(r.mensagens[0].arquivo, Origem::Dovrela);
  EXPECT_FALSE(std::filesystem::exists(pedido.saida));
}

// Whatever goes wrong inside, Unir answers: here the progress callback itself throws, as a fault
// anywhere in the run would.
TEST(Unir, AnUnexpectedExceptionIsAFailureAndTheOutputStaysAsItWas) {
  PastaTemporaria pasta;
  Pedido pedido;
  pedido.formato = Formato::Sped;
  pedido.arquivoA = pasta.Escrever("a.txt", JuntarLinhas({k0000, "|0001|0|"})).string();
  pedido.arquivoB = pasta.Escrever("b.txt", JuntarLinhas({k0000})).string();
  pedido.saida = pasta.Escrever("u.txt", "antes").string();
  for (const Etapa falha : {Etapa::LendoA, Etapa::Unindo}) {
    SCOPED_TRACE(static_cast<int>(falha));
    const Resultado r = Unir(pedido, [falha](const Progresso& p) -> bool {
      if (p.etapa == falha) throw std::runtime_error("falha de teste");
      return true;
    });
    EXPECT_EQ(r.desfecho, Desfecho::Falhou);
    ASSERT_TRUE(r.erro);
    EXPECT_EQ(r.erro->tipo, TipoErro::Inesperado);
    const std::string texto = "Falha inesperada ao unir os arquivos (falha de teste). O arquivo de saída ficou como estava.";
    EXPECT_EQ(r.erro->mensagem, texto);
    ASSERT_EQ(r.mensagens.size(), 1u);
    EXPECT_EQ(r.mensagens[0].paragrafos, V{texto});
    EXPECT_EQ(PastaTemporaria::Ler(pedido.saida), "antes");
    EXPECT_EQ(pasta.Arquivos(), (V{"a.txt", "b.txt", "u.txt"})) << "a temporary file was left behind";
  }
}

// Merges a and b while mudar changes one of them as the unified file begins: an error naming that
// file, and the output left as it was.
void ConferirMudancaDuranteAUniao(Pedido pedido, const std::string& a, const std::string& b, Origem mudada,
                                  void (*mudar)(const std::filesystem::path&)) {
  PastaTemporaria pasta;
  pedido.forcar = true;
  pedido.arquivoA = pasta.Escrever("a.txt", a).string();
  pedido.arquivoB = pasta.Escrever("b.txt", b).string();
  pedido.saida = pasta.Escrever("u.txt", "antes").string();
  const std::string& mudado = mudada == Origem::Dovrela ? pedido.arquivoA : pedido.arquivoB;
  bool feito = false;
  const Resultado r = Unir(pedido, [&](const Progresso& p) {
    if (p.etapa == Etapa::Unindo && !feito) {
      mudar(mudado);
      feito = true;
    }
    return true;
  });
  EXPECT_TRUE(feito);
  EXPECT_EQ(r.desfecho, Desfecho::Falhou);
  ASSERT_TRUE(r.erro);
  EXPECT_EQ(r.erro->tipo, TipoErro::ArquivoIlegivel);
  EXPECT_EQ(r.erro->arquivo, mudada);
  EXPECT_EQ(r.erro->caminho, mudado);
  EXPECT_NE(r.erro->mensagem.find("mudou enquanto era unido"), std::string::npos) << r.erro->mensagem;
  EXPECT_EQ(PastaTemporaria::Ler(pedido.saida), "antes");
  EXPECT_EQ(pasta.Arquivos(), (V{"a.txt", "b.txt", "u.txt"})) << "a temporary file was left behind";
}

void Encurtar(const std::filesystem::path& c) { std::filesystem::resize_file(c, 20); }
void Esvaziar(const std::filesystem::path& c) { std::ofstream(c, std::ios::binary | std::ios::trunc); }

// SINTEGRA reads each input through, then its stretches again as it writes: an input that another
// program cuts short or rewrites in between is an error naming that file, never a crash or a
// unified file made of both versions.
TEST(Unir, ASintegraInputChangedDuringTheMergeIsAnErrorNamingIt) {
  auto linha = [](std::string inicio) {
    inicio.resize(126, ' ');
    return inicio;
  };
  const std::string a = JuntarLinhas({linha("10A"), linha("50A"), linha("75A"), linha("90A")});
  const std::string b = JuntarLinhas({linha("10B"), linha("50B"), linha("54B"), linha("75B"), linha("90B")});
  const struct {
    const char* nome;
    bool completo;
    void (*mudar)(const std::filesystem::path&);
  } casos[] = {
      {"cut short", false, [](const std::filesystem::path& c) { std::filesystem::resize_file(c, 200); }},
      {"cut short, complete merge", true, [](const std::filesystem::path& c) { std::filesystem::resize_file(c, 200); }},
      {"emptied", false, Esvaziar},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Pedido pedido;
    pedido.formato = Formato::Sintegra;
    pedido.completo = caso.completo;
    ConferirMudancaDuranteAUniao(pedido, a, b, Origem::Morlanis, caso.mudar);
  }
}

// The default SPED merge also reads each input through, then its lines again by number.
TEST(Unir, ASpedInputChangedDuringTheMergeIsAnErrorNamingIt) {
  const std::string a = JuntarLinhas({k0000, "|0001|0|", "|0150|1|A|", "|0990|4|", "|C001|0|", "|C990|2|"});
  const std::string b = JuntarLinhas({k0000, "|0001|0|", "|0150|2|B|", "|0990|4|", "|C001|0|", "|C990|2|"});
  const struct {
    const char* nome;
    Origem mudada;
    void (*mudar)(const std::filesystem::path&);
  } casos[] = {
      {"file B cut short", Origem::Morlanis, Encurtar},
      {"file B emptied", Origem::Morlanis, Esvaziar},
      {"file A grown", Origem::Dovrela,
       [](const std::filesystem::path& c) { std::ofstream(c, std::ios::binary | std::ios::app) << "|0150|3|C|\r\n"; }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Pedido pedido;
    pedido.formato = Formato::Sped;
    ConferirMudancaDuranteAUniao(pedido, a, b, caso.mudada, caso.mudar);
  }
}

// The complete SPED merge reads its inputs again by line number as it writes: either input cut
// short or rewritten in between is an error naming it.
TEST(Unir, ACompleteSpedInputChangedDuringTheMergeIsAnErrorNamingIt) {
  const std::string item = "|0200|13|ITEM|||UN|00|22030000||22||18,00||";
  const std::string a = JuntarLinhas({k0000, "|0001|0|", item, "|0990|3|", "|9999|4|"});
  const std::string b =
      JuntarLinhas({k0000, "|0001|0|", item, "|0200|14|OUTRO|||UN|00|22030000||22||18,00||", "|0990|4|", "|9999|5|"});
  const struct {
    const char* nome;
    Origem origem;
    void (*mudar)(const std::filesystem::path&);
  } casos[] = {
      {"file A cut short", Origem::Dovrela, Encurtar},
      {"file B rewritten", Origem::Morlanis,
       [](const std::filesystem::path& c) { std::ofstream(c, std::ios::binary | std::ios::trunc) << "|0000|outro|\n"; }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Pedido pedido;
    pedido.formato = Formato::Sped;
    pedido.completo = true;
    ConferirMudancaDuranteAUniao(pedido, a, b, caso.origem, caso.mudar);
  }
}

TEST(Unir, TheSuccessMessageHasTheInventoryWarningAsASecondParagraph) {
  PastaTemporaria pasta;
  Pedido pedido;
  pedido.formato = Formato::Sped;
  pedido.arquivoA = pasta.Escrever("a.txt", JuntarLinhas({k0000, "|H001|0|", "|H005|31122023|10|01|"})).string();
  pedido.arquivoB = pasta.Escrever("b.txt", JuntarLinhas({k0000, "|H001|0|", "|H005|31122023|5|01|"})).string();
  pedido.saida = (pasta.caminho() / "u.txt").string();
  const Resultado r = Unir(pedido);
  ASSERT_EQ(r.mensagens.size(), 1u);
  // So small a file lacks what the validator requires: that is the third paragraph.
  EXPECT_EQ(r.mensagens[0].paragrafos, (V{kMensagemSucesso, kAvisoH005, r.recusaDoValidador}));
  EXPECT_FALSE(r.recusaDoValidador.empty());
  EXPECT_FALSE(r.mensagens[0].problema);
  EXPECT_EQ(TextoDosParagrafos(r.mensagens[0].paragrafos),
            std::string(kMensagemSucesso) + "\n\n" + kAvisoH005 + "\n\n" + r.recusaDoValidador);
}

}  // namespace
}  // namespace fentravo
