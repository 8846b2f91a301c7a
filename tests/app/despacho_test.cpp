/*
 * Drives the form's click handlers through a recording fake of the user interface, checking both
 * the outcome each click returns and the exact sequence of interface calls it made. The fake
 * answers reads from public fields the test sets beforehand and logs every box write, message,
 * focus move, dialog and progress step as one line of text, so a single comparison of the log
 * proves order as well as content. btnOkClick is followed along its path: empty boxes, file
 * signatures, empty or unreadable files, no format chosen, then the save dialog, the run and its
 * success or failure.
 */
#include "app/despacho.h"

#include <gtest/gtest.h>

#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

// Records every user-interface operation as a line of text, and answers from its fields.
class InterfaceGravadora : public InterfaceUsuario {
 public:
  std::string arquivo1, arquivo2;
  // Sintegra is chosen by default, so a test that wants SPED must also clear sintegra.
  bool sintegra = true, sped = false;
  std::optional<std::string> caminhoSaida;
  std::vector<std::optional<std::string>> escolhas;  // answers of the open dialogs, in order
  V registro;

  std::string TextoArquivo1() override { return arquivo1; }
  std::string TextoArquivo2() override { return arquivo2; }
  // Setting a box both stores the text, so later reads by the handler see it, and logs it.
  void DefinirTextoArquivo1(const std::string& t) override { arquivo1 = t; registro.push_back("edtArquivo1=" + t); }
  void DefinirTextoArquivo2(const std::string& t) override { arquivo2 = t; registro.push_back("edtArquivo2=" + t); }
  bool SintegraSelecionado() override { return sintegra; }
  bool SpedSelecionado() override { return sped; }
  void MensagemAlerta(const std::string& m) override { registro.push_back("mensagem: " + m); }
  void MostrarErro(const std::string& m) override { registro.push_back("erro: " + m); }
  // Any control other than btnOk and btnSelecionar1 is logged as btnSelecionar2.
  void MoverFoco(Controle c) override {
    registro.push_back(std::string("foco: ") +
                       (c == Controle::btnOk ? "btnOk" : c == Controle::btnSelecionar1 ? "btnSelecionar1" : "btnSelecionar2"));
  }
  void HabilitarOk(bool h) override { registro.push_back(h ? "ok habilitado" : "ok desabilitado"); }
  void DefinirNomeProposto(const std::string& n) override { registro.push_back("nome proposto: " + n); }
  // The request is logged before the answer, so a cancelled save still shows as asked; an empty
  // caminhoSaida is the user cancelling.
  std::optional<std::string> PedirCaminhoSaida() override {
    registro.push_back("salvar?");
    return caminhoSaida;
  }
  // Each call takes the oldest queued answer whatever the dialog, so a test must queue one answer
  // per picker click.
  std::optional<std::string> EscolherArquivo(Dialogo) override {
    auto escolha = escolhas.front();
    escolhas.erase(escolhas.begin());
    return escolha;
  }
  void MostrarProgresso(const std::string& t) override { registro.push_back("progresso: " + t); }
  void FecharProgresso() override { registro.push_back("progresso fechado"); }
  void FecharJanela() override { registro.push_back("janela fechada"); }
};

class DespachoTest : public ::testing::Test {
 protected:
  std::string Arquivo(const std::string& nome, const std::string& bytes) { return pasta.Escrever(nome, bytes).string(); }

  PastaTemporaria pasta;
  InterfaceGravadora ui;
  // Declared after ui, so ui is built before Despacho takes it.
  Despacho despacho{ui};
};

TEST_F(DespachoTest, MissingPathsAreNamedInOrderAndNothingIsOpened) {
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Recusado);
  EXPECT_EQ(ui.registro, (V{"mensagem: Selecione o arquivo gerado no Dovrela.", "foco: btnSelecionar1",
                            "mensagem: Selecione o arquivo gerado no Morlanis.", "foco: btnSelecionar2"}));
  ui.registro.clear();
  // Only the emptiness of the box is checked here: a path to a missing file passes for A, and the
  // empty B stops the click before any file is opened.
  ui.arquivo1 = (pasta.caminho() / "nao_existe.txt").string();
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Recusado);
  EXPECT_EQ(ui.registro, (V{"mensagem: Selecione o arquivo gerado no Morlanis.", "foco: btnSelecionar2"}));
}

TEST_F(DespachoTest, SignatureMismatchOfEitherFileSendsTheFocusToTheFirstPicker) {
  // Whichever file fails, the focus goes to the first picker. Under Sintegra "10abc" and "10" pass
  // while "1" and "11abc" fail; under SPED "|0000|017|" passes while the five characters "|0000"
  // fail.
  const struct {
    const char* nome;
    bool sped;
    std::string a, b;
    const char* mensagem;
  } casos[] = {
      {"Sintegra, A is SPED (B never examined)", false, "|0000|x|\n", "", "Selecione arquivos do Sintegra."},
      {"Sintegra, B starts with 11", false, "10abc\n", "11abc\n", "Selecione arquivos do Sintegra."},
      {"Sintegra, A is '1'", false, "1\n", "10\n", "Selecione arquivos do Sintegra."},
      {"SPED, A is '|0000' (five characters)", true, "|0000\n", "|0000|\n", "Selecione arquivos do SPED Fiscal."},
      {"SPED, B is SINTEGRA", true, "|0000|017|\n", "10\n", "Selecione arquivos do SPED Fiscal."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ui.registro.clear();
    // Exactly one format is chosen so the signature check has one answer.
    ui.sped = caso.sped;
    ui.sintegra = !caso.sped;
    ui.arquivo1 = Arquivo("a.txt", caso.a);
    ui.arquivo2 = Arquivo("b.txt", caso.b);
    EXPECT_EQ(despacho.btnOkClick(), Desfecho::Recusado);
    EXPECT_EQ(ui.registro, (V{std::string("mensagem: ") + caso.mensagem, "foco: btnSelecionar1"}));
  }
}

TEST_F(DespachoTest, EmptyAndUnreadableFilesAreRefusedByName) {
  // An empty file is refused with the name of the system it came from and its path, and only that
  // error is logged: no focus move, no run.
  ui.arquivo1 = Arquivo("a.txt", "");
  ui.arquivo2 = Arquivo("b.txt", "10\n");
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Recusado);
  EXPECT_EQ(ui.registro, V{"erro: Arquivo gerado no Dovrela (" + ui.arquivo1 + "): o arquivo está vazio."});

  ui.registro.clear();
  // Swapping puts the empty file in B, so the message must now name the other system.
  std::swap(ui.arquivo1, ui.arquivo2);
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Recusado);
  EXPECT_EQ(ui.registro, V{"erro: Arquivo gerado no Morlanis (" + ui.arquivo2 + "): o arquivo está vazio."});

  ui.registro.clear();
  ui.arquivo2 = (pasta.caminho() / "sumiu.txt").string();
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Recusado);
  ASSERT_EQ(ui.registro.size(), 1u);
  // Only the fixed start of the message, up to the quoted path, is checked.
  EXPECT_EQ(ui.registro[0].rfind("erro: Não foi possível abrir o arquivo \"" + ui.arquivo2 + "\": ", 0), 0u)
      << ui.registro[0];
}

TEST_F(DespachoTest, NoFormatChosenDoesNothing) {
  // Neither format chosen returns Nada and logs nothing even though both files are empty, so no
  // file check runs ahead of the format choice.
  ui.sintegra = ui.sped = false;
  ui.arquivo1 = Arquivo("a.txt", "");
  ui.arquivo2 = Arquivo("b.txt", "");
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Nada);
  EXPECT_TRUE(ui.registro.empty());
}

TEST_F(DespachoTest, CancellingTheSaveDialogEnablesOkAndWritesNothing) {
  ui.sped = true;
  ui.sintegra = false;
  ui.arquivo1 = Arquivo("a.txt", "|0000|017|\n");
  ui.arquivo2 = Arquivo("b.txt", "|0000|017|\n");
  // OK is disabled before the proposed name and the save dialog and enabled again after the
  // cancel; the folder holds only the inputs.
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Cancelado);
  EXPECT_EQ(ui.registro, (V{"ok desabilitado", "nome proposto: Sped_Unificado.txt", "salvar?", "ok habilitado"}));
  EXPECT_EQ(pasta.Arquivos(), (V{"a.txt", "b.txt"}));
}

TEST_F(DespachoTest, SuccessfulRunReportsAndClosesTheWindow) {
  ui.sped = true;
  ui.sintegra = false;
  ui.arquivo1 = Arquivo("a.txt", "|0000|017|\n");
  ui.arquivo2 = Arquivo("b.txt", "|0000|017|\n");
  ui.caminhoSaida = (pasta.caminho() / "saida.txt").string();
  // On success OK is not enabled again and the window closes after the message. The output starts
  // with the header and a 0990 line ending in CR LF, though the inputs end lines with LF alone.
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Gerado);
  EXPECT_EQ(ui.registro, (V{"ok desabilitado", "nome proposto: Sped_Unificado.txt", "salvar?",
                            "progresso: Por favor, aguarde, unindo os arquivos selecionados...", "progresso fechado",
                            "mensagem: Arquivo gerado com sucesso.", "janela fechada"}));
  EXPECT_EQ(PastaTemporaria::Ler(*ui.caminhoSaida).rfind("|0000|017|\r\n|0990|2|\r\n", 0), 0u);
}

TEST_F(DespachoTest, FailedRunShowsTheErrorClosesProgressAndEnablesOk) {
  ui.sped = true;
  ui.sintegra = false;
  ui.arquivo1 = Arquivo("a.txt", "|0000|017|\n|0200|1|curta|\n");
  ui.arquivo2 = Arquivo("b.txt", "|0000|017|\n");
  ui.caminhoSaida = Arquivo("saida.txt", "antes");
  // A's 0200 line has three fields, so the run fails reading A: progress closes first, then the
  // error names system, path, line and record, then OK is enabled.
  EXPECT_EQ(despacho.btnOkClick(), Desfecho::Falhou);
  EXPECT_EQ(ui.registro,
            (V{"ok desabilitado", "nome proposto: Sped_Unificado.txt", "salvar?",
               "progresso: Por favor, aguarde, unindo os arquivos selecionados...", "progresso fechado",
               "erro: Arquivo gerado no Dovrela (" + ui.arquivo1 +
                   "), linha 2, registro 0200: a linha tem 3 campos e o registro precisa de pelo menos 12.",
               "ok habilitado"}));
  // The existing output keeps its old bytes and no other file is left in the folder.
  EXPECT_EQ(PastaTemporaria::Ler(*ui.caminhoSaida), "antes");
  EXPECT_EQ(pasta.Arquivos(), (V{"a.txt", "b.txt", "saida.txt"}));
}

TEST_F(DespachoTest, PickersFillThePathBoxesAndRememberTheLastChoice) {
  // Four answers, consumed in order by the four clicks below.
  ui.escolhas = {std::nullopt, std::string("/x/a.txt"), std::nullopt, std::string("/x/b.txt")};
  ui.arquivo1 = "digitado";
  despacho.btnSelecionar1Click();  // cancelled before any choice: the box becomes empty
  despacho.btnSelecionar1Click();
  despacho.btnSelecionar1Click();  // cancelled: the last choice stays
  // Picking B fills its box and then moves the focus to OK; picking A moves no focus.
  despacho.btnSelecionar2Click();
  EXPECT_EQ(ui.registro, (V{"edtArquivo1=", "edtArquivo1=/x/a.txt", "edtArquivo1=/x/a.txt", "edtArquivo2=/x/b.txt",
                            "foco: btnOk"}));
}

}  // namespace
}  // namespace fentravo
