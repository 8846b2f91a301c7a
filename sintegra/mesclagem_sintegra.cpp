#include "sintegra/mesclagem_sintegra.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/contagem.h"
#include "sintegra/entrada_sintegra.h"
#include "sintegra/registro_sintegra.h"
#include "sintegra/uniao_sintegra.h"

namespace fentravo::sintegra {

namespace {

// One run of the merge, for one pair of files, each read through once already: every stage reads
// again the stretches of its types, so that only the keys of the de-duplicating stages are kept.
class TMesclagemSintegra {
 public:
  TMesclagemSintegra(Contagem& contagem, const Entrada& sArquivo_DV, const Entrada& sArquivo_MR, SaidaLinhas& saida,
                     Andamento& andamento)
      : contagem_(contagem), A_(sArquivo_DV), B_(sArquivo_MR), saida_(saida), andamento_(andamento) {}

  Relatorio Executar() {
    // Record 90 needs file A's; without it nothing is written at all.
    const std::string_view sAux = PrefixoRegistro90(A_);
    Etapa10e11();
    EtapaSimples(TipoRegistro::R50);
    EtapaSimples(TipoRegistro::R53);
    Etapa54();
    Etapa60();
    EtapaDeduplicada(TipoRegistro::R60R, 10);
    EtapaSimples(TipoRegistro::R61);
    EtapaDeduplicada(TipoRegistro::R61R, 10);
    EtapaSimples(TipoRegistro::R70);
    EtapaDeduplicada(TipoRegistro::R74, 11);
    EtapaDeduplicada(TipoRegistro::R75, 19);
    // Every count is read from the lines written; the grand total is the lines of the whole
    // unified file, this record included.
    const ContadoresSintegra c{
        Escritas({"50"}),        Escritas({"53"}), Escritas({"54"}), Escritas({"60M", "60A", "60D", "60I", "60R"}),
        Escritas({"61", "61R"}), Escritas({"70"}), Escritas({"74"}), Escritas({"75"})};
    Escrever(MontarRegistro90(sAux, c, contagem_.Linhas() + 1), Fonte::Gerada);
    return Resultado();
  }

 private:
  static constexpr std::uint8_t Classe(TipoRegistro tipo) { return static_cast<std::uint8_t>(tipo); }

  void Escrever(std::string_view sLinha, Fonte fonte) {
    contagem_.Escrita(TipoParaRelatorio(sLinha), fonte);
    andamento_.Avancar(sLinha.size() + 2);
    saida_.Escrever(sLinha);
  }

  std::uint64_t Escritas(std::initializer_list<std::string_view> tipos) const {
    std::uint64_t n = 0;
    for (const std::string_view tipo : tipos) n += contagem_.Escritas(tipo);
    return n;
  }

  // File A's leading run of records 10 and 11; empty lines in it are passed over.
  void Etapa10e11() {
    for (const Trecho& trecho : A_.trechos()) {
      if (trecho.classe == Classe(TipoRegistro::Vazia)) continue;
      if (trecho.classe != Classe(TipoRegistro::R10)) break;
      A_.Percorrer(trecho, [this](std::string_view sLinha, std::uint64_t) { Escrever(sLinha, Fonte::A); });
    }
  }

  void EtapaSimples(TipoRegistro tipo) {
    for (const Entrada* entrada : {&A_, &B_}) EscreverClasse(*entrada, Classe(tipo));
  }

  // Every line of a kind of one input, unchanged. Where the output is a file, an intact stretch
  // goes as its bytes, a block at a time, and its lines are tallied all at once.
  void EscreverClasse(const Entrada& entrada, std::uint8_t classe) {
    const bool copiar = saida_.CopiaBytes();
    for (const Trecho& trecho : entrada.trechos()) {
      if (trecho.classe != classe) continue;
      if (!copiar || !trecho.intacto) {
        entrada.Percorrer(trecho, [this, &entrada](std::string_view sLinha, std::uint64_t) {
          Escrever(sLinha, entrada.fonte());
        });
        continue;
      }
      for (std::uint64_t posicao = trecho.inicio; posicao < trecho.fim;) {
        const auto bloco = static_cast<std::size_t>(std::min<std::uint64_t>(trecho.fim - posicao, kBlocoCopiado));
        saida_.CopiarBytes(entrada.leitor(), posicao, bloco);
        andamento_.Avancar(bloco);
        posicao += bloco;
      }
    }
    if (copiar)
      entrada.TiposIntactos(classe, [this, &entrada](std::string_view tipo, std::uint64_t linhas) {
        contagem_.Escrita(tipo, entrada.fonte(), linhas);
      });
  }

  // Small beside the whole, so that progress moves and a cancel is heard as often as line by line.
  static constexpr std::uint64_t kBlocoCopiado = std::uint64_t{1} << 20;

  // File A's items de-duplicated by product code alone; file B's all kept, repeats included.
  void Etapa54() {
    NovoSUnir();
    pGeraSintegra(A_, TipoRegistro::R54, 38, [this](std::string_view sLinha) {
      sReconstruida_.clear();
      ReconstruirRegistro54(sLinha, sReconstruida_);
      return std::string_view(sReconstruida_);
    });
    EtapaSimples54DeB();
  }

  void EtapaSimples54DeB() { EscreverClasse(B_, Classe(TipoRegistro::R54)); }

  // 60M, 60A, 60D and 60I: file A's only up to its first 60R, 70 or 75, since what follows
  // belongs to the later stages; file B's all.
  void Etapa60() {
    for (const Trecho& trecho : A_.trechos()) {
      if (trecho.classe == Classe(TipoRegistro::R60R) || trecho.classe == Classe(TipoRegistro::R70) ||
          trecho.classe == Classe(TipoRegistro::R75))
        break;
      if (trecho.classe != Classe(TipoRegistro::R60M)) continue;
      A_.Percorrer(trecho, [this](std::string_view sLinha, std::uint64_t) {
        const TipoRegistro tipo = ClassificarRegistro(sLinha);
        if (tipo == TipoRegistro::R60M || tipo == TipoRegistro::R60A) {
          Escrever(sLinha, Fonte::A);
          return;
        }
        sReconstruida_.clear();
        ReconstruirCodigo(sLinha, tipo == TipoRegistro::R60D ? 32 : 43, sReconstruida_);
        ContarCorte(sLinha);
        Escrever(sReconstruida_, Fonte::A);
      });
    }
    EscreverClasse(B_, Classe(TipoRegistro::R60M));
  }

  // 60R, 61R, 74 and 75: file A's lines rebuilt, then file B's, the first line of each key kept.
  void EtapaDeduplicada(TipoRegistro tipo, std::size_t iColunaCodigo) {
    NovoSUnir();
    pGeraSintegra(A_, tipo, iColunaCodigo, [this, iColunaCodigo](std::string_view sLinha) {
      sReconstruida_.clear();
      ReconstruirCodigo(sLinha, iColunaCodigo, sReconstruida_);
      return std::string_view(sReconstruida_);
    });
    pGeraSintegra(B_, tipo, iColunaCodigo, [](std::string_view sLinha) { return sLinha; });
  }

  void NovoSUnir() { sChaves_.Limpar(); }

  // A line of file A longer than a record loses what lies past column 126 when it is rebuilt.
  void ContarCorte(std::string_view sLinha) {
    if (sLinha.size() > kColunasRegistro) ++contagem_[TipoParaRelatorio(sLinha)].cortados;
  }

  // Writes each line of the input of the given type whose key (the 13 columns from iPos1) was not
  // retained yet in the stage; the others are tallied as repeats. File A's lines are rebuilt on
  // the way, as its work list (sReg54, sReg60R...) would hold them. sUnir, the lines retained, is
  // written as it grows: file A's are offered first, so its order is the order of writing.
  template <class Reconstruir>
  void pGeraSintegra(const Entrada& entrada, TipoRegistro tipo, std::size_t iPos1, Reconstruir reconstruir) {
    const bool ehA = &entrada == &A_;
    entrada.PercorrerClasse(
        Classe(tipo),
        [&](std::string_view sOriginal, std::uint64_t) {
          const std::string_view sLinha = reconstruir(sOriginal);
          if (ExisteRegSintegra(Colunas(sLinha, iPos1, 13))) {
            contagem_.Repetida(TipoParaRelatorio(sOriginal));
            return;
          }
          if (ehA) ContarCorte(sOriginal);
          Escrever(sLinha, entrada.fonte());
        },
        [&](std::string_view sOriginal) { sChaves_.Antecipar(Colunas(reconstruir(sOriginal), iPos1, 13)); });
  }

  // The lines retained in a stage are all of its type, so the keys retained so far answer as a
  // scan of them would. Asked only of a line about to be retained when its key is new: the key
  // is retained in the same lookup.
  bool ExisteRegSintegra(std::string_view sCodigo) { return !sChaves_.Inserir(sCodigo); }

  Relatorio Resultado() const {
    return RelatorioSintegra(contagem_, A_, B_, [](std::string_view tipo) -> std::string {
      if (tipo == "10" || tipo == "11") return "os dados da empresa vêm só do arquivo do Dovrela";
      if (ClassificarRegistro(tipo) != TipoRegistro::Outro) return "linhas fora do trecho do arquivo que a união lê";
      return "a união não leva este registro";
    });
  }

  Contagem& contagem_;
  const Entrada& A_;
  const Entrada& B_;
  SaidaLinhas& saida_;
  Andamento& andamento_;
  ConjuntoChavesCurtas sChaves_;  // the keys of the lines retained in the stage
  std::string sReconstruida_;
};

}  // namespace

std::string_view TipoParaRelatorio(std::string_view linha) {
  if (linha.size() < 2) return {};
  if (linha.starts_with("60") || linha.starts_with("61R")) return linha.substr(0, 3);
  return linha.substr(0, 2);
}

bool AntesSintegra(std::string_view x, std::string_view y) { return x < y; }

Relatorio MesclarSintegra(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                          Andamento& andamento) {
  LeitorLinhas a = LeitorLinhas::DeLista(sArquivo_DV), b = LeitorLinhas::DeLista(sArquivo_MR);
  return UniaoSintegra(a, b, false).Escrever(saida, andamento);
}

Relatorio MesclarSintegra(Contagem& contagem, const Entrada& sArquivo_DV, const Entrada& sArquivo_MR,
                          SaidaLinhas& saida, Andamento& andamento) {
  return TMesclagemSintegra(contagem, sArquivo_DV, sArquivo_MR, saida, andamento).Executar();
}

}  // namespace fentravo::sintegra
