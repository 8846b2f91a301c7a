// The ECF group: one group per fiscal printer. File A's groups in file A's order, file B's days of
// a printer that file A has inserted after that printer's group, then the printers only file B has.
//
// The list is kept as a chain of blocks, each a C400 line with the lines that follow it up to the
// next C400, so that finding a printer's group, finding where a group ends and inserting after it
// cost the size of the group, never a scan of the whole list: each block carries an order label,
// and the blocks are indexed by their C400 line and by whether they end with a C490 line. The
// result is the same list, line for line, as the plain scans that look for the printer from the
// first line of the list for each C400 line of file B.

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sped/uniao_padrao/mesclagem_interna.h"

namespace fentravo::sped {

namespace {

// Where a line of the group list comes from, and how it is written.
enum class ComoEscrever : std::uint8_t { A, AC425, AC470, AC495, B };

// A line of the list: its file and its number there, in four bytes (the list holds most lines of
// both files' ECF groups). How a line of file A is written follows from its type.
class Item {
 public:
  static Item DeA(std::size_t linha) { return Item(static_cast<std::uint32_t>(linha)); }
  static Item DeB(std::size_t linha) { return Item(static_cast<std::uint32_t>(linha) | kDeB); }
  std::uint32_t linha() const { return valor_ & ~kDeB; }
  bool deB() const { return (valor_ & kDeB) != 0; }

 private:
  static constexpr std::uint32_t kDeB = std::uint32_t{1} << 31;
  explicit Item(std::uint32_t valor) : valor_(valor) {}
  std::uint32_t valor_;
};

constexpr std::int32_t kNenhum = -1;

struct Bloco {
  std::uint64_t rotulo = 0;
  std::int32_t anterior = kNenhum;
  std::int32_t proximo = kNenhum;
  std::int32_t impressora = kNenhum;  // id of its C400 line; none for the lines before the first C400
  VetorGrande<Item> itens;
  bool terminaC490 = false;
};

// A position in the list: a line of a block. The end of the list is block kNenhum.
struct Posicao {
  std::int32_t bloco = kNenhum;
  std::int64_t linha = 0;
};

class ConsolidacaoC400 {
 public:
  explicit ConsolidacaoC400(Mesclagem& m)
      : m_(m),
        A_(m.sArquivo_DV),
        B_(m.sArquivo_MR),
        camposC425_(m.CamposDeA("C425").atual),
        camposC470_(m.CamposDeA("C470").atual),
        camposC495_(m.CamposDeA("C495").atual) {}

  void Executar() {
    GruposDeA();
    DiasDeB();
    ImpressorasSoDeB();
    Escrever();
  }

 private:
  struct PorRotulo {
    using is_transparent = void;
    const std::vector<Bloco>* blocos;
    std::uint64_t R(std::int32_t b) const { return (*blocos)[static_cast<std::size_t>(b)].rotulo; }
    bool operator()(std::int32_t a, std::int32_t b) const { return R(a) < R(b); }
    bool operator()(std::int32_t a, std::uint64_t r) const { return R(a) < r; }
    bool operator()(std::uint64_t r, std::int32_t b) const { return r < R(b); }
  };
  using Conjunto = std::set<std::int32_t, PorRotulo>;

  Bloco& BlocoDe(std::int32_t b) { return blocos_[static_cast<std::size_t>(b)]; }
  std::int64_t Tamanho(std::int32_t b) { return static_cast<std::int64_t>(BlocoDe(b).itens.size()); }

  bool EhC490(const Item& item) const {
    return item.deB() ? B_.tipos().Eh(item.linha(), Id("C490")) : A_.tipos().Eh(item.linha(), Id("C490"));
  }

  std::int32_t Impressora(std::string_view linha, bool criar) {
    auto it = impressoras_.find(linha);
    if (it != impressoras_.end()) return it->second;
    if (!criar) return kNenhum;
    const auto id = static_cast<std::int32_t>(ocorrencias_.size());
    impressoras_.emplace(textos_.Guardar(linha), id);
    ocorrencias_.emplace_back(PorRotulo{&blocos_});
    return id;
  }

  std::int32_t NovoBloco(std::int32_t impressora) {
    blocos_.emplace_back();
    blocos_.back().impressora = impressora;
    return static_cast<std::int32_t>(blocos_.size() - 1);
  }

  void Indexar(std::int32_t b) {
    if (BlocoDe(b).impressora != kNenhum) ocorrencias_[static_cast<std::size_t>(BlocoDe(b).impressora)].insert(b);
    if (BlocoDe(b).terminaC490) terminamC490_.insert(b);
  }

  // Field counts are checked here, in file order, though the lines are rebuilt when written.
  void ConferirCampos(std::size_t i, std::string_view tipo, std::size_t necessarios) {
    const std::size_t campos = ContarCampos(A_[i]);
    if (campos < necessarios) throw ErroDeCampos(A_, i, tipo, campos, necessarios);
  }

  // A printer line that file B repeats is looked for again at each repeat, and every group found is
  // copied again: crafted files can make the list grow with the square of their size until memory
  // runs out. Far past anything a month of real printers gives, the run stops with a message instead.
  void ConferirCrescimento() {
    const std::size_t limite = 4 * (A_.size() + B_.size()) + (std::size_t{1} << 20);
    if (total_ + cauda_.size() > limite)
      throw ErroNoArquivo(TipoErro::ArquivoInvalido, Origem::Morlanis, B_.caminho(),
                          "as linhas de impressora (C400) repetidas no arquivo fariam o grupo do C400 do arquivo "
                          "unificado passar de " +
                              std::to_string(limite) + " linhas. Verifique se o arquivo foi gerado corretamente.");
  }

  // Step 1: file A's group lines up to its C990, item codes to be padded.
  void GruposDeA() {
    primeiro_ = ultimo_ = NovoBloco(kNenhum);  // lines before the first C400, if any
    std::uint64_t rotulo = 0;
    const std::size_t fim = A_.tipos().Primeira(Id("C990"));
    // Each group's size first, so that its lines are stored without growing piece by piece.
    std::vector<std::size_t> tamanhos(1, 0);
    for (std::size_t i = 0; i < fim; ++i) {
      switch (A_.tipos().Bruto(i)) {
        case Id("C400"): tamanhos.push_back(1); break;
        case Id("C405"):
        case Id("C410"):
        case Id("C420"):
        case Id("C460"):
        case Id("C490"):
        case Id("C425"):
        case Id("C470"):
        case Id("C495"): ++tamanhos.back(); break;
        default: break;
      }
    }
    BlocoDe(primeiro_).itens.reserve(tamanhos[0]);
    std::size_t grupo = 0;
    for (std::size_t i = 0; i < fim; ++i) {
      switch (A_.tipos().Bruto(i)) {
        case Id("C400"): {
          const std::int32_t b = NovoBloco(Impressora(A_[i], true));
          BlocoDe(b).itens.reserve(tamanhos[++grupo]);
          BlocoDe(b).rotulo = (rotulo += kPasso);
          BlocoDe(b).anterior = ultimo_;
          BlocoDe(ultimo_).proximo = b;
          ultimo_ = b;
          break;
        }
        case Id("C405"):
        case Id("C410"):
        case Id("C420"):
        case Id("C460"):
        case Id("C490"): break;
        case Id("C425"): ConferirCampos(i, "C425", camposC425_); break;
        case Id("C470"): ConferirCampos(i, "C470", camposC470_); break;
        case Id("C495"): ConferirCampos(i, "C495", camposC495_); break;
        default: continue;
      }
      BlocoDe(ultimo_).itens.push_back(Item::DeA(i));
      BlocoDe(ultimo_).terminaC490 = A_.tipos().Eh(i, Id("C490"));
      ++total_;
    }
    for (std::int32_t b = primeiro_; b != kNenhum; b = BlocoDe(b).proximo) Indexar(b);
  }

  // pCopiarC400: the stretch of file B after a C400 line, up to file B's next C400, C500 or C990.
  // Its first line skips the stop test only when it is a C400; lines without a record type are
  // passed over.
  VetorGrande<Item> pCopiarC400(std::size_t iPos_Arq2) {
    std::size_t fim = iPos_Arq2;
    for (; fim < B_.size(); ++fim) {
      const std::uint8_t tipo = B_.tipos().Bruto(fim);
      const bool fimDoGrupo = tipo == Id("C500") || tipo == Id("C990");
      if (fimDoGrupo || (fim != iPos_Arq2 && tipo == Id("C400"))) break;
    }
    VetorGrande<Item> trecho;
    trecho.reserve(fim - iPos_Arq2);
    for (std::size_t y = iPos_Arq2; y < fim; ++y)
      if (B_.tipos().Bruto(y) != 0 || TemTipo(B_[y])) trecho.push_back(Item::DeB(y));
    return trecho;
  }

  bool Antes(Posicao p, Posicao limite) {
    if (limite.bloco == kNenhum) return true;
    if (p.bloco == limite.bloco) return p.linha < limite.linha;
    return BlocoDe(p.bloco).rotulo < BlocoDe(limite.bloco).rotulo;
  }

  // The first line of the list at or after the start of block b (blocks may be empty).
  Posicao InicioDe(std::int32_t b) {
    while (b != kNenhum && BlocoDe(b).itens.empty()) b = BlocoDe(b).proximo;
    return {b, 0};
  }

  void Rotular(std::int32_t novo, std::int32_t depoisDe) {
    const std::int32_t seguinte = BlocoDe(depoisDe).proximo;
    if (seguinte == kNenhum) {
      BlocoDe(novo).rotulo = BlocoDe(depoisDe).rotulo + kPasso;
      return;
    }
    if (BlocoDe(seguinte).rotulo - BlocoDe(depoisDe).rotulo < 2) {
      // No room left between the two: spread every label out again (the order stays).
      std::uint64_t rotulo = 0;
      for (std::int32_t b = primeiro_; b != kNenhum; b = BlocoDe(b).proximo) BlocoDe(b).rotulo = (rotulo += kPasso);
    }
    BlocoDe(novo).rotulo = BlocoDe(depoisDe).rotulo + (BlocoDe(seguinte).rotulo - BlocoDe(depoisDe).rotulo) / 2;
  }

  // Inserts the stretch right after the last line of block z; returns the position of its first
  // line (or of what follows when the stretch is empty).
  Posicao InserirApos(std::int32_t z, VetorGrande<Item> trecho) {
    if (trecho.empty()) return InicioDe(BlocoDe(z).proximo);
    const bool comC490 = EhC490(trecho.back());
    if (B_.tipos().Eh(trecho.front().linha(), Id("C400"))) {
      const std::int32_t w = NovoBloco(Impressora(B_[trecho.front().linha()], true));
      Rotular(w, z);
      BlocoDe(w).anterior = z;
      BlocoDe(w).proximo = BlocoDe(z).proximo;
      if (BlocoDe(z).proximo != kNenhum) BlocoDe(BlocoDe(z).proximo).anterior = w;
      else ultimo_ = w;
      BlocoDe(z).proximo = w;
      BlocoDe(w).itens = std::move(trecho);
      BlocoDe(w).terminaC490 = comC490;
      Indexar(w);
      return {w, 0};
    }
    const Posicao inicio{z, Tamanho(z)};
    if (BlocoDe(z).terminaC490) terminamC490_.erase(z);
    if (BlocoDe(z).itens.empty()) {
      BlocoDe(z).itens = std::move(trecho);
    } else {
      BlocoDe(z).itens.insert(BlocoDe(z).itens.end(), trecho.begin(), trecho.end());
    }
    BlocoDe(z).terminaC490 = comC490;
    if (comC490) terminamC490_.insert(z);
    return inicio;
  }

  // Moves the limit of the current scan back by n lines.
  Posicao Recuar(Posicao p, std::int64_t n) {
    if (p.bloco == kNenhum) {
      p = {ultimo_, Tamanho(ultimo_)};
    }
    p.linha -= n;
    while (p.linha < 0) {
      p.bloco = BlocoDe(p.bloco).anterior;
      p.linha += Tamanho(p.bloco);
    }
    return p;
  }

  // Step 2: file B's days of the printers the list already has.
  void DiasDeB() {
    bool bAchouIF = false;
    for (std::size_t y = B_.tipos().Primeira(Id("C400")); y < B_.size(); y = B_.tipos().Primeira(Id("C400"), y + 1)) {
      if (total_ == 0) return;       // an empty list has no line to look at
      m_.andamento.Avancar(0);       // crafted files make this long: a stop must still be heard
      impressoraDeB_.assign(B_[y]);  // kept: the stretch after it is read before it is looked up again
      // The scan covers the lines the list had when it began: lines it inserts push the last
      // ones out of its reach. limite is the first line out of reach (none yet).
      Posicao limite{kNenhum, 0};
      Posicao atual = InicioDe(primeiro_);
      VetorGrande<Item> trecho;
      bool trechoPronto = false;
      for (;;) {
        if (!bAchouIF) {
          // Looked up each time: a stretch inserted by this scan may bring the printer's line.
          const std::int32_t impressora = Impressora(impressoraDeB_, false);
          if (impressora == kNenhum || atual.bloco == kNenhum) break;
          const auto& ocorrencias = ocorrencias_[static_cast<std::size_t>(impressora)];
          const std::uint64_t desde = BlocoDe(atual.bloco).rotulo + (atual.linha == 0 ? 0 : 1);
          auto it = ocorrencias.lower_bound(desde);
          if (it == ocorrencias.end()) break;
          const Posicao achada{*it, 0};
          if (!Antes(achada, limite)) break;
          bAchouIF = true;
          atual = achada;
        }
        // The group ends at a C490 followed by a C400, or at the last line of the list.
        auto it = terminamC490_.lower_bound(BlocoDe(atual.bloco).rotulo);
        const std::int32_t z = it == terminamC490_.end() ? ultimo_ : *it;
        const Posicao fimDoGrupo{z, Tamanho(z) - 1};
        if (!Antes(fimDoGrupo, limite)) break;
        if (!trechoPronto) {
          trecho = pCopiarC400(y + 1);
          trechoPronto = true;
        }
        const auto inseridas = static_cast<std::int64_t>(trecho.size());
        // Inserted right at the limit, the stretch itself is what falls out of reach.
        const Posicao depois = InicioDe(BlocoDe(z).proximo);
        const bool noLimite = limite.bloco == kNenhum ? depois.bloco == kNenhum
                                                      : depois.bloco == limite.bloco && depois.linha == limite.linha;
        atual = InserirApos(z, trecho);
        total_ += static_cast<std::size_t>(inseridas);
        ConferirCrescimento();
        if (inseridas > 0) limite = noLimite ? atual : Recuar(limite, inseridas);
        bAchouIF = false;
        if (atual.bloco == kNenhum || !Antes(atual, limite)) break;
      }
    }
  }

  // Step 3: the printers only file B has, appended at the end in file B's order.
  void ImpressorasSoDeB() {
    const std::size_t fimColeta = B_.tipos().Primeira(Id("C500"), Id("C990"));
    std::unordered_map<std::string_view, std::size_t> primeiraEmB;  // keys in textos_
    for (std::size_t y = B_.tipos().Primeira(Id("C400")); y < B_.size(); y = B_.tipos().Primeira(Id("C400"), y + 1)) {
      const std::string_view linha = B_[y];
      if (!primeiraEmB.contains(linha)) primeiraEmB.emplace(textos_.Guardar(linha), y);
    }

    for (std::size_t y = B_.tipos().Primeira(Id("C400")); y < fimColeta; y = B_.tipos().Primeira(Id("C400"), y + 1)) {
      const std::string coletada(B_[y]);
      // Marked: the list holds the same line, or it already ends with the mark's letter.
      const std::int32_t impressora = Impressora(coletada, false);
      const bool presente = impressora != kNenhum && !ocorrencias_[static_cast<std::size_t>(impressora)].empty();
      if (presente || coletada.back() == 'E') continue;
      bool bAchouIF = false;
      for (std::size_t k = primeiraEmB.at(coletada); k < B_.size(); ++k) {
        const std::uint8_t tipo = B_.tipos().Bruto(k);
        const bool mesma = tipo == Id("C400") && B_[k] == coletada;
        if (mesma) {
          bAchouIF = true;
          cauda_.push_back(Item::DeB(k));
          ConferirCrescimento();
        }
        if (!bAchouIF) continue;
        switch (tipo) {
          case Id("C405"):
          case Id("C410"):
          case Id("C420"):
          case Id("C425"):
          case Id("C460"):
          case Id("C470"):
          case Id("C490"): cauda_.push_back(Item::DeB(k)); break;
          default: break;
        }
        if (tipo == Id("C500") || tipo == Id("C990") || (tipo == Id("C400") && !mesma)) break;
      }
    }
  }

  ComoEscrever ComoEscreverItem(const Item& item) const {
    if (item.deB()) return ComoEscrever::B;
    switch (A_.tipos().Bruto(item.linha())) {
      case Id("C425"): return ComoEscrever::AC425;
      case Id("C470"): return ComoEscrever::AC470;
      case Id("C495"): return ComoEscrever::AC495;
      default: return ComoEscrever::A;
    }
  }

  void EscreverItem(const Item& item) {
    const bool deB = item.deB();
    // The rules copy a stretch of file B once for every group of its printer: the second copy of a
    // line is the merge's own, not another line of the file.
    std::vector<bool>& escritas = deB ? escritasB_ : escritasA_;
    const bool copia = escritas[item.linha()];
    escritas[item.linha()] = true;
    if (copia) ++m_.copiasNoGrupoEcf;
    const fentravo::Fonte fonte = copia ? fentravo::Fonte::Gerada : deB ? fentravo::Fonte::B : fentravo::Fonte::A;
    switch (ComoEscreverItem(item)) {
      case ComoEscrever::A:
      case ComoEscrever::B: {
        EntradaSped& arquivo = deB ? B_ : A_;
        const std::string_view linha = arquivo[item.linha()];
        if (arquivo.tipos().Eh(item.linha(), Id("C400"))) {
          if (deB) escritasDeB_.insert(item.linha());
          if (!impressorasEscritas_.Contem(linha)) impressorasEscritas_.Inserir(textos_.Guardar(linha));
        }
        m_.sUnir.Escrever(linha, fonte);
        break;
      }
      case ComoEscrever::AC425: m_.EscreverReconstruida(A_, item.linha(), "C425", 2, camposC425_); break;
      case ComoEscrever::AC470: m_.EscreverReconstruida(A_, item.linha(), "C470", 2, camposC470_); break;
      case ComoEscrever::AC495: m_.EscreverReconstruida(A_, item.linha(), "C495", 3, camposC495_); break;
    }
  }

  // Step 4: the list goes to the output, every line counted by its type.
  void Escrever() {
    escritasA_.assign(A_.size(), false);
    escritasB_.assign(B_.size(), false);
    for (std::int32_t b = primeiro_; b != kNenhum; b = BlocoDe(b).proximo)
      for (const Item& item : BlocoDe(b).itens) EscreverItem(item);
    for (const Item& item : cauda_) EscreverItem(item);
    // File B's printer lines that head no group of their own: the group is the one already written.
    for (std::size_t y = B_.tipos().Primeira(Id("C400")); y < B_.size(); y = B_.tipos().Primeira(Id("C400"), y + 1))
      if (!escritasDeB_.contains(static_cast<std::uint32_t>(y)) && impressorasEscritas_.Contem(B_[y]))
        m_.contagem.Repetida("C400");
  }

  static constexpr std::uint64_t kPasso = std::uint64_t{1} << 32;

  Mesclagem& m_;
  EntradaSped& A_;
  EntradaSped& B_;
  // Fields of the printer items of file A, as its layout version has them.
  const std::size_t camposC425_;
  const std::size_t camposC470_;
  const std::size_t camposC495_;
  std::vector<Bloco> blocos_;
  std::int32_t primeiro_ = kNenhum;
  std::int32_t ultimo_ = kNenhum;
  std::size_t total_ = 0;
  ArenaTexto textos_;  // printer lines: nothing keeps a view of an input's line
  std::string impressoraDeB_;
  std::unordered_map<std::string_view, std::int32_t> impressoras_;  // keys in textos_
  std::vector<Conjunto> ocorrencias_;
  Conjunto terminamC490_{PorRotulo{&blocos_}};
  VetorGrande<Item> cauda_;
  std::unordered_set<std::uint32_t> escritasDeB_;
  std::vector<bool> escritasA_, escritasB_;  // input lines already written
  ConjuntoChaves impressorasEscritas_;       // in textos_
};

}  // namespace

void ConsolidarC400(Mesclagem& m) { ConsolidacaoC400(m).Executar(); }

}  // namespace fentravo::sped
