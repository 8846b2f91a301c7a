// fentravo: the desktop program. It shows the main window and runs until the window is closed.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/janela/form_fentravo.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fentravo"));

  // The people who use it read Portuguese: Qt's own texts (the file dialogs, the standard buttons)
  // in Brazilian Portuguese whatever the system's language.
  const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
  QLocale::setDefault(portugues);
  QTranslator traducao;
  if (traducao.load(portugues, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&traducao);
  }

  fentravo::janela::TFormFentravo FormFentravo;
  FormFentravo.show();
  return QApplication::exec();
}
