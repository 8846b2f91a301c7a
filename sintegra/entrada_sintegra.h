#pragma once
// What both SINTEGRA merges do with their inputs before and after merging: each input read through
// once (tallied, its findings noted, the stretches of lines of one kind located), the prefix of
// record 90 taken from file A, and the report made from the tally.

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/andamento.h"
#include "common/contagem.h"
#include "common/leitor_linhas.h"
#include "common/relatorio.h"
#include "sintegra/registro_sintegra.h"

namespace fentravo::sintegra {

// Consecutive lines of one kind: where they begin and end in the file, and the number of the first.
// Intact lines are stored as the unified file writes them (Windows-1252, CR LF after each), so
// that a stretch of them written unchanged is a copy of its bytes; a stretch is all intact or all not.
struct Trecho {
  std::uint64_t inicio = 0;
  std::uint64_t fim = 0;
  std::uint64_t primeiraLinha = 0;
  std::uint8_t classe = 0;
  bool intacto = false;
  // The length of every line, when the stretch is intact and its lines are all alike (0 when not):
  // read again, its lines are then where they must be, without a search for their breaks.
  std::uint32_t largura = 0;
};

// How a merge sorts lines into kinds: the default merge by its stages, the complete merge by the
// groups of the layout table.
enum class Agrupamento : std::uint8_t { PorEtapa, PorGrupoDoLeiaute };

// The kind of a line that no stage or group takes.
inline constexpr std::uint8_t kSemClasse = 0xFF;

// An input read through once. Afterwards a merge reads again the stretches of the kinds it writes,
// in the order it writes them: what it keeps in memory is the stretches, not the lines.
class Entrada {
 public:
  // Progress, when asked for, is the bytes read of the file.
  Entrada(LeitorLinhas& leitor, Contagem& contagem, Agrupamento agrupamento, Andamento* andamento = nullptr);

  LeitorLinhas& leitor() const { return leitor_; }
  const std::vector<Trecho>& trechos() const { return trechos_; }
  // Lines of each kind.
  std::uint64_t Linhas(std::uint8_t classe) const { return linhasPorClasse_[classe]; }
  // Every record type of the intact stretches of a kind, as the report names it, with its lines
  // there: f(tipo, linhas).
  template <class F>
  void TiposIntactos(std::uint8_t classe, F f) const {
    for (std::size_t t = 0; t < kTiposRegistro; ++t)
      if (intactasPorTipo_[t] > 0 && classePorTipo_[t] == classe) f(std::string_view(nomePorTipo_[t]), intactasPorTipo_[t]);
  }
  Fonte fonte() const { return leitor_.origem() == Origem::Dovrela ? Fonte::A : Fonte::B; }
  const std::string& caminho() const { return leitor_.caminho(); }
  std::uint64_t semTipo() const { return semTipo_; }
  std::uint64_t foraDaLargura() const { return foraDaLargura_; }
  const std::string& primeiraData() const { return primeiraData_; }
  const std::string& ultimaData() const { return ultimaData_; }
  // Columns 1-30 of the first record 90, if the file has one.
  const std::optional<std::string>& prefixo90() const { return prefixo90_; }

  // Every line of the stretch, read again: f(linha, numero). Throws ErroFentravo naming the file
  // when a line is no longer of the stretch's kind or where it was (the file changed since it was
  // read). antecipar(linha), when given, sees each line some lines before f does, where a stretch
  // of lines alike is read a block at a time: a merge that looks every line up in a table larger
  // than the caches asks for its place ahead, so that memory is not waited for line after line.
  template <class F, class Antecipar = void (*)(std::string_view)>
  void Percorrer(const Trecho& trecho, F f, Antecipar antecipar = [](std::string_view) {}) const {
    const std::size_t passo = std::size_t{trecho.largura} + 2;
    if (trecho.largura == 0 || passo > kBloco) {
      leitor_.Reler(trecho.inicio, trecho.fim, trecho.primeiraLinha);
      std::string_view linha;
      while (leitor_.Proxima(linha)) {
        if (Classe(linha) != trecho.classe) leitor_.Mudou();
        inicioLinha_ = leitor_.inicio();
        fimLinha_ = leitor_.fim();
        antecipar(linha);
        f(linha, leitor_.numero());
      }
      return;
    }
    // As large as the stretch asks for, up to kBloco: a small file's merge stays a small allocation.
    const auto preciso = static_cast<std::size_t>(std::min<std::uint64_t>(trecho.fim - trecho.inicio, kBloco / passo * passo));
    if (preciso > tamanhoBloco_) {
      bloco_ = std::make_unique_for_overwrite<char[]>(preciso);
      tamanhoBloco_ = preciso;
    }
    std::uint64_t numero = trecho.primeiraLinha;
    for (std::uint64_t posicao = trecho.inicio; posicao < trecho.fim;) {
      const auto tamanho = static_cast<std::size_t>(std::min<std::uint64_t>(trecho.fim - posicao, kBloco / passo * passo));
      leitor_.LerBytes(posicao, bloco_.get(), tamanho);
      const std::size_t linhas = tamanho / passo;
      auto conferir = [&](std::size_t k) {
        const std::string_view linha(bloco_.get() + k * passo, trecho.largura);
        if (bloco_[k * passo + passo - 2] != '\r' || bloco_[k * passo + passo - 1] != '\n' ||
            Classe(linha) != trecho.classe)
          leitor_.Mudou();
        antecipar(linha);
      };
      for (std::size_t k = 0; k < std::min(linhas, kAdiante); ++k) conferir(k);
      for (std::size_t k = 0; k < linhas; ++k) {
        if (k + kAdiante < linhas) conferir(k + kAdiante);
        inicioLinha_ = posicao + k * passo;
        fimLinha_ = inicioLinha_ + passo;
        f(std::string_view(bloco_.get() + k * passo, trecho.largura), numero++);
      }
      posicao += tamanho;
    }
  }
  // Where the line Percorrer gave last begins and where the next begins, in the file as stored.
  std::uint64_t InicioDaLinha() const { return inicioLinha_; }
  std::uint64_t FimDaLinha() const { return fimLinha_; }
  // Every stretch of a kind, in file order.
  template <class F, class Antecipar = void (*)(std::string_view)>
  void PercorrerClasse(std::uint8_t classe, F f, Antecipar antecipar = [](std::string_view) {}) const {
    for (const Trecho& trecho : trechos_)
      if (trecho.classe == classe) Percorrer(trecho, f, antecipar);
  }

  std::uint8_t Classe(std::string_view linha) const;

 private:
  LeitorLinhas& leitor_;
  Agrupamento agrupamento_;
  std::vector<Trecho> trechos_;
  std::uint64_t linhasPorClasse_[256] = {};
  // By TipoRegistro: the lines in intact stretches, the kind and the type as the report names it.
  static constexpr std::size_t kTiposRegistro = static_cast<std::size_t>(TipoRegistro::R90) + 1;
  std::uint64_t intactasPorTipo_[kTiposRegistro] = {};
  std::uint8_t classePorTipo_[kTiposRegistro] = {};
  std::string nomePorTipo_[kTiposRegistro];
  std::uint64_t semTipo_ = 0;
  std::uint64_t foraDaLargura_ = 0;
  std::string primeiraData_, ultimaData_;
  std::optional<std::string> prefixo90_;
  // A stretch of lines alike is read again a block at a time, and each line is seen by antecipar
  // kAdiante lines before f: far enough for memory to answer, near enough that what it brought is
  // still in the cache.
  static constexpr std::size_t kBloco = std::size_t{256} << 10;
  static constexpr std::size_t kAdiante = 32;
  mutable std::unique_ptr<char[]> bloco_;
  mutable std::size_t tamanhoBloco_ = 0;
  mutable std::uint64_t inicioLinha_ = 0, fimLinha_ = 0;
  mutable std::string tipoVisto_;
  mutable std::uint8_t classeVista_ = kSemClasse;
};

// Columns 1-30 of file A's first record 90, which the unified file's record 90 begins with. Throws
// ErroFentravo when file A has none.
std::string_view PrefixoRegistro90(const Entrada& sArquivo_DV);

// The report of a SINTEGRA merge: the tally by type (record 90 written anew), the documents of
// each file, the findings of both inputs; motivo says why the lines of a type were not carried.
Relatorio RelatorioSintegra(const Contagem& contagem, const Entrada& a, const Entrada& b,
                            const std::function<std::string(std::string_view)>& motivo);

}  // namespace fentravo::sintegra
