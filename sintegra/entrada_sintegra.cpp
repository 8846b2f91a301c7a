/*
 * Reads a SINTEGRA input once. Each line gets a kind, and consecutive lines of the same kind and
 * intactness are grouped into Trecho stretches. Meanwhile the types are tallied into Contagem and
 * findings are noted: lines without a type, lines off the record width, the dates of the first and
 * last documents, and the record 90 prefix. Classe picks the kind either by stage or by the layout
 * table's group, reusing the last lookup. RelatorioSintegra later builds the report from the tally
 * and these findings.
 */
#include "sintegra/entrada_sintegra.h"

#include "common/erro.h"
#include "sintegra/leiaute_sintegra.h"
#include "sintegra/mesclagem_sintegra.h"

namespace fentravo::sintegra {

namespace {

// The default merge's stages: one kind per type it writes apart, the 60 records it writes together
// as one, and the empty lines, which its first stage passes over.
std::uint8_t ClassePorEtapa(TipoRegistro tipo) {
  // Record 11 joins record 10's stage, and records 60A, 60D and 60I join 60M's, so that each pair
  // or set becomes one kind.
  switch (tipo) {
    case TipoRegistro::R11: return static_cast<std::uint8_t>(TipoRegistro::R10);
    case TipoRegistro::R60A:
    case TipoRegistro::R60D:
    case TipoRegistro::R60I: return static_cast<std::uint8_t>(TipoRegistro::R60M);
    case TipoRegistro::Outro:
    case TipoRegistro::R90: return kSemClasse;
    default: return static_cast<std::uint8_t>(tipo);
  }
}

}  // namespace

std::uint8_t Entrada::Classe(std::string_view linha) const {
  if (agrupamento_ == Agrupamento::PorEtapa) return ClassePorEtapa(ClassificarRegistro(linha));
  // Lines of one type come together: the type just seen is looked up once.
  const std::string_view tipo = TipoParaRelatorio(linha);
  // Consecutive lines of one type cost a single table lookup. An empty type is always looked up
  // again, and a type missing from the table (r < 0) gets kSemClasse.
  if (tipo.empty() || tipo != tipoVisto_) {
    const int r = ProcurarRegistroSintegra(tipo);
    tipoVisto_ = tipo;
    classeVista_ = r < 0 ? kSemClasse : RegistrosSintegra()[static_cast<std::size_t>(r)].grupo;
  }
  return classeVista_;
}

Entrada::Entrada(LeitorLinhas& leitor, Contagem& contagem, Agrupamento agrupamento, Andamento* andamento)
    : leitor_(leitor), agrupamento_(agrupamento) {
  if (andamento)
    andamento->Iniciar(leitor.origem() == Origem::Dovrela ? Etapa::LendoA : Etapa::LendoB, leitor.tamanho());
  leitor.Acompanhar(andamento);
  const bool windows1252 = leitor.codificacao() == Codificacao::Windows1252;
  std::uint64_t linhasPorTipo[kTiposRegistro] = {};
  std::string_view linha;
  while (leitor.Proxima(linha)) {
    const TipoRegistro tipoRegistro = ClassificarRegistro(linha);
    const std::string_view tipo = TipoParaRelatorio(linha);
    const std::uint8_t classe = agrupamento == Agrupamento::PorEtapa ? ClassePorEtapa(tipoRegistro) : Classe(linha);
    ++linhasPorClasse_[classe];
    // A line is intact only in a Windows-1252 file and when exactly CR LF follows it: a 126-byte
    // line with CR LF spans 128 bytes, while one ending in a bare LF spans 127, so its stretch
    // cannot be copied byte for byte.
    const bool intacta = windows1252 && leitor.fim() - leitor.inicio() == linha.size() + 2;
    const auto largura = static_cast<std::uint32_t>(intacta && linha.size() < UINT32_MAX ? linha.size() : 0);
    // A change of kind or intactness starts a new stretch. Otherwise the last stretch grows, and
    // one line of another length sets its largura to 0, where it then stays.
    if (trechos_.empty() || trechos_.back().classe != classe || trechos_.back().intacto != intacta) {
      trechos_.push_back({leitor.inicio(), leitor.fim(), leitor.numero(), classe, intacta, largura});
    } else {
      trechos_.back().fim = leitor.fim();
      if (trechos_.back().largura != largura) trechos_.back().largura = 0;
    }
    // The types that TipoRegistro tells apart are counted here and tallied at the end: every line
    // of one has the same name and kind.
    const auto t = static_cast<std::size_t>(tipoRegistro);
    if (tipoRegistro != TipoRegistro::Outro) {
      if (linhasPorTipo[t]++ == 0) {
        classePorTipo_[t] = classe;
        nomePorTipo_[t] = tipo;
      }
      intactasPorTipo_[t] += intacta;
    }
    // Lines without a type are counted apart and skip the tally, the width check and the dates.
    if (tipo.empty()) {
      ++semTipo_;
      continue;
    }
    // Outro lines may each name a different type, so they are tallied one at a time; the known
    // types are tallied in bulk after the loop.
    if (tipoRegistro == TipoRegistro::Outro) contagem.Entrada(tipo, leitor.origem());
    foraDaLargura_ += linha.size() != kColunasRegistro;
    // The documents' dates: record 50 from column 31, the ECF's day (60M) from column 4.
    const std::string_view data = tipoRegistro == TipoRegistro::R50    ? Colunas(linha, 31, 8)
                                  : tipoRegistro == TipoRegistro::R60M ? Colunas(linha, 4, 8)
                                                                       : std::string_view();
    if (OitoDigitos(data)) RegistrarData(primeiraData_, ultimaData_, data);
    if (tipoRegistro == TipoRegistro::R90 && !prefixo90_) prefixo90_ = std::string(Colunas(linha, 1, 30));
  }
  for (std::size_t t = 0; t < kTiposRegistro; ++t)
    if (linhasPorTipo[t] > 0 && !nomePorTipo_[t].empty()) contagem.Entrada(nomePorTipo_[t], leitor.origem(), linhasPorTipo[t]);
  leitor.Acompanhar(nullptr);
}

std::string_view PrefixoRegistro90(const Entrada& a) {
  if (a.prefixo90()) return *a.prefixo90();
  throw ErroNoArquivo(TipoErro::ArquivoInvalido, Origem::Dovrela, a.caminho(),
                      "o arquivo não tem o registro 90 (totalização), de onde o arquivo unificado tira o "
                      "CNPJ e a inscrição estadual. Gere o arquivo do Sintegra novamente no Dovrela, "
                      "completo, e tente de novo.");
}

Relatorio RelatorioSintegra(const Contagem& contagem, const Entrada& a, const Entrada& b,
                            const std::function<std::string(std::string_view)>& motivo) {
  Relatorio r;
  r.registros = contagem.Registros(AntesSintegra, {"90"}, motivo);
  r.linhas = contagem.Linhas();
  // Documents are the lines of types 50, 60M, 61 and 70, summed per file; a type absent from the
  // tally adds nothing.
  for (const std::string_view tipo : {"50", "60M", "61", "70"}) {
    if (const ContagemTipo* c = contagem.Procurar(tipo)) {
      r.documentosA += c->deA;
      r.documentosB += c->deB;
    }
  }
  r.semTipoA = a.semTipo();
  r.semTipoB = b.semTipo();
  r.achados.foraDaLarguraA = a.foraDaLargura();
  r.achados.foraDaLarguraB = b.foraDaLargura();
  r.achados.primeiraDataA = a.primeiraData();
  r.achados.ultimaDataA = a.ultimaData();
  r.achados.primeiraDataB = b.primeiraData();
  r.achados.ultimaDataB = b.ultimaData();
  return r;
}

}  // namespace fentravo::sintegra
