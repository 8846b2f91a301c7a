/*
 * Turns a merge's Relatorio into the warning sentences shown to the user, and words the
 * validator's refusal and the structure warning from a sped::EstruturaDoArquivo. Avisos first
 * walks the per-record lines of the report (records left out, lines without a real type, truncated
 * lines). It then walks the Achados and appends one sentence per finding in a fixed order, so the
 * order of the if-blocks is the order the user reads them. Findings with many cases show a count,
 * a few examples and "e mais N" for the rest. RecusaDoValidador and AvisoDaEstrutura read the same
 * structural problems for different ends, and TextoDoProblema formats one problem for both the
 * warning and the report.
 */
#include "app/avisos.h"

#include <algorithm>

#include "common/erro.h"
#include "common/mensagens.h"

namespace fentravo {

namespace {

// Joins with ", " and no final "e": {"C170", "C190"} gives "C170, C190", and an empty vector gives
// an empty string.
std::string Lista(const std::vector<std::string>& itens) {
  std::string texto;
  for (std::size_t i = 0; i < itens.size(); ++i) texto += (i == 0 ? "" : ", ") + itens[i];
  return texto;
}

// Reorders AAAAMMDD into DD/MM/AAAA by fixed offsets, so it expects eight characters: "20240315"
// gives "15/03/2024".
std::string Data(const std::string& aaaammdd) {
  return aaaammdd.substr(6, 2) + "/" + aaaammdd.substr(4, 2) + "/" + aaaammdd.substr(0, 4);
}

// A date as the records write it, DDMMAAAA, for a person.
std::string DataDoRegistro(const std::string& ddmmaaaa) {
  // Anything that is not eight characters long is shown quoted as it stands rather than cut into a
  // wrong date; "15032024" becomes "15/03/2024".
  if (ddmmaaaa.size() != 8) return Citar(ddmmaaaa);
  return ddmmaaaa.substr(0, 2) + "/" + ddmmaaaa.substr(2, 2) + "/" + ddmmaaaa.substr(4, 4);
}

// Record types are letters and digits ("C170", "60M"); anything else is a line the file should not have.
bool PareceTipo(const std::string& tipo) {
  // At most four characters, each a digit or an uppercase ASCII letter; lowercase letters, spaces
  // and the empty string all fail.
  if (tipo.empty() || tipo.size() > 4) return false;
  for (const char c : tipo)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// Singular only for exactly one: 1 gives "1 linha", while 0 and 2 give "0 linhas" and "2 linhas".
std::string Linhas(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " linha" : " linhas"); }

// "3 (Dovrela, linha 12, C177: ...; ...; e mais 1)": how many, and the first few where they are.
std::string Ocorrencias(const Achados::Ocorrencias& o) {
  std::string texto = std::to_string(o.quantidade) + " (";
  for (std::size_t i = 0; i < o.exemplos.size(); ++i) {
    const Achados::Exemplo& e = o.exemplos[i];
    texto += (i == 0 ? "" : "; ") + std::string(NomeProduto(e.arquivo)) + ", linha " + std::to_string(e.linha) + ", " +
             e.registro + ": " + e.detalhe;
  }
  // The examples are a sample of the total: with quantidade 5 and two examples the text ends "; e
  // mais 3)".
  if (o.quantidade > o.exemplos.size()) texto += "; e mais " + std::to_string(o.quantidade - o.exemplos.size());
  return texto + ")";
}

}  // namespace

std::vector<std::string> Avisos(Formato formato, const Relatorio& r) {
  std::vector<std::string> avisos;
  const Achados& achados = r.achados;

  std::vector<std::string> naoLevados, cortados;
  std::uint64_t estranhosA = 0, estranhosB = 0;  // lines whose "type" is no record type at all
  for (const LinhaRelatorio& l : r.registros) {
    // A type counts as left out when some of its lines could not be merged and nothing of it
    // reached the output: no line taken from A, none from B and none generated.
    if (l.naoUnidos > 0 && l.deA + l.deB + l.gerados == 0) {
      // Types that read as record types are named one by one; the rest are only counted per input,
      // in a single sentence of their own.
      if (PareceTipo(l.tipo)) {
        naoLevados.push_back(l.tipo + " (" + std::to_string(l.a) + " no Dovrela, " + std::to_string(l.b) + " no Morlanis)");
      } else {
        estranhosA += l.a;
        estranhosB += l.b;
      }
    }
    // Independent of the left-out test, so one type can appear in both lists.
    if (l.cortados > 0) cortados.push_back(l.tipo + " (" + Linhas(l.cortados) + ")");
  }
  if (!naoLevados.empty())
    avisos.push_back("Registros que não foram levados ao arquivo unificado: " + Lista(naoLevados) +
                     ". Confira se fazem falta a ele.");
  if (estranhosA + estranhosB > 0)
    avisos.push_back("Linhas com um tipo de registro que não existe, não levadas ao arquivo unificado: " +
                     std::to_string(estranhosA) + " no Dovrela, " + std::to_string(estranhosB) +
                     " no Morlanis (o que vem depois do fim de um arquivo, como uma assinatura, é assim).");
  if (r.semTipoA + r.semTipoB > 0)
    avisos.push_back("Linhas sem tipo de registro, ignoradas: " + std::to_string(r.semTipoA) + " no Dovrela, " +
                     std::to_string(r.semTipoB) + " no Morlanis.");

  // The wording of the cut depends on the format: SINTEGRA lines lose what passes column 126, SPED
  // lines lose the fields beyond the declared layout.
  if (!cortados.empty())
    avisos.push_back(std::string("Linhas do Dovrela gravadas sem ") +
                     (formato == Formato::Sintegra ? "o que passa da coluna 126" : "os campos além do leiaute declarado") +
                     ": " + Lista(cortados) + ".");

  if (!achados.codigosIguais.empty()) {
    std::vector<std::string> pares;
    constexpr std::size_t kExemplos = 5;
    // Only the first five pairs are quoted: seven pairs give five pairs plus "e mais 2".
    for (std::size_t i = 0; i < achados.codigosIguais.size() && i < kExemplos; ++i) {
      const auto& par = achados.codigosIguais[i];
      pares.push_back("\"" + Citar(par.primeiro) + "\" e \"" + Citar(par.segundo) + "\" (" + Citar(par.preenchido) + ")");
    }
    if (achados.codigosIguais.size() > kExemplos)
      pares.push_back("e mais " + std::to_string(achados.codigosIguais.size() - kExemplos));
    avisos.push_back(
        "Códigos de item do Dovrela que ficariam iguais com oito caracteres, mantidos como estavam "
        "para que continuem dois itens: " +
        Lista(pares) + ".");
  }

  if (!achados.conflitos.empty()) {
    std::vector<std::string> tipos;
    for (const Achados::Conflito& c : achados.conflitos) {
      std::vector<std::string> chaves;
      for (const std::string& chave : c.chaves) chaves.push_back("\"" + chave + "\"");
      // The keys listed for each type are a sample of c.quantidade: 4 conflicts with 2 keys listed
      // add "e mais 2".
      if (c.quantidade > c.chaves.size()) chaves.push_back("e mais " + std::to_string(c.quantidade - c.chaves.size()));
      tipos.push_back(c.tipo + " (" + std::to_string(c.quantidade) + ": " + Lista(chaves) + ")");
    }
    avisos.push_back("Registros do Morlanis com a chave de um do Dovrela e conteúdo diferente, mantido o do Dovrela: " +
                     Lista(tipos) + ". Confira se são o mesmo registro.");
  }
  // One sentence per merged group rather than one joined list, so each group reads as its own item
  // to review.
  for (const Achados::GrupoUnido& g : achados.gruposUnidos) {
    // A one-day group prints a single date: dtIni == dtFin == "01032024" gives "de 01/03/2024";
    // otherwise it gives "de 01/03/2024 a 31/03/2024".
    const std::string periodo = "de " + DataDoRegistro(g.dtIni) +
                                (g.dtIni == g.dtFin ? "" : " a " + DataDoRegistro(g.dtFin));
    // The state in parentheses appears only when uf is not empty; somado picks "somado" over
    // "reunido".
    avisos.push_back("Revise: " + g.tipo + (g.uf.empty() ? "" : " (" + Citar(g.uf) + ")") + " " + periodo + ", " +
                     (g.somado ? "somado" : "reunido") + " dos dois arquivos.");
  }
  if (!achados.documentosReunidos.empty()) {
    std::vector<std::string> documentos;
    for (const Achados::DocumentoReunido& d : achados.documentosReunidos)
      documentos.push_back(d.registro + " \"" + d.documento + "\" (Dovrela, linha " + std::to_string(d.linhaA) +
                           "; Morlanis, linha " + std::to_string(d.linhaB) + "): ficou o do " + NomeProduto(d.mantido) +
                           " (" + d.motivo + ")");
    avisos.push_back("Documentos que estão nos dois arquivos, escritos uma vez: " + Lista(documentos) + ".");
  }
  // Divergent totals and obligations arrive already worded and are passed through unchanged, one
  // entry each.
  for (const std::string& total : achados.totaisDivergentes) avisos.push_back(total);
  for (const std::string& obrigacao : achados.obrigacoesDivergentes) avisos.push_back(obrigacao);
  if (!achados.periodoIrregular.empty()) avisos.push_back(achados.periodoIrregular);
  // Shown whenever versaoUnida is not empty, quoting it beside both inputs' declared versions.
  if (!achados.versaoUnida.empty())
    avisos.push_back("O arquivo unificado declara o leiaute " + Citar(achados.versaoUnida) +
                     ", o que o seu período pede (Dovrela " + Citar(achados.versaoA) + ", Morlanis " +
                     Citar(achados.versaoB) + "); os registros que esse leiaute estende no fim ganharam os campos, vazios.");
  // This finding and the four after it all go through Ocorrencias, so each reads as a count
  // followed by located examples.
  if (achados.camposForaDoLeiaute.quantidade > 0)
    avisos.push_back("Linhas com um número de campos diferente do leiaute declarado: " +
                     Ocorrencias(achados.camposForaDoLeiaute) + ". Corrija-as antes de validar o arquivo unificado.");
  if (achados.foraDaVersao.quantidade > 0)
    avisos.push_back("Registros que o leiaute declarado não tem: " + Ocorrencias(achados.foraDaVersao) +
                     ". O validador os recusa: retire-os do arquivo unificado ou gere de novo o arquivo de origem.");
  if (achados.semPai.quantidade > 0)
    avisos.push_back("Registros sem o registro pai antes deles, não levados ao arquivo unificado: " +
                     Ocorrencias(achados.semPai) + ". Confira o arquivo de origem.");
  if (achados.semCadastro.quantidade > 0)
    avisos.push_back("Códigos usados sem cadastro no bloco 0 de nenhum dos arquivos: " + Ocorrencias(achados.semCadastro) +
                     ". Cadastre-os antes de validar o arquivo unificado.");
  if (achados.chavesRepetidas.quantidade > 0)
    avisos.push_back("Registros com a mesma chave de outro do mesmo arquivo: " + Ocorrencias(achados.chavesRepetidas) +
                     ". Confira o arquivo de origem.");

  // Needs both versions to have been read; an input with no declared version never triggers this.
  if (!achados.versaoA.empty() && !achados.versaoB.empty() && achados.versaoA != achados.versaoB)
    avisos.push_back("Os arquivos declaram leiautes diferentes: Dovrela " + Citar(achados.versaoA) + ", Morlanis " +
                     Citar(achados.versaoB) + ".");

  // Documents of file A all later than file B's refuse the pair (conferencia.cpp); overlapping
  // ones that begin and end later only deserve a look.
  if (!achados.primeiraDataA.empty() && !achados.primeiraDataB.empty() && achados.primeiraDataA > achados.primeiraDataB &&
      achados.ultimaDataA > achados.ultimaDataB && achados.primeiraDataA <= achados.ultimaDataB)
    avisos.push_back("Os documentos do Dovrela são de datas posteriores aos do Morlanis (Dovrela de " +
                     Data(achados.primeiraDataA) + " a " + Data(achados.ultimaDataA) + ", Morlanis de " +
                     Data(achados.primeiraDataB) + " a " + Data(achados.ultimaDataB) +
                     "): confira se os arquivos não foram trocados.");

  // Counts lines of any length other than the 126 columns that the SINTEGRA truncation above also
  // uses, per input.
  if (achados.foraDaLarguraA + achados.foraDaLarguraB > 0)
    avisos.push_back("Linhas que não têm 126 colunas: " + std::to_string(achados.foraDaLarguraA) + " no Dovrela, " +
                     std::to_string(achados.foraDaLarguraB) + " no Morlanis. O validador pode recusá-las.");

  // Counts lines of B that were written more than once inside the C400 group.
  if (achados.copiasNoGrupoEcf > 0)
    avisos.push_back("O grupo do ECF (C400) tem " + Linhas(achados.copiasNoGrupoEcf) +
                     " do Morlanis escritas mais de uma vez, porque uma impressora aparece repetida: confira os "
                     "registros C400 dos dois arquivos.");

  // The same kAvisoH005 paragraph that MensagemDeSucesso adds, so both messages carry it when
  // totalDoEstoque is set.
  if (achados.totalDoEstoque) avisos.push_back(kAvisoH005);
  return avisos;
}

std::vector<std::string> MensagemDeSucesso(const Relatorio& relatorio) {
  // The success text comes first; the inventory warning is a separate paragraph, not appended to
  // the sentence.
  std::vector<std::string> paragrafos = {kMensagemSucesso};
  if (relatorio.achados.totalDoEstoque) paragrafos.push_back(kAvisoH005);
  return paragrafos;
}

namespace {

// "a, b e c".
std::string ListaComE(const std::vector<std::string>& itens) {
  std::string texto;
  for (std::size_t i = 0; i < itens.size(); ++i)
    texto += (i == 0 ? "" : i + 1 == itens.size() ? " e " : ", ") + itens[i];
  return texto;
}

bool NasEntradas(const Relatorio& relatorio, std::string_view tipo) {
  for (const LinhaRelatorio& l : relatorio.registros)
    if (l.tipo == tipo) return l.a + l.b > 0;
  return false;
}

}  // namespace

std::string RecusaDoValidador(const sped::EstruturaDoArquivo& estrutura, const Relatorio& relatorio) {
  std::vector<std::string> blocos, registros, indicadores;
  std::uint64_t foraDoLugar = 0;
  // Adds an item only once, keeping first-seen order, since many problems can name the same block
  // or record.
  const auto Juntar = [](std::vector<std::string>& lista, const std::string& item) {
    if (std::find(lista.begin(), lista.end(), item) == lista.end()) lista.push_back(item);
  };
  for (const sped::ProblemaEstrutura& p : estrutura.problemas) {
    // The specific messages are tested before the generic rule list at the end, so a missing block
    // or a movement indicator is not also counted as out of place.
    if (p.regra == "bloco" && p.mensagem == "bloco ausente") {
      // A missing block is named by the first character of its record type, "C" from "C001".
      Juntar(blocos, p.registro.substr(0, 1));
    } else if (p.regra == "obrigatorio" && p.mensagem == "registro obrigatório ausente") {
      // A mandatory record is a reason only when some input had it.
      if (NasEntradas(relatorio, p.registro)) Juntar(registros, p.registro);
    } else if (p.regra == "obrigatorio" && p.mensagem.starts_with("sem o registro ")) {
      // "sem o registro " is 15 characters, so the four characters after it are the child record
      // type that the parent lacks; that child counts only when an input had it.
      const std::string filho = p.mensagem.substr(15, 4);
      if (NasEntradas(relatorio, filho)) Juntar(registros, filho);
    } else if (p.regra == "bloco" && p.mensagem.starts_with("indicador de movimento")) {
      Juntar(indicadores, p.registro);
    } else if (p.regra == "hierarquia" || p.regra == "ordem" || p.regra == "bloco" || p.regra == "desconhecido") {
      // Problems of these rules are only counted, since the sentence does not name their lines;
      // problems of any other rule add nothing.
      ++foraDoLugar;
    }
  }
  std::vector<std::string> motivos;
  if (!blocos.empty())
    motivos.push_back(std::string(blocos.size() == 1 ? "o bloco " : "os blocos ") + ListaComE(blocos));
  if (!registros.empty())
    motivos.push_back(std::string(registros.size() == 1 ? "o registro obrigatório " : "os registros obrigatórios ") +
                      ListaComE(registros));
  std::string porque;
  // The verb is plural when blocks and records together exceed one: block C and record 0190 give
  // "faltam o bloco C e o registro obrigatório 0190".
  if (!motivos.empty()) porque = (registros.size() + blocos.size() > 1 ? "faltam " : "falta ") + ListaComE(motivos);
  // The clauses join with ", e " in a fixed order: missing items first, then lines out of place,
  // then movement indicators.
  if (foraDoLugar > 0)
    porque += (porque.empty() ? "" : ", e ") + std::to_string(foraDoLugar) +
              (foraDoLugar == 1 ? " linha está fora" : " linhas estão fora") + " da hierarquia ou da ordem do leiaute";
  if (!indicadores.empty())
    porque += (porque.empty() ? "" : ", e ") + std::string("o indicador de movimento de ") + ListaComE(indicadores) +
              " não confere com o que o bloco tem";
  // Empty when no problem fell into these classes, so the caller gets no refusal text.
  if (porque.empty()) return {};
  return "O validador do SPED vai recusar este arquivo: " + porque +
         ". A união completa leva todos os registros dos dois arquivos, na ordem do leiaute, e não tem esses "
         "problemas.";
}

std::optional<std::string> AvisoDaEstrutura(const sped::EstruturaDoArquivo& estrutura) {
  // No problems means no warning: std::nullopt rather than an empty sentence.
  if (estrutura.total == 0) return std::nullopt;
  std::string texto = "O arquivo unificado tem " + std::to_string(estrutura.total) +
                      (estrutura.total == 1 ? " problema" : " problemas") +
                      " de estrutura que o validador do SPED pode recusar (veja o relatório): ";
  constexpr std::size_t kExemplos = 3;
  for (std::size_t i = 0; i < estrutura.problemas.size() && i < kExemplos; ++i)
    texto += (i == 0 ? "" : "; ") + TextoDoProblema(estrutura.problemas[i]);
  // The remainder is counted from total, not from the problems listed: a total of 5 gives three
  // problems and then "e mais 2".
  if (estrutura.total > kExemplos) texto += "; e mais " + std::to_string(estrutura.total - kExemplos);
  return texto + ".";
}

std::vector<std::string> MensagemDeUniaoForcada(const std::vector<ErroUniao>& achados) {
  // The header paragraph comes first, then one "- " paragraph per overridden finding, in the order
  // given.
  std::vector<std::string> paragrafos = {"Os arquivos foram unidos mesmo assim (união forçada), apesar de:"};
  for (const ErroUniao& achado : achados) paragrafos.push_back("- " + achado.mensagem);
  return paragrafos;
}

std::string TextoDoProblema(const sped::ProblemaEstrutura& p) {
  std::string texto = p.linha == 0 ? std::string("no arquivo") : "linha " + std::to_string(p.linha);
  // The record part is left out when the problem names no record.
  if (!p.registro.empty()) texto += ", registro " + p.registro;
  return texto + " (" + p.regra + "): " + p.mensagem;
}

}  // namespace fentravo
