#pragma once
// What the user sees after a merge has written its file: the message, the file with a way to its
// folder, the documents of each file, the warnings and the table of record types with the reasons
// and what its columns count, the report to copy or to save beside the unified file, and the way
// on: close, a new merge with the files kept, or, where offered, the same files merged again with
// the complete merge.

#include <QDialog>

#include "app/sessao.h"

namespace fentravo::janela {

class TJanelaResultado : public QDialog {
  Q_OBJECT

 public:
  TJanelaResultado(const Pedido& pedido, const Resultado& resultado, bool oferecerUniaoCompleta, QWidget* pai = nullptr);

  // How the user left it; Fechar until a button says otherwise.
  AposResultado Escolha() const { return escolha_; }

 private:
  // The report's text, as copied and saved.
  QString TextoDoRelatorio() const;

  void AbrirPasta();
  void Copiar();
  void Salvar();
  void Sair(AposResultado escolha);

  Pedido pedido_;
  Resultado resultado_;
  AposResultado escolha_ = AposResultado::Fechar;
};

}  // namespace fentravo::janela
