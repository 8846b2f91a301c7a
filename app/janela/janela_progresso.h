#pragma once
// The small progress window that stays on top while a long operation runs. One routine creates,
// advances and closes it; the window lives in FJanelaProgress.

#include <QString>
#include <QWidget>

class QCloseEvent;

namespace fentravo::janela {

// Borderless, always on top, built entirely in code.
class TFJanelaProgress : public QWidget {
  Q_OBJECT

 public:
  TFJanelaProgress();

 protected:
  // FormClose: a close asked for by the user (Alt+F4) is refused; only CriaFormProgresso or the
  // owner releasing the window can close it.
  void closeEvent(QCloseEvent* Action) override;
};

// The progress window on screen, or nullptr. There is at most one.
extern TFJanelaProgress* FJanelaProgress;

// Without a window: creates and shows it, with the text stexto and, when bexibeprogressbar is set,
// a bar of maximum iprogressbarmax with its counter, or (maximum 0) the animation "gaugeac.avi" if
// it lies next to the program. With a window: bdestroiform closes it; otherwise bexibeprogressbar
// advances the bar one step (closing the window when the bar was full). Pending window events are
// processed at the end whenever the bar's position is a multiple of 50. Errors are swallowed: the
// caller goes on without a progress window.
void CriaFormProgresso(int iprogressbarmax, const QString& stexto, bool bexibeprogressbar, bool bdestroiform);

// How a merge closes the window it showed: out of FJanelaProgress and released.
void LiberarFormProgresso();

// The file of the animation, next to the program.
QString CaminhoAnimacao();

}  // namespace fentravo::janela
