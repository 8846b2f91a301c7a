#pragma once
// The small progress window that stays on top while a merge runs on its worker thread: the text,
// what is being done, a bar and a button that stops the run.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "app/progresso.h"
#include "common/andamento.h"

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace fentravo::janela {

// Borderless, always on top. The user cannot close it (Alt+F4); Cancelar asks the run to stop.
class TFJanelaProgress : public QWidget {
  Q_OBJECT

 public:
  // totalBytes: the two inputs' size, so that the bar is determinate from the first moment.
  TFJanelaProgress(const QString& stexto, std::uint64_t totalBytes);

  // A report of the run; the bar covers reading both files, then writing the unified file.
  void Atualizar(const Progresso& progresso);

  // What Cancelar and Esc do: once, the run is asked to stop and the window says so.
  void Cancelar();

  // Called once when the user asks the run to stop.
  std::function<void()> aoCancelar;

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;

 private:
  BarraDaUniao barra_;
  QLabel* lblTexto_ = nullptr;
  QLabel* lProgresso_ = nullptr;
  QProgressBar* pbProgresso_ = nullptr;
  QPushButton* btnCancelar_ = nullptr;
};

}  // namespace fentravo::janela
