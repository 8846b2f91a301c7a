/*
 * Checks a SPED file's structure one line at a time against the layout of the version its first
 * line names, and lists the problems it finds by rule. Linha splits each line into fields. Lines
 * of level 1 or less (0000, block openings and closings, 9999) go to Estrutura, which tracks the
 * open block. Other records go to Registro, which keeps a stack of open records to check
 * parentage, order, occurrences, child keys and references to block 0's codes. Codes not yet
 * defined are held as pendentes. Concluir resolves them, checks missing blocks and records and
 * block 9's counts, then sorts the problems by line.
 */
#include "sped/verificacao_estrutura.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <optional>

#include "common/erro.h"
#include "sped/arvore_sped.h"
#include "sped/leiaute.h"
#include "sped/linha_sped.h"

namespace fentravo::sped {

namespace {

// The records every file carries whatever its contents (the guide's "Obrigatoriedade dos
// Registros" table and the validations of E001 and 1001; see sped/LEIAUTE.md). Block openings and
// closings are the block rules'.
constexpr std::string_view kObrigatorios[] = {"0005", "0100", "E100", "E110", "1010", "9900"};

// A child its parent must have: each period of apuração its E110.
struct FilhoObrigatorio {
  std::string_view pai, filho;
};
// Fechar checks each pair when the parent closes, since its children only come after it; Registro
// also notes such a child under its parent even when the layout lets it repeat.
constexpr FilhoObrigatorio kFilhosObrigatorios[] = {{"E100", "E110"}};

// The seed is mixed in so that the same text gives different hashes under different tables or
// record rows, e.g. one code used as a unit and as an item.
std::uint64_t Hash(std::string_view texto, std::uint64_t semente) {
  return std::hash<std::string_view>{}(texto) ^ (semente * 0x9E3779B97F4A7C15ull);
}

// A count as the file writes it: decimal digits, no sign.
std::optional<std::uint64_t> LerContagem(std::string_view texto) {
  std::uint64_t valor = 0;
  // An empty field and any trailing character ("12a", "12 ") are unreadable; a sign or a value
  // past 64 bits fails from_chars and is unreadable too.
  if (texto.empty()) return std::nullopt;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return valor;
}

// Pads to three digits: 9 gives "009", 17 gives "017".
std::string NomeDaVersao(int versao) { return (versao < 10 ? "00" : "0") + std::to_string(versao); }

// Hashes seen, in one array (open addressing): inserting and looking up cost about one cache miss,
// and emptying costs as many steps as hashes were inserted, so that a record's set of its
// children's keys is emptied for the next record at no more than it cost to fill.
class HashesVistos {
 public:
  // False when h was there already.
  bool Inserir(std::uint64_t h) {
    // The table grows before it would pass half full, so Posicao always finds a free place and
    // stops. The first insert into an empty table grows it to 16 places; with 8 used of 16,
    // (8+1)*2 = 18 > 16 doubles it to 32.
    if ((usadas_.size() + 1) * 2 > casas_.size()) Crescer();
    const std::size_t i = Posicao(h);
    // Posicao stops at the marked h or at a free place, so an occupied place here means h is
    // already in.
    if (casas_[i] != 0) return false;
    casas_[i] = Marcar(h);
    // The places filled are listed so that Limpar and Crescer touch only them.
    usadas_.push_back(static_cast<std::uint32_t>(i));
    return true;
  }
  // An empty table holds nothing, and Posicao would compute its mask from a size of 0.
  bool Contem(std::uint64_t h) const { return !casas_.empty() && casas_[Posicao(h)] != 0; }
  // Asks for h's place ahead of Inserir or Contem: in a table larger than the cache each costs a
  // trip to memory, and a line's few lookups then overlap.
  void Antecipar(std::uint64_t h) const {
    // Only a hint to the processor, so it changes no result; it uses the same starting place as
    // Posicao, from the marked hash.
    if (!casas_.empty()) __builtin_prefetch(&casas_[Inicio(Marcar(h))]);
  }
  void Limpar() {
    // Only the places filled are reset; the table keeps its size for the next record.
    for (const std::uint32_t i : usadas_) casas_[i] = 0;
    usadas_.clear();
  }

 private:
  // Hashes 0 and 1 are therefore the same entry.
  static std::uint64_t Marcar(std::uint64_t h) { return h == 0 ? 1 : h; }  // 0 marks a free place
  std::size_t Inicio(std::uint64_t h) const {
    // The size is 16 doubled, always a power of two, so the mask keeps the place in range.
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 20) & (casas_.size() - 1);
  }
  std::size_t Posicao(std::uint64_t h) const {
    h = Marcar(h);
    const std::size_t mascara = casas_.size() - 1;
    std::size_t i = Inicio(h);
    while (casas_[i] != 0 && casas_[i] != h) i = (i + 1) & mascara;
    return i;
  }
  void Crescer() {
    // The new table is twice the old, at least 16. The old one was at most half full, so
    // reinserting fills the new one at most a quarter and never grows it again.
    std::vector<std::uint64_t> antigas(std::max<std::size_t>(16, casas_.size() * 2), 0);
    antigas.swap(casas_);
    std::vector<std::uint32_t> usadas;
    usadas.swap(usadas_);
    for (const std::uint32_t i : usadas) Inserir(antigas[i]);
  }

  std::vector<std::uint64_t> casas_;
  std::vector<std::uint32_t> usadas_;
};

}  // namespace

struct VerificacaoEstrutura::Estado {
  // An open record: its row, its level, and what it holds so far. Slots are reused from record to
  // record, so that a line allocates nothing once the file's deepest record has been seen.
  struct Aberto {
    std::uint16_t registro = kSemRegistro;
    int nivel = 0;
    // The highest child row seen so far; a child with a lower row is out of order.
    std::uint16_t ultimoFilho = 0;
    std::uint64_t linha = 0;
    // Each entry is a child row and how often it came; the list stays short, so it is scanned
    // linearly.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> vezes;  // children that occur once, seen
    HashesVistos chaves;                                          // the children's keys
  };
  // A code used before its table's record: resolved when the file ends.
  struct Pendente {
    std::uint64_t codigo;  // hashed with its table
    std::uint64_t linha;
    std::uint16_t registro;
    // Lets Concluir find the field's name and table again.
    std::uint16_t referencia;  // index in the record's referencias
    std::string texto;
  };
  struct Declarado {
    // ~0 when the count could not be read; the checks in Concluir skip that value.
    std::uint64_t quantidade;
    std::uint64_t linha;
  };

  explicit Estado(std::size_t maximo) : limite(maximo) {}

  // The most problems listed per rule; any beyond that are only counted in total.
  std::size_t limite;
  EstruturaDoArquivo resultado;
  // Null until the first line is read: Linha calls Preparar while it is null.
  std::unique_ptr<LeiauteDaVersao> leiaute;
  std::string nomeVersao;
  std::string dtIni;
  bool perfilC = false;
  std::uint64_t linhas = 0;

  // Slots past abertos are kept for reuse by Abrir.
  std::vector<Aberto> pilha;  // pilha[0]: the open block
  std::size_t abertos = 0;
  std::string blocos;  // the blocks opened, in order
  // 0 while no block is open.
  char blocoAberto = 0;
  std::uint64_t inicioBloco = 0;  // line of the open block's first line
  std::uint64_t linhaAbertura = 0;
  bool blocoComRegistros = false;
  bool blocoDeclaraDados = false;
  std::uint64_t inicioBloco9 = 0;
  std::optional<Declarado> qtdLin9, qtdLin;
  // Line of the first 0000; 0 when none has come.
  std::uint64_t linha0000 = 0;
  std::uint64_t linha9999 = 0;

  // Lines counted per layout row; a row counted twice or more breaks a once-per-file rule, and a
  // count of 0 marks an absent record.
  std::vector<std::uint64_t> porRegistro;           // lines by row
  std::map<std::string, std::uint64_t> desconhecidos;  // lines of types the table lacks
  std::map<std::string, Declarado> declarados;      // 9900 lines by the type they count
  HashesVistos definidos;                            // codes of block 0, hashed with their table
  // Set only after a lookup succeeds, so a code equal to it is known to be defined and skips the
  // lookup.
  std::array<std::string, 16> ultimoDefinido;  // by table: the last code found in it
  std::vector<Pendente> pendentes;  // each code once per record type and field
  // Keyed by code, record row and reference index, so a missing code is pended once per record
  // type and field.
  HashesVistos pendentesDitos;
  std::map<std::string, std::size_t> porRegra;  // problems listed by rule
  Campos campos;
  std::string chave;

  void Anotar(std::string_view regra, std::string_view registro, std::string mensagem, std::uint64_t linha) {
    ++resultado.total;
    // With limite 3, the fourth "campos" problem raises total but is not listed. The record type
    // quoted is cut to 12 characters.
    if (porRegra[std::string(regra)]++ >= limite) return;
    resultado.problemas.push_back({std::string(regra), Citar(registro.substr(0, 12)), linha, std::move(mensagem)});
  }

  // Runs on the file's first line, whatever it is. The version comes from COD_VER (field 2), else
  // from the period of DT_INI (field 4), else kUltimaVersao. Perfil C is read from field 14.
  void Preparar(std::string_view primeira) {
    int versao = kUltimaVersao;
    if (TipoDoRegistro(primeira) == "0000") {
      DividirCampos(primeira, campos);
      const auto CampoOuVazio = [&](std::size_t k) { return k < campos.size() ? campos[k] : std::string_view(); };
      dtIni = CampoOuVazio(4);
      perfilC = CampoOuVazio(14) == "C";
      if (const auto v = VersaoDoCodigo(CampoOuVazio(2))) versao = v->numero;
      else if (const auto p = VersaoDoPeriodo(dtIni)) versao = p->numero;
    }
    leiaute = std::make_unique<LeiauteDaVersao>(versao);
    nomeVersao = NomeDaVersao(versao);
    porRegistro.assign(TabelaLeiaute().size(), 0);
  }

  Aberto& Abrir(std::uint16_t registro, int nivel, std::uint64_t linha) {
    // The stack only grows when a record is nested deeper than any so far.
    if (abertos == pilha.size()) pilha.emplace_back();
    Aberto& a = pilha[abertos++];
    a.registro = registro;
    a.nivel = nivel;
    a.ultimoFilho = 0;
    a.linha = linha;
    a.vezes.clear();
    a.chaves.Limpar();
    return a;
  }

  std::uint32_t Vezes(const Aberto& a, std::uint16_t registro) const {
    for (const auto& [r, n] : a.vezes)
      if (r == registro) return n;
    return 0;
  }

  // Pops records until ate remain open and checks each one for its required children. Empty slots
  // (kSemRegistro) are skipped.
  void Fechar(std::size_t ate) {
    while (abertos > ate) {
      const Aberto& a = pilha[--abertos];
      if (a.registro == kSemRegistro) continue;
      const RegistroNaVersao& d = (*leiaute)[a.registro];
      for (const FilhoObrigatorio& f : kFilhosObrigatorios) {
        if (d.tipo != f.pai) continue;
        if (Vezes(a, LeiauteDaVersao::Linha(f.filho)) == 0)
          Anotar("obrigatorio", d.tipo, "sem o registro " + std::string(f.filho) + " abaixo dele", a.linha);
      }
    }
  }

  void FecharBloco() {
    // Closes every record, including the block's opening in pilha[0].
    Fechar(0);
    if (blocoAberto == 0) return;
    // An indicator of 0 declares data, so it must match whether any record came inside the block.
    // C001 with indicator 1 followed by a C100 gives "indicador de movimento 1 em bloco com
    // registros". Block 9 is not checked.
    if (blocoAberto != '9' && blocoDeclaraDados != blocoComRegistros) {
      const std::string tipo = std::string(1, blocoAberto) + "001";
      Anotar("bloco", tipo,
             std::string("indicador de movimento ") + (blocoDeclaraDados ? "0" : "1") + " em bloco " +
                 (blocoComRegistros ? "com" : "sem") + " registros",
             linhaAbertura);
    }
    blocoAberto = 0;
  }

  void ConferirContagem(std::string_view tipo, std::string_view texto, std::uint64_t esperado, const char* onde,
                        std::uint64_t linha) {
    const auto valor = LerContagem(texto);
    if (!valor)
      Anotar("contagem", tipo, "contagem ilegível: \"" + Citar(texto) + "\"", linha);
    else if (*valor != esperado)
      Anotar("contagem", tipo,
             "informa " + std::to_string(*valor) + " linhas, " + onde + " tem " + std::to_string(esperado), linha);
  }

  // 0000, the block openings and closings, 9999.
  void Estrutura(std::string_view tipo, std::uint16_t r, const RegistroNaVersao& d, std::uint64_t n) {
    // porRegistro already counts this line (Linha counts it before dispatching), so a second 0000
    // reads 2 here.
    if (d.ocorrencia == Ocorrencia::UmPorArquivo && porRegistro[r] > 1)
      Anotar("ocorrencia", tipo, "mais de uma vez no arquivo", n);
    const std::string_view sufixo = tipo.substr(1);
    if (sufixo == "001") {
      FecharBloco();
      // The new block must come later than the last one opened in kBlocosEmOrdem; the same block
      // opened again also fails, since its position is equal.
      if (!blocos.empty() && kBlocosEmOrdem.find(blocos.back()) >= kBlocosEmOrdem.find(d.bloco))
        Anotar("bloco", tipo, std::string("o bloco ") + d.bloco + " depois do bloco " + blocos.back(), n);
      blocos += d.bloco;
      blocoAberto = d.bloco;
      // Block 0 counts from 0000.
      inicioBloco = d.bloco == '0' && linha0000 != 0 ? linha0000 : n;
      if (d.bloco == '9') inicioBloco9 = n;
      linhaAbertura = n;
      blocoComRegistros = false;
      // With the indicator field missing, the block counts as declaring no data.
      blocoDeclaraDados = campos.size() > kCampoIndicadorDeMovimento && campos[kCampoIndicadorDeMovimento] == "0";
      // The opening sits at level 1, as the parent of the block's level-2 records.
      Abrir(r, 1, n);
    } else if (sufixo == "990") {
      // A closing of a block that is not open closes its records but leaves blocoAberto as it was.
      if (blocoAberto != d.bloco) {
        Anotar("bloco", tipo, std::string("encerramento sem a abertura do bloco ") + d.bloco, n);
        Fechar(0);
        return;
      }
      if (d.bloco == '9') {
        // 9990's count is checked in Concluir, because block 9 runs on past it through 9999. An
        // unreadable count is stored as ~0 and noted here instead.
        if (campos.size() > 2) qtdLin9 = Declarado{LerContagem(campos[2]).value_or(~0ull), n};
        if (campos.size() <= 2 || !LerContagem(campos[2])) Anotar("contagem", tipo, "contagem ilegível", n);
      } else if (campos.size() > 2) {
        ConferirContagem(tipo, campos[2], n - inicioBloco + 1, (std::string("o bloco ") + d.bloco).c_str(), n);
      }
      FecharBloco();
    } else {  // 0000, 9999
      // 0000 and 9999 close any open block; 9999's count is checked against the whole file in
      // Concluir.
      FecharBloco();
      if (tipo == "9999") {
        linha9999 = n;
        if (campos.size() > 2) qtdLin = Declarado{LerContagem(campos[2]).value_or(~0ull), n};
        if (campos.size() <= 2 || !LerContagem(campos[2])) Anotar("contagem", tipo, "contagem ilegível", n);
      } else {
        if (linha0000 == 0) linha0000 = n;
        if (n != 1) Anotar("obrigatorio", tipo, "fora da primeira linha do arquivo", n);
      }
    }
  }

  void Registro(std::string_view tipo, std::uint16_t r, const RegistroNaVersao& d, std::uint64_t n) {
    // A record outside the open block is noted and neither opened nor checked further.
    if (d.bloco != blocoAberto) {
      Anotar("bloco", tipo, std::string("fora do bloco ") + d.bloco, n);
      return;
    }
    blocoComRegistros = true;
    // Pops the records at this record's level or deeper, but never pilha[0]. With [C001(1),
    // C100(2), C170(3)] open, a new C100 (level 2) leaves only C001 and closes C170 and the old
    // C100.
    std::size_t topo = abertos;
    while (topo > 1 && pilha[topo - 1].nivel >= d.nivel) --topo;
    Fechar(topo);
    if (abertos == 0) return;  // a block whose opening was out of place
    Aberto& pai = pilha[abertos - 1];
    // The parent must be exactly one level up, and from level 3 on it must be the layout's parent
    // row. A record that fails is not opened, so its own children fail in turn.
    if (pai.nivel != d.nivel - 1 || (d.nivel > 2 && pai.registro != d.pai)) {
      Anotar("hierarquia", tipo, "sem o registro " + std::string((*leiaute)[d.pai].tipo) + " antes dele", n);
      return;
    }
    const std::string_view nomePai = (*leiaute)[pai.registro].tipo;
    // Rows follow the layout order under a parent: a C170 after a C190 under the same C100 is out
    // of order.
    if (r < pai.ultimoFilho)
      Anotar("ordem", tipo, "depois de " + std::string((*leiaute)[pai.ultimoFilho].tipo) + " sob " + std::string(nomePai), n);
    pai.ultimoFilho = std::max(pai.ultimoFilho, r);
    // For children that must not repeat, only the second occurrence is noted; a third raises the
    // count past 2 silently.
    if (d.ocorrencia != Ocorrencia::VariosPorPai) {
      auto v = std::find_if(pai.vezes.begin(), pai.vezes.end(), [r](const auto& x) { return x.first == r; });
      if (v == pai.vezes.end()) pai.vezes.emplace_back(r, 1);
      else if (++v->second == 2) Anotar("ocorrencia", tipo, "mais de uma vez sob " + std::string(nomePai), n);
    } else if (std::any_of(std::begin(kFilhosObrigatorios), std::end(kFilhosObrigatorios),
                           [&](const FilhoObrigatorio& f) { return f.filho == tipo; })) {
      // A repeatable child is recorded, with a count that stays 1, only when some parent requires
      // it, so that Fechar can see it.
      auto v = std::find_if(pai.vezes.begin(), pai.vezes.end(), [r](const auto& x) { return x.first == r; });
      if (v == pai.vezes.end()) pai.vezes.emplace_back(r, 1);
    }
    // A field past the end reads as empty, so a short line neither breaks key building nor is
    // checked for references.
    const auto Campo = [&](std::size_t k) { return k < campos.size() ? campos[k] : std::string_view(); };
    // The hashes first and their places asked for, then the lookups.
    std::uint64_t hashChave = 0;
    if (!d.chave.empty()) {
      chave.clear();
      for (const std::size_t k : d.chave) {
        chave += Campo(k);
        chave += '|';
      }
      // Hashed with the child's row, so equal key text under two different child types does not
      // collide in the parent's set.
      hashChave = Hash(chave, r);
      pai.chaves.Antecipar(hashChave);
    }
    constexpr std::size_t kMaximoReferencias = 16;
    // A hash of 0 marks a reference skipped: empty, cached as defined, or past the first 16.
    std::array<std::uint64_t, kMaximoReferencias> hashes{};
    const std::size_t nReferencias = std::min(d.referencias.size(), kMaximoReferencias);
    for (std::size_t k = 0; k < nReferencias; ++k) {
      const Referencia& referencia = d.referencias[k];
      const std::string_view codigo = Campo(referencia.campo);
      // Units, natures and accounts repeat line after line: the last code found needs no lookup.
      if (codigo.empty() || codigo == ultimoDefinido[static_cast<std::size_t>(referencia.cadastro)]) continue;
      hashes[k] = Hash(codigo, static_cast<std::uint64_t>(referencia.cadastro));
      definidos.Antecipar(hashes[k]);
    }
    // The key is checked only among the siblings under the same open parent.
    if (!d.chave.empty() && !pai.chaves.Inserir(hashChave))
      Anotar("chave", tipo, "chave repetida sob " + std::string(nomePai) + ": " + Citar(chave), n);
    // The code this line defines is inserted before its references are looked up, so a reference
    // to the code the line itself defines is found.
    if (d.define != Cadastro::Nenhum)
      definidos.Inserir(Hash(Campo(d.campoDefinido), static_cast<std::uint64_t>(d.define)));
    for (std::size_t k = 0; k < nReferencias; ++k) {
      if (hashes[k] == 0) continue;
      const Referencia& referencia = d.referencias[k];
      const std::string_view codigo = Campo(referencia.campo);
      if (definidos.Contem(hashes[k])) {
        // The code is cached for its table, which saves the lookup when the next line repeats it.
        ultimoDefinido[static_cast<std::size_t>(referencia.cadastro)].assign(codigo);
        continue;
      }
      // A missing code is said once per record and field, at its first use.
      if (!pendentesDitos.Inserir(hashes[k] ^ ((std::uint64_t{r} << 16 | k) * 0x9E3779B97F4A7C15ull))) continue;
      // Concluir looks it up again, once all of the file's definitions are known.
      pendentes.push_back({hashes[k], n, r, static_cast<std::uint16_t>(k), std::string(codigo)});
    }
    // Every accepted record becomes the open parent of the lines that follow.
    Abrir(r, d.nivel, n);
  }

  void Linha(std::string_view linha) {
    // Lines are numbered from 1, so a line number of 0 means "the whole file" in problems.
    const std::uint64_t n = ++linhas;
    if (!leiaute) Preparar(linha);
    if (!TemTipo(linha)) {
      Anotar("desconhecido", "", "linha sem tipo de registro", n);
      return;
    }
    const std::string_view tipo = TipoDoRegistro(linha);
    const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
    if (r == kSemRegistro) {
      // Unknown types are tallied, cut to 12 characters, so that block 9's 9900 counts can be
      // checked against them.
      ++desconhecidos[std::string(tipo.substr(0, 12))];
      Anotar("desconhecido", tipo, "registro fora do leiaute", n);
      return;
    }
    ++porRegistro[r];
    DividirCampos(linha, campos);
    const RegistroNaVersao& d = (*leiaute)[r];
    // The field count is one less than the pieces DividirCampos gives; it is compared only when
    // the record exists in this version.
    const std::size_t nCampos = campos.empty() ? 0 : campos.size() - 1;
    if (!d.naVersao)
      Anotar("versao", tipo, "fora do leiaute " + nomeVersao, n);
    else if (nCampos != d.campos)
      Anotar("campos", tipo, std::to_string(nCampos) + " campos, o leiaute " + nomeVersao + " pede " + std::to_string(d.campos), n);
    // Field 2 names the type counted and field 3 its count. Only the first 9900 line of a type is
    // kept, because emplace leaves an existing entry in place.
    if (tipo == "9900" && campos.size() > 3) {
      const std::string contado(campos[2].substr(0, 12));
      const auto quantidade = LerContagem(campos[3]);
      if (!quantidade) Anotar("contagem", tipo, "contagem ilegível de " + Citar(contado), n);
      else if (!declarados.emplace(contado, Declarado{*quantidade, n}).second)
        Anotar("contagem", tipo, "segunda linha 9900 de " + Citar(contado), n);
    }
    // Level 1 or less is structure; every deeper record goes through the stack.
    if (d.nivel <= 1) Estrutura(tipo, r, d, n);
    else Registro(tipo, r, d, n);
  }

  void Concluir() {
    // Closes the last block as if it had ended.
    FecharBloco();
    if (!leiaute) {
      // Nothing else can be checked without a first line, since no layout was chosen.
      Anotar("obrigatorio", "0000", "arquivo vazio", 0);
      return;
    }
    for (const Pendente& p : pendentes) {
      // A code defined anywhere in the file, even after its use, passes.
      if (definidos.Contem(p.codigo)) continue;
      const RegistroNaVersao& d = (*leiaute)[p.registro];
      const Referencia& referencia = d.referencias[p.referencia];
      Anotar("codigo", d.tipo,
             std::string(d.nomes[referencia.campo - 1]) + " \"" + Citar(p.texto) + "\" sem " +
                 std::string(TipoDoCadastro(referencia.cadastro)),
             p.linha);
    }

    // The blocks the period requires and the records every file carries.
    for (const char bloco : kBlocosEmOrdem)
      if (blocos.find(bloco) == std::string::npos && BlocoObrigatorio(bloco, dtIni))
        Anotar("bloco", std::string(1, bloco) + "001", "bloco ausente", 0);
    // Each block opened needs a closing line somewhere in the file; the check counts closings and
    // does not pair them.
    for (const char bloco : blocos) {
      const std::string fechamento = std::string(1, bloco) + "990";
      if (porRegistro[LeiauteDaVersao::Linha(fechamento)] == 0) Anotar("bloco", fechamento, "bloco sem encerramento", 0);
    }
    for (const std::string_view tipo : kObrigatorios) {
      const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
      // A required record that the file's version lacks is not asked for.
      if (porRegistro[r] > 0 || !(*leiaute)[r].naVersao) continue;
      if (tipo == "0100" && perfilC) continue;  // perfil C has no accountant
      Anotar("obrigatorio", tipo, "registro obrigatório ausente", 0);
    }
    if (porRegistro[LeiauteDaVersao::Linha("0000")] == 0) Anotar("obrigatorio", "0000", "registro obrigatório ausente", 0);
    if (linha9999 == 0) Anotar("obrigatorio", "9999", "registro obrigatório ausente", 0);

    // Block 9's counts: 9990 and 9999 count through the last line, 9900 every type.
    if (qtdLin && qtdLin->quantidade != ~0ull && qtdLin->quantidade != linhas)
      Anotar("contagem", "9999",
             "informa " + std::to_string(qtdLin->quantidade) + " linhas, o arquivo tem " + std::to_string(linhas),
             qtdLin->linha);
    if (linha9999 != 0 && linha9999 != linhas)
      Anotar("ordem", "9999", "linhas depois do encerramento do arquivo", linha9999);
    if (qtdLin9 && qtdLin9->quantidade != ~0ull && inicioBloco9 != 0 && qtdLin9->quantidade != linhas - inicioBloco9 + 1)
      Anotar("contagem", "9990",
             "informa " + std::to_string(qtdLin9->quantidade) + " linhas, o bloco 9 tem " +
                 std::to_string(linhas - inicioBloco9 + 1),
             qtdLin9->linha);
    // The 9900 counts are checked only when the file has at least one 9900 line.
    if (porRegistro[LeiauteDaVersao::Linha("9900")] > 0) {
      const auto tabela = TabelaLeiaute();
      const auto Conferir = [&](const std::string& tipo, std::uint64_t presentes) {
        const auto achado = declarados.find(tipo);
        if (achado == declarados.end()) {
          if (presentes > 0) Anotar("contagem", tipo, "sem linha 9900", 0);
          return;
        }
        if (achado->second.quantidade != presentes)
          Anotar("contagem", "9900",
                 Citar(tipo) + " com " + std::to_string(achado->second.quantidade) + " linhas, o arquivo tem " +
                     std::to_string(presentes),
                 achado->second.linha);
      };
      // A layout row with lines but no 9900 is noted; one with no lines and no 9900 is not. A 9900
      // declaring 3 for a type with 0 lines is a mismatch.
      for (std::size_t r = 0; r < tabela.size(); ++r) Conferir(std::string(tabela[r].tipo), porRegistro[r]);
      for (const auto& [tipo, presentes] : desconhecidos) Conferir(tipo, presentes);
      // Declared types that are neither in the layout table nor seen in the file were missed by
      // both loops above.
      for (const auto& [tipo, declarado] : declarados) {
        const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
        const bool conhecido = r != kSemRegistro || desconhecidos.count(tipo);
        if (!conhecido)
          Anotar("contagem", "9900", Citar(tipo) + " com " + std::to_string(declarado.quantidade) + " linhas, o arquivo não tem nenhuma",
                 declarado.linha);
      }
    }
    std::stable_sort(resultado.problemas.begin(), resultado.problemas.end(),
                     [](const ProblemaEstrutura& a, const ProblemaEstrutura& b) {
                       return (a.linha == 0 ? ~0ull : a.linha) < (b.linha == 0 ? ~0ull : b.linha);
                     });
  }
};

// The state lives behind a pointer, so the header need not show it.
VerificacaoEstrutura::VerificacaoEstrutura(std::size_t limite) : estado_(std::make_unique<Estado>(limite)) {}
VerificacaoEstrutura::~VerificacaoEstrutura() = default;

void VerificacaoEstrutura::Linha(std::string_view linha) { estado_->Linha(linha); }

// Moves the result out of the state.
EstruturaDoArquivo VerificacaoEstrutura::Concluir() {
  estado_->Concluir();
  return std::move(estado_->resultado);
}

// Runs the same check over lines already in memory, in order.
EstruturaDoArquivo VerificarEstrutura(const std::vector<std::string_view>& linhas, std::size_t limite) {
  VerificacaoEstrutura verificacao(limite);
  for (const std::string_view linha : linhas) verificacao.Linha(linha);
  return verificacao.Concluir();
}

}  // namespace fentravo::sped
