// fentravo: the desktop program. It shows the main window and runs until the window is closed.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/janela/form_fentravo.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fentravo"));

  // Qt's own texts (the file dialogs' buttons) in the user's language.
  QTranslator traducao;
  if (traducao.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&traducao);
  }

  fentravo::janela::TFormFentravo FormFentravo;
  FormFentravo.show();
  return QApplication::exec();
}
