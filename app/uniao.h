#pragma once
// One merge as one call: a request in, a result out. Every front end (the windows through their
// session, and fentravo-cli) fills a Pedido, runs Unir and presents the Resultado; none of them holds
// merge logic, and the call never talks to a window. Progress goes through one callback, which can
// also stop the run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/andamento.h"
#include "common/erro.h"
#include "common/relatorio.h"
#include "sped/leiaute/verificacao_estrutura.h"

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

// One thing the run has to say, in paragraphs (UTF-8). A refusal or a failure says which problem
// it reports and, when it is about one input, which; the success message reports none.
struct Mensagem {
  std::vector<std::string> paragrafos;
  std::optional<TipoErro> problema;
  std::optional<Origem> arquivo;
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
  // What the run says, in order. Empty when there is nothing to say (no format chosen).
  std::vector<Mensagem> mensagens;
  // Findings of a written merge that deserve a look, one sentence each.
  std::vector<std::string> avisos;
  Relatorio relatorio;
  // The first problem, when the file was not written.
  std::optional<ErroUniao> erro;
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

// The unified file's name when none is given: "Sped_Unificado.txt" or "Sintegra_Unificado.txt".
const char* NomeUnificado(Formato formato);

// The paragraphs of a message as one text, a blank line between them.
std::string TextoDosParagrafos(const std::vector<std::string>& paragrafos);

// The checks made before the output is asked for: both paths given, a format chosen, both files
// beginning like that format. Reads only the first bytes of each file. The refusal, with the
// messages to show, or nothing when the request may go on.
std::optional<Resultado> ConferirEntradas(const Pedido& pedido);

// The whole run: the checks above, the output check, the pair checks (all of them, refused unless
// forcar), loading, merging, the atomic save and, for SPED, the structural check of the lines as
// they are written. Whatever stops it, the output path is left as it was; nothing is thrown (a
// fault of the program is a failure with its message).
Resultado Unir(const Pedido& pedido, const Acompanhar& acompanhar = {});

// The failure that a fault of the program becomes; motivo is what the fault said, if anything.
Resultado FalhaInesperada(const std::string& motivo);

}  // namespace fentravo
