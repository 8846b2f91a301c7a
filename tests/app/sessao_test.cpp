// The window's flow against a view that records what it is asked and answers from a script: the
// messages with their kind and focus, the save dialog, the run on its worker with its reports, the
// question before a forced merge, the result, stopping and closing. No display, no window.

#include "app/sessao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/formulario.h"
#include "tests/app/nucleo_falso.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

// Every call of the session as one line; dialogs answered from the script (a cancel, or Não, when
// it runs out).
class VistaFalsa : public Vista {
 public:
  void MostrarMensagem(const V& paragrafos, TipoMensagem tipo) override {
    Anotar(std::string(tipo == TipoMensagem::Erro ? "erro: " : "informação: ") + TextoDosParagrafos(paragrafos));
  }
  // Answered with the caption of the first of `respostas`, or the default (the last answer).
  std::size_t Perguntar(const Pergunta& pergunta) override {
    std::string opcoes;
    for (const std::string& r : pergunta.respostas) opcoes += (opcoes.empty() ? "" : " / ") + r;
    Anotar("pergunta: " + TextoDosParagrafos(pergunta.paragrafos) + " [" + opcoes + "]");
    if (aoPerguntar) aoPerguntar();
    std::size_t escolha = pergunta.respostas.size() - 1;
    if (!respostas.empty()) {
      const auto achada = std::find(pergunta.respostas.begin(), pergunta.respostas.end(), respostas.front());
      EXPECT_NE(achada, pergunta.respostas.end()) << respostas.front();
      escolha = static_cast<std::size_t>(achada - pergunta.respostas.begin());
      respostas.pop_front();
    }
    return escolha;
  }
  void MostrarPedido(const Pedido& pedido) override {
    Anotar("pedido: " + pedido.arquivoA + " | " + pedido.arquivoB + (pedido.completo ? " | completa" : ""));
  }
  void Focar(Foco foco) override {
    Anotar(foco == Foco::SeletorA ? "foco: seletor A" : foco == Foco::SeletorB ? "foco: seletor B" : "foco: OK");
  }
  void HabilitarOk(bool habilitado) override { Anotar(habilitado ? "OK habilitado" : "OK desabilitado"); }
  std::optional<std::string> PedirCaminho(const PedidoCaminho& pedido) override {
    titulos.push_back(pedido.titulo);
    Anotar((pedido.salvar ? "salvar: " : "abrir: ") + pedido.nome + (pedido.pasta.empty() ? "" : " em " + pedido.pasta));
    if (aoPedirCaminho) aoPedirCaminho();
    std::optional<std::string> caminho;
    if (!caminhos.empty()) {
      caminho = caminhos.front();
      caminhos.pop_front();
    }
    return caminho;
  }
  void AbrirProgresso(const std::string& texto, std::uint64_t totalBytes) override {
    Anotar("progresso: " + texto + " (" + std::to_string(totalBytes) + " bytes)");
  }
  void AtualizarProgresso(const Progresso& progresso) override {
    ++atualizacoes;
    ultimo = progresso;
  }
  void ProgressoCancelando() override { Anotar("progresso: cancelando"); }
  void FecharProgresso() override { Anotar("progresso fechado"); }
  // Left as the first of `saidas` says, or closed.
  AposResultado MostrarResultado(const Pedido& pedido, const Resultado& resultado, bool oferecerCompleta) override {
    Anotar("resultado: " + pedido.saida + ": " + TextoDosParagrafos(resultado.mensagens.at(0).paragrafos) +
           (oferecerCompleta ? " [oferece a união completa]" : ""));
    if (aoMostrarResultado) aoMostrarResultado();
    AposResultado saida = AposResultado::Fechar;
    if (!saidas.empty()) {
      saida = saidas.front();
      saidas.pop_front();
    }
    return saida;
  }
  void Fechar() override { Anotar("fechar"); }
  void Acordar() override { ++acordares; }

  std::deque<std::optional<std::string>> caminhos;
  std::deque<std::string> respostas;
  std::deque<AposResultado> saidas;
  V titulos;  // of the file dialogs
  std::function<void()> aoPedirCaminho, aoPerguntar, aoMostrarResultado;
  V eventos;
  std::atomic<int> acordares{0};
  int atualizacoes = 0;
  Progresso ultimo;

 private:
  void Anotar(std::string evento) { eventos.push_back(std::move(evento)); }
};

using teste::NucleoFalso;
using teste::ResultadoCancelado;
using teste::ResultadoGerado;

const std::string kSped = "|0000|017|0|01012024|31012024|EMPRESA|12345678000190||SP|1|3550308|||A|1|\r\n";
const std::string kSintegra = "10" + std::string(124, ' ') + "\r\n";

class SessaoTeste : public testing::Test {
 protected:
  void TearDown() override {
    nucleo_.AbrirPortao();
    sessao_.reset();
  }

  // Both files of the format, so that the checks pass.
  Pedido PedidoValido(Formato formato = Formato::Sped) {
    Pedido pedido;
    pedido.formato = formato;
    const std::string& primeira = formato == Formato::Sped ? kSped : kSintegra;
    pedido.arquivoA = pasta_.Escrever("a.txt", primeira).string();
    pedido.arquivoB = pasta_.Escrever("b.txt", primeira + primeira).string();
    return pedido;
  }

  // The window's thread: takes the worker's wake-ups until the run has ended.
  bool AtenderAteOFim() {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sessao_->Unindo() && std::chrono::steady_clock::now() < limite) {
      if (vista_.acordares.exchange(0) > 0) sessao_->Atender();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !sessao_->Unindo();
  }

  PastaTemporaria pasta_;
  VistaFalsa vista_;
  NucleoFalso nucleo_;
  std::unique_ptr<Sessao> sessao_ = std::make_unique<Sessao>(vista_, nucleo_.Funcao());
};

// Each check of OK: its messages in order, their kind, and where the focus goes after each; nothing
// is asked for and OK stays as it was.
TEST_F(SessaoTeste, RecusasDoOk) {
  struct Caso {
    const char* nome;
    Formato formato;
    std::optional<std::string> a, b;  // contents; nothing: the path stays empty
    V eventos;
  };
  const std::string dovrela = "informação: Selecione o arquivo gerado no Dovrela.";
  const std::string morlanis = "informação: Selecione o arquivo gerado no Morlanis.";
  const Caso casos[] = {
      {"both paths empty", Formato::Sintegra, {}, {}, {dovrela, "foco: seletor A", morlanis, "foco: seletor B"}},
      {"path A empty", Formato::Sintegra, {}, kSintegra, {dovrela, "foco: seletor A"}},
      {"path B empty", Formato::Sped, kSped, {}, {morlanis, "foco: seletor B"}},
      {"sintegra, A is SPED",
       Formato::Sintegra,
       kSped,
       kSintegra,
       {"informação: Selecione arquivos do Sintegra. O arquivo do Dovrela (A) parece um arquivo do SPED Fiscal: "
        "marque SPED Fiscal.",
        "foco: seletor A"}},
      {"sped, B is SINTEGRA: back to A",
       Formato::Sped,
       kSped,
       kSintegra,
       {"informação: Selecione arquivos do SPED Fiscal. O arquivo do Morlanis (B) parece um arquivo do Sintegra: "
        "marque Sintegra.",
        "foco: seletor A"}},
      {"file A empty: an error, no focus", Formato::Sped, "", kSped, {"erro: Arquivo gerado no Dovrela (A), linha 0: o arquivo está vazio."}},
      {"no format chosen: nothing", Formato::Nenhum, kSped, kSped, {}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    vista_.eventos.clear();
    Pedido pedido;
    pedido.formato = caso.formato;
    if (caso.a) pedido.arquivoA = pasta_.Escrever("a.txt", *caso.a).string();
    if (caso.b) pedido.arquivoB = pasta_.Escrever("b.txt", *caso.b).string();
    sessao_->Ok(pedido);
    V esperados = caso.eventos;
    // The messages name the path, which the table cannot know.
    for (std::string& e : esperados) {
      for (const auto& [marca, caminho] : {std::pair{"(A)", &pedido.arquivoA}, std::pair{"(B)", &pedido.arquivoB}})
        if (const auto onde = e.find(marca); onde != std::string::npos) e.replace(onde, 3, "(" + *caminho + ")");
    }
    if (caso.a && caso.a->empty()) {
      ASSERT_EQ(vista_.eventos.size(), 1u);
      EXPECT_EQ(vista_.eventos[0].rfind("erro: ", 0), 0u) << vista_.eventos[0];
      EXPECT_NE(vista_.eventos[0].find(pedido.arquivoA), std::string::npos);
      EXPECT_NE(vista_.eventos[0].find("o arquivo está vazio."), std::string::npos);
    } else {
      EXPECT_EQ(vista_.eventos, esperados);
    }
    EXPECT_EQ(sessao_->estado(), Sessao::Estado::Parada);
  }
  EXPECT_TRUE(nucleo_.Pedidos().empty());
}

TEST_F(SessaoTeste, SalvarCanceladoDevolveOOk) {
  for (const Formato formato : {Formato::Sintegra, Formato::Sped}) {
    SCOPED_TRACE(static_cast<int>(formato));
    vista_.eventos.clear();
    sessao_->Ok(PedidoValido(formato));
    EXPECT_EQ(vista_.eventos, (V{"OK desabilitado", std::string("salvar: ") + NomeUnificado(formato), "OK habilitado"}));
    EXPECT_EQ(sessao_->estado(), Sessao::Estado::Parada);
  }
  EXPECT_TRUE(nucleo_.Pedidos().empty());
}

// While the save dialog is open, neither OK nor closing the window does anything.
TEST_F(SessaoTeste, NadaDuranteODialogo) {
  bool fechou = true;
  vista_.aoPedirCaminho = [&] {
    fechou = sessao_->PedirFechamento();
    sessao_->Ok(PedidoValido());
    EXPECT_FALSE(sessao_->Selecionar(Origem::Dovrela, {}));
  };
  sessao_->Ok(PedidoValido());
  EXPECT_FALSE(fechou);
  EXPECT_EQ(vista_.eventos, (V{"OK desabilitado", "salvar: Sped_Unificado.txt", "OK habilitado"}));
}

// A written merge: the progress window over the inputs' size, the result, and the window closes.
TEST_F(SessaoTeste, UniaoGeradaMostraOResultadoEFecha) {
  const Pedido pedido = PedidoValido(Formato::Sped);
  const std::string saida = (pasta_.caminho() / "u.txt").string();
  vista_.caminhos = {saida};
  std::vector<Desfecho> concluidos;
  sessao_->aoConcluir = [&](Desfecho d) { concluidos.push_back(d); };
  nucleo_.Acrescentar([](const Pedido&, const Acompanhar&) { return ResultadoGerado(); });
  sessao_->Ok(pedido);
  ASSERT_TRUE(AtenderAteOFim());
  const std::uint64_t bytes = kSped.size() * 3;
  EXPECT_EQ(vista_.eventos,
            (V{"OK desabilitado", "salvar: Sped_Unificado.txt",
               "progresso: Por favor, aguarde, unindo os arquivos selecionados... (" + std::to_string(bytes) + " bytes)",
               "progresso fechado", "resultado: " + saida + ": Arquivo gerado com sucesso.", "fechar"}));
  ASSERT_EQ(nucleo_.Pedidos().size(), 1u);
  const Pedido enviado = nucleo_.Pedidos()[0];
  EXPECT_EQ(enviado.saida, saida);
  EXPECT_EQ(enviado.arquivoA, pedido.arquivoA);
  EXPECT_FALSE(enviado.forcar);
  EXPECT_EQ(concluidos, std::vector<Desfecho>{Desfecho::Gerado});
  EXPECT_EQ(sessao_->estado(), Sessao::Estado::Fechada);
  EXPECT_TRUE(sessao_->PedirFechamento());
}

// The real core through the session: the file is written and the success message has the H005
// warning as a paragraph of its own (then why the validator will refuse so small a file).
TEST_F(SessaoTeste, ComONucleoDeVerdade) {
  Sessao sessao(vista_);
  Pedido pedido;
  pedido.formato = Formato::Sped;
  const std::string linhas = kSped + "|H001|0|\r\n";
  pedido.arquivoA = pasta_.Escrever("a.txt", linhas + "|H005|31122023|10|01|\r\n").string();
  pedido.arquivoB = pasta_.Escrever("b.txt", linhas + "|H005|31122023|5|01|\r\n").string();
  const std::string saida = (pasta_.caminho() / "u.txt").string();
  vista_.caminhos = {saida};
  sessao.Ok(pedido);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sessao.Unindo() && std::chrono::steady_clock::now() < limite) {
    if (vista_.acordares.exchange(0) > 0) sessao.Atender();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(vista_.eventos.empty());
  EXPECT_EQ(vista_.eventos.end()[-2].rfind("resultado: " + saida +
                                               ": Arquivo gerado com sucesso.\n\nAtenção: Verifique "
                                               "o campo \"Valor total do estoque\" do Registro H005, pode ser necessário "
                                               "fazer ajuste.\n\nO validador do SPED vai recusar este arquivo: ",
                                           0),
            0u)
      << vista_.eventos.end()[-2];
  EXPECT_TRUE(std::filesystem::exists(saida));
}

// A finding the user may override is a question: Não gives OK back; Sim runs again with forcar
// into the same output.
TEST_F(SessaoTeste, PerguntaAntesDeForcar) {
  const std::string achado = "Os arquivos são de empresas diferentes.";
  for (const bool sim : {false, true}) {
    SCOPED_TRACE(sim ? "Sim" : "Não");
    sessao_ = std::make_unique<Sessao>(vista_, nucleo_.Funcao());
    vista_.eventos.clear();
    const std::size_t antes = nucleo_.Pedidos().size();
    nucleo_.Acrescentar([&](const Pedido&, const Acompanhar&) {
      Resultado r;
      r.erro = ErroUniao{TipoErro::EmpresasDiferentes, std::nullopt, {}, 0, {}, achado, true};
      r.mensagens = {{{achado}, TipoErro::EmpresasDiferentes, std::nullopt}};
      return r;
    });
    if (sim) nucleo_.Acrescentar([](const Pedido&, const Acompanhar&) { return ResultadoGerado(); });
    vista_.caminhos = {"u.txt"};
    vista_.respostas = {sim ? formulario::kRespostaSim : formulario::kRespostaNao};
    sessao_->Ok(PedidoValido());
    ASSERT_TRUE(AtenderAteOFim());
    const std::vector<Pedido> pedidos = nucleo_.Pedidos();
    ASSERT_EQ(pedidos.size(), antes + (sim ? 2 : 1));
    EXPECT_FALSE(pedidos[antes].forcar);
    EXPECT_EQ(vista_.eventos.at(4), "pergunta: " + achado + "\n\nDeseja unir mesmo assim? [&Sim / &Não]");
    if (sim) {
      EXPECT_TRUE(pedidos.back().forcar);
      EXPECT_EQ(pedidos.back().saida, "u.txt");
      EXPECT_EQ(vista_.eventos.back(), "fechar");
    } else {
      EXPECT_EQ(vista_.eventos.back(), "OK habilitado");
      EXPECT_EQ(sessao_->estado(), Sessao::Estado::Parada);
    }
  }
}

// What ends a run without a file: its message, of its kind, and OK back; never a focus move.
TEST_F(SessaoTeste, FalhasECancelamento) {
  struct Caso {
    const char* nome;
    std::function<Resultado(const Pedido&, const Acompanhar&)> roteiro;
    std::string mensagem;
  };
  const auto cancelado = [](const Pedido&, const Acompanhar&) { return ResultadoCancelado(); };
  const Caso casos[] = {
      {"a line the merge cannot use",
       [](const Pedido&, const Acompanhar&) {
         Resultado r;
         r.desfecho = Desfecho::Falhou;
         r.mensagens = {{{"Arquivo gerado no Dovrela (a.txt), linha 2: ..."}, TipoErro::LinhaInvalida, Origem::Dovrela}};
         return r;
       },
       "erro: Arquivo gerado no Dovrela (a.txt), linha 2: ..."},
      {"cancelled", cancelado, "informação: União cancelada: o arquivo de saída ficou como estava."},
      // Only a stand-in can throw: the core itself never does.
      {"an exception on the worker",
       [](const Pedido&, const Acompanhar&) -> Resultado { throw std::length_error("vector"); },
       "erro: Falha inesperada ao unir os arquivos (vector). O arquivo de saída ficou como estava."},
      {"something else thrown", [](const Pedido&, const Acompanhar&) -> Resultado { throw 7; },
       "erro: Falha inesperada ao unir os arquivos. O arquivo de saída ficou como estava."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    vista_.eventos.clear();
    nucleo_.Acrescentar(caso.roteiro);
    vista_.caminhos = {"u.txt"};
    sessao_->Ok(PedidoValido());
    ASSERT_TRUE(AtenderAteOFim());
    ASSERT_EQ(vista_.eventos.size(), 6u);
    EXPECT_EQ(vista_.eventos[3], "progresso fechado");
    EXPECT_EQ(vista_.eventos[4], caso.mensagem);
    EXPECT_EQ(vista_.eventos[5], "OK habilitado");
    EXPECT_EQ(sessao_->estado(), Sessao::Estado::Parada);
  }
}

// A run that waits at the gate, then reports until it is asked to stop.
Resultado AteCancelar(NucleoFalso& nucleo, const Acompanhar& acompanhar) {
  nucleo.EsperarPortao();
  for (int i = 0; i < 60000; ++i) {
    if (!acompanhar(Progresso{Etapa::LendoA, 10, 100})) return ResultadoCancelado();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ResultadoGerado();
}

// Stopped from the progress window, the run ends with its message and the window stays; closed
// during a run, the window goes once the run has stopped, silently. Either way, once only.
TEST_F(SessaoTeste, InterromperAUniao) {
  for (const bool fechando : {false, true}) {
    SCOPED_TRACE(fechando ? "closing the window" : "Cancelar");
    sessao_ = std::make_unique<Sessao>(vista_, nucleo_.Funcao());
    std::vector<Desfecho> concluidos;
    sessao_->aoConcluir = [&](Desfecho d) { concluidos.push_back(d); };
    vista_.eventos.clear();
    nucleo_.Acrescentar([this](const Pedido&, const Acompanhar& a) { return AteCancelar(nucleo_, a); });
    vista_.caminhos = {"u.txt"};
    sessao_->Ok(PedidoValido());
    ASSERT_TRUE(sessao_->Unindo());
    sessao_->Ok(PedidoValido());  // one run at a time
    EXPECT_FALSE(sessao_->Selecionar(Origem::Morlanis, {}));
    if (fechando) {
      EXPECT_FALSE(sessao_->PedirFechamento());
      EXPECT_FALSE(sessao_->PedirFechamento());
    } else {
      sessao_->Cancelar();
      sessao_->Cancelar();
    }
    nucleo_.AbrirPortao();
    ASSERT_TRUE(AtenderAteOFim());
    V esperados = {"OK desabilitado", "salvar: Sped_Unificado.txt", vista_.eventos.at(2), "progresso: cancelando",
                   "progresso fechado"};
    if (fechando) {
      esperados.push_back("fechar");
    } else {
      esperados.push_back("informação: União cancelada: o arquivo de saída ficou como estava.");
      esperados.push_back("OK habilitado");
    }
    EXPECT_EQ(vista_.eventos, esperados);
    EXPECT_EQ(concluidos, std::vector<Desfecho>{Desfecho::Cancelado});
    EXPECT_EQ(sessao_->estado(), fechando ? Sessao::Estado::Fechada : Sessao::Estado::Parada);
  }
}

// The worker never waits for the window: a flood of reports while the window's thread is busy
// elsewhere wakes it once, and it shows the latest report when it looks.
TEST_F(SessaoTeste, RelatosAglutinados) {
  std::atomic<bool> relatado{false};
  nucleo_.Acrescentar([&](const Pedido&, const Acompanhar& acompanhar) {
    for (std::uint64_t i = 1; i <= 100000; ++i) acompanhar(Progresso{Etapa::Unindo, i, 100000});
    relatado = true;
    nucleo_.EsperarPortao();
    return ResultadoGerado();
  });
  vista_.caminhos = {"u.txt"};
  sessao_->Ok(PedidoValido());
  while (!relatado) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(vista_.acordares.exchange(0), 1);
  sessao_->Atender();
  EXPECT_EQ(vista_.atualizacoes, 1);
  EXPECT_EQ(vista_.ultimo.feito, 100000u);
  EXPECT_EQ(vista_.ultimo.etapa, Etapa::Unindo);
  nucleo_.AbrirPortao();
  ASSERT_TRUE(AtenderAteOFim());
  EXPECT_EQ(vista_.atualizacoes, 1);
}

// The pickers: the last file chosen with each dialog comes back after a cancel, the second starts
// in the folder of the first box's file, and the focus goes to OK after it.
TEST_F(SessaoTeste, Seletores) {
  const std::string a = (pasta_.caminho() / "a.txt").string();
  vista_.caminhos = {a, std::nullopt};
  EXPECT_EQ(sessao_->Selecionar(Origem::Dovrela, {}), a);
  EXPECT_EQ(sessao_->Selecionar(Origem::Dovrela, "digitado"), a);
  vista_.caminhos = {std::nullopt, "b.txt"};
  EXPECT_EQ(sessao_->Selecionar(Origem::Morlanis, {}), "");
  EXPECT_EQ(sessao_->Selecionar(Origem::Morlanis, a), "b.txt");
  EXPECT_EQ(vista_.eventos,
            (V{"abrir: ", "abrir: " + a, "abrir: ", "foco: OK", "abrir:  em " + pasta_.caminho().string(), "foco: OK"}));
  // Each dialog says which file it picks; the save dialog, what it saves.
  const std::string tituloA = formulario::kTituloArquivoA, tituloB = formulario::kTituloArquivoB;
  EXPECT_EQ(vista_.titulos, (V{tituloA, tituloA, tituloB, tituloB}));
  sessao_->Ok(PedidoValido());
  EXPECT_EQ(vista_.titulos.back(), formulario::kTituloSalvar);
  EXPECT_TRUE(nucleo_.Pedidos().empty());
}

// Findings about the pair as the core refuses them: every finding a paragraph of its own.
Resultado RecusaDoPar(const std::vector<std::pair<TipoErro, std::string>>& achados) {
  Resultado r;
  std::vector<std::string> paragrafos = {"Os arquivos selecionados não parecem as duas partes do mês de uma empresa:"};
  for (const auto& [tipo, texto] : achados) {
    r.achados.push_back(ErroUniao{tipo, std::nullopt, {}, 0, {}, texto, true});
    paragrafos.push_back("- " + texto);
  }
  r.erro = ErroUniao{achados.front().first, std::nullopt, {}, 0, {}, TextoDosParagrafos(paragrafos), true};
  r.mensagens = {{paragrafos, achados.front().first, std::nullopt}};
  return r;
}

// The question lists every finding and offers to swap the files when they look swapped: Sim
// forces the same pair, Trocar shows the boxes swapped and runs them unforced (what else the pair
// has is asked again), Não gives OK back.
TEST_F(SessaoTeste, PerguntaComArquivosTrocados) {
  struct Caso {
    const char* resposta;
    bool trocados;  // a finding says the files are swapped
    std::size_t execucoes;
  };
  const Caso casos[] = {
      {formulario::kRespostaSim, true, 2},
      {formulario::kRespostaTrocar, true, 2},
      {formulario::kRespostaNao, true, 1},
      {formulario::kRespostaSim, false, 2},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.resposta) + (caso.trocados ? ", swapped" : ""));
    sessao_ = std::make_unique<Sessao>(vista_, nucleo_.Funcao());
    vista_.eventos.clear();
    const std::size_t antes = nucleo_.Pedidos().size();
    std::vector<std::pair<TipoErro, std::string>> achados = {{TipoErro::EmpresasDiferentes, "Empresas diferentes."}};
    if (caso.trocados) achados.push_back({TipoErro::ArquivosTrocados, "Os arquivos parecem trocados."});
    nucleo_.Acrescentar([achados](const Pedido&, const Acompanhar&) { return RecusaDoPar(achados); });
    if (caso.execucoes == 2) nucleo_.Acrescentar([](const Pedido&, const Acompanhar&) { return ResultadoGerado(); });
    vista_.caminhos = {"u.txt"};
    vista_.respostas = {caso.resposta};
    const Pedido pedido = PedidoValido();
    sessao_->Ok(pedido);
    ASSERT_TRUE(AtenderAteOFim());

    std::string pergunta =
        "pergunta: Os arquivos selecionados não parecem as duas partes do mês de uma empresa:\n\n"
        "- Empresas diferentes.";
    if (caso.trocados) pergunta += "\n\n- Os arquivos parecem trocados.";
    pergunta += caso.trocados ? "\n\nDeseja unir mesmo assim? [&Sim / &Trocar os arquivos e unir / &Não]"
                              : "\n\nDeseja unir mesmo assim? [&Sim / &Não]";
    EXPECT_EQ(vista_.eventos.at(4), pergunta);
    std::vector<Pedido> pedidos = nucleo_.Pedidos();
    pedidos.erase(pedidos.begin(), pedidos.begin() + static_cast<std::ptrdiff_t>(antes));
    ASSERT_EQ(pedidos.size(), caso.execucoes);
    if (caso.execucoes == 1) {
      EXPECT_EQ(vista_.eventos.back(), "OK habilitado");
      EXPECT_EQ(sessao_->estado(), Sessao::Estado::Parada);
      continue;
    }
    const bool trocar = caso.resposta == std::string(formulario::kRespostaTrocar);
    EXPECT_EQ(pedidos[1].forcar, !trocar);
    EXPECT_EQ(pedidos[1].arquivoA, trocar ? pedido.arquivoB : pedido.arquivoA);
    EXPECT_EQ(pedidos[1].arquivoB, trocar ? pedido.arquivoA : pedido.arquivoB);
    EXPECT_EQ(pedidos[1].saida, "u.txt");
    if (trocar) {
      EXPECT_EQ(vista_.eventos.at(5), "pedido: " + pedido.arquivoB + " | " + pedido.arquivoA);
    }
    EXPECT_EQ(vista_.eventos.back(), "fechar");
  }
}

// The real core on a pair of two companies and two months: both findings in one question, and
// the forced merge says so in its result.
TEST_F(SessaoTeste, VariosAchadosEUniaoForcada) {
  Sessao sessao(vista_);
  Pedido pedido;
  pedido.formato = Formato::Sped;
  std::string b = kSped;
  b.replace(b.find("01012024|31012024"), 17, "01022024|29022024");
  b.replace(b.find("12345678000190"), 14, "99888777000166");
  pedido.arquivoA = pasta_.Escrever("a.txt", kSped + "|H001|1|\r\n").string();
  pedido.arquivoB = pasta_.Escrever("b.txt", b + "|H001|1|\r\n").string();
  vista_.caminhos = {(pasta_.caminho() / "u.txt").string()};
  vista_.respostas = {formulario::kRespostaSim};
  sessao.Ok(pedido);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sessao.estado() != Sessao::Estado::Fechada && std::chrono::steady_clock::now() < limite) {
    if (vista_.acordares.exchange(0) > 0) sessao.Atender();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto evento = [this](const std::string& inicio) {
    for (const std::string& e : vista_.eventos)
      if (e.starts_with(inicio)) return e;
    return std::string();
  };
  const std::string pergunta = evento("pergunta: ");
  EXPECT_NE(pergunta.find("(2 problemas):\n\n- Os arquivos são de empresas diferentes"), std::string::npos) << pergunta;
  EXPECT_NE(pergunta.find("\n\n- Os arquivos são de meses diferentes: Dovrela 01/2024, Morlanis 02/2024."), std::string::npos)
      << pergunta;
  EXPECT_TRUE(pergunta.ends_with("Deseja unir mesmo assim? [&Sim / &Não]")) << pergunta;
  const std::string resultado = evento("resultado: ");
  EXPECT_NE(resultado.find("Os arquivos foram unidos mesmo assim (união forçada), apesar de:\n\n- Os arquivos são de "
                           "empresas diferentes"),
            std::string::npos)
      << resultado;
  EXPECT_EQ(vista_.eventos.back(), "fechar");
}

// A written merge whose file the validator will refuse offers the complete merge: the same files
// into the same output, the box shown ticked, and its own result, which offers nothing more.
// Nova união gives the form back with its files; OK starts again from the save dialog.
TEST_F(SessaoTeste, DepoisDoResultado) {
  const auto recusado = [](const Pedido&, const Acompanhar&) {
    Resultado r = ResultadoGerado();
    r.recusaDoValidador = "O validador do SPED vai recusar este arquivo: falta o bloco K.";
    return r;
  };
  const Pedido pedido = PedidoValido();
  std::vector<Desfecho> concluidos;
  sessao_->aoConcluir = [&](Desfecho d) { concluidos.push_back(d); };

  nucleo_.Acrescentar(recusado);
  nucleo_.Acrescentar(recusado);
  vista_.caminhos = {"u.txt"};
  vista_.saidas = {AposResultado::UnirCompleta, AposResultado::UnirCompleta};
  sessao_->Ok(pedido);
  ASSERT_TRUE(AtenderAteOFim());
  ASSERT_EQ(nucleo_.Pedidos().size(), 2u);
  const Pedido completo = nucleo_.Pedidos()[1];
  EXPECT_TRUE(completo.completo);
  EXPECT_EQ(completo.saida, "u.txt");
  EXPECT_EQ(completo.arquivoA, pedido.arquivoA);
  EXPECT_EQ(completo.arquivoB, pedido.arquivoB);
  EXPECT_EQ(V(vista_.eventos.begin() + 3, vista_.eventos.end()),
            (V{"progresso fechado", "resultado: u.txt: Arquivo gerado com sucesso. [oferece a união completa]",
               "pedido: " + pedido.arquivoA + " | " + pedido.arquivoB + " | completa", vista_.eventos.at(2),
               "progresso fechado", "resultado: u.txt: Arquivo gerado com sucesso.", "fechar"}));
  EXPECT_EQ(concluidos, std::vector<Desfecho>{Desfecho::Gerado});

  sessao_ = std::make_unique<Sessao>(vista_, nucleo_.Funcao());
  vista_.eventos.clear();
  nucleo_.Acrescentar(recusado);
  vista_.caminhos = {"u.txt"};
  vista_.saidas = {AposResultado::NovaUniao};
  sessao_->Ok(pedido);
  ASSERT_TRUE(AtenderAteOFim());
  EXPECT_EQ(V(vista_.eventos.end() - 2, vista_.eventos.end()), (V{"OK habilitado", "foco: OK"}));
  EXPECT_EQ(sessao_->estado(), Sessao::Estado::Parada);
  vista_.eventos.clear();
  sessao_->Ok(pedido);
  EXPECT_EQ(vista_.eventos, (V{"OK desabilitado", "salvar: Sped_Unificado.txt", "OK habilitado"}));
}

}  // namespace
}  // namespace fentravo
