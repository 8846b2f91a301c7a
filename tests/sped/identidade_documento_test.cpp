// When a document of file A and one of file B are one document: the identity the complete merge
// keys them by, on pairs of C100 lines that differ in one way each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/contagem.h"
#include "common/lista_linhas.h"
#include "sped/comum/arvore_sped.h"
#include "sped/uniao_completa/identidade_documento.h"

namespace fentravo::sped {
namespace {

// A file of participants (CNPJ 111... for P1, M1 and P4, whose first 0150 has none; 222... for P2;
// none for P5) and the document given.
std::string Arquivo(const std::string& c100) {
  // The text holds 0000, 0001, seven 0150 lines, 0990, C001, the given C100, C990 and 9999, each
  // ended by CR LF; P4's first 0150 has no CNPJ and its second does.
  return "|0000|017|0|01012023|31012023|EMPRESA|11222333000181||SP|1|3550308|||A|1|\r\n|0001|0|\r\n"
         "|0150|P1|UM|01058|11111111000191|||3550308||RUA|1||CENTRO|\r\n"
         "|0150|M1|UM|01058|11111111000191|||3550308||RUA|1||CENTRO|\r\n"
         "|0150|P2|DOIS|01058|22222222000191|||3550308||RUA|1||CENTRO|\r\n"
         "|0150|P3|TRES||||12345678909|3550308||RUA|1||CENTRO|\r\n"
         "|0150|P4|QUATRO|01058||||3550308||RUA|1||CENTRO|\r\n"
         "|0150|P4|QUATRO|01058|11111111000191|||3550308||RUA|1||CENTRO|\r\n"
         "|0150|P5|CINCO|01058||||3550308||RUA|1||CENTRO|\r\n|0990|10|\r\n|C001|0|\r\n" +
         c100 + "\r\n|C990|3|\r\n|9999|14|\r\n";
}

// The identity and the access key of the file's C100.
struct Identidade {
  // The identity built with the participant, when MontarIdentidade puts one in; acesso holds the
  // raw access-key field, which stays outside the identity.
  std::string texto;
  std::string acesso;
  bool cancelado = false;
  std::string semParticipante;  // the identity with the participant left out
  // What MontarIdentidade returned for texto: true only when a participant went into the identity.
  bool comParticipante = false;
};
// Parses the file as origin Dovrela, builds the tree and its participant table, and reads the
// identity of the first top-level C record, which in this file is the C100.
Identidade De(const std::string& c100) {
  const ListaLinhas lista = ListaLinhas::DeTexto(Arquivo(c100), Origem::Dovrela);
  Contagem contagem;
  Achados achados;
  LinhasNumeradas linhas(LeitorLinhas::DeLista(lista));
  const ArvoreSped arvore(linhas, contagem, achados);
  const Participantes participantes(arvore);
  const std::uint32_t i = arvore.Topo('C').front();
  const IdentidadeDoRegistro identidade = ResolverIdentidade(arvore.Descricao(i), {});
  const Campos campos = DividirCampos(arvore[i]);
  Identidade r;
  r.comParticipante = MontarIdentidade(identidade, campos, participantes, r.texto);
  // The trailing true asks for the identity without the participant, the form a cancelled
  // third-party document is compared against.
  MontarIdentidade(identidade, campos, participantes, r.semParticipante, true);
  r.acesso = std::string(campos[identidade.chaveDeAcesso]);
  // Cancellation is read from the COD_SIT field alone.
  r.cancelado = SituacaoDeCancelamento(campos[identidade.codSit]);
  return r;
}

TEST(IdentidadeDocumento, UmDocumentoQualquerQueSejaAGrafia) {
  // A third-party document (IND_OPER 0, IND_EMIT 1) from P1, model 55, situation 00, series 1,
  // number 100; each case below changes one of these.
  const std::string kBase = "|C100|0|1|P1|55|00|1|100||05012023|05012023|10,00|0|||10,00|9||||10,00|1,80||||||||";
  struct Caso {
    const char* nome;
    std::string outro;
    bool mesmo;
  };
  // Replaces the first occurrence of de in kBase; each de carries its surrounding pipes so it
  // matches only the intended field.
  const auto Trocar = [&](const std::string& de, const std::string& para) {
    std::string linha = kBase;
    linha.replace(linha.find(de), de.size(), para);
    return linha;
  };
  // Leading zeros in series and number, dates and amounts leave the identity alone; participants
  // compare by CNPJ, so M1 equals P1 and P4 matches through its second 0150, while an undefined
  // code or one with neither CNPJ nor CPF keeps an identity of its own.
  const std::vector<Caso> casos = {
      {"série com zeros", Trocar("|1|100|", "|001|100|"), true},
      {"número com zeros", Trocar("|1|100|", "|1|0000100|"), true},
      {"outro código, mesmo CNPJ", Trocar("|P1|", "|M1|"), true},
      {"outro participante", Trocar("|P1|", "|P2|"), false},
      {"participante sem 0150", Trocar("|P1|", "|P9|"), false},
      {"o CNPJ do segundo 0150 do código", Trocar("|P1|", "|P4|"), true},
      {"participante sem CNPJ nem CPF", Trocar("|P1|", "|P5|"), false},
      {"cancelado", Trocar("|00|1|100|", "|02|1|100|"), true},
      {"outro número", Trocar("|1|100|", "|1|101|"), false},
      {"série não numérica", Trocar("|1|100|", "|A1|100|"), false},
      {"outra data, outro valor", Trocar("|05012023|05012023|10,00|", "|06012023|06012023|20,00|"), true},
  };
  const Identidade base = De(kBase);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // De runs a second time on c.outro only to print the differing identity when the expectation
    // fails.
    EXPECT_EQ(De(c.outro).texto == base.texto, c.mesmo) << base.texto << " / " << De(c.outro).texto;
  }
}

TEST(IdentidadeDocumento, CodigosDosParticipantesComESemDocumento) {
  // A short C100 is enough here, since only the 0150 lines are read.
  const ListaLinhas lista = ListaLinhas::DeTexto(Arquivo("|C100|0|1|P1|55|00|1|100||05012023|05012023|10,00|"), Origem::Dovrela);
  Contagem contagem;
  Achados achados;
  LinhasNumeradas linhas(LeitorLinhas::DeLista(lista));
  const ArvoreSped arvore(linhas, contagem, achados);
  const Participantes participantes(arvore);
  // P5 is defined although its 0150 has neither CNPJ nor CPF; P9 has no 0150 at all.
  for (const auto& [codigo, definido] : {std::pair{"P1", true}, {"P5", true}, {"P9", false}}) {
    SCOPED_TRACE(codigo);
    EXPECT_EQ(participantes.Define(codigo), definido);
  }
}

TEST(IdentidadeDocumento, EmissaoPropriaSemParticipanteEChaveDeAcessoAParte) {
  const Identidade propria = De(
      "|C100|1|0|P1|55|00|1|100|35230111222333000181550010000001001000001001|05012023|05012023|10,00|0|||10,00|9||||10,00|1,80||||||||");
  const Identidade outroCliente = De("|C100|1|0|P2|55|00|1|100||05012023|05012023|10,00|0|||10,00|9||||10,00|1,80||||||||");
  // For an own-issued document the participant is left out, so another customer gives the same
  // identity; the access key does not enter it either, as the second document has none.
  EXPECT_EQ(propria.texto, outroCliente.texto);
  EXPECT_EQ(propria.acesso, "35230111222333000181550010000001001000001001");
  EXPECT_EQ(outroCliente.acesso, "");
  const Identidade cancelada =
      De("|C100|1|0||55|02|001|100|35230111222333000181550010000001001000001001|||||||||||||||||||||");
  EXPECT_EQ(cancelada.texto, propria.texto);
  EXPECT_TRUE(cancelada.cancelado);
  EXPECT_FALSE(propria.cancelado);
}

// A third-party document's cancelled version, whose COD_PART the guide leaves empty, is the regular
// one without its participant; an own-issued document's identity holds none to leave out.
TEST(IdentidadeDocumento, CanceladoDeTerceiroSemParticipante) {
  const Identidade regular = De("|C100|0|1|P1|55|00|1|100||05012023|05012023|10,00|0|||10,00|9||||10,00|1,80||||||||");
  const Identidade cancelada = De("|C100|0|1||55|02|001|100||||||||||||||||||||||");
  EXPECT_TRUE(regular.comParticipante);
  EXPECT_FALSE(cancelada.comParticipante);
  EXPECT_NE(cancelada.texto, regular.texto);
  EXPECT_EQ(cancelada.texto, regular.semParticipante);
  EXPECT_EQ(cancelada.semParticipante, cancelada.texto);
  const Identidade propria = De("|C100|1|0|P1|55|00|1|100||05012023|05012023|10,00|0|||10,00|9||||10,00|1,80||||||||");
  EXPECT_FALSE(propria.comParticipante);
  EXPECT_EQ(propria.semParticipante, propria.texto);
}

TEST(IdentidadeDocumento, SituacoesQuePrevalecem) {
  // Situations 02 to 05 count as cancellation; 00, 01, 06 to 08 and an empty field do not.
  for (const char* s : {"02", "03", "04", "05"}) EXPECT_TRUE(SituacaoDeCancelamento(s)) << s;
  for (const char* s : {"00", "01", "06", "07", "08", ""}) EXPECT_FALSE(SituacaoDeCancelamento(s)) << s;
}

}  // namespace
}  // namespace fentravo::sped
