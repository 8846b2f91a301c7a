/*
 * Builds the main window from the tables in formulario and relays its events to sessao_, the
 * session constructed with this window. The constructor creates each control through
 * CriarControle, chains the tab order, looks the controls up again by name and connects their
 * buttons. EscolherFonte then shrinks the font until the captions fit. OK and the "..." buttons
 * pass the boxes' contents to sessao_.Ok and sessao_.Selecionar. The session answers through the
 * methods below (messages, questions, paths, progress and result), which route to the functions of
 * dialogos.cpp. The help panel swaps places with pnlFormulario and changes the window's height.
 * Acordar lets the worker have the session served on the window's thread.
 */
#include "app/janela/form_fentravo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include <functional>

#include "app/janela/dialogos.h"
#include "app/janela/janela_progresso.h"
#include "app/janela/janela_resultado.h"

namespace fentravo::janela {

// A label that runs OnClick on a left-button release; it is built for every control whose
// abreAjuda is set.
class TRotuloClicavel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* evento) override {
    // The release must fall inside the label, so pressing and then dragging off it is not a click.
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()) && OnClick) OnClick();
    QLabel::mouseReleaseEvent(evento);
  }
};

namespace {

// Tahoma where it exists; elsewhere a sans-serif of about its width. The size is chosen by
// EscolherFonte so that every caption fits its box.
QFont FonteDaJanela(int pixels) {
  QFont fonte;
  const QStringList instaladas = QFontDatabase::families();
  // The first installed family in this list is used; when none is installed, the default family
  // stays.
  for (const char* familia : {"Tahoma", "Liberation Sans", "Arimo", "Arial"}) {
    if (instaladas.contains(QString::fromLatin1(familia))) {
      fonte.setFamily(QString::fromLatin1(familia));
      break;
    }
  }
  fonte.setPixelSize(pixels);
  return fonte;
}

QFont Negrito() {
  QFont fonte;  // only the weight is set: family and size still come from the window
  fonte.setBold(true);
  return fonte;
}

QString Texto(const char* utf8) { return QString::fromUtf8(utf8); }

const char* Recurso(formulario::Figura figura) {
  switch (figura) {
    case formulario::Figura::Ajuda: return ":/imagens/ajuda.png";
    case formulario::Figura::Morlanis: return ":/imagens/morlanis.png";
    case formulario::Figura::Seta: return ":/imagens/seta.png";
    case formulario::Figura::Nenhuma: break;
  }
  // Nenhuma yields an empty path, and so an empty pixmap.
  return "";
}

// For wrapping labels, compares the height needed at the current width with the box's height.
// Unwrapped labels need their size hint's width and one line's height. Buttons are measured
// against the style's contents rectangle, and every other widget (boxes, frames, panels) counts as
// fitting.
bool TextoCabe(const QWidget* controle) {
  const QFontMetrics medida = controle->fontMetrics();
  if (auto* rotulo = qobject_cast<const QLabel*>(controle)) {
    if (rotulo->text().isEmpty()) return true;
    if (rotulo->wordWrap()) return rotulo->heightForWidth(rotulo->width()) <= rotulo->height();
    const QSize preciso = rotulo->sizeHint();
    return preciso.width() <= rotulo->width() && medida.height() <= rotulo->height();
  }
  // Buttons draw their caption inside the contents rectangle of the style, after any indicator.
  const auto* botao = qobject_cast<const QAbstractButton*>(controle);
  if (!botao) return true;
  QStyleOptionButton opcao;
  opcao.initFrom(botao);
  opcao.text = botao->text();
  const bool ehOpcao = qobject_cast<const QRadioButton*>(botao) != nullptr;
  const QRect conteudo = botao->style()->subElementRect(
      ehOpcao ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &opcao, botao);
  QString texto = botao->text();
  // '&' only marks the access key and is not drawn, so "&OK" is measured as "OK".
  texto.remove(QLatin1Char('&'));
  return medida.horizontalAdvance(texto) <= conteudo.width() && medida.height() <= conteudo.height();
}

}  // namespace

TFormFentravo::TFormFentravo(QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      sessao_(*this) {
  using formulario::kAltura, formulario::kAlturaComAjuda, formulario::kLargura;
  setObjectName(QStringLiteral("FormFentravo"));
  setWindowTitle(QStringLiteral("Fentravo"));
  setFixedSize(kLargura, kAltura);

  pnlFormulario = new QWidget(this);
  pnlFormulario->setObjectName(QStringLiteral("pnlFormulario"));
  // The form is as tall as the window with help open (404); at 276 the window simply clips it.
  pnlFormulario->setGeometry(0, 0, kLargura, kAlturaComAjuda);
  // Each control in the form's order, which is the tab order.
  QWidget* anterior = nullptr;
  // Only focus-taking controls are chained, in table order: rbSintegra, rbSped, edtArquivo1,
  // btnSelecionar1, edtArquivo2, btnSelecionar2, chkCompleto, btnOk, then btnOK_Ajuda in the
  // panel.
  const auto encadear = [&anterior](QWidget* controle, const formulario::Controle& c) {
    if (!formulario::RecebeFoco(c.tipo)) return;
    if (anterior) setTabOrder(anterior, controle);
    anterior = controle;
  };
  for (const formulario::Controle& c : formulario::kFormulario) {
    if (c.tipo == formulario::Tipo::Painel) {
      // The panel is a child of the window, not of pnlFormulario, so it stays visible when the
      // form is hidden; the help rows are built inside it.
      pnlAjuda = CriarControle(this, c);
      pnlAjuda->setAutoFillBackground(true);
      pnlAjuda->hide();
      for (const formulario::Controle& a : formulario::kAjuda) encadear(CriarControle(pnlAjuda, a), a);
    } else {
      encadear(CriarControle(pnlFormulario, c), c);
    }
  }
  // These look up the names that CriarControle gave from the tables, so renaming an entry there
  // leaves its pointer null.
  rbSintegra = findChild<QRadioButton*>(QStringLiteral("rbSintegra"));
  rbSped = findChild<QRadioButton*>(QStringLiteral("rbSped"));
  edtArquivo1 = findChild<QLineEdit*>(QStringLiteral("edtArquivo1"));
  edtArquivo2 = findChild<QLineEdit*>(QStringLiteral("edtArquivo2"));
  btnSelecionar1 = findChild<QPushButton*>(QStringLiteral("btnSelecionar1"));
  btnSelecionar2 = findChild<QPushButton*>(QStringLiteral("btnSelecionar2"));
  chkCompleto = findChild<QCheckBox*>(QStringLiteral("chkCompleto"));
  btnOk = findChild<QPushButton*>(QStringLiteral("btnOk"));
  btnOK_Ajuda = findChild<QPushButton*>(QStringLiteral("btnOK_Ajuda"));

  for (QLineEdit* caixa : {edtArquivo1, edtArquivo2}) {
    caixa->setAcceptDrops(false);  // the form takes the drop and finds the box under it
    // A long path shows its end, the file's name, which tells two files of one folder apart; the
    // whole path is the tooltip.
    connect(caixa, &QLineEdit::textChanged, caixa, [caixa](const QString& texto) { caixa->setToolTip(texto); });
    // After editing, the cursor moves to the end, so a long path shows its file name.
    connect(caixa, &QLineEdit::editingFinished, caixa, [caixa] { caixa->setCursorPosition(int(caixa->text().size())); });
  }
  setAcceptDrops(true);

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnSelecionar1, &QPushButton::clicked, this, [this] { btnSelecionarClick(Origem::Dovrela); });
  connect(btnSelecionar2, &QPushButton::clicked, this, [this] { btnSelecionarClick(Origem::Morlanis); });
  connect(btnOK_Ajuda, &QPushButton::clicked, this, [this] { btnOK_AjudaClick(); });
  // The session reports the end of a request, and the window re-emits it as Concluido.
  sessao_.aoConcluir = [this](Desfecho desfecho) { emit Concluido(desfecho); };

  // The font is chosen only now, when every control exists to be measured; centring comes after,
  // on the fixed size.
  EscolherFonte();
  if (QScreen* tela = screen()) {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), tela->availableGeometry()));
  }
}

TFormFentravo::~TFormFentravo() = default;

QWidget* TFormFentravo::CriarControle(QWidget* pai, const formulario::Controle& c) {
  using formulario::Tipo;
  QWidget* controle = nullptr;
  switch (c.tipo) {
    case Tipo::Imagem:
    case Tipo::Rotulo: {
      // imgAjuda and Label2 have abreAjuda set; either opens the help panel.
      auto* rotulo = c.abreAjuda ? new TRotuloClicavel(pai) : new QLabel(pai);
      if (c.abreAjuda) {
        static_cast<TRotuloClicavel*>(rotulo)->OnClick = [this] { imgAjudaClick(); };
        rotulo->setCursor(Qt::PointingHandCursor);
      }
      if (c.tipo == Tipo::Imagem) {
        // Pictures are drawn unscaled from the top left corner and clipped to the control.
        rotulo->setPixmap(QPixmap(QString::fromLatin1(Recurso(c.figura))));
      } else {
        rotulo->setTextFormat(Qt::PlainText);
        rotulo->setText(Texto(c.texto));
        rotulo->setWordWrap(c.quebra);
      }
      rotulo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      if (c.negrito) rotulo->setFont(Negrito());
      controle = rotulo;
      break;
    }
    case Tipo::Regua: {
      auto* regua = new QFrame(pai);
      regua->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      controle = regua;
      break;
    }
    case Tipo::Opcao: controle = new QRadioButton(Texto(c.texto), pai); break;
    case Tipo::CaixaTexto: controle = new QLineEdit(pai); break;
    case Tipo::Botao: {
      auto* botao = new QPushButton(Texto(c.texto), pai);
      botao->setAutoDefault(true);  // Enter presses the button that has the focus, as on Windows
      controle = botao;
      break;
    }
    case Tipo::Marcacao: controle = new QCheckBox(Texto(c.texto), pai); break;
    case Tipo::Painel: controle = new QWidget(pai); break;
  }
  // The object name comes from the table; findChild and TextosCortados rely on it.
  controle->setObjectName(QString::fromLatin1(c.nome));
  controle->setGeometry(c.caixa.esquerda, c.caixa.topo, c.caixa.largura, c.caixa.altura);
  // Empty strings in the table leave the accessible name and the tooltip unset.
  if (*c.nomeAcessivel) controle->setAccessibleName(Texto(c.nomeAcessivel));
  if (*c.dica) controle->setToolTip(Texto(c.dica));
  return controle;
}

void TFormFentravo::EscolherFonte() {
  // Tahoma at 8 points is 11 pixels; a font without its metrics may need a pixel less.
  for (int pixels = 11;; --pixels) {
    setFont(FonteDaJanela(pixels));
    if (pixels == 9 || TextosCortados().isEmpty()) break;
  }
}

QStringList TFormFentravo::TextosCortados() const {
  QStringList cortados;
  // findChildren searches the whole tree, so the hidden help panel's labels are checked as well.
  for (const QWidget* controle : findChildren<QWidget*>()) {
    if (!TextoCabe(controle)) cortados << controle->objectName();
  }
  return cortados;
}

void TFormFentravo::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (!evento->spontaneous()) FormShow();  // not when the window comes back from the task bar
}

void TFormFentravo::FormShow() {
  // Each show started by the program resets the height to kAltura, selects Sintegra and focuses
  // it.
  setFixedSize(formulario::kLargura, formulario::kAltura);
  // On Windows an option button that receives the focus becomes selected; Qt's does not by itself.
  rbSintegra->setChecked(true);
  rbSintegra->setFocus(Qt::OtherFocusReason);
}

void TFormFentravo::imgAjudaClick() {
  // A second click while the panel is open would overwrite the saved focus with the panel's own
  // OK.
  if (pnlAjuda->isVisible()) return;
  focoAntesDaAjuda_ = focusWidget();
  setFixedSize(formulario::kLargura, formulario::kAlturaComAjuda);
  pnlAjuda->setGeometry(0, 0, formulario::kLargura, height());
  pnlAjuda->show();
  pnlAjuda->raise();
  // Focus moves onto the panel before pnlFormulario hides, so it is never left on a hidden
  // control.
  btnOK_Ajuda->setFocus(Qt::OtherFocusReason);
  pnlFormulario->hide();
}

void TFormFentravo::btnOK_AjudaClick() {
  // The form is shown before the saved control gets the focus back; the saved pointer may be null
  // when nothing had focus.
  pnlFormulario->show();
  if (focoAntesDaAjuda_) focoAntesDaAjuda_->setFocus(Qt::OtherFocusReason);
  pnlAjuda->hide();
  setFixedSize(formulario::kLargura, formulario::kAltura);
}

void TFormFentravo::btnOkClick() {
  Pedido pedido;
  pedido.arquivoA = edtArquivo1->text().toStdString();
  pedido.arquivoB = edtArquivo2->text().toStdString();
  // Sintegra wins over SPED, and neither option gives Nenhum; with Nenhum, completo is false even
  // when the box is ticked.
  pedido.formato = rbSintegra->isChecked() ? Formato::Sintegra : rbSped->isChecked() ? Formato::Sped : Formato::Nenhum;
  pedido.completo = pedido.formato != Formato::Nenhum && chkCompleto->isChecked();
  sessao_.Ok(pedido);
}

void TFormFentravo::btnSelecionarClick(Origem arquivo) {
  QLineEdit* caixa = arquivo == Origem::Dovrela ? edtArquivo1 : edtArquivo2;
  // Selecionar gets the origin and edtArquivo1's text. The box changes only when a path comes
  // back, so a cancel leaves it as it was.
  if (auto texto = sessao_.Selecionar(arquivo, edtArquivo1->text().toStdString()))
    caixa->setText(QString::fromStdString(*texto));
}

void TFormFentravo::MostrarMensagem(const std::vector<std::string>& paragrafos, TipoMensagem tipo) {
  const QString texto = QString::fromStdString(TextoDosParagrafos(paragrafos));
  if (tipo == TipoMensagem::Erro) {
    janela::MostrarErro(texto);
  } else {
    janela::MensagemAlerta(texto);
  }
}

std::size_t TFormFentravo::Perguntar(const Pergunta& pergunta) {
  QStringList respostas;
  for (const std::string& resposta : pergunta.respostas) respostas << QString::fromStdString(resposta);
  // Mostrar keeps the index within 0..last answer, so it is never negative and the cast keeps its
  // value.
  return static_cast<std::size_t>(
      janela::Perguntar(QString::fromStdString(TextoDosParagrafos(pergunta.paragrafos)), respostas));
}

void TFormFentravo::MostrarPedido(const Pedido& pedido) {
  edtArquivo1->setText(QString::fromStdString(pedido.arquivoA));
  edtArquivo2->setText(QString::fromStdString(pedido.arquivoB));
  chkCompleto->setChecked(pedido.completo);
}

void TFormFentravo::Focar(Foco foco) {
  // Any Foco other than the two selectors goes to btnOk.
  QWidget* alvo = foco == Foco::SeletorA ? btnSelecionar1 : foco == Foco::SeletorB ? btnSelecionar2 : btnOk;
  alvo->setFocus(Qt::OtherFocusReason);
}

void TFormFentravo::HabilitarOk(bool habilitado) { btnOk->setEnabled(habilitado); }

std::optional<std::string> TFormFentravo::PedirCaminho(const PedidoCaminho& pedido) {
  const QString nome = QString::fromStdString(pedido.nome), titulo = QString::fromStdString(pedido.titulo);
  // pedido.pasta is passed only to the open dialog.
  const std::optional<QString> caminho = pedido.salvar
                                             ? PedirArquivoSalvar(this, titulo, nome)
                                             : PedirArquivoAbrir(this, titulo, nome, QString::fromStdString(pedido.pasta));
  if (!caminho) return std::nullopt;
  return caminho->toStdString();
}

void TFormFentravo::AbrirProgresso(const std::string& texto, std::uint64_t totalBytes) {
  // Assigning destroys any progress window still held.
  progresso_ = std::make_unique<TFJanelaProgress>(QString::fromStdString(texto), totalBytes);
  // Cancelling in the progress window asks the session to stop the run.
  progresso_->aoCancelar = [this] { sessao_.Cancelar(); };
  progresso_->show();
}

void TFormFentravo::AtualizarProgresso(const Progresso& progresso) {
  // Updates that arrive while no progress window is held are dropped.
  if (progresso_) progresso_->Atualizar(progresso);
}

void TFormFentravo::ProgressoCancelando() {
  if (progresso_) progresso_->Cancelar();
}

void TFormFentravo::FecharProgresso() { progresso_.reset(); }

AposResultado TFormFentravo::MostrarResultado(const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta) {
  // The result window lives on the stack, and Escolha is read after ExecutarModal returns, also
  // when a hook ran it.
  TJanelaResultado janelaResultado(pedido, resultado, oferecerUniaoCompleta, this);
  ExecutarModal(janelaResultado);
  return janelaResultado.Escolha();
}

// close() goes through closeEvent, and so through PedirFechamento.
void TFormFentravo::Fechar() { close(); }

void TFormFentravo::Acordar() {
  // From the worker: the session is served on the window's thread, as a queued call.
  QMetaObject::invokeMethod(
      this, [this] { sessao_.Atender(); }, Qt::QueuedConnection);
}

void TFormFentravo::keyPressEvent(QKeyEvent* evento) {
  // Enter presses OK, wherever the focus is that does not take Enter itself.
  if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) && btnOk->isVisible() && btnOk->isEnabled()) {
    btnOk->click();
    return;
  }
  QWidget::keyPressEvent(evento);
}

QLineEdit* TFormFentravo::CaixaEm(const QPoint& ponto) const {
  for (QLineEdit* caixa : {edtArquivo1, edtArquivo2})
    if (caixa->isVisible() && caixa->geometry().contains(caixa->parentWidget()->mapFrom(this, ponto))) return caixa;
  return nullptr;
}

void TFormFentravo::dragEnterEvent(QDragEnterEvent* evento) {
  // Entry is accepted when the first URL is a local file; dragMoveEvent then decides by position.
  if (evento->mimeData()->hasUrls() && !evento->mimeData()->urls().constFirst().toLocalFile().isEmpty())
    evento->acceptProposedAction();
}

void TFormFentravo::dragMoveEvent(QDragMoveEvent* evento) {
  if (CaixaEm(evento->position().toPoint())) {
    evento->acceptProposedAction();
  } else {
    // Outside both boxes the drag is refused, so the cursor shows that a drop there does nothing.
    evento->ignore();
  }
}

void TFormFentravo::dropEvent(QDropEvent* evento) {
  QLineEdit* caixa = CaixaEm(evento->position().toPoint());
  if (!caixa || !evento->mimeData()->hasUrls()) return;
  // Only the first URL is used when several files are dropped.
  const QString arquivo = evento->mimeData()->urls().constFirst().toLocalFile();
  if (arquivo.isEmpty()) return;
  caixa->setText(QDir::toNativeSeparators(arquivo));
  evento->acceptProposedAction();
}

void TFormFentravo::closeEvent(QCloseEvent* evento) {
  // Closed during a run: the session stops it and closes the window once the output is as it was.
  if (!sessao_.PedirFechamento()) {
    evento->ignore();
    return;
  }
  QWidget::closeEvent(evento);
}

}  // namespace fentravo::janela
