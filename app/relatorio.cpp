#include "app/relatorio.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/avisos.h"
#include "common/saida.h"
#include "common/texto.h"

namespace fentravo {

namespace {

// Characters of a UTF-8 text, for aligning columns that hold accents.
std::size_t Largura(std::string_view texto) {
  std::size_t n = 0;
  for (const char c : texto) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string Preencher(std::string_view texto, std::size_t largura, bool aDireita) {
  const std::size_t falta = largura > Largura(texto) ? largura - Largura(texto) : 0;
  return aDireita ? std::string(falta, ' ') + std::string(texto) : std::string(texto) + std::string(falta, ' ');
}

// The numbers' columns, then the reason.
using Celulas = std::array<std::string, std::size(kColunasRelatorio) + 1>;

// A record type is four characters; the "type" of a stray line can be anything, and is cut short.
std::string Abreviado(const std::string& tipo) {
  constexpr std::size_t kMaximo = 12;
  if (Largura(tipo) <= kMaximo) return tipo;
  std::string r;
  std::size_t caracteres = 0;
  for (const char c : tipo) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++caracteres > kMaximo - 1) break;
    r += c;
  }
  return r + "…";
}

Celulas CelulasDe(const LinhaRelatorio& l) {
  Celulas celulas;
  celulas[0] = Abreviado(l.tipo);
  const NumerosRelatorio numeros = NumerosDaLinha(l);
  for (std::size_t i = 0; i < numeros.size(); ++i) celulas[i + 1] = std::to_string(numeros[i]);
  celulas.back() = l.motivo;
  return celulas;
}

std::string Json(std::string_view texto) {
  std::string r = "\"";
  for (const char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (b < 0x20) {
          static const char kHex[] = "0123456789abcdef";
          r += "\\u00";
          r += kHex[b >> 4];
          r += kHex[b & 15];
        } else {
          r += c;
        }
    }
  }
  return r + "\"";
}

const char* NomeDesfecho(Desfecho d) {
  switch (d) {
    case Desfecho::Gerado: return "gerado";
    case Desfecho::Recusado: return "recusado";
    case Desfecho::Falhou: return "falhou";
    case Desfecho::Cancelado: return "cancelado";
  }
  return "";
}

const char* NomeTipoErro(TipoErro t) {
  switch (t) {
    case TipoErro::CaminhoVazio: return "caminho_vazio";
    case TipoErro::AssinaturaErrada: return "assinatura_errada";
    case TipoErro::ArquivoVazio: return "arquivo_vazio";
    case TipoErro::ArquivoIlegivel: return "arquivo_ilegivel";
    case TipoErro::ArquivoInvalido: return "arquivo_invalido";
    case TipoErro::SaidaIgualEntrada: return "saida_igual_entrada";
    case TipoErro::ArquivosIguais: return "arquivos_iguais";
    case TipoErro::EmpresasDiferentes: return "empresas_diferentes";
    case TipoErro::PeriodosDiferentes: return "periodos_diferentes";
    case TipoErro::PeriodoIncompleto: return "periodo_incompleto";
    case TipoErro::ArquivosTrocados: return "arquivos_trocados";
    case TipoErro::LinhaInvalida: return "linha_invalida";
    case TipoErro::Gravacao: return "gravacao";
    case TipoErro::Memoria: return "memoria";
    case TipoErro::Cancelado: return "cancelado";
    case TipoErro::Inesperado: return "inesperado";
  }
  return "";
}

// The report's table alone: one row per record type, a row of totals, columns aligned, the reasons
// last; then what the columns count.
std::string TabelaRelatorio(const Relatorio& relatorio) {
  std::vector<Celulas> linhas;
  Celulas cabecalho;
  for (std::size_t i = 0; i + 1 < cabecalho.size(); ++i) cabecalho[i] = kColunasRelatorio[i];
  cabecalho.back() = kColunaMotivo;
  linhas.push_back(cabecalho);
  LinhaRelatorio total;
  total.tipo = "Total";
  for (const LinhaRelatorio& l : relatorio.registros) {
    linhas.push_back(CelulasDe(l));
    total.a += l.a;
    total.b += l.b;
    total.deA += l.deA;
    total.deB += l.deB;
    total.repetidos += l.repetidos;
    total.naoUnidos += l.naoUnidos;
    total.recontados += l.recontados;
    total.gerados += l.gerados;
  }
  linhas.push_back(CelulasDe(total));

  std::array<std::size_t, std::tuple_size_v<Celulas>> larguras{};
  for (const Celulas& l : linhas)
    for (std::size_t i = 0; i < l.size(); ++i) larguras[i] = std::max(larguras[i], Largura(l[i]));
  const bool comMotivo = std::any_of(relatorio.registros.begin(), relatorio.registros.end(),
                                     [](const LinhaRelatorio& l) { return !l.motivo.empty(); });
  std::string texto;
  for (const Celulas& l : linhas) {
    std::string linha;
    for (std::size_t i = 0; i + 1 < l.size(); ++i) {
      if (i > 0) linha += "  ";
      linha += Preencher(l[i], larguras[i], i > 0);
    }
    if (comMotivo && !l.back().empty()) linha += "  " + l.back();
    texto += linha + "\n";
  }
  texto += "\n";
  for (const char* legenda : kLegendaRelatorio) texto += std::string(legenda) + "\n";
  return texto;
}

}  // namespace

std::string TextoDasMensagens(const Resultado& resultado) {
  std::string texto;
  for (const Mensagem& m : resultado.mensagens) {
    if (!texto.empty()) texto += "\n";
    texto += TextoDosParagrafos(m.paragrafos);
  }
  return texto;
}

NumerosRelatorio NumerosDaLinha(const LinhaRelatorio& l) {
  return {static_cast<std::int64_t>(l.a),          static_cast<std::int64_t>(l.b),
          static_cast<std::int64_t>(l.deA),        static_cast<std::int64_t>(l.deB),
          static_cast<std::int64_t>(l.repetidos),  l.naoUnidos,
          static_cast<std::int64_t>(l.recontados), static_cast<std::int64_t>(l.gerados)};
}

std::string ResumoDoArquivo(const Relatorio& relatorio) {
  return "Documentos: " + std::to_string(relatorio.documentosA) + " do Dovrela, " + std::to_string(relatorio.documentosB) +
         " do Morlanis. Linhas do arquivo unificado: " + std::to_string(relatorio.linhas) + ".";
}

std::string TextoRelatorio(const Pedido& pedido, const Resultado& resultado) {
  const Relatorio& r = resultado.relatorio;
  std::string texto = TextoDasMensagens(resultado) + "\n\n";
  if (resultado.desfecho == Desfecho::Gerado) {
    texto += "Arquivo unificado: " + pedido.saida + " (" + std::to_string(r.linhas) + " linhas)\n";
    texto += "Arquivo do Dovrela: " + pedido.arquivoA + "\n";
    texto += "Arquivo do Morlanis: " + pedido.arquivoB + "\n";
    texto += "Documentos: " + std::to_string(r.documentosA) + " do Dovrela, " + std::to_string(r.documentosB) +
             " do Morlanis\n";
  }
  if (!resultado.avisos.empty()) {
    texto += "\nAvisos:\n";
    for (const std::string& aviso : resultado.avisos) texto += "- " + aviso + "\n";
  }
  if (resultado.forcado) {
    texto += "\nUnião forçada, apesar de:\n";
    for (const ErroUniao& achado : resultado.achados) texto += "- " + achado.mensagem + "\n";
  }
  if (resultado.desfecho == Desfecho::Gerado && pedido.formato == Formato::Sped) {
    const sped::EstruturaDoArquivo& e = resultado.estrutura;
    texto += "\nEstrutura do arquivo unificado (leiaute do SPED): ";
    if (e.total == 0) {
      texto += "nenhum problema.\n";
    } else {
      texto += std::to_string(e.total) + (e.total == 1 ? " problema" : " problemas") + "\n";
      for (const sped::ProblemaEstrutura& p : e.problemas) texto += "- " + TextoDoProblema(p) + "\n";
      if (e.total > e.problemas.size()) texto += "- e mais " + std::to_string(e.total - e.problemas.size()) + "\n";
    }
  }
  if (!r.registros.empty()) texto += "\n" + TabelaRelatorio(r);
  return texto;
}

std::string JsonResultado(const Pedido& pedido, const Resultado& resultado) {
  const Relatorio& r = resultado.relatorio;
  std::string j = "{";
  j += "\"desfecho\":" + Json(NomeDesfecho(resultado.desfecho));
  j += ",\"formato\":" + Json(pedido.formato == Formato::Sped       ? (pedido.completo ? "sped_completo" : "sped")
                              : pedido.formato == Formato::Sintegra ? (pedido.completo ? "sintegra_completo" : "sintegra")
                                                                    : "");
  j += ",\"mensagem\":" + Json(TextoDasMensagens(resultado));
  j += ",\"avisos\":[";
  for (std::size_t i = 0; i < resultado.avisos.size(); ++i) j += (i ? "," : "") + Json(resultado.avisos[i]);
  j += "]";
  j += ",\"arquivo_a\":" + Json(pedido.arquivoA) + ",\"arquivo_b\":" + Json(pedido.arquivoB);
  j += ",\"saida\":" + Json(pedido.saida);
  j += std::string(",\"forcado\":") + (resultado.forcado ? "true" : "false");
  // The findings about the pair: those the refusal lists, or those a forced merge went past.
  j += ",\"achados\":[";
  for (std::size_t i = 0; i < resultado.achados.size(); ++i)
    j += (i ? ",{\"tipo\":" : "{\"tipo\":") + Json(NomeTipoErro(resultado.achados[i].tipo)) +
         ",\"mensagem\":" + Json(resultado.achados[i].mensagem) + "}";
  j += "]";
  if (resultado.desfecho == Desfecho::Gerado) {
    j += ",\"estrutura\":[";
    for (std::size_t i = 0; i < resultado.estrutura.problemas.size(); ++i) {
      const sped::ProblemaEstrutura& p = resultado.estrutura.problemas[i];
      j += i ? ",{" : "{";
      j += "\"regra\":" + Json(p.regra) + ",\"registro\":" + Json(p.registro) +
           ",\"linha\":" + std::to_string(p.linha) + ",\"mensagem\":" + Json(p.mensagem) + "}";
    }
    j += "]";
    j += ",\"estrutura_total\":" + std::to_string(resultado.estrutura.total);
    j += ",\"recusa_do_validador\":" +
         (resultado.recusaDoValidador.empty() ? std::string("null") : Json(resultado.recusaDoValidador));
    j += ",\"linhas\":" + std::to_string(r.linhas);
    j += ",\"documentos\":{\"a\":" + std::to_string(r.documentosA) + ",\"b\":" + std::to_string(r.documentosB) + "}";
    j += ",\"sem_tipo\":{\"a\":" + std::to_string(r.semTipoA) + ",\"b\":" + std::to_string(r.semTipoB) + "}";
    j += ",\"registros\":[";
    for (std::size_t i = 0; i < r.registros.size(); ++i) {
      const LinhaRelatorio& l = r.registros[i];
      j += i ? ",{" : "{";
      j += "\"tipo\":" + Json(l.tipo);
      j += ",\"a\":" + std::to_string(l.a) + ",\"b\":" + std::to_string(l.b);
      j += ",\"de_a\":" + std::to_string(l.deA) + ",\"de_b\":" + std::to_string(l.deB);
      j += ",\"repetidos\":" + std::to_string(l.repetidos) + ",\"nao_unidos\":" + std::to_string(l.naoUnidos);
      j += ",\"recontados\":" + std::to_string(l.recontados) + ",\"gerados\":" + std::to_string(l.gerados);
      if (!l.motivo.empty()) j += ",\"motivo\":" + Json(l.motivo);
      j += "}";
    }
    j += "]";
  }
  j += ",\"erro\":";
  if (!resultado.erro || resultado.desfecho == Desfecho::Gerado) {
    j += "null";
  } else {
    const ErroUniao& e = *resultado.erro;
    j += "{\"tipo\":" + Json(NomeTipoErro(e.tipo));
    j += ",\"arquivo\":";
    j += e.arquivo ? Json(*e.arquivo == Origem::Dovrela ? "a" : "b") : std::string("null");
    j += ",\"caminho\":" + Json(e.caminho);
    j += ",\"linha\":" + std::to_string(e.linha);
    j += ",\"registro\":" + Json(e.registro);
    j += ",\"mensagem\":" + Json(e.mensagem);
    j += std::string(",\"pode_forcar\":") + (e.podeForcar ? "true" : "false") + "}";
  }
  return j + "}";
}

std::string CaminhoRelatorio(const std::string& saida) {
  const std::filesystem::path caminho = CaminhoDeUtf8(saida);
  std::filesystem::path relatorio = caminho.parent_path() / caminho.stem();
  relatorio += CaminhoDeUtf8("_relatorio.txt");
  return Utf8DeCaminho(relatorio);
}

std::string RelatorioSalvoEm(const std::string& caminho) { return "Relatório salvo em " + caminho + "."; }

void GravarRelatorio(const std::string& caminho, const std::string& texto) {
  ArquivoAtomico arquivo(CaminhoDeUtf8(caminho));
  std::size_t inicio = 0;
  bool primeira = true;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::string linha = texto.substr(inicio, fim - inicio);
    arquivo.Escrever(primeira ? "\xEF\xBB\xBF" + linha : linha);
    primeira = false;
    inicio = fim + 1;
  }
  arquivo.Confirmar();
}

}  // namespace fentravo
