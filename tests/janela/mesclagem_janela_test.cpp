// Whole merges started from the window, as a user makes them: both files picked, OK, the save
// dialog answered. The unified file's exact contents are the merges' own tests; here it is the
// round trip through the window: file written, progress window shown and gone, message, window
// closed; and a merge that fails leaves the window usable and the output path as it was.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

#include <initializer_list>
#include <memory>
#include <utility>

#include "app/janela/form_fentravo.h"
#include "app/janela/janela_resultado.h"
#include "apoio_janela.h"

using namespace fentravo::janela;
using namespace fentravo::janela::teste;

namespace {

// Fixed-width fields, each blank-filled to its width.
QByteArray Campos(std::initializer_list<std::pair<const char*, int>> campos) {
  QByteArray linha;
  for (const auto& [texto, largura] : campos) linha += QByteArray(texto).leftJustified(largura, ' ', true);
  return linha;
}

// Records 10, 11, one 50 and the totals record 90 (left out with comTotais false).
QList<QByteArray> Sintegra(const char* data, const char* numero, bool comTotais = true) {
  QList<QByteArray> linhas = {
      Campos({{"10", 2},
              {"11222333000181", 14},
              {"123456789012", 14},
              {"EMPRESA TESTE LTDA", 35},
              {"SAO PAULO", 30},
              {"SP", 2},
              {"1133334444", 10},
              {"20220701", 8},
              {"20220731", 8},
              {"331", 3}}),
      Campos({{"11", 2},
              {"RUA DAS FLORES", 34},
              {"00010", 5},
              {"SALA 1", 22},
              {"CENTRO", 15},
              {"01001000", 8},
              {"JOSE DA SILVA", 28},
              {"011333344444", 12}}),
      Campos({{"50", 2},
              {"99888777000166", 14},
              {"ISENTO", 14},
              {data, 8},
              {"SP", 2},
              {"55", 2},
              {"1", 3},
              {numero, 6},
              {"5102", 4},
              {"P", 1},
              {"0000000010000", 13},
              {"0000000010000", 13},
              {"0000000001800", 13},
              {"0000000000000", 13},
              {"0000000000000", 13},
              {"1800", 4},
              {"N", 1}}),
  };
  if (comTotais) {
    linhas << Campos({{"90", 2},
                      {"11222333000181", 14},
                      {"123456789012", 14},
                      {"50", 2},
                      {"00000001", 8},
                      {"99", 2},
                      {"00000004", 8},
                      {"", 75},
                      {"1", 1}});
  }
  for (const QByteArray& linha : linhas) {
    if (linha.size() != 126) qFatal("a SINTEGRA record of %d columns", int(linha.size()));
  }
  return linhas;
}

QList<QByteArray> Sped(const QByteArray& item) {
  return {
      "|0000|016|0|01072022|31072022|EMPRESA TESTE LTDA|11222333000181||SP|123456789012|3550308|||A|1|",
      "|0001|0|",
      "|0005|EMPRESA TESTE|01001000|RUA DAS FLORES|10|SALA 1|CENTRO|1133334444|||",
      "|0100|JOSE DA SILVA|12345678909|1SP123456||01001000|RUA B|20||CENTRO|1133335555||contador@exemplo.com.br|3550308|",
      "|0190|UN|UNIDADE|",
      item,
      "|0990|7|",
      "|C001|1|",
      "|C990|2|",
      "|D001|1|",
      "|D990|2|",
      "|E001|0|",
      "|E100|01072022|31072022|",
      "|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|",
      "|E990|4|",
      "|G001|1|",
      "|G990|2|",
      "|H001|1|",
      "|H990|2|",
      "|1001|0|",
      "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|",
      "|1990|3|",
      "|9001|0|",
      "|9900|0000|1|",
      "|9990|3|",
      "|9999|26|",
  };
}

}  // namespace

class TesteMesclagemJanela : public QObject {
  Q_OBJECT

 private:
  template <class T = QWidget>
  T* Controle(const char* nome) {
    T* controle = form_->findChild<T*>(QString::fromLatin1(nome));
    if (!controle) qFatal("no control %s", nome);
    return controle;
  }

  // Fills the window as a user would and presses OK.
  void Unir(bool sped, const QList<QByteArray>& a, const QList<QByteArray>& b, const QString& saida) {
    ganchos_->respostas = {pasta_->Gravar("a.txt", a), pasta_->Gravar("b.txt", b)};
    Controle<QPushButton>("btnSelecionar1")->click();
    Controle<QPushButton>("btnSelecionar2")->click();
    if (sped) QTest::mouseClick(Controle("rbSped"), Qt::LeftButton);
    ganchos_->respostas = {saida};
    QTest::mouseClick(Controle("btnOk"), Qt::LeftButton);
    QVERIFY(!Controle("btnOk")->isEnabled());  // from the press on, while the run goes on
    QVERIFY(EsperarConclusao(*form_));
  }

  std::unique_ptr<GanchosGravados> ganchos_;
  std::unique_ptr<Pasta> pasta_;
  std::unique_ptr<TFormFentravo> form_;

 private slots:
  void init() {
    ganchos_ = std::make_unique<GanchosGravados>();
    pasta_ = std::make_unique<Pasta>();
    form_ = std::make_unique<TFormFentravo>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  void cleanup() {
    form_.reset();
    pasta_.reset();
    ganchos_.reset();
  }

  void mesclagemCompleta_data() {
    QTest::addColumn<bool>("sped");
    QTest::newRow("sintegra") << false;
    QTest::newRow("sped") << true;
  }

  void mesclagemCompleta() {
    QFETCH(bool, sped);
    const QString saida = pasta_->Caminho("unido.txt");
    bool progressoAberto = true;
    VigiaProgresso vigia;
    QString mensagem, relatorioCopiado;
    int linhasDaTabela = 0;
    ganchos_->aoMostrarJanela = [&](QDialog& janela) {
      progressoAberto = form_->JanelaProgresso() != nullptr;
      mensagem = janela.findChild<QLabel*>("lblMensagem")->text();
      linhasDaTabela = janela.findChild<QTableWidget*>("tblRegistros")->rowCount();
      janela.findChild<QPushButton*>("btnAbrirPasta")->click();
      janela.findChild<QPushButton*>("btnCopiar")->click();
      relatorioCopiado = QApplication::clipboard()->text();
      janela.findChild<QPushButton*>("btnSalvar")->click();
    };

    if (sped) {
      Unir(true, Sped("|0200|123|PRODUTO A|||UN|00|22030000||22||18,00||"),
           Sped("|0200|ABC|PRODUTO B|||UN|00|22030000||22||18,00||"), saida);
    } else {
      Unir(false, Sintegra("20220705", "000123"), Sintegra("20220725", "000987"), saida);
    }

    QVERIFY2(mensagem.startsWith(QStringLiteral("Arquivo gerado com sucesso.")), qPrintable(mensagem));
    QVERIFY(linhasDaTabela >= 4);  // one row per record type of the pair
    QCOMPARE(vigia.exibicoes, 1);
    QVERIFY(!progressoAberto);
    QVERIFY(!form_->JanelaProgresso());
    QVERIFY(!form_->isVisible());  // closed with the result window: the program ends

    const QByteArray unido = pasta_->Ler("unido.txt");
    QVERIFY(!unido.isEmpty());
    QVERIFY(unido.endsWith("\r\n"));
    QCOMPARE(ganchos_->janelasModais, 1);
    QCOMPARE(ganchos_->pastasAbertas, QStringList{QFileInfo(saida).absolutePath()});
    QVERIFY2(relatorioCopiado.contains(QStringLiteral("Não unidos")), qPrintable(relatorioCopiado));
    // Saved beside the unified file, as UTF-8 with its mark, and said so.
    QCOMPARE(pasta_->Arquivos(), (QStringList{"a.txt", "b.txt", "unido.txt", "unido_relatorio.txt"}));
    const QByteArray salvo = pasta_->Ler("unido_relatorio.txt");
    QVERIFY(salvo.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(salvo.mid(3)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), relatorioCopiado);
    QCOMPARE(ganchos_->Textos(),
             QStringList{QStringLiteral("Relatório salvo em %1.").arg(pasta_->Caminho("unido_relatorio.txt"))});
  }

  // A pair of two companies: the finding and the question; Não leaves everything as it was, Sim
  // merges it.
  void pergunta() {
    const QString saida = pasta_->Caminho("unido.txt");
    QList<QByteArray> b = Sped("|0200|ABC|PRODUTO B|||UN|00|22030000||22||18,00||");
    b[0].replace("11222333000181", "99888777000166");

    ganchos_->respostasPergunta = {QStringLiteral("&Não")};
    Unir(true, Sped("|0200|123|PRODUTO A|||UN|00|22030000||22||18,00||"), b, saida);
    QCOMPARE(ganchos_->mensagens.size(), std::size_t{1});
    QCOMPARE(ganchos_->mensagens.front().tipo, TipoCaixa::Pergunta);
    QCOMPARE(ganchos_->mensagens.front().texto,
             QStringLiteral("Os arquivos são de empresas diferentes: Dovrela CNPJ 11222333000181, Morlanis CNPJ "
                            "99888777000166. Selecione os dois arquivos da mesma empresa.\n\nDeseja unir mesmo assim?"));
    QCOMPARE(ganchos_->janelasModais, 0);
    QCOMPARE(pasta_->Arquivos(), (QStringList{"a.txt", "b.txt"}));
    QVERIFY(Controle("btnOk")->isEnabled());

    ganchos_->respostas = {saida};
    ganchos_->respostasPergunta = {QStringLiteral("&Sim")};
    QTest::mouseClick(Controle("btnOk"), Qt::LeftButton);
    QVERIFY(EsperarConclusao(*form_));
    QCOMPARE(ganchos_->janelasModais, 1);
    QCOMPARE(pasta_->Arquivos(), (QStringList{"a.txt", "b.txt", "unido.txt"}));
  }

  // The default SPED merge of this pair lacks what the validator asks for: the result offers the
  // complete merge of the same files into the same output, the form shows it ticked, and its
  // result offers nothing more. Nova união gives the form back with its files.
  void depoisDoResultado() {
    const QString saida = pasta_->Caminho("unido.txt");
    QStringList oferecidas;
    QList<bool> marcado;
    ganchos_->aoMostrarJanela = [&](QDialog& janela) {
      auto* completa = janela.findChild<QPushButton*>("btnUnirCompleta");
      oferecidas << (completa ? completa->text() : QString());
      marcado << Controle<QCheckBox>("chkCompleto")->isChecked();
      (completa ? completa : janela.findChild<QPushButton*>("btnNovaUniao"))->click();
    };
    Unir(true, Sped("|0200|123|PRODUTO A|||UN|00|22030000||22||18,00||"),
         Sped("|0200|ABC|PRODUTO B|||UN|00|22030000||22||18,00||"), saida);
    QVERIFY(EsperarConclusao(*form_));
    QCOMPARE(oferecidas, (QStringList{QStringLiteral("Unir de novo com a &união completa"), QString()}));
    QCOMPARE(marcado, (QList<bool>{false, true}));
    QCOMPARE(ganchos_->janelasModais, 2);
    QVERIFY(form_->isVisible());
    QVERIFY(Controle("btnOk")->isEnabled());
    QCOMPARE(Controle<QLineEdit>("edtArquivo1")->text(), pasta_->Caminho("a.txt"));
    QCOMPARE(Controle<QLineEdit>("edtArquivo2")->text(), pasta_->Caminho("b.txt"));
    QCOMPARE(pasta_->Arquivos(), (QStringList{"a.txt", "b.txt", "unido.txt"}));
  }

  // The result window's own look: resizable, the reason last in the table, the legend, the
  // captions worded once; each button its way on.
  void janelaResultado() {
    fentravo::Resultado resultado;
    resultado.desfecho = fentravo::Desfecho::Gerado;
    resultado.mensagens = {{{"Arquivo gerado com sucesso."}, std::nullopt, std::nullopt}};
    resultado.relatorio.registros = {{"10", 1, 1, 1, 0, 0, 1, 0, 0, 0, "os dados da empresa vêm só do arquivo A"}};
    for (const auto& [botao, escolha] : {std::pair{"btnFechar", fentravo::AposResultado::Fechar},
                                         std::pair{"btnNovaUniao", fentravo::AposResultado::NovaUniao},
                                         std::pair{"btnUnirCompleta", fentravo::AposResultado::UnirCompleta}}) {
      TJanelaResultado janela(fentravo::Pedido{}, resultado, true);
      QVERIFY(janela.minimumSize() != janela.maximumSize());
      auto* avisos = janela.findChild<QListWidget*>("lstAvisos");
      QCOMPARE(avisos->item(0)->text(), QStringLiteral("Nenhum aviso."));
      auto* tabela = janela.findChild<QTableWidget*>("tblRegistros");
      QCOMPARE(tabela->horizontalHeaderItem(tabela->columnCount() - 1)->text(), QStringLiteral("Motivo"));
      QCOMPARE(tabela->item(0, tabela->columnCount() - 1)->text(), QStringLiteral("os dados da empresa vêm só do arquivo A"));
      QVERIFY(janela.findChild<QLabel*>("lblLegenda")->text().contains(QStringLiteral("Recontados: ")));
      QCOMPARE(janela.findChild<QPushButton*>("btnNovaUniao")->text(), QStringLiteral("&Nova união"));
      janela.findChild<QPushButton*>(botao)->click();
      QCOMPARE(janela.Escolha(), escolha);
      QCOMPARE(janela.result(), int(QDialog::Accepted));
    }
    TJanelaResultado semOferta(fentravo::Pedido{}, resultado, false);
    QVERIFY(!semOferta.findChild<QPushButton*>("btnUnirCompleta"));
  }

  // Files swapped (every document of A later than B's): the question offers to swap them; the
  // boxes then show them swapped and the pair merges without forcing.
  void arquivosTrocados() {
    const auto comDocumento = [](const char* item, const char* data) {
      QList<QByteArray> linhas = Sped(item);
      const auto c001 = linhas.indexOf("|C001|1|");
      linhas[c001] = "|C001|0|";
      linhas.insert(c001 + 1, QByteArray("|C100|1|0||55|00|1|123||") + data + "|" + data +
                                  "|10,00|0|0|0|10,00|0|0|0|0|0|0|0|0|0|0|0|0|0|");
      linhas[linhas.indexOf("|C990|2|")] = "|C990|3|";
      return linhas;
    };
    ganchos_->respostasPergunta = {QStringLiteral("&Trocar os arquivos e unir")};
    Unir(true, comDocumento("|0200|123|PRODUTO A|||UN|00|22030000||22||18,00||", "25072022"),
         comDocumento("|0200|ABC|PRODUTO B|||UN|00|22030000||22||18,00||", "05072022"), pasta_->Caminho("unido.txt"));
    QVERIFY(EsperarConclusao(*form_));
    QVERIFY(!ganchos_->mensagens.empty());
    const CaixaMostrada& pergunta = ganchos_->mensagens.front();
    QVERIFY2(pergunta.texto.startsWith(QStringLiteral("Os arquivos parecem trocados")), qPrintable(pergunta.texto));
    QCOMPARE(pergunta.respostas, (QStringList{"&Sim", "&Trocar os arquivos e unir", "&Não"}));
    QCOMPARE(Controle<QLineEdit>("edtArquivo1")->text(), pasta_->Caminho("b.txt"));
    QCOMPARE(Controle<QLineEdit>("edtArquivo2")->text(), pasta_->Caminho("a.txt"));
    QCOMPARE(ganchos_->mensagens.size(), std::size_t{1});  // nothing else to ask once swapped
    QCOMPARE(ganchos_->janelasModais, 1);
    QVERIFY(pasta_->Arquivos().contains(QStringLiteral("unido.txt")));
  }

  void mesclagemFalha_data() {
    QTest::addColumn<bool>("sped");
    QTest::addColumn<QString>("trecho");
    QTest::newRow("sped, item of file A too short") << true << QStringLiteral("linha 6");
    QTest::newRow("sintegra, file A without record 90") << false << QString();
  }

  // The error names the file (and the line when there is one); the output keeps what it had, the
  // progress window is gone and OK starts again.
  void mesclagemFalha() {
    QFETCH(bool, sped);
    QFETCH(QString, trecho);
    const QString saida = pasta_->GravarBytes("unido.txt", "anterior\r\n");
    if (sped) {
      Unir(true, Sped("|0200|1|X|"), Sped("|0200|ABC|PRODUTO B|||UN|00|22030000||22||18,00||"), saida);
    } else {
      Unir(false, Sintegra("20220705", "000123", false), Sintegra("20220725", "000987"), saida);
    }

    QCOMPARE(ganchos_->mensagens.size(), std::size_t{1});
    const CaixaMostrada& erro = ganchos_->mensagens.front();
    QCOMPARE(erro.tipo, TipoCaixa::Erro);
    QVERIFY2(erro.texto.contains(pasta_->Caminho("a.txt")), qPrintable(erro.texto));
    QVERIFY2(erro.texto.contains(trecho), qPrintable(erro.texto));
    QCOMPARE(pasta_->Ler("unido.txt"), QByteArray("anterior\r\n"));
    QCOMPARE(pasta_->Arquivos(), (QStringList{"a.txt", "b.txt", "unido.txt"}));
    QVERIFY(!form_->JanelaProgresso());
    QVERIFY(form_->isVisible());
    QVERIFY(Controle("btnOk")->isEnabled());

    QTest::mouseClick(Controle("btnOk"), Qt::LeftButton);
    QVERIFY(EsperarConclusao(*form_));
    QCOMPARE(ganchos_->pedidos.back().salvar, true);  // a new request reached the save dialog
    QVERIFY(Controle("btnOk")->isEnabled());
  }
};

QTEST_MAIN(TesteMesclagemJanela)
#include "mesclagem_janela_test.moc"
