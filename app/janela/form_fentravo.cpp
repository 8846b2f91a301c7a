#include "app/janela/form_fentravo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QFileInfo>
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

#include <algorithm>
#include <functional>

#include "app/janela/dialogos.h"
#include "app/janela/janela_progresso.h"
#include "app/janela/janela_resultado.h"

namespace fentravo::janela {

class TRotuloClicavel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* evento) override {
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()) && OnClick) OnClick();
    QLabel::mouseReleaseEvent(evento);
  }
};

namespace {

constexpr int kLargura = 415;
constexpr int kAltura = 276;
constexpr int kAlturaComAjuda = 345;

// Tahoma where it exists; elsewhere a sans-serif of about its width. The size is chosen by
// EscolherFonte so that every caption fits its box.
QFont FonteDaJanela(int pixels) {
  QFont fonte;
  const QStringList instaladas = QFontDatabase::families();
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

template <class T>
T* Criar(QWidget* pai, const char* nome, int esquerda, int topo, int largura, int altura) {
  auto* controle = new T(pai);
  controle->setObjectName(QString::fromLatin1(nome));
  controle->setGeometry(esquerda, topo, largura, altura);
  return controle;
}

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto, QRect geometria, bool quebrar) {
  auto* rotulo = Criar<QLabel>(pai, nome, geometria.x(), geometria.y(), geometria.width(), geometria.height());
  rotulo->setTextFormat(Qt::PlainText);
  rotulo->setText(texto);
  rotulo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rotulo->setWordWrap(quebrar);
  return rotulo;
}

// Pictures are drawn unscaled from the top left corner and clipped to the control.
template <class T = QLabel>
T* Imagem(QWidget* pai, const char* nome, const char* recurso, QRect geometria) {
  auto* imagem = Criar<T>(pai, nome, geometria.x(), geometria.y(), geometria.width(), geometria.height());
  imagem->setPixmap(QPixmap(QString::fromLatin1(recurso)));
  imagem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return imagem;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, QRect geometria) {
  auto* botao = Criar<QPushButton>(pai, nome, geometria.x(), geometria.y(), geometria.width(), geometria.height());
  botao->setText(texto);
  botao->setAutoDefault(true);  // Enter presses the button that has the focus, as on Windows
  return botao;
}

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
  texto.remove(QLatin1Char('&'));
  return medida.horizontalAdvance(texto) <= conteudo.width() && medida.height() <= conteudo.height();
}

}  // namespace

TFormFentravo::TFormFentravo(QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FormFentravo"));
  setWindowTitle(QStringLiteral("Fentravo"));
  setFixedSize(kLargura, kAltura);
  CriarControles();
  CriarPainelAjuda();
  DefinirOrdemTab();
  EscolherFonte();
  if (QScreen* tela = screen()) {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), tela->availableGeometry()));
  }
}

void TFormFentravo::CriarControles() {
  pnlFormulario = Criar<QWidget>(this, "pnlFormulario", 0, 0, kLargura, kAlturaComAjuda);
  QWidget* f = pnlFormulario;

  imgAjuda = Imagem<TRotuloClicavel>(f, "imgAjuda", ":/imagens/ajuda.png", {10, 12, 34, 43});
  imgAjuda->setCursor(Qt::PointingHandCursor);
  imgAjuda->OnClick = [this] { imgAjudaClick(); };

  auto* descricao = Criar<TRotuloClicavel>(f, "Label2", 46, 17, 335, 39);
  descricao->setTextFormat(Qt::PlainText);
  descricao->setText(QStringLiteral(
      "A finalidade deste progama é fazer a união de arquivos do Sintegra e SPED Fiscal, gerados exclusivamente "
      "pelos softwares Dovrela e Morlanis da Tarvino Software."));
  descricao->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  descricao->setWordWrap(true);
  descricao->setCursor(Qt::PointingHandCursor);
  descricao->OnClick = [this] { imgAjudaClick(); };
  Label2 = descricao;

  Panel4 = Criar<QFrame>(f, "Panel4", 6, 67, 395, 2);
  Panel4->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  Label4 = Rotulo(f, "Label4", QStringLiteral("Fentravo:"), {16, 81, 79, 13}, false);
  Label4->setFont(Negrito());

  rbSintegra = Criar<QRadioButton>(f, "rbSintegra", 108, 79, 68, 17);
  rbSintegra->setText(QStringLiteral("Sintegra"));
  rbSped = Criar<QRadioButton>(f, "rbSped", 182, 79, 86, 17);
  rbSped->setText(QStringLiteral("SPED Fiscal"));

  Label1 = Rotulo(f, "Label1", QStringLiteral("Arquivo gerado no Dovrela:"), {112, 116, 201, 13}, false);
  edtArquivo1 = Criar<QLineEdit>(f, "edtArquivo1", 112, 132, 256, 21);
  btnSelecionar1 = Botao(f, "btnSelecionar1", QStringLiteral("..."), {373, 130, 26, 25});

  imgMorlanis = Imagem(f, "imgMorlanis", ":/imagens/morlanis.png", {10, 130, 88, 61});

  Label3 = Rotulo(f, "Label3", QStringLiteral("Arquivo gerado no Morlanis:"), {112, 161, 148, 13}, false);
  edtArquivo2 = Criar<QLineEdit>(f, "edtArquivo2", 112, 175, 256, 21);
  btnSelecionar2 = Botao(f, "btnSelecionar2", QStringLiteral("..."), {373, 173, 26, 25});

  // The complete merge is a choice of either format; OK sits below it.
  chkCompleto = Criar<QCheckBox>(f, "chkCompleto", 112, 200, 256, 17);
  chkCompleto->setText(QStringLiteral("União completa (todos os registros)"));

  btnOk = Botao(f, "btnOk", QStringLiteral("&OK"), {169, 222, 75, 25});

  for (QLineEdit* caixa : {edtArquivo1, edtArquivo2}) {
    caixa->setAcceptDrops(false);  // the form takes the drop and finds the box under it
  }
  setAcceptDrops(true);
  edtArquivo1->setAccessibleName(QStringLiteral("Arquivo gerado no Dovrela"));
  edtArquivo2->setAccessibleName(QStringLiteral("Arquivo gerado no Morlanis"));
  btnSelecionar1->setAccessibleName(QStringLiteral("Escolher o arquivo gerado no Dovrela"));
  btnSelecionar2->setAccessibleName(QStringLiteral("Escolher o arquivo gerado no Morlanis"));

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnSelecionar1, &QPushButton::clicked, this, [this] { btnSelecionar1Click(); });
  connect(btnSelecionar2, &QPushButton::clicked, this, [this] { btnSelecionar2Click(); });
}

void TFormFentravo::CriarPainelAjuda() {
  pnlAjuda = Criar<QWidget>(this, "pnlAjuda", 0, 243, 396, 310);
  pnlAjuda->setAutoFillBackground(true);
  pnlAjuda->hide();
  QWidget* p = pnlAjuda;

  auto* titulo = Rotulo(p, "Label6", QStringLiteral("Requisitos para funcionamento"), {118, 14, 176, 13}, false);
  titulo->setFont(Negrito());

  struct Item {
    const char* imagem;
    QRect geometriaImagem;
    const char* rotulo;
    QRect geometriaRotulo;
    QString texto;
  };
  const Item itens[] = {
      {"Image1", {9, 48, 18, 19}, "Label7", {34, 38, 352, 39},
       QStringLiteral("Ao converter a base de dados do Dovrela manter o código dos produtos (Tabela Estoque). "
                      "Essa opção está disponível no conversor de dados.")},
      {"Image2", {9, 97, 18, 19}, "Label8", {34, 86, 352, 39},
       QStringLiteral("Gerar o arquivo (Sintegra ou SPED Fiscal), no Dovrela e no Morlanis com o período completo "
                      "(primeiro até último dia do mês). Selecionar as mesmas opções para geração dos dois "
                      "arquivos.")},
      {"Image3", {9, 141, 18, 19}, "Label9", {34, 136, 352, 26},
       QStringLiteral("Validar os arquivos individualmente antes de fazer a junção dos mesmos. Evitará  desta "
                      "forma, erros no arquivo unificado.")},
      {"Image4", {9, 184, 18, 19}, "Label10", {34, 173, 355, 39},
       QStringLiteral("Após gerar o arquivo unificado, conferir se o arquivo está sendo validado e aceito. Utilizar "
                      "o programa de validação de dados específico a finalidade do arquivo - Sintegra ou SPED "
                      "Fiscal.")},
      {"Image5", {9, 237, 18, 19}, "Label11", {34, 221, 349, 52},
       QStringLiteral("Esse Unificador de Arquivos é para uso exclusivo aos revendedores dos softwares da Tarvino. "
                      "Com finalidade restrita em Fentravo no mês que ocorreu a conversão de dados do Dovrela para "
                      "o Morlanis, onde os dados se encontram dividos nos dois softwares.")},
  };
  for (const Item& item : itens) {
    Imagem(p, item.imagem, ":/imagens/seta.png", item.geometriaImagem);
    Rotulo(p, item.rotulo, item.texto, item.geometriaRotulo, true);
  }

  btnOK_Ajuda = Botao(p, "btnOK_Ajuda", QStringLiteral("OK"), {169, 284, 75, 25});
  connect(btnOK_Ajuda, &QPushButton::clicked, this, [this] { btnOK_AjudaClick(); });
}

void TFormFentravo::DefinirOrdemTab() {
  QWidget* ordem[] = {rbSintegra, rbSped,      edtArquivo1, btnSelecionar1, edtArquivo2,
                      btnSelecionar2, chkCompleto, btnOk,       btnOK_Ajuda};
  for (std::size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);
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
  setFixedSize(kLargura, kAltura);
  // On Windows an option button that receives the focus becomes selected; Qt's does not by itself.
  rbSintegra->setChecked(true);
  rbSintegra->setFocus(Qt::OtherFocusReason);
}

void TFormFentravo::imgAjudaClick() {
  if (pnlAjuda->isVisible()) return;
  focoAntesDaAjuda_ = focusWidget();
  setFixedSize(kLargura, kAlturaComAjuda);
  pnlAjuda->setGeometry(0, 0, kLargura, height());
  pnlAjuda->show();
  pnlAjuda->raise();
  btnOK_Ajuda->setFocus(Qt::OtherFocusReason);
  pnlFormulario->hide();
}

void TFormFentravo::btnOK_AjudaClick() {
  pnlFormulario->show();
  if (focoAntesDaAjuda_) focoAntesDaAjuda_->setFocus(Qt::OtherFocusReason);
  pnlAjuda->hide();
  setFixedSize(kLargura, kAltura);
}

TFormFentravo::~TFormFentravo() {
  if (trabalho_.joinable()) {
    cancelar_ = true;
    trabalho_.join();
  }
}

Pedido TFormFentravo::PedidoDosControles() const {
  Pedido pedido;
  pedido.arquivoA = edtArquivo1->text().toStdString();
  pedido.arquivoB = edtArquivo2->text().toStdString();
  pedido.formato = rbSintegra->isChecked() ? Formato::Sintegra : rbSped->isChecked() ? Formato::Sped : Formato::Nenhum;
  pedido.completo = pedido.formato != Formato::Nenhum && chkCompleto->isChecked();
  return pedido;
}

void TFormFentravo::MostrarMensagens(const Resultado& resultado) {
  for (const fentravo::Mensagem& m : resultado.mensagens) {
    const QString texto = QString::fromStdString(m.texto);
    if (m.tipo == TipoMensagem::Erro) {
      janela::MostrarErro(texto);
    } else {
      janela::MensagemAlerta(texto);
    }
    if (m.foco == Campo::ArquivoA) btnSelecionar1->setFocus(Qt::OtherFocusReason);
    if (m.foco == Campo::ArquivoB) btnSelecionar2->setFocus(Qt::OtherFocusReason);
  }
}

void TFormFentravo::btnOkClick() {
  if (Unindo()) return;
  Pedido pedido = PedidoDosControles();
  const Resultado conferido = ConferirEntradas(pedido);
  if (conferido.desfecho != Desfecho::Gerado) {
    MostrarMensagens(conferido);
    return;
  }
  btnOk->setEnabled(false);
  const std::optional<QString> caminho = PedirArquivoSalvar(this, QString::fromStdString(conferido.nomeProposto));
  if (!caminho) {
    btnOk->setEnabled(true);
    return;
  }
  pedido.saida = caminho->toStdString();
  Iniciar(pedido);
}

void TFormFentravo::Iniciar(const Pedido& pedido) {
  std::uint64_t total = 0;
  for (const std::string& caminho : {pedido.arquivoA, pedido.arquivoB})
    total += static_cast<std::uint64_t>(std::max<qint64>(QFileInfo(QString::fromStdString(caminho)).size(), 0));
  cancelar_ = false;
  progresso_ = std::make_unique<TFJanelaProgress>(QString::fromUtf8(kTextoProgresso), total);
  progresso_->aoCancelar = [this] { cancelar_ = true; };
  progresso_->show();

  trabalho_ = std::thread([this, pedido] {
    // Reports cross to the window's thread as queued calls; the run only reads the stop flag.
    Resultado resultado = Unir(pedido, [this](const Progresso& progresso) {
      QMetaObject::invokeMethod(
          this, [this, progresso] { if (progresso_) progresso_->Atualizar(progresso); }, Qt::QueuedConnection);
      return !cancelar_.load();
    });
    QMetaObject::invokeMethod(
        this, [this, pedido, resultado = std::move(resultado)]() mutable { Concluir(pedido, std::move(resultado)); },
        Qt::QueuedConnection);
  });
}

void TFormFentravo::Concluir(Pedido pedido, Resultado resultado) {
  trabalho_.join();
  progresso_.reset();
  const Desfecho desfecho = resultado.desfecho;
  if (fecharAoConcluir_) {
    btnOk->setEnabled(true);
    close();
  } else if (desfecho == Desfecho::Gerado) {
    TJanelaResultado janelaResultado(pedido, resultado, this);
    ExecutarModal(janelaResultado);
    close();
  } else if (resultado.erro && resultado.erro->podeForcar &&
             Perguntar(QString::fromStdString(resultado.erro->mensagem) + QStringLiteral("\r\r") +
                       QString::fromUtf8(kPerguntaForcar))) {
    pedido.forcar = true;
    Iniciar(pedido);
    return;
  } else {
    if (!(resultado.erro && resultado.erro->podeForcar)) MostrarMensagens(resultado);
    btnOk->setEnabled(true);
  }
  emit Concluido(desfecho);
}

void TFormFentravo::keyPressEvent(QKeyEvent* evento) {
  // Enter presses OK, wherever the focus is that does not take Enter itself.
  if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) && btnOk->isVisible() &&
      btnOk->isEnabled()) {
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
  if (evento->mimeData()->hasUrls() && !evento->mimeData()->urls().constFirst().toLocalFile().isEmpty())
    evento->acceptProposedAction();
}

void TFormFentravo::dragMoveEvent(QDragMoveEvent* evento) {
  if (CaixaEm(evento->position().toPoint())) {
    evento->acceptProposedAction();
  } else {
    evento->ignore();
  }
}

void TFormFentravo::dropEvent(QDropEvent* evento) {
  QLineEdit* caixa = CaixaEm(evento->position().toPoint());
  if (!caixa || !evento->mimeData()->hasUrls()) return;
  const QString arquivo = evento->mimeData()->urls().constFirst().toLocalFile();
  if (arquivo.isEmpty()) return;
  caixa->setText(QDir::toNativeSeparators(arquivo));
  evento->acceptProposedAction();
}

void TFormFentravo::closeEvent(QCloseEvent* evento) {
  // Closed during a run: the run is stopped and the window closes once the output is as it was.
  if (Unindo()) {
    fecharAoConcluir_ = true;
    cancelar_ = true;
    evento->ignore();
    return;
  }
  QWidget::closeEvent(evento);
}

void TFormFentravo::btnSelecionar1Click() {
  if (auto escolhido = PedirArquivoAbrir(this, ultimoArquivo1_)) ultimoArquivo1_ = *escolhido;
  edtArquivo1->setText(ultimoArquivo1_);
}

void TFormFentravo::btnSelecionar2Click() {
  // Both files usually lie in one folder: the second dialog starts where the first file is.
  const QString pastaDoPrimeiro =
      edtArquivo1->text().isEmpty() ? QString() : QFileInfo(edtArquivo1->text()).absolutePath();
  if (auto escolhido = PedirArquivoAbrir(this, ultimoArquivo2_, pastaDoPrimeiro)) ultimoArquivo2_ = *escolhido;
  edtArquivo2->setText(ultimoArquivo2_);
  btnOk->setFocus(Qt::OtherFocusReason);
}

}  // namespace fentravo::janela
