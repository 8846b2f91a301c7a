#pragma once
// What the user sees after a merge has written its file: the message, the file with a way to its
// folder, the documents of each file, the warnings and the table of record types, with the report
// to copy or to save beside the unified file.

#include <QDialog>

#include "app/uniao.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace fentravo::janela {

class TJanelaResultado : public QDialog {
  Q_OBJECT

 public:
  TJanelaResultado(const Pedido& pedido, const Resultado& resultado, QWidget* pai = nullptr);

 private:
  // The report's text, as copied and saved.
  QString TextoDoRelatorio() const;

  void AbrirPasta();
  void Copiar();
  void Salvar();

  Pedido pedido_;
  Resultado resultado_;
};

}  // namespace fentravo::janela
