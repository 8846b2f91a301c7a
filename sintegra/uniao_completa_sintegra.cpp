#include "sintegra/uniao_completa_sintegra.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/contagem.h"
#include "sintegra/entrada_sintegra.h"
#include "sintegra/leiaute_sintegra.h"
#include "sintegra/mesclagem_sintegra.h"
#include "sintegra/registro_sintegra.h"
#include "sintegra/uniao_sintegra.h"

namespace fentravo::sintegra {

namespace {

// One run of the complete merge, for one pair of files, each read through once already: every group
// reads again its stretches of file A, then of file B, so that only the group's keys are kept, with
// where the first line of each key is.
class UniaoSintegraCompleta {
 public:
  UniaoSintegraCompleta(Contagem& contagem, const Entrada& sArquivo_DV, const Entrada& sArquivo_MR, SaidaLinhas& saida,
                        Andamento& andamento)
      : contagem_(contagem), A_(sArquivo_DV), B_(sArquivo_MR), saida_(saida), andamento_(andamento) {}

  Relatorio Executar() {
    // Record 90 needs file A's; without it nothing is written at all.
    const std::string_view prefixo = PrefixoRegistro90(A_);
    const auto tabela = RegistrosSintegra();
    for (std::size_t i = 0; i < tabela.size(); ++i) {
      if (i > 0 && tabela[i].grupo == tabela[i - 1].grupo) continue;
      UnirGrupo(tabela[i]);
    }
    EscreverRegistros90(prefixo);
    Relatorio r = RelatorioSintegra(contagem_, A_, B_, [](std::string_view tipo) -> std::string {
      if (tipo == "10" || tipo == "11") return "os dados da empresa vêm só do arquivo do Dovrela";
      return "a união não conhece este registro";
    });
    r.achados.conflitos = std::move(conflitos_);
    r.achados.chavesRepetidas = std::move(chavesRepetidas_);
    return r;
  }

 private:
  // File A's lines of the group as file A has them, then file B's as file B has them: the order of
  // the default merge.
  void UnirGrupo(const RegistroSintegra& primeiro) {
    const std::uint8_t g = primeiro.grupo;
    const std::uint64_t deA = A_.Linhas(g), deB = primeiro.soDoDovrela ? 0 : B_.Linhas(g);
    if (deA == 0 && deB == 0) return;
    chaves_.Limpar();
    chaves_.Reservar(static_cast<std::size_t>(deA + deB));  // never grown while the group is merged
    repetidasDeA_.Limpar();
    longas_.clear();
    reconstruidasRepetidas_.clear();
    A_.PercorrerClasse(
        g, [this](std::string_view linha, std::uint64_t numero) { Oferecer(A_, linha, numero); },
        [this](std::string_view linha) { Antecipar(A_, linha); });
    if (deB > 0)
      B_.PercorrerClasse(
          g, [this](std::string_view linha, std::uint64_t numero) { Oferecer(B_, linha, numero); },
          [this](std::string_view linha) { Antecipar(B_, linha); });
  }

  // The key table is far larger than the processor's caches: the place of each line's key is
  // asked for while the lines before it are still being keyed. Its digest waits for Oferecer,
  // which takes the digests in the order they were made.
  void Antecipar(const Entrada& entrada, std::string_view original) {
    const std::size_t posicao = Posicao(TipoParaRelatorio(original));
    const RegistroSintegra& r = RegistrosSintegra()[posicao];
    MontarChave(r, posicao, Preparar(r, &entrada == &A_, original, antecipada_), chaveAntecipada_);
    resumos_.push_back(std::hash<std::string_view>{}(chaveAntecipada_));
    chaves_.Antecipar(resumos_.back());
  }

  std::uint64_t ProximoResumo() {
    const std::uint64_t resumo = resumos_[proximoResumo_++];
    if (proximoResumo_ == resumos_.size()) {
      resumos_.clear();
      proximoResumo_ = 0;
    }
    return resumo;
  }

  // The place in the layout table of a line's type; lines of one type come together.
  std::size_t Posicao(std::string_view tipo) {
    if (tipo != tipoVisto_) {
      tipoVisto_ = tipo;
      posicaoVista_ = static_cast<std::size_t>(ProcurarRegistroSintegra(tipo));
    }
    return posicaoVista_;
  }

  // A line as the unified file writes it: file A's with its product code rebuilt.
  static std::string_view Preparar(const RegistroSintegra& r, bool deA, std::string_view original, std::string& destino) {
    if (!deA || r.colunaCodigo == 0) return original;
    destino.clear();
    if (r.codigoEmBrancoMantido) ReconstruirCodigoOuBranco(original, r.colunaCodigo, destino);
    else ReconstruirCodigo(original, r.colunaCodigo, destino);
    return destino;
  }

  // A line written unless a record of its key is there already.
  void Oferecer(const Entrada& entrada, std::string_view original, std::uint64_t numero) {
    const bool deA = &entrada == &A_;
    const std::string_view tipo = TipoParaRelatorio(original);
    const std::size_t posicao = Posicao(tipo);
    const RegistroSintegra& r = RegistrosSintegra()[posicao];
    const std::string_view linha = Preparar(r, deA, original, reconstruida_);
    MontarChave(r, posicao, linha, chave_);
    const auto achado = chaves_.Inserir(ProximoResumo(),
                                        Guardar(entrada.InicioDaLinha(), entrada.FimDaLinha(), deA),
                                        [this](std::uint64_t lugar) { return MesmaChave(lugar); });
    if (!achado.novo) {
      if (anteriorDeA_ != deA) {
        // A record with a key of the other file's (file B's, as file A's come first): made one with it.
        contagem_.Repetida(tipo);
        if (anterior_ != linha && !repetidasDeA_.Contem(linha)) AnotarConflito(r, tipo, linha);
        return;
      }
      // A key repeated in one file is the file's own fault: both are carried, as the file has them.
      AnotarChaveRepetida(r, entrada, numero, tipo, linha);
      if (deA) repetidasDeA_.Inserir(reconstruidasRepetidas_.emplace_back(linha));
    }
    if (linha.data() != original.data() && original.size() > kColunasRegistro) ++contagem_[tipo].cortados;
    contagem_.Escrita(tipo, deA ? Fonte::A : Fonte::B);
    andamento_.Avancar(linha.size() + 2);
    saida_.Escrever(linha);
  }

  // Where a record's first line is, in the number the key table keeps for it: its place in its file,
  // which file, and its length with its break (a longer one than the field holds kept aside).
  std::uint64_t Guardar(std::uint64_t inicio, std::uint64_t fim, bool deA) {
    const std::uint64_t tamanho = fim - inicio;
    std::uint64_t lugar = inicio << kBitsLugar | (deA ? kDeA : 0);
    if (tamanho < kTamanhoLongo) return lugar | tamanho;
    lugar |= kTamanhoLongo;
    longas_.emplace(lugar, tamanho);
    return lugar;
  }

  // Whether the record kept at lugar has the key just built, read again from its file to be sure:
  // keys are kept as digests. Leaves that line, as the unified file has it, in anterior_.
  bool MesmaChave(std::uint64_t lugar) {
    anteriorDeA_ = (lugar & kDeA) != 0;
    const std::uint64_t inicio = lugar >> kBitsLugar;
    std::uint64_t tamanho = lugar & kTamanhoLongo;
    if (tamanho == kTamanhoLongo) tamanho = longas_.at(lugar);
    const Entrada& outra = anteriorDeA_ ? A_ : B_;
    const std::string_view lida = outra.leitor().LerLinha(inicio, inicio + tamanho, relida_);
    const int posicao = ProcurarRegistroSintegra(TipoParaRelatorio(lida));
    if (posicao < 0) outra.leitor().Mudou();
    const RegistroSintegra& r = RegistrosSintegra()[static_cast<std::size_t>(posicao)];
    anterior_ = Preparar(r, anteriorDeA_, lida, comparada_);
    MontarChave(r, static_cast<std::size_t>(posicao), anterior_, chaveRelida_);
    return chaveRelida_ == chave_;
  }

  // The record's place in the table, then the key's columns, each after its length, so that a short
  // line's key is never another's, nor one of another type of its group.
  static void MontarChave(const RegistroSintegra& r, std::size_t posicao, std::string_view linha, std::string& chave) {
    chave.assign(1, static_cast<char>(posicao));
    if (r.chaveLinhaInteira) {
      chave += linha;
      return;
    }
    for (const Faixa& f : r.chave) {
      if (f.quantidade == 0) break;
      const std::string_view parte = Colunas(linha, f.inicio, f.quantidade);
      chave += static_cast<char>(parte.size());
      chave += parte;
    }
  }

  // The key's columns as a person reads them.
  static std::string ChaveParaLer(const RegistroSintegra& r, std::string_view linha) {
    if (r.chaveLinhaInteira) return Citar(linha);
    std::string texto;
    for (const Faixa& f : r.chave) {
      if (f.quantidade == 0) break;
      if (!texto.empty()) texto += ' ';
      texto += Colunas(linha, f.inicio, f.quantidade);
    }
    return Citar(texto);
  }

  // A record's place as the key table keeps it: the length in the low bits, then the file, then
  // where the line begins (up to 2^48 bytes).
  static constexpr std::uint64_t kTamanhoLongo = 0x7FFF;
  static constexpr std::uint64_t kDeA = 0x8000;
  static constexpr int kBitsLugar = 16;

  // File B's record whose key file A's has, with other columns.
  void AnotarConflito(const RegistroSintegra& r, std::string_view tipo, std::string_view linha) {
    auto conflito =
        std::find_if(conflitos_.begin(), conflitos_.end(), [&](const Achados::Conflito& c) { return c.tipo == tipo; });
    if (conflito == conflitos_.end()) {
      conflitos_.push_back({std::string(tipo), 0, {}});
      conflito = conflitos_.end() - 1;
    }
    if (conflito->quantidade++ < Achados::Ocorrencias::kExemplos) conflito->chaves.push_back(ChaveParaLer(r, linha));
  }

  void AnotarChaveRepetida(const RegistroSintegra& r, const Entrada& entrada, std::uint64_t numero,
                           std::string_view tipo, std::string_view linha) {
    chavesRepetidas_.Anotar({entrada.leitor().origem(), numero, Citar(tipo),
                             "a chave \"" + ChaveParaLer(r, linha) + "\" já veio antes; os dois foram levados"});
  }

  // As many records 90 as the types written need, nine pairs to a line, the grand total ("99", every
  // line of the file, these included) last.
  void EscreverRegistros90(std::string_view prefixo) {
    std::vector<TotalRegistro> pares;
    for (const RegistroSintegra& r : RegistrosSintegra()) {
      if (r.totalizado.empty()) continue;
      const std::uint64_t n = contagem_.Escritas(r.tipo);
      if (n == 0) continue;
      if (!pares.empty() && pares.back().tipo == r.totalizado) pares.back().quantidade += n;
      else pares.push_back({r.totalizado, n});
    }
    const std::size_t registros90 = pares.size() / kParesPorRegistro90 + 1;
    pares.push_back({"99", contagem_.Linhas() + registros90});
    for (const std::string& linha : MontarRegistros90(prefixo, pares)) {
      contagem_.Escrita("90", Fonte::Gerada);
      andamento_.Avancar(linha.size() + 2);
      saida_.Escrever(linha);
    }
  }

  Contagem& contagem_;
  const Entrada& A_;
  const Entrada& B_;
  SaidaLinhas& saida_;
  Andamento& andamento_;
  // What the report warns of: file B's records that differ from file A's of the same key, and keys
  // that one file repeats.
  std::vector<Achados::Conflito> conflitos_;
  Achados::Ocorrencias chavesRepetidas_;
  // The records of the group being merged: a digest of each key, with where the line kept for it
  // is; the text is read again from the file when a digest matches.
  ResumosChaves chaves_;
  std::unordered_map<std::uint64_t, std::uint64_t> longas_;  // lengths of lines too long for their place
  ConjuntoChaves repetidasDeA_;  // file A's lines of a key it repeats: file B's equal to one is that record
  std::deque<std::string> reconstruidasRepetidas_;  // the lines of repetidasDeA_ (rare)
  std::string tipoVisto_;
  std::size_t posicaoVista_ = 0;
  std::string reconstruida_;
  std::string relida_;
  std::string comparada_;
  std::string_view anterior_;  // the line of the key matched last, as written
  bool anteriorDeA_ = false;
  std::string chave_;
  std::string chaveRelida_;
  std::string antecipada_;  // a line and its key keyed ahead
  std::string chaveAntecipada_;
  std::vector<std::uint64_t> resumos_;  // the digests of the keys keyed ahead, from proximoResumo_ on
  std::size_t proximoResumo_ = 0;
};

}  // namespace

Relatorio UnirSintegraCompleto(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                               Andamento& andamento) {
  LeitorLinhas a = LeitorLinhas::DeLista(sArquivo_DV), b = LeitorLinhas::DeLista(sArquivo_MR);
  return UniaoSintegra(a, b, true).Escrever(saida, andamento);
}

Relatorio UnirSintegraCompleto(Contagem& contagem, const Entrada& sArquivo_DV, const Entrada& sArquivo_MR,
                               SaidaLinhas& saida, Andamento& andamento) {
  return UniaoSintegraCompleta(contagem, sArquivo_DV, sArquivo_MR, saida, andamento).Executar();
}

}  // namespace fentravo::sintegra
