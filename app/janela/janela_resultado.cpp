#include "app/janela/janela_resultado.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/janela/dialogos.h"
#include "app/relatorio.h"

namespace fentravo::janela {

namespace {

QString Texto(const std::string& utf8) { return QString::fromStdString(utf8); }

// A cell that sorts as a number.
QTableWidgetItem* Numero(std::int64_t valor) {
  auto* item = new QTableWidgetItem;
  item->setData(Qt::DisplayRole, static_cast<qlonglong>(valor));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

TJanelaResultado::TJanelaResultado(const Pedido& pedido, const Resultado& resultado, QWidget* pai)
    : QDialog(pai), pedido_(pedido), resultado_(resultado) {
  setObjectName(QStringLiteral("FJanelaResultado"));
  setWindowTitle(QStringLiteral("Fentravo"));
  resize(780, 580);
  auto* coluna = new QVBoxLayout(this);

  auto* lblMensagem = new QLabel(Texto(TextoDasMensagens(resultado)), this);
  lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
  lblMensagem->setTextFormat(Qt::PlainText);
  lblMensagem->setWordWrap(true);
  QFont negrito = lblMensagem->font();
  negrito.setBold(true);
  lblMensagem->setFont(negrito);
  coluna->addWidget(lblMensagem);

  auto* linhaSaida = new QHBoxLayout;
  auto* rotuloSaida = new QLabel(QStringLiteral("Arquivo unificado:"), this);
  auto* edtSaida = new QLineEdit(QDir::toNativeSeparators(Texto(pedido.saida)), this);
  edtSaida->setObjectName(QStringLiteral("edtSaida"));
  edtSaida->setReadOnly(true);
  edtSaida->setAccessibleName(QStringLiteral("Arquivo unificado"));
  rotuloSaida->setBuddy(edtSaida);
  auto* btnAbrirPasta = new QPushButton(QStringLiteral("Abrir &pasta"), this);
  btnAbrirPasta->setObjectName(QStringLiteral("btnAbrirPasta"));
  connect(btnAbrirPasta, &QPushButton::clicked, this, &TJanelaResultado::AbrirPasta);
  linhaSaida->addWidget(rotuloSaida);
  linhaSaida->addWidget(edtSaida, 1);
  linhaSaida->addWidget(btnAbrirPasta);
  coluna->addLayout(linhaSaida);

  const Relatorio& r = resultado.relatorio;
  auto* lblDocumentos = new QLabel(Texto(ResumoDoArquivo(r)), this);
  lblDocumentos->setObjectName(QStringLiteral("lblDocumentos"));
  coluna->addWidget(lblDocumentos);

  coluna->addWidget(new QLabel(QStringLiteral("Avisos:"), this));
  auto* lstAvisos = new QListWidget(this);
  lstAvisos->setObjectName(QStringLiteral("lstAvisos"));
  lstAvisos->setWordWrap(true);
  lstAvisos->setAccessibleName(QStringLiteral("Avisos"));
  if (resultado.avisos.empty()) lstAvisos->addItem(QStringLiteral("Nenhum aviso."));
  for (const std::string& aviso : resultado.avisos) lstAvisos->addItem(Texto(aviso));
  lstAvisos->setMaximumHeight(130);
  coluna->addWidget(lstAvisos);

  auto* tblRegistros = new QTableWidget(static_cast<int>(r.registros.size()), int(std::size(kColunasRelatorio)), this);
  tblRegistros->setObjectName(QStringLiteral("tblRegistros"));
  tblRegistros->setAccessibleName(QStringLiteral("Registros de cada arquivo"));
  QStringList cabecalhos;
  for (const char* titulo : kColunasRelatorio) cabecalhos << QString::fromUtf8(titulo);
  tblRegistros->setHorizontalHeaderLabels(cabecalhos);
  tblRegistros->verticalHeader()->hide();
  for (int i = 0; i < static_cast<int>(r.registros.size()); ++i) {
    const LinhaRelatorio& l = r.registros[static_cast<std::size_t>(i)];
    auto* tipo = new QTableWidgetItem(Texto(l.tipo));
    tipo->setFlags(tipo->flags() & ~Qt::ItemIsEditable);
    if (!l.motivo.empty()) tipo->setToolTip(Texto(l.motivo));
    tblRegistros->setItem(i, 0, tipo);
    const NumerosRelatorio numeros = NumerosDaLinha(l);
    for (std::size_t c = 0; c < numeros.size(); ++c) tblRegistros->setItem(i, int(c) + 1, Numero(numeros[c]));
  }
  // Sortable by any column, but shown first in the order of the file's blocks.
  tblRegistros->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  tblRegistros->setSortingEnabled(true);
  tblRegistros->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  tblRegistros->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblRegistros->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  tblRegistros->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  coluna->addWidget(tblRegistros, 1);

  auto* botoes = new QHBoxLayout;
  auto* btnCopiar = new QPushButton(QStringLiteral("&Copiar relatório"), this);
  btnCopiar->setObjectName(QStringLiteral("btnCopiar"));
  connect(btnCopiar, &QPushButton::clicked, this, &TJanelaResultado::Copiar);
  auto* btnSalvar = new QPushButton(QStringLiteral("&Salvar relatório"), this);
  btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
  connect(btnSalvar, &QPushButton::clicked, this, &TJanelaResultado::Salvar);
  auto* btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
  btnFechar->setObjectName(QStringLiteral("btnFechar"));
  btnFechar->setDefault(true);
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
  botoes->addWidget(btnCopiar);
  botoes->addWidget(btnSalvar);
  botoes->addStretch(1);
  botoes->addWidget(btnFechar);
  coluna->addLayout(botoes);
  btnFechar->setFocus();
}

QString TJanelaResultado::TextoDoRelatorio() const { return Texto(TextoRelatorio(pedido_, resultado_)); }

void TJanelaResultado::AbrirPasta() { janela::AbrirPasta(QString::fromStdString(pedido_.saida)); }

void TJanelaResultado::Copiar() { QApplication::clipboard()->setText(TextoDoRelatorio()); }

void TJanelaResultado::Salvar() {
  const std::string caminho = CaminhoRelatorio(pedido_.saida);
  try {
    GravarRelatorio(caminho, TextoRelatorio(pedido_, resultado_));
    MensagemAlerta(QDir::toNativeSeparators(Texto(RelatorioSalvoEm(caminho))));
  } catch (const std::exception& erro) {
    MostrarErro(QString::fromUtf8(erro.what()));
  }
}

}  // namespace fentravo::janela
