#pragma once
// One merge as one call: a request in, a result out. Every front end (the windows and fentravo-cli)
// fills a Pedido, runs Unir and presents the Resultado; none of them holds merge logic, and the call
// never talks to a window. Progress goes through one callback, which can also stop the run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/andamento.h"
#include "common/erro.h"
#include "common/relatorio.h"
#include "sped/verificacao_estrutura.h"

namespace fentravo {

enum class Formato { Nenhum, Sintegra, Sped };

struct Pedido {
  Formato formato = Formato::Nenhum;
  std::string arquivoA;  // the Dovrela file, UTF-8 path
  std::string arquivoB;  // the Morlanis file
  std::string saida;     // the unified file
  // Merge even when the pair looks wrong (the same contents, other company, other month). Never
  // lets the output replace an input.
  bool forcar = false;
  // The complete merge, every record of both files (either format).
  bool completo = false;
};

enum class Desfecho {
  Gerado,     // the unified file is written
  Recusado,   // the request or the pair was refused before anything was written
  Falhou,     // an input could not be read or merged, or the output not written
  Cancelado,  // stopped through the progress callback
};

// How a window shows a message: an information box, or an error box.
enum class TipoMensagem { Informacao, Erro };

// The path box a message is about: the window moves the focus to its picker after showing it.
enum class Campo { Nenhum, ArquivoA, ArquivoB };

struct Mensagem {
  std::string texto;  // UTF-8; "\r\r" separates paragraphs
  TipoMensagem tipo = TipoMensagem::Informacao;
  Campo foco = Campo::Nenhum;
};

// What stopped a run, apart for a program to read (the message says it all for a person).
struct ErroUniao {
  TipoErro tipo = TipoErro::LinhaInvalida;
  std::optional<Origem> arquivo;  // the input concerned, when one is
  std::string caminho;            // the file concerned (an input or the output), UTF-8
  std::size_t linha = 0;          // 1-based; 0 when the error is not about one line
  std::string registro;           // the record type of that line, UTF-8
  std::string mensagem;           // the whole sentence the user reads
  // A finding about the pair that the user may override (Pedido::forcar).
  bool podeForcar = false;
};

struct Resultado {
  Desfecho desfecho = Desfecho::Recusado;
  // What the window shows, in order. Empty when there is nothing to say (no format chosen).
  std::vector<Mensagem> mensagens;
  // Findings of a written merge that deserve a look, one sentence each.
  std::vector<std::string> avisos;
  Relatorio relatorio;
  std::optional<ErroUniao> erro;
  // The name a save dialog proposes for the chosen format.
  std::string nomeProposto;
  // SPED: the unified file checked against the layout as it was written (no problems when it
  // breaks no rule); nothing for SINTEGRA.
  sped::EstruturaDoArquivo estrutura;
  // The default SPED merge's file breaks rules that the complete merge keeps: why the validator
  // will refuse it, in one sentence; empty otherwise.
  std::string recusaDoValidador;
  // Every finding about the pair: those a refusal lists, or those a forced merge went past.
  std::vector<ErroUniao> achados;
  bool forcado = false;  // written with forcar over at least one finding
};

inline constexpr const char* kNomeSped = "Sped_Unificado.txt";
inline constexpr const char* kNomeSintegra = "Sintegra_Unificado.txt";
inline constexpr const char* kTextoProgresso = "Por favor, aguarde, unindo os arquivos selecionados...";
inline constexpr const char* kPerguntaForcar = "Deseja unir mesmo assim?";

// The checks a window makes before it asks for the output path: both paths given, a format chosen,
// both files beginning like that format. Reads only the first bytes of each file. Gerado means
// "go on"; Recusado carries the messages to show.
Resultado ConferirEntradas(const Pedido& pedido);

// The whole run: the checks above, the output check, the pair checks (all of them, refused unless
// forcar), loading, merging, the atomic save and, for SPED, the structural check of the lines as
// they are written. Whatever stops it, the output path is left as it was.
Resultado Unir(const Pedido& pedido, const Acompanhar& acompanhar = {});

}  // namespace fentravo
