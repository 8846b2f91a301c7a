/*
 * Builds the modal result window shown after a merge. From top to bottom it holds the bold
 * message, the output path read-only with a button to open its folder, the file's summary, the
 * warnings, a sortable table of records with the reason last, the legend and the buttons. Copiar
 * and Salvar both rebuild the report text from the stored request and result. Salvar writes it to
 * a path derived from the output and reports either success or the error. Each closing button
 * stores its AposResultado in escolha_ and accepts the dialog. The full-merge button exists only
 * when oferecerUniaoCompleta is set.
 */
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

#include "app/formulario.h"
#include "app/janela/dialogos.h"
#include "app/relatorio.h"

namespace fentravo::janela {

namespace {

// Both overloads read their text as UTF-8.
QString Texto(const std::string& utf8) { return QString::fromStdString(utf8); }
QString Texto(const char* utf8) { return QString::fromUtf8(utf8); }

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai) {
  auto* botao = new QPushButton(Texto(texto), pai);
  botao->setObjectName(QString::fromLatin1(nome));
  return botao;
}

// A cell that sorts as a number.
QTableWidgetItem* Numero(std::int64_t valor) {
  auto* item = new QTableWidgetItem;
  // Stored as a number rather than text, so sorting compares values: 9 sorts before 10 instead of
  // after it.
  item->setData(Qt::DisplayRole, static_cast<qlonglong>(valor));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Cells are read-only; the table only shows the report.
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

TJanelaResultado::TJanelaResultado(const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta, QWidget* pai)
    : QDialog(pai), pedido_(pedido), resultado_(resultado) {
  setObjectName(QStringLiteral("FJanelaResultado"));
  setWindowTitle(QStringLiteral("Fentravo"));
  setSizeGripEnabled(true);
  setMinimumSize(560, 440);
  resize(980, 660);
  auto* coluna = new QVBoxLayout(this);

  auto* lblMensagem = new QLabel(Texto(TextoDasMensagens(resultado)), this);
  lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
  lblMensagem->setTextFormat(Qt::PlainText);
  lblMensagem->setWordWrap(true);
  // Selectable, so the user can copy the message.
  lblMensagem->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont negrito = lblMensagem->font();
  negrito.setBold(true);
  lblMensagem->setFont(negrito);
  coluna->addWidget(lblMensagem);

  auto* linhaSaida = new QHBoxLayout;
  auto* rotuloSaida = new QLabel(Texto(formulario::kResultadoArquivo), this);
  // Native separators show the path in the form the platform uses, such as backslashes on Windows.
  auto* edtSaida = new QLineEdit(QDir::toNativeSeparators(Texto(pedido.saida)), this);
  edtSaida->setObjectName(QStringLiteral("edtSaida"));
  edtSaida->setReadOnly(true);
  edtSaida->setAccessibleName(QStringLiteral("Arquivo unificado"));
  // If the label's text carries an access key, that key moves focus to the path box.
  rotuloSaida->setBuddy(edtSaida);
  auto* btnAbrirPasta = Botao("btnAbrirPasta", formulario::kResultadoAbrirPasta, this);
  connect(btnAbrirPasta, &QPushButton::clicked, this, &TJanelaResultado::AbrirPasta);
  linhaSaida->addWidget(rotuloSaida);
  linhaSaida->addWidget(edtSaida, 1);
  linhaSaida->addWidget(btnAbrirPasta);
  coluna->addLayout(linhaSaida);

  const Relatorio& r = resultado.relatorio;
  auto* lblDocumentos = new QLabel(Texto(ResumoDoArquivo(r)), this);
  lblDocumentos->setObjectName(QStringLiteral("lblDocumentos"));
  coluna->addWidget(lblDocumentos);

  // The warnings and the table share what the window has; both grow with it, the warnings from
  // their first, each whole.
  coluna->addWidget(new QLabel(Texto(formulario::kResultadoAvisos), this));
  auto* lstAvisos = new QListWidget(this);
  lstAvisos->setObjectName(QStringLiteral("lstAvisos"));
  lstAvisos->setWordWrap(true);
  lstAvisos->setResizeMode(QListView::Adjust);
  lstAvisos->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  lstAvisos->setAccessibleName(QStringLiteral("Avisos"));
  // With no warnings the list shows a single placeholder line instead of being blank.
  if (resultado.avisos.empty()) lstAvisos->addItem(Texto(formulario::kResultadoNenhumAviso));
  for (const std::string& aviso : resultado.avisos) lstAvisos->addItem(QStringLiteral("\u2022 ") + Texto(aviso));
  lstAvisos->setMinimumHeight(120);
  // Stretch 1 here against 2 for the table: extra height is split one part to the warnings and two
  // to the table.
  coluna->addWidget(lstAvisos, 1);

  // The headers are kColunasRelatorio's titles followed by the reason's, so column 0 holds the
  // type, the numbers start at column 1 and the reason is last.
  const int colunas = int(std::size(kColunasRelatorio)) + 1;
  auto* tblRegistros = new QTableWidget(static_cast<int>(r.registros.size()), colunas, this);
  tblRegistros->setObjectName(QStringLiteral("tblRegistros"));
  tblRegistros->setAccessibleName(QStringLiteral("Registros de cada arquivo"));
  QStringList cabecalhos;
  for (const char* titulo : kColunasRelatorio) cabecalhos << Texto(titulo);
  cabecalhos << Texto(kColunaMotivo);
  tblRegistros->setHorizontalHeaderLabels(cabecalhos);
  tblRegistros->verticalHeader()->hide();
  // Rows are filled before sorting is switched on below; with sorting on, each setItem could move
  // rows while the loop is still filling them by index.
  for (int i = 0; i < static_cast<int>(r.registros.size()); ++i) {
    const LinhaRelatorio& l = r.registros[static_cast<std::size_t>(i)];
    auto* tipo = new QTableWidgetItem(Texto(l.tipo));
    tipo->setFlags(tipo->flags() & ~Qt::ItemIsEditable);
    tblRegistros->setItem(i, 0, tipo);
    const NumerosRelatorio numeros = NumerosDaLinha(l);
    for (std::size_t c = 0; c < numeros.size(); ++c) tblRegistros->setItem(i, int(c) + 1, Numero(numeros[c]));
    auto* motivo = new QTableWidgetItem(Texto(l.motivo));
    motivo->setFlags(motivo->flags() & ~Qt::ItemIsEditable);
    // The tooltip shows the whole reason when the column cuts it; empty reasons get none.
    if (!l.motivo.empty()) motivo->setToolTip(Texto(l.motivo));
    tblRegistros->setItem(i, colunas - 1, motivo);
  }
  // Sortable by any column, but shown first in the order of the file's blocks.
  tblRegistros->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  tblRegistros->setSortingEnabled(true);
  // Row height follows the dialog's font, plus 6 pixels of padding.
  tblRegistros->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  tblRegistros->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The numbers as narrow as their headers, so that the reasons, last, have the room.
  QHeaderView* cabecalho = tblRegistros->horizontalHeader();
  cabecalho->setSectionResizeMode(QHeaderView::Interactive);
  tblRegistros->resizeColumnToContents(0);
  // Skips the type column and the reason column; a header 40 pixels wide gives a 56-pixel column.
  for (int c = 1; c + 1 < colunas; ++c)
    cabecalho->resizeSection(c, cabecalho->fontMetrics().horizontalAdvance(cabecalhos.at(c)) + 16);
  // The reason column takes whatever width is left.
  cabecalho->setStretchLastSection(true);
  coluna->addWidget(tblRegistros, 2);

  QString legenda;
  // Phrases are joined with single spaces, with none before the first.
  for (const char* frase : kLegendaRelatorio)
    legenda += (legenda.isEmpty() ? QString() : QStringLiteral(" ")) + Texto(frase);
  auto* lblLegenda = new QLabel(legenda, this);
  lblLegenda->setObjectName(QStringLiteral("lblLegenda"));
  lblLegenda->setTextFormat(Qt::PlainText);
  lblLegenda->setWordWrap(true);
  coluna->addWidget(lblLegenda);

  auto* botoes = new QHBoxLayout;
  auto* btnCopiar = Botao("btnCopiar", formulario::kResultadoCopiar, this);
  connect(btnCopiar, &QPushButton::clicked, this, &TJanelaResultado::Copiar);
  auto* btnSalvar = Botao("btnSalvar", formulario::kResultadoSalvar, this);
  connect(btnSalvar, &QPushButton::clicked, this, &TJanelaResultado::Salvar);
  botoes->addWidget(btnCopiar);
  botoes->addWidget(btnSalvar);
  botoes->addStretch(1);
  if (oferecerUniaoCompleta) {
    auto* btnUnirCompleta = Botao("btnUnirCompleta", formulario::kResultadoUnirCompleta, this);
    // Each closing button records which choice ended the dialog before closing it.
    connect(btnUnirCompleta, &QPushButton::clicked, this, [this] { Sair(AposResultado::UnirCompleta); });
    botoes->addWidget(btnUnirCompleta);
  }
  auto* btnNovaUniao = Botao("btnNovaUniao", formulario::kResultadoNovaUniao, this);
  connect(btnNovaUniao, &QPushButton::clicked, this, [this] { Sair(AposResultado::NovaUniao); });
  auto* btnFechar = Botao("btnFechar", formulario::kResultadoFechar, this);
  // As the default button, Fechar is what Enter triggers.
  btnFechar->setDefault(true);
  connect(btnFechar, &QPushButton::clicked, this, [this] { Sair(AposResultado::Fechar); });
  botoes->addWidget(btnNovaUniao);
  botoes->addWidget(btnFechar);
  coluna->addLayout(botoes);
  // Focus starts on Fechar, so Enter or Space closes at once.
  btnFechar->setFocus();
}

// Rebuilt on every call from the stored request and result, so Copiar and Salvar always produce
// the same text.
QString TJanelaResultado::TextoDoRelatorio() const { return Texto(TextoRelatorio(pedido_, resultado_)); }

void TJanelaResultado::AbrirPasta() { janela::AbrirPasta(QString::fromStdString(pedido_.saida)); }

// The dialog always ends as Accepted; escolha_ tells the choices apart.
void TJanelaResultado::Sair(AposResultado escolha) {
  escolha_ = escolha;
  accept();
}

void TJanelaResultado::Copiar() { QApplication::clipboard()->setText(TextoDoRelatorio()); }

void TJanelaResultado::Salvar() {
  // The report's path is derived from the unified file's path.
  const std::string caminho = CaminhoRelatorio(pedido_.saida);
  try {
    GravarRelatorio(caminho, TextoRelatorio(pedido_, resultado_));
    MensagemAlerta(QDir::toNativeSeparators(Texto(RelatorioSalvoEm(caminho))));
  } catch (const std::exception& erro) {
    MostrarErro(QString::fromUtf8(erro.what()));
  }
}

}  // namespace fentravo::janela
