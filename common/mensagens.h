#pragma once
// Texts the user sees at the end of a run, worded once.

namespace fentravo {

inline constexpr const char* kMensagemSucesso = "Arquivo gerado com sucesso.";
inline constexpr const char* kAvisoH005 =
    "Atenção: Verifique o campo \"Valor total do estoque\" do Registro H005, pode ser necessário fazer ajuste.";

}  // namespace fentravo
