#pragma once
// The main window's form, described once: every control with its kind, box and caption, the help
// panel's rows, and the tab order (the order below, among the controls that take the focus). Both
// windows build from it and their tests read it. Boxes are in pixels at 96 DPI, relative to the
// window's client area, or to the help panel for the panel's controls. Texts are UTF-8.

#include <string_view>

namespace fentravo::formulario {

enum class Tipo { Imagem, Rotulo, Regua, Opcao, CaixaTexto, Botao, Marcacao, Painel };

enum class Figura { Nenhuma, Ajuda, Morlanis, Seta };

struct Caixa {
  int esquerda, topo, largura, altura;
};

struct Controle {
  const char* nome;  // as in the window's design: btnOk, edtArquivo1, Label7...
  Tipo tipo;
  Caixa caixa;
  const char* texto = "";
  bool negrito = false;
  bool quebra = false;     // a label that wraps its text
  bool abreAjuda = false;  // a click opens the help panel
  bool padrao = false;     // the button Enter presses where the focus is on no other button
  Figura figura = Figura::Nenhuma;
  const char* nomeAcessivel = "";  // what a screen reader says, where the caption does not say it
  const char* dica = "";           // the tooltip, where the caption needs more words
};

inline constexpr int kLargura = 415;
inline constexpr int kAltura = 276;
inline constexpr int kAlturaComAjuda = 404;

// The form proper, the help panel last (it covers the rest while it is open).
inline constexpr Controle kFormulario[] = {
    {.nome = "imgAjuda",
     .tipo = Tipo::Imagem,
     .caixa = {10, 12, 34, 43},
     .abreAjuda = true,
     .figura = Figura::Ajuda,
     .nomeAcessivel = "Requisitos para funcionamento"},
    {.nome = "Label2",
     .tipo = Tipo::Rotulo,
     .caixa = {46, 17, 335, 39},
     .texto = "A finalidade deste programa é fazer a união de arquivos do Sintegra e SPED Fiscal, gerados "
              "exclusivamente pelos softwares Dovrela e Morlanis da Tarvino Software.",
     .quebra = true,
     .abreAjuda = true},
    {.nome = "Panel4", .tipo = Tipo::Regua, .caixa = {6, 67, 395, 2}},
    {.nome = "Label4", .tipo = Tipo::Rotulo, .caixa = {16, 81, 79, 13}, .texto = "Fentravo:", .negrito = true},
    {.nome = "rbSintegra", .tipo = Tipo::Opcao, .caixa = {108, 79, 68, 17}, .texto = "Sintegra"},
    {.nome = "rbSped", .tipo = Tipo::Opcao, .caixa = {182, 79, 86, 17}, .texto = "SPED Fiscal"},
    {.nome = "Label1", .tipo = Tipo::Rotulo, .caixa = {112, 116, 201, 13}, .texto = "Arquivo gerado no Dovrela:"},
    {.nome = "edtArquivo1", .tipo = Tipo::CaixaTexto, .caixa = {112, 132, 256, 21}, .nomeAcessivel = "Arquivo gerado no Dovrela"},
    {.nome = "btnSelecionar1",
     .tipo = Tipo::Botao,
     .caixa = {373, 130, 26, 25},
     .texto = "...",
     .nomeAcessivel = "Selecionar o arquivo gerado no Dovrela"},
    {.nome = "imgMorlanis",
     .tipo = Tipo::Imagem,
     .caixa = {10, 130, 88, 61},
     .figura = Figura::Morlanis,
     .nomeAcessivel = "Dois arquivos unidos em um"},
    {.nome = "Label3", .tipo = Tipo::Rotulo, .caixa = {112, 161, 148, 13}, .texto = "Arquivo gerado no Morlanis:"},
    {.nome = "edtArquivo2", .tipo = Tipo::CaixaTexto, .caixa = {112, 175, 256, 21}, .nomeAcessivel = "Arquivo gerado no Morlanis"},
    {.nome = "btnSelecionar2",
     .tipo = Tipo::Botao,
     .caixa = {373, 173, 26, 25},
     .texto = "...",
     .nomeAcessivel = "Selecionar o arquivo gerado no Morlanis"},
    // The complete merge is a choice of either format; OK sits below it.
    {.nome = "chkCompleto",
     .tipo = Tipo::Marcacao,
     .caixa = {112, 200, 256, 17},
     .texto = "União completa (todos os registros)",
     .dica = "Leva ao arquivo unificado todos os registros dos dois arquivos, na ordem do leiaute. Marque-a quando "
             "o validador recusar o arquivo da união padrão por faltarem nele registros que os arquivos têm."},
    {.nome = "btnOk", .tipo = Tipo::Botao, .caixa = {169, 222, 75, 25}, .texto = "&OK", .padrao = true},
    // As designed; opened, it covers the whole window (0, 0, kLargura, kAlturaComAjuda).
    {.nome = "pnlAjuda", .tipo = Tipo::Painel, .caixa = {0, 243, 396, 310}},
};

// The help panel: its heading, a row per requirement (an arrow and its text), and its OK.
inline constexpr Controle kAjuda[] = {
    {.nome = "Label6", .tipo = Tipo::Rotulo, .caixa = {118, 14, 176, 13}, .texto = "Requisitos para funcionamento", .negrito = true},
    {.nome = "Image1", .tipo = Tipo::Imagem, .caixa = {9, 48, 18, 19}, .figura = Figura::Seta},
    {.nome = "Label7",
     .tipo = Tipo::Rotulo,
     .caixa = {34, 38, 352, 39},
     .texto = "Ao converter a base de dados do Dovrela manter o código dos produtos (Tabela Estoque). Essa opção "
              "está disponível no conversor de dados.",
     .quebra = true},
    {.nome = "Image2", .tipo = Tipo::Imagem, .caixa = {9, 97, 18, 19}, .figura = Figura::Seta},
    {.nome = "Label8",
     .tipo = Tipo::Rotulo,
     .caixa = {34, 86, 352, 39},
     .texto = "Gerar o arquivo (Sintegra ou SPED Fiscal), no Dovrela e no Morlanis com o período completo (primeiro "
              "até último dia do mês). Selecionar as mesmas opções para geração dos dois arquivos.",
     .quebra = true},
    {.nome = "Image3", .tipo = Tipo::Imagem, .caixa = {9, 141, 18, 19}, .figura = Figura::Seta},
    {.nome = "Label9",
     .tipo = Tipo::Rotulo,
     .caixa = {34, 136, 352, 26},
     .texto = "Validar os arquivos individualmente antes de fazer a junção dos mesmos. Evitará desta forma, erros "
              "no arquivo unificado.",
     .quebra = true},
    {.nome = "Image4", .tipo = Tipo::Imagem, .caixa = {9, 184, 18, 19}, .figura = Figura::Seta},
    {.nome = "Label10",
     .tipo = Tipo::Rotulo,
     .caixa = {34, 173, 355, 39},
     .texto = "Após gerar o arquivo unificado, conferir se o arquivo está sendo validado e aceito. Utilizar o "
              "programa de validação de dados específico a finalidade do arquivo - Sintegra ou SPED Fiscal.",
     .quebra = true},
    {.nome = "Image5", .tipo = Tipo::Imagem, .caixa = {9, 237, 18, 19}, .figura = Figura::Seta},
    {.nome = "Label11",
     .tipo = Tipo::Rotulo,
     .caixa = {34, 221, 349, 52},
     .texto = "Esse Unificador de Arquivos é para uso exclusivo aos revendedores dos softwares da Tarvino. Com "
              "finalidade restrita em Fentravo no mês que ocorreu a conversão de dados do Dovrela para o Morlanis, "
              "onde os dados se encontram divididos nos dois softwares.",
     .quebra = true},
    {.nome = "Image6", .tipo = Tipo::Imagem, .caixa = {9, 293, 18, 19}, .figura = Figura::Seta},
    {.nome = "Label12",
     .tipo = Tipo::Rotulo,
     .caixa = {34, 282, 352, 52},
     .texto = "União completa: leva todos os registros dos dois arquivos ao arquivo unificado. Marque-a se o "
              "validador recusar o arquivo da união padrão por faltarem registros que os arquivos têm.",
     .quebra = true},
    {.nome = "btnOK_Ajuda", .tipo = Tipo::Botao, .caixa = {169, 343, 75, 25}, .texto = "OK", .padrao = true},
};

// Whether a control of the kind takes the keyboard focus (and so has a place in the tab order).
constexpr bool RecebeFoco(Tipo tipo) {
  return tipo == Tipo::Opcao || tipo == Tipo::CaixaTexto || tipo == Tipo::Botao || tipo == Tipo::Marcacao;
}

// A control of the form or of the help panel by its name; nullptr when there is none.
constexpr const Controle* Buscar(std::string_view nome) {
  for (const Controle& c : kFormulario)
    if (nome == c.nome) return &c;
  for (const Controle& c : kAjuda)
    if (nome == c.nome) return &c;
  return nullptr;
}

}  // namespace fentravo::formulario

namespace fentravo::formulario {

// The file dialogs' titles: which file to pick, or what is saved.
inline constexpr const char* kTituloArquivoA = "Selecione o arquivo gerado no Dovrela";
inline constexpr const char* kTituloArquivoB = "Selecione o arquivo gerado no Morlanis";
inline constexpr const char* kTituloSalvar = "Salvar o arquivo unificado";

// The answers to the question before a forced merge, in the order shown; the last is the default.
inline constexpr const char* kRespostaSim = "&Sim";
inline constexpr const char* kRespostaTrocar = "&Trocar os arquivos e unir";
inline constexpr const char* kRespostaNao = "&Não";

// The result window's captions, the same in both windows.
inline constexpr const char* kResultadoArquivo = "Arquivo unificado:";
inline constexpr const char* kResultadoAbrirPasta = "Abrir &pasta";
inline constexpr const char* kResultadoAvisos = "Avisos:";
inline constexpr const char* kResultadoNenhumAviso = "Nenhum aviso.";
inline constexpr const char* kResultadoCopiar = "&Copiar relatório";
inline constexpr const char* kResultadoSalvar = "&Salvar relatório";
inline constexpr const char* kResultadoUnirCompleta = "Unir de novo com a &união completa";
inline constexpr const char* kResultadoNovaUniao = "&Nova união";
inline constexpr const char* kResultadoFechar = "&Fechar";

}  // namespace fentravo::formulario
