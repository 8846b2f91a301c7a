#include "sintegra/uniao_completa_sintegra.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/contagem.h"
#include "common/memoria.h"
#include "sintegra/entrada_sintegra.h"
#include "sintegra/leiaute_sintegra.h"
#include "sintegra/mesclagem_sintegra.h"
#include "sintegra/registro_sintegra.h"

namespace fentravo::sintegra {

namespace {

constexpr std::uint8_t kSemRegistro = 0xFF;

// The most bytes MontarChave gives for a line of r: its place, then each range after its length.
std::size_t TamanhoMaximoChave(const RegistroSintegra& r, std::string_view linha) {
  if (r.chaveLinhaInteira) return 1 + std::max<std::size_t>(linha.size(), kColunasRegistro);
  std::size_t n = 1;
  for (const Faixa& f : r.chave) n += f.quantidade == 0 ? 0 : 1 + f.quantidade;
  return n;
}

// The lines of one input by group, each group in file order (one counting pass), and the room the
// keys of each group can take.
class LinhasPorGrupo {
 public:
  explicit LinhasPorGrupo(const Entrada& entrada) : registros_(entrada.size()), bytesDeChave_(kGrupos + 1, 0) {
    const auto tabela = RegistrosSintegra();
    std::vector<std::size_t> quantos(kGrupos + 1, 0);
    for (std::size_t i = 0; i < entrada.size(); ++i) {
      const int r = ProcurarRegistroSintegra(TipoParaRelatorio(entrada[i]));
      registros_[i] = r < 0 ? kSemRegistro : static_cast<std::uint8_t>(r);
      if (r < 0) continue;
      const RegistroSintegra& registro = tabela[static_cast<std::size_t>(r)];
      ++quantos[registro.grupo];
      bytesDeChave_[registro.grupo] += TamanhoMaximoChave(registro, entrada[i]);
    }
    inicios_.assign(kGrupos + 2, 0);
    for (std::size_t g = 0; g <= kGrupos; ++g) inicios_[g + 1] = inicios_[g] + quantos[g];
    linhas_.resize(inicios_.back());
    std::vector<std::size_t> proxima(inicios_.begin(), inicios_.end() - 1);
    for (std::size_t i = 0; i < entrada.size(); ++i)
      if (registros_[i] != kSemRegistro) linhas_[proxima[tabela[registros_[i]].grupo]++] = static_cast<std::uint32_t>(i);
  }

  std::span<const std::uint32_t> Grupo(std::size_t g) const {
    return {linhas_.data() + inicios_[g], inicios_[g + 1] - inicios_[g]};
  }
  std::size_t BytesDeChave(std::size_t g) const { return bytesDeChave_[g]; }
  const RegistroSintegra& Registro(std::uint32_t linha) const { return RegistrosSintegra()[registros_[linha]]; }
  std::size_t Posicao(std::uint32_t linha) const { return registros_[linha]; }

  static constexpr std::size_t kGrupos = 255;

 private:
  VetorGrande<std::uint8_t> registros_;
  std::vector<std::size_t> inicios_;
  std::vector<std::size_t> bytesDeChave_;
  VetorGrande<std::uint32_t> linhas_;
};

class UniaoSintegraCompleta {
 public:
  UniaoSintegraCompleta(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                        Andamento& andamento)
      : A_(sArquivo_DV, contagem_), B_(sArquivo_MR, contagem_), gruposA_(A_), gruposB_(B_), saida_(saida),
        andamento_(andamento) {}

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
  // the default merge, in one pass.
  void UnirGrupo(const RegistroSintegra& primeiro) {
    const std::size_t g = primeiro.grupo;
    const auto a = gruposA_.Grupo(g);
    const auto b = primeiro.soDoDovrela ? std::span<const std::uint32_t>() : gruposB_.Grupo(g);
    if (a.empty() && b.empty()) return;
    chaves_.Limpar();
    chaves_.Reservar(a.size() + b.size());  // never grown while the group is merged
    repetidasDeA_.Limpar();
    mantidas_.clear();
    reconstruidasRepetidas_.clear();
    // Room for every key of the group at once, so that no key moves while the table holds its view.
    guardadas_.clear();
    guardadas_.reserve(gruposA_.BytesDeChave(g) + (b.empty() ? 0 : gruposB_.BytesDeChave(g)));
    for (const std::uint32_t i : a) Oferecer(A_, gruposA_, i);
    for (const std::uint32_t i : b) Oferecer(B_, gruposB_, i);
  }

  const LinhasPorGrupo& Grupos(const Entrada& entrada) const { return &entrada == &A_ ? gruposA_ : gruposB_; }

  // A line as the unified file writes it: file A's with its product code rebuilt.
  std::string_view Preparar(const Entrada& entrada, std::uint32_t i, std::string& destino) const {
    const RegistroSintegra& r = Grupos(entrada).Registro(i);
    if (&entrada != &A_ || r.colunaCodigo == 0) return entrada[i];
    destino.clear();
    if (r.codigoEmBrancoMantido)
      ReconstruirCodigoOuBranco(entrada[i], r.colunaCodigo, destino);
    else
      ReconstruirCodigo(entrada[i], r.colunaCodigo, destino);
    return destino;
  }

  // The key, kept in the room UnirGrupo reserved.
  std::string_view GuardarChave(std::string_view chave) {
    const std::size_t inicio = guardadas_.size();
    guardadas_.insert(guardadas_.end(), chave.begin(), chave.end());
    return {guardadas_.data() + inicio, chave.size()};
  }

  // A line written unless a record of its key is there already.
  void Oferecer(const Entrada& entrada, const LinhasPorGrupo& grupos, std::uint32_t i) {
    const RegistroSintegra& r = grupos.Registro(i);
    const bool deA = &entrada == &A_;
    const std::string_view original = entrada[i];
    const std::string_view linha = Preparar(entrada, i, reconstruida_);
    const std::string_view tipo = TipoParaRelatorio(original);
    MontarChave(r, grupos.Posicao(i), linha);
    // One look into the table: the key is kept before it is known to be new (a repeat wastes its
    // few bytes).
    const auto achado = chaves_.Inserir(GuardarChave(chave_), static_cast<std::uint32_t>(mantidas_.size()));
    if (!achado.novo) {
      const Mantida mantida = mantidas_[achado.valor];
      if (mantida.deA != deA) {
        // A record with a key of the other file's (file B's, as file A's come first): made one with it.
        contagem_.Repetida(tipo);
        if (Preparar(mantida.deA ? A_ : B_, mantida.linha, comparada_) != linha && !repetidasDeA_.Contem(linha))
          AnotarConflito(r, tipo, linha);
        return;
      }
      // A key repeated in one file is the file's own fault: both are carried, as the file has them.
      AnotarChaveRepetida(r, entrada, i, linha);
      if (deA)
        repetidasDeA_.Inserir(linha.data() == original.data() ? linha
                                                              : std::string_view(reconstruidasRepetidas_.emplace_back(linha)));
    } else {
      mantidas_.push_back({i, deA});
    }
    if (linha.data() != original.data() && original.size() > kColunasRegistro) ++contagem_[tipo].cortados;
    contagem_.Escrita(tipo, deA ? Fonte::A : Fonte::B);
    andamento_.Avancar(linha.size() + 2);
    saida_.Escrever(linha);
  }

  // The record's place in the table, then the key's columns, each after its length, so that a short
  // line's key is never another's, nor one of another type of its group.
  void MontarChave(const RegistroSintegra& r, std::size_t posicao, std::string_view linha) {
    chave_.assign(1, static_cast<char>(posicao));
    if (r.chaveLinhaInteira) {
      chave_ += linha;
      return;
    }
    for (const Faixa& f : r.chave) {
      if (f.quantidade == 0) break;
      const std::string_view parte = Colunas(linha, f.inicio, f.quantidade);
      chave_ += static_cast<char>(parte.size());
      chave_ += parte;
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

  // The first record of a key: its line in its file.
  struct Mantida {
    std::uint32_t linha;
    bool deA;
  };

  // File B's record whose key file A's has, with other columns.
  void AnotarConflito(const RegistroSintegra& r, std::string_view tipo, std::string_view linha) {
    auto conflito = std::find_if(conflitos_.begin(), conflitos_.end(),
                                 [&](const Achados::Conflito& c) { return c.tipo == tipo; });
    if (conflito == conflitos_.end()) {
      conflitos_.push_back({std::string(tipo), 0, {}});
      conflito = conflitos_.end() - 1;
    }
    if (conflito->quantidade++ < Achados::Ocorrencias::kExemplos) conflito->chaves.push_back(ChaveParaLer(r, linha));
  }

  void AnotarChaveRepetida(const RegistroSintegra& r, const Entrada& entrada, std::uint32_t i, std::string_view linha) {
    chavesRepetidas_.Anotar({entrada.lista().origem(), i + std::uint64_t{1}, Citar(TipoParaRelatorio(entrada[i])),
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
      if (!pares.empty() && pares.back().tipo == r.totalizado)
        pares.back().quantidade += n;
      else
        pares.push_back({r.totalizado, n});
    }
    const std::size_t registros90 = pares.size() / kParesPorRegistro90 + 1;
    pares.push_back({"99", contagem_.Linhas() + registros90});
    for (const std::string& linha : MontarRegistros90(prefixo, pares)) {
      contagem_.Escrita("90", Fonte::Gerada);
      andamento_.Avancar(linha.size() + 2);
      saida_.Escrever(linha);
    }
  }

  Contagem contagem_;  // first: classifying the inputs tallies them
  const Entrada A_;
  const Entrada B_;
  const LinhasPorGrupo gruposA_;
  const LinhasPorGrupo gruposB_;
  SaidaLinhas& saida_;
  Andamento& andamento_;
  // What the report warns of: file B's records that differ from file A's of the same key, and keys
  // that one file repeats.
  std::vector<Achados::Conflito> conflitos_;
  Achados::Ocorrencias chavesRepetidas_;
  // The records of the group being merged: their keys, and the line kept for each.
  MapaChaves chaves_;
  ConjuntoChaves repetidasDeA_;  // file A's lines of a key it repeats: file B's equal to one is that record
  std::vector<Mantida> mantidas_;
  VetorGrande<char> guardadas_;  // the keys
  std::deque<std::string> reconstruidasRepetidas_;  // file A's rebuilt lines in repetidasDeA_ (rare)
  std::string reconstruida_;
  std::string comparada_;
  std::string chave_;
};

}  // namespace

Relatorio UnirSintegraCompleto(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida,
                               Andamento& andamento) {
  return UniaoSintegraCompleta(sArquivo_DV, sArquivo_MR, saida, andamento).Executar();
}

}  // namespace fentravo::sintegra
