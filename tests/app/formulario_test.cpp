// The form's description, which both windows build from: what would break a window before any
// of its own tests could tell which.

#include "app/formulario.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace fentravo::formulario {
namespace {

TEST(Formulario, NamesAreUniqueAndFound) {
  std::set<std::string> nomes;
  for (const Controle& c : kFormulario) EXPECT_TRUE(nomes.insert(c.nome).second) << c.nome;
  for (const Controle& c : kAjuda) EXPECT_TRUE(nomes.insert(c.nome).second) << c.nome;
  for (const std::string& nome : nomes) EXPECT_EQ(Buscar(nome)->nome, nome);
  EXPECT_EQ(Buscar("btnC400"), nullptr);
}

// Every control lies inside what shows it: the form's window, or the help panel opened over the
// whole window; only the panel itself starts below the window, hidden, as designed.
TEST(Formulario, EveryBoxInsideItsWindow) {
  const auto dentro = [](const Controle& c, int largura, int altura) {
    SCOPED_TRACE(c.nome);
    EXPECT_GE(c.caixa.esquerda, 0);
    EXPECT_GE(c.caixa.topo, 0);
    EXPECT_LE(c.caixa.esquerda + c.caixa.largura, largura);
    EXPECT_LE(c.caixa.topo + c.caixa.altura, altura);
  };
  for (const Controle& c : kFormulario)
    if (c.tipo != Tipo::Painel) dentro(c, kLargura, kAltura);
  for (const Controle& c : kAjuda) dentro(c, kLargura, kAlturaComAjuda);
}

// The tab order is the order of the description: the two options first, OK last of the form, the
// help panel's OK alone in the panel; every requirement of the panel is an arrow and its text.
TEST(Formulario, TabOrderAndHelpRows) {
  std::string ordem;
  for (const Controle& c : kFormulario)
    if (RecebeFoco(c.tipo)) ordem += std::string(ordem.empty() ? "" : " ") + c.nome;
  EXPECT_EQ(ordem, "rbSintegra rbSped edtArquivo1 btnSelecionar1 edtArquivo2 btnSelecionar2 chkCompleto btnOk");
  int setas = 0;
  for (std::size_t i = 0; i < std::size(kAjuda); ++i) {
    if (kAjuda[i].figura != Figura::Seta) continue;
    ++setas;
    ASSERT_LT(i + 1, std::size(kAjuda));
    EXPECT_EQ(kAjuda[i + 1].tipo, Tipo::Rotulo);
    EXPECT_TRUE(kAjuda[i + 1].quebra);
  }
  EXPECT_EQ(setas, 6);
  EXPECT_TRUE(Buscar("btnOk")->padrao);
  EXPECT_TRUE(Buscar("btnOK_Ajuda")->padrao);
}

}  // namespace
}  // namespace fentravo::formulario
