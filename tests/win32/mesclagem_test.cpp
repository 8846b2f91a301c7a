// Whole merges made through the window as a user makes them, with the real core: both files picked,
// the format and the options chosen, OK, the save dialog answered, the progress window seen, the
// result window read. The
// unified file must be the one the core call writes for the same request; the merges' contents are
// the core's own tests. A run that fails or is stopped leaves the output as it was.

#include "apoio.h"

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/win32/janela_progresso.h"
#include "app/win32/janela_resultado.h"

using namespace fentravo;
using namespace fentravo::win32;
using namespace fentravo::win32::teste;

namespace {

std::string LerArquivo(const std::wstring& caminho) {
  std::ifstream arquivo(std::filesystem::path(caminho), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(arquivo), {});
}

class Mesclagem : public testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TFormFentravo>(nucleo_.Funcao());
    form_->Mostrar();
    Bombear();
  }
  void TearDown() override {
    nucleo_.AbrirPortao();
    form_.reset();
  }

  HWND C(const wchar_t* nome) const { return form_->Controle(nome); }

  // The example pair of the format copied into the test's folder, under names with accents.
  void Escolher(const std::string& formato) {
    const std::wstring exemplos = Largo(FENTRAVO_EXEMPLOS);
    a_ = pasta_.GravarBytes(L"Março Dovrela.txt", LerArquivo(exemplos + L"/" + Largo(formato) + L"_dovrela.txt"));
    b_ = pasta_.GravarBytes(L"Março Morlanis.txt", LerArquivo(exemplos + L"/" + Largo(formato) + L"_morlanis.txt"));
    ASSERT_GT(LerArquivo(a_).size(), 0u) << "the examples are not at " << FENTRAVO_EXEMPLOS;
    ganchos_.respostas = {a_, b_};
    ASSERT_TRUE(Clicar(C(L"btnSelecionar1")));
    ASSERT_TRUE(Clicar(C(L"btnSelecionar2")));
  }

  // OK and the save dialog; the real core runs once the progress window is seen, and the run is
  // waited for.
  void Unir(const std::wstring& saida) {
    nucleo_.FecharPortao();
    nucleo_.Acrescentar([this](const Pedido& pedido, const Acompanhar& acompanhar) {
      nucleo_.EsperarPortao();
      return fentravo::Unir(pedido, acompanhar);
    });
    ganchos_.respostas = {saida};
    ASSERT_TRUE(Clicar(C(L"btnOk")));
    ASSERT_TRUE(form_->Unindo());
    EXPECT_FALSE(IsWindowEnabled(C(L"btnOk")));
    ASSERT_TRUE(form_->JanelaProgresso());
    EXPECT_TRUE(IsWindowVisible(form_->JanelaProgresso()->Janela()));
    nucleo_.AbrirPortao();
    ASSERT_TRUE(Esperar([this] { return !form_->Unindo(); }));
  }

  GanchosGravados ganchos_;
  Pasta pasta_;
  NucleoFalso nucleo_;
  std::unique_ptr<TFormFentravo> form_;
  std::wstring a_, b_;
};

}  // namespace

TEST_F(Mesclagem, FormatosInteiros) {
  struct Linha {
    const char* formato;
    const wchar_t* opcao;
    bool completo;
  };
  const Linha linhas[] = {{"sintegra", L"rbSintegra", false}, {"sped", L"rbSped", false}, {"sped", L"rbSped", true}};
  for (const Linha& l : linhas) {
    SCOPED_TRACE(std::string(l.formato) + (l.completo ? " completo" : ""));
    form_ = std::make_unique<TFormFentravo>(nucleo_.Funcao());
    form_->Mostrar();
    ganchos_.mensagens.clear();
    Escolher(l.formato);
    ASSERT_TRUE(Clicar(C(l.opcao)));
    if (l.completo) {
      ASSERT_TRUE(Clicar(C(L"chkCompleto")));
    }

    // What the result window shows, read while it is open.
    std::wstring mensagem, saidaMostrada;
    int linhasTabela = -1;
    ganchos_.aoMostrarJanela = [&](HWND janela) {
      EnumChildWindows(
          janela,
          [](HWND filho, LPARAM dado) -> BOOL {
            auto* tabela = reinterpret_cast<int*>(dado);
            wchar_t classe[64] = {};
            GetClassNameW(filho, classe, 64);
            if (std::wstring(classe) == WC_LISTVIEWW) *tabela = ListView_GetItemCount(filho);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&linhasTabela));
      mensagem = TextoDe(FindWindowExW(janela, nullptr, WC_STATICW, nullptr));
      saidaMostrada = TextoDe(FindWindowExW(janela, nullptr, WC_EDITW, nullptr));
    };
    const std::wstring saida = pasta_.Caminho(L"Unificado ção.txt");
    Unir(saida);

    // The same request straight to the core, into another file.
    Pedido pedido;
    pedido.formato = std::string(l.formato) == "sped" ? Formato::Sped : Formato::Sintegra;
    pedido.completo = l.completo;
    pedido.arquivoA = Utf8(a_);
    pedido.arquivoB = Utf8(b_);
    pedido.saida = Utf8(pasta_.Caminho(L"direto.txt"));
    const Resultado direto = fentravo::Unir(pedido);
    ASSERT_EQ(direto.desfecho, Desfecho::Gerado);
    EXPECT_EQ(LerArquivo(saida), pasta_.Ler(L"direto.txt"));
    EXPECT_GT(LerArquivo(saida).size(), 0u);

    EXPECT_TRUE(ganchos_.mensagens.empty());
    EXPECT_EQ(ganchos_.janelasMostradas, 1);
    EXPECT_EQ(mensagem, TrocarQuebras(Largo(TextoDosParagrafos(direto.mensagens.front().paragrafos)), L"\r\n"));
    EXPECT_EQ(saidaMostrada, saida);
    EXPECT_EQ(linhasTabela, static_cast<int>(direto.relatorio.registros.size()));
    EXPECT_FALSE(IsWindow(form_->Janela()));
    ganchos_.janelasMostradas = 0;
    std::filesystem::remove(std::filesystem::path(saida));
  }
}

// A merge that fails: the error names the line, the window is usable again and the output that
// was there is untouched.
TEST_F(Mesclagem, FalhaDeixaASaidaComoEstava) {
  a_ = pasta_.Gravar(L"a.txt", {kLinhaSped, "|0200|X|"});
  b_ = pasta_.Gravar(L"b.txt", {kLinhaSped});
  SetWindowTextW(C(L"edtArquivo1"), a_.c_str());
  SetWindowTextW(C(L"edtArquivo2"), b_.c_str());
  ASSERT_TRUE(Clicar(C(L"rbSped")));
  const std::wstring saida = pasta_.GravarBytes(L"saída.txt", "antes");
  Unir(saida);
  ASSERT_EQ(ganchos_.mensagens.size(), 1u);
  EXPECT_EQ(ganchos_.mensagens[0].tipo, TipoCaixa::Erro);
  EXPECT_NE(ganchos_.mensagens[0].texto.find(L"registro 0200"), std::wstring::npos) << Utf8(ganchos_.mensagens[0].texto);
  EXPECT_EQ(pasta_.Ler(L"saída.txt"), "antes");
  EXPECT_EQ(pasta_.Arquivos(), (std::vector<std::wstring>{L"a.txt", L"b.txt", L"saída.txt"}));
  EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
  EXPECT_EQ(form_->JanelaProgresso(), nullptr);
  EXPECT_EQ(ganchos_.janelasMostradas, 0);

  // An output folder that does not exist: the box names it.
  ganchos_.mensagens.clear();
  Unir(pasta_.Caminho(L"não existe\\saída.txt"));
  ASSERT_EQ(ganchos_.mensagens.size(), 1u);
  EXPECT_NE(ganchos_.mensagens[0].texto.find(L"não existe"), std::wstring::npos) << Utf8(ganchos_.mensagens[0].texto);
  EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
}

// Cancelar in the progress window stops the real core at its next report: the output is as it
// was and nothing is left beside it.
TEST_F(Mesclagem, CancelarDeixaASaidaComoEstava) {
  Escolher("sintegra");
  nucleo_.Acrescentar([this](const Pedido& pedido, const Acompanhar& acompanhar) {
    nucleo_.EsperarPortao();
    return fentravo::Unir(pedido, acompanhar);
  });
  const std::wstring saida = pasta_.GravarBytes(L"saída.txt", "antes");
  ganchos_.respostas = {saida};
  ASSERT_TRUE(Clicar(C(L"btnOk")));
  const TFJanelaProgress* progresso = form_->JanelaProgresso();
  ASSERT_TRUE(progresso);
  ASSERT_TRUE(Clicar(progresso->Controle(L"btnCancelar")));
  nucleo_.AbrirPortao();
  ASSERT_TRUE(Esperar([this] { return !form_->Unindo(); }));
  EXPECT_EQ(ganchos_.Textos(), std::vector<std::wstring>{L"União cancelada: o arquivo de saída ficou como estava."});
  EXPECT_EQ(pasta_.Ler(L"saída.txt"), "antes");
  EXPECT_EQ(pasta_.Arquivos(), (std::vector<std::wstring>{L"Março Dovrela.txt", L"Março Morlanis.txt", L"saída.txt"}));
  EXPECT_TRUE(IsWindowEnabled(C(L"btnOk")));
}
