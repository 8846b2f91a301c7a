#include "sped/leiaute/verificacao_estrutura.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>

#include "common/erro.h"
#include "common/memoria.h"
#include "sped/comum/arvore_sped.h"
#include "sped/leiaute/leiaute.h"
#include "sped/comum/linha_sped.h"

namespace fentravo::sped {

namespace {

// The records every file carries whatever its contents (the guide's "Obrigatoriedade dos
// Registros" table and the validations of E001 and 1001; see LEIAUTE.md). Block openings and
// closings are the block rules'.
constexpr std::string_view kObrigatorios[] = {"0005", "0100", "E100", "E110", "1010", "9900"};

// A child its parent must have: each period of apuração its E110.
struct FilhoObrigatorio {
  std::string_view pai, filho;
};
constexpr FilhoObrigatorio kFilhosObrigatorios[] = {{"E100", "E110"}};

// A line's fields as DividirCampos gives them, found eight bytes at a time: the check splits every
// line of the unified file, and splitting a byte at a time into a list of views was a third of its
// cost. Only where each field starts is kept, in a buffer reused from line to line.
class CamposDaLinha {
 public:
  void Dividir(std::string_view linha) {
    p_ = linha.data();
    const std::size_t n = linha.size();
    // inicios_[k] is where element k starts, one past the k-th pipe; the element ends one before
    // where the next starts, the last one at the end of the line.
    std::size_t barras = 0;
    Reservar(1);
    inicios_[0] = 0;
    std::size_t i = 0;
    if constexpr (kBarrasPorPalavra) {
      for (; i + 8 <= n; i += 8) {
        Reservar(barras + 10);
        std::uint32_t* const saida = inicios_.data() + 1;
        for (std::uint64_t marcas = MarcasDeBarras(p_ + i); marcas != 0; marcas &= marcas - 1)
          saida[barras++] = static_cast<std::uint32_t>(i + (std::countr_zero(marcas) >> 3) + 1);
      }
    }
    Reservar(barras + (n - i) + 2);
    for (; i < n; ++i)
      if (p_[i] == '|') inicios_[1 + barras++] = static_cast<std::uint32_t>(i + 1);
    inicios_[barras + 1] = static_cast<std::uint32_t>(n + 1);
    n_ = barras + (inicios_[barras] < n ? 1 : 0);
  }
  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  std::string_view operator[](std::size_t k) const {
    return std::string_view(p_ + inicios_[k], inicios_[k + 1] - 1 - inicios_[k]);
  }

 private:
  void Reservar(std::size_t quantos) {
    if (inicios_.size() < quantos + 1) inicios_.resize(2 * quantos + 16);
  }
  const char* p_ = nullptr;
  std::vector<std::uint32_t> inicios_;
  std::size_t n_ = 0;
};

// A digest of texts read eight bytes at a time. Equal texts give equal digests; unequal ones
// almost never do, and where a digest decides a finding the texts are compared as well.
class Resumo {
 public:
  explicit Resumo(std::uint64_t semente) : h_(semente * kMistura + kMistura) {}
  void Juntar(std::string_view texto) {
    const char* p = texto.data();
    std::size_t n = texto.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t palavra;
      std::memcpy(&palavra, p, 8);
      Misturar(palavra);
    }
    std::uint64_t resto = 0;
    if (n > 0) std::memcpy(&resto, p, n);
    Misturar(resto ^ (std::uint64_t{texto.size()} << 56));  // the length keeps "ab","c" from "a","bc"
  }
  std::uint64_t Valor() const {
    std::uint64_t h = h_;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }

 private:
  static constexpr std::uint64_t kMistura = 0x9E3779B97F4A7C15ull;
  void Misturar(std::uint64_t palavra) { h_ = std::rotl((h_ ^ palavra) * kMistura, 27); }
  std::uint64_t h_;
};

// A count as the file writes it: decimal digits, no sign.
std::optional<std::uint64_t> LerContagem(std::string_view texto) {
  std::uint64_t valor = 0;
  if (texto.empty()) return std::nullopt;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return valor;
}

std::string NomeDaVersao(int versao) { return (versao < 10 ? "00" : "0") + std::to_string(versao); }

// Hashes seen, in one array (open addressing): inserting and looking up cost about one cache miss.
class HashesVistos {
 public:
  // False when h was there already.
  bool Inserir(std::uint64_t h) {
    if ((ocupadas_ + 1) * 2 > casas_.size()) Crescer();
    const std::size_t i = Posicao(h);
    if (casas_[i] != 0) return false;
    casas_[i] = Marcar(h);
    ++ocupadas_;
    return true;
  }
  bool Contem(std::uint64_t h) const { return !casas_.empty() && casas_[Posicao(h)] != 0; }
  // Asks for h's place ahead of Inserir or Contem: in a table larger than the cache each costs a
  // trip to memory, and a line's few lookups then overlap.
  void Antecipar(std::uint64_t h) const {
    if (!casas_.empty()) __builtin_prefetch(&casas_[Inicio(Marcar(h))]);
  }

 private:
  static std::uint64_t Marcar(std::uint64_t h) { return h == 0 ? 1 : h; }  // 0 marks a free place
  std::size_t Inicio(std::uint64_t h) const {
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
    std::vector<std::uint64_t> antigas(std::max<std::size_t>(16, casas_.size() * 2), 0);
    antigas.swap(casas_);
    ocupadas_ = 0;
    for (const std::uint64_t h : antigas)
      if (h != 0) Inserir(h);
  }

  std::vector<std::uint64_t> casas_;
  std::size_t ocupadas_ = 0;
};

// The keys of a record's children, each by its digest and where its text can be read again: its
// line's place among the lines written, or the line itself when it outlives the check, else a copy
// of the line (in pieces that never move, so that many keys under one record cost no copying as
// they grow, and no more than their size). A digest alone never says that a key
// repeats: the texts of equal digests are compared. A place holds the top half of its digest and
// its entry's number, so that looking up a new key costs one trip to memory; emptying costs as
// many steps as keys were inserted.
class ChavesVistas {
 public:
  // 16 bytes: a group of millions of keys (the documents under C001) costs little beside its file.
  struct Entrada {
    std::uint64_t onde;     // the line's address, or where it begins among the lines written
    std::uint32_t tamanho;  // of that line (a file stops at 4 GiB)
    std::uint32_t resumo;   // the digest's bottom half; its place holds the top half
  };

  // Inserts the key unless an entry with its digest has the same text (mesma(entrada) says so);
  // nova() makes the entry. False when the key was there.
  template <class Mesma, class Nova>
  bool Inserir(std::uint64_t resumo, Mesma&& mesma, Nova&& nova) {
    if ((entradas_.size() + 1) * 2 > casas_.size()) Crescer();
    const std::uint64_t marca = Marca(resumo);
    const std::size_t mascara = casas_.size() - 1;
    std::size_t i = Inicio(resumo);
    for (; casas_[i] != 0; i = (i + 1) & mascara) {
      if ((casas_[i] & kMarca) != marca) continue;
      const Entrada& achada = entradas_[(casas_[i] & ~kMarca) - 1];
      if (achada.resumo == static_cast<std::uint32_t>(resumo) && mesma(achada)) return false;
    }
    entradas_.push_back(nova());
    entradas_.back().resumo = static_cast<std::uint32_t>(resumo);
    casas_[i] = marca | entradas_.size();
    return true;
  }
  // Asks for the key's place ahead of Inserir: in a table larger than the cache it costs a trip to
  // memory, and a line's few lookups then overlap.
  void Antecipar(std::uint64_t resumo) const {
    if (!casas_.empty()) __builtin_prefetch(&casas_[Inicio(resumo)]);
  }
  // Last in, first out: each key's path from its start then holds the keys before it, as when it
  // was inserted.
  void Limpar() {
    for (std::size_t k = entradas_.size(); k-- > 0;) casas_[Casa(k)] = 0;
    entradas_.clear();
    copias_.Esvaziar();
  }
  std::string_view Copiar(std::string_view chave) { return copias_.Guardar(chave); }

 private:
  static constexpr std::uint64_t kMarca = 0xFFFFFFFF00000000ull;
  static std::uint64_t Marca(std::uint64_t resumo) { return resumo & kMarca; }
  // From the bottom half, which the entry keeps: a table of more than 2^32 places never comes.
  static std::size_t Inicio(std::uint64_t resumo, const std::vector<std::uint64_t>& casas) {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(resumo)) & (casas.size() - 1);
  }
  std::size_t Inicio(std::uint64_t resumo) const { return Inicio(resumo, casas_); }
  // The place of entry k in casas.
  std::size_t Casa(std::size_t k, const std::vector<std::uint64_t>& casas) const {
    const std::size_t mascara = casas.size() - 1;
    std::size_t i = Inicio(entradas_[k].resumo, casas);
    while ((casas[i] & ~kMarca) != k + 1) i = (i + 1) & mascara;
    return i;
  }
  std::size_t Casa(std::size_t k) const { return Casa(k, casas_); }
  // In the order of the entries, so that each key's path holds only the keys before it.
  void Crescer() {
    std::vector<std::uint64_t> antigas(std::max<std::size_t>(16, casas_.size() * 2), 0);
    antigas.swap(casas_);
    const std::size_t mascara = casas_.size() - 1;
    for (std::size_t k = 0; k < entradas_.size(); ++k) {
      std::size_t i = Inicio(entradas_[k].resumo);
      while (casas_[i] != 0) i = (i + 1) & mascara;
      casas_[i] = antigas[Casa(k, antigas)];
    }
  }

  std::vector<std::uint64_t> casas_;
  std::vector<Entrada> entradas_;
  ArenaTexto copias_;
};

}  // namespace

struct VerificacaoEstrutura::Estado {
  // An open record: its row, its level, and what it holds so far. Slots are reused from record to
  // record, so that a line allocates nothing once the file's deepest record has been seen.
  struct Aberto {
    std::uint16_t registro = kSemRegistro;
    int nivel = 0;
    std::uint16_t ultimoFilho = 0;
    std::uint64_t linha = 0;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> vezes;  // children that occur once, seen
    ChavesVistas chaves;                                         // the children's keys
  };
  // A code used before its table's record: resolved when the file ends.
  struct Pendente {
    std::uint64_t codigo;  // hashed with its table
    std::uint64_t linha;
    std::uint16_t registro;
    std::uint16_t referencia;  // index in the record's referencias
    std::string texto;
  };
  struct Declarado {
    std::uint64_t quantidade;
    std::uint64_t linha;
  };

  explicit Estado(std::size_t maximo) : limite(maximo) {}

  std::size_t limite;
  EstruturaDoArquivo resultado;
  std::unique_ptr<LeiauteDaVersao> leiaute;
  std::string nomeVersao;
  std::string dtIni;
  bool perfilC = false;
  std::uint64_t linhas = 0;

  std::vector<Aberto> pilha;  // pilha[0]: the open block
  std::size_t abertos = 0;
  std::string blocos;  // the blocks opened, in order
  char blocoAberto = 0;
  std::uint64_t inicioBloco = 0;  // line of the open block's first line
  std::uint64_t linhaAbertura = 0;
  bool blocoComRegistros = false;
  bool blocoDeclaraDados = false;
  std::uint64_t inicioBloco9 = 0;
  std::optional<Declarado> qtdLin9, qtdLin;
  std::uint64_t linha0000 = 0;
  std::uint64_t linha9999 = 0;

  std::vector<std::uint64_t> porRegistro;  // lines by row
  // By row, so that no line compares type names: the child a record must have, and whether the
  // record is such a child.
  std::vector<std::uint16_t> filhoExigido;
  std::vector<bool> exigido;
  std::uint16_t linha9900 = kSemRegistro;
  std::map<std::string, std::uint64_t> desconhecidos;  // lines of types the table lacks
  std::map<std::string, Declarado> declarados;         // 9900 lines by the type they count
  HashesVistos definidos;                              // codes of block 0, hashed with their table
  std::array<std::string, 16> ultimoDefinido;          // by table: the last code found in it
  std::vector<Pendente> pendentes;                     // each code once per record type and field
  struct Consulta {
    std::uint64_t resumo;
    std::uint64_t linha;
    std::uint16_t registro;
    std::uint16_t referencia;
    Cadastro cadastro;
    std::string codigo;
  };
  std::array<Consulta, 16> fila;  // lookups asked for, in the order of the lines
  std::size_t naFila = 0, resolvidas = 0;
  // A key waits a few lines before it is inserted, for the same reason: the table of the documents
  // under C001 is larger than the cache. Keys are inserted in the order of their lines, each before
  // any other problem is noted and before its table is emptied, so that nothing said changes.
  struct ChaveAInserir {
    std::size_t aberto;  // the parent's place in pilha
    std::uint64_t resumo;
    ChavesVistas::Entrada entrada;
    std::uint16_t registro;
    std::uint64_t linha;
  };
  std::array<ChaveAInserir, 8> chavesAInserir;
  std::size_t chavesNaFila = 0, chavesInseridas = 0;
  std::string_view linhaAtual;  // the line being checked, not yet among the lines written
  std::uint64_t numeroAtual = 0;  // its number; 0 between lines
  HashesVistos pendentesDitos;
  std::map<std::string, std::size_t> porRegra;  // problems listed by rule
  std::vector<std::string_view> duradouros;     // texts that stay as they are until the end
  LinhasEscritas* escritas = nullptr;           // where the lines fed can be read again
  std::uint64_t mascaraResumos = ~0ull;
  CamposDaLinha campos;
  std::string chave;
  CamposDaLinha camposGuardados;  // a remembered line's, split again to compare its key
  std::string chaveGuardada;

  bool Duradoura(std::string_view linha) const {
    const auto inicio = reinterpret_cast<std::uintptr_t>(linha.data());
    for (const std::string_view texto : duradouros) {
      const auto de = reinterpret_cast<std::uintptr_t>(texto.data());
      if (inicio >= de && inicio - de <= texto.size() && linha.size() <= texto.size() - (inicio - de)) return true;
    }
    return false;
  }

  // A key as text: the record's row, then each key field followed by '|'.
  static void JuntarChave(std::string& destino, std::uint16_t r, const RegistroNaVersao& d, const CamposDaLinha& campos) {
    destino.append(reinterpret_cast<const char*>(&r), sizeof r);
    for (const std::size_t k : d.chave) {
      if (k < campos.size()) destino += campos[k];
      destino += '|';
    }
  }

  void Anotar(std::string_view regra, std::string_view registro, std::string mensagem, std::uint64_t linha) {
    while (chavesInseridas < chavesNaFila) InserirChave();
    AnotarAgora(regra, registro, std::move(mensagem), linha);
  }
  void AnotarAgora(std::string_view regra, std::string_view registro, std::string mensagem, std::uint64_t linha) {
    ++resultado.total;
    if (porRegra[std::string(regra)]++ >= limite) return;
    resultado.problemas.push_back({std::string(regra), Citar(registro.substr(0, 12)), linha, std::move(mensagem)});
  }

  void Preparar(std::string_view primeira) {
    int versao = kUltimaVersao;
    if (TipoDoRegistro(primeira) == "0000") {
      campos.Dividir(primeira);
      const auto CampoOuVazio = [&](std::size_t k) { return k < campos.size() ? campos[k] : std::string_view(); };
      dtIni = CampoOuVazio(4);
      perfilC = CampoOuVazio(14) == "C";
      if (const auto v = VersaoDaAbertura(primeira)) versao = v->numero;
    }
    leiaute = std::make_unique<LeiauteDaVersao>(versao);
    nomeVersao = NomeDaVersao(versao);
    porRegistro.assign(TabelaLeiaute().size(), 0);
    filhoExigido.assign(TabelaLeiaute().size(), kSemRegistro);
    exigido.assign(TabelaLeiaute().size(), false);
    for (const FilhoObrigatorio& f : kFilhosObrigatorios) {
      filhoExigido[LeiauteDaVersao::Linha(f.pai)] = LeiauteDaVersao::Linha(f.filho);
      exigido[LeiauteDaVersao::Linha(f.filho)] = true;
    }
    linha9900 = LeiauteDaVersao::Linha("9900");
  }

  Aberto& Abrir(std::uint16_t registro, int nivel, std::uint64_t linha) {
    if (abertos == pilha.size()) pilha.emplace_back();
    for (std::size_t k = chavesNaFila; k-- > chavesInseridas;) {
      if (chavesAInserir[k % chavesAInserir.size()].aberto != abertos) continue;
      while (chavesInseridas <= k) InserirChave();
      break;
    }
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

  void Fechar(std::size_t ate) {
    while (abertos > ate) {
      const Aberto& a = pilha[--abertos];
      if (a.registro == kSemRegistro) continue;
      const std::uint16_t filho = filhoExigido[a.registro];
      if (filho != kSemRegistro && Vezes(a, filho) == 0)
        Anotar("obrigatorio", (*leiaute)[a.registro].tipo,
               "sem o registro " + std::string((*leiaute)[filho].tipo) + " abaixo dele", a.linha);
    }
  }

  void FecharBloco() {
    Fechar(0);
    if (blocoAberto == 0) return;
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
    if (!valor) Anotar("contagem", tipo, "contagem ilegível: \"" + Citar(texto) + "\"", linha);
    else if (*valor != esperado)
      Anotar("contagem", tipo,
             "informa " + std::to_string(*valor) + " linhas, " + onde + " tem " + std::to_string(esperado), linha);
  }

  // 0000, the block openings and closings, 9999.
  void Estrutura(std::string_view tipo, std::uint16_t r, const RegistroNaVersao& d, std::uint64_t n) {
    if (d.ocorrencia == Ocorrencia::UmPorArquivo && porRegistro[r] > 1)
      Anotar("ocorrencia", tipo, "mais de uma vez no arquivo", n);
    const std::string_view sufixo = tipo.substr(1);
    if (sufixo == "001") {
      FecharBloco();
      if (!blocos.empty() && kBlocosEmOrdem.find(blocos.back()) >= kBlocosEmOrdem.find(d.bloco))
        Anotar("bloco", tipo, std::string("o bloco ") + d.bloco + " depois do bloco " + blocos.back(), n);
      blocos += d.bloco;
      blocoAberto = d.bloco;
      // Block 0 counts from 0000.
      inicioBloco = d.bloco == '0' && linha0000 != 0 ? linha0000 : n;
      if (d.bloco == '9') inicioBloco9 = n;
      linhaAbertura = n;
      blocoComRegistros = false;
      blocoDeclaraDados = campos.size() > kCampoIndicadorDeMovimento && campos[kCampoIndicadorDeMovimento] == "0";
      Abrir(r, 1, n);
    } else if (sufixo == "990") {
      if (blocoAberto != d.bloco) {
        Anotar("bloco", tipo, std::string("encerramento sem a abertura do bloco ") + d.bloco, n);
        Fechar(0);
        return;
      }
      if (d.bloco == '9') {
        if (campos.size() > 2) qtdLin9 = Declarado{LerContagem(campos[2]).value_or(~0ull), n};
        if (campos.size() <= 2 || !LerContagem(campos[2])) Anotar("contagem", tipo, "contagem ilegível", n);
      } else if (campos.size() > 2) {
        ConferirContagem(tipo, campos[2], n - inicioBloco + 1, (std::string("o bloco ") + d.bloco).c_str(), n);
      }
      FecharBloco();
    } else {  // 0000, 9999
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

  void Registro(std::string_view linha, std::string_view tipo, std::uint16_t r, const RegistroNaVersao& d, std::uint64_t n) {
    if (d.bloco != blocoAberto) {
      Anotar("bloco", tipo, std::string("fora do bloco ") + d.bloco, n);
      return;
    }
    blocoComRegistros = true;
    std::size_t topo = abertos;
    while (topo > 1 && pilha[topo - 1].nivel >= d.nivel) --topo;
    Fechar(topo);
    if (abertos == 0) return;  // a block whose opening was out of place
    Aberto& pai = pilha[abertos - 1];
    if (pai.nivel != d.nivel - 1 || (d.nivel > 2 && pai.registro != d.pai)) {
      Anotar("hierarquia", tipo, "sem o registro " + std::string((*leiaute)[d.pai].tipo) + " antes dele", n);
      return;
    }
    const std::string_view nomePai = (*leiaute)[pai.registro].tipo;
    if (r < pai.ultimoFilho)
      Anotar("ordem", tipo, "depois de " + std::string((*leiaute)[pai.ultimoFilho].tipo) + " sob " + std::string(nomePai), n);
    pai.ultimoFilho = std::max(pai.ultimoFilho, r);
    if (d.ocorrencia != Ocorrencia::VariosPorPai) {
      auto v = std::find_if(pai.vezes.begin(), pai.vezes.end(), [r](const auto& x) { return x.first == r; });
      if (v == pai.vezes.end()) pai.vezes.emplace_back(r, 1);
      else if (++v->second == 2) Anotar("ocorrencia", tipo, "mais de uma vez sob " + std::string(nomePai), n);
    } else if (exigido[r]) {
      auto v = std::find_if(pai.vezes.begin(), pai.vezes.end(), [r](const auto& x) { return x.first == r; });
      if (v == pai.vezes.end()) pai.vezes.emplace_back(r, 1);
    }
    const auto Campo = [&](std::size_t k) { return k < campos.size() ? campos[k] : std::string_view(); };
    // The key's place asked for now, its lookup a few lines later (InserirChave).
    if (!d.chave.empty()) {
      Resumo resumo(r);
      for (const std::size_t k : d.chave) resumo.Juntar(Campo(k));
      const std::uint64_t hashChave = resumo.Valor() & mascaraResumos;
      pai.chaves.Antecipar(hashChave);
      if (chavesNaFila - chavesInseridas == chavesAInserir.size()) InserirChave();
      const auto tamanho = static_cast<std::uint32_t>(linha.size());
      ChavesVistas::Entrada entrada{};
      if (escritas) {
        entrada = {escritas->Posicao(), tamanho, 0};
      } else {
        const std::string_view guardada = Duradoura(linha) ? linha : pai.chaves.Copiar(linha);
        entrada = {reinterpret_cast<std::uintptr_t>(guardada.data()), tamanho, 0};
      }
      chavesAInserir[chavesNaFila++ % chavesAInserir.size()] = {abertos - 1, hashChave, entrada, r, n};
    }
    if (d.define != Cadastro::Nenhum) {
      Resumo resumo(static_cast<std::uint64_t>(d.define));
      resumo.Juntar(Campo(d.campoDefinido));
      definidos.Inserir(resumo.Valor());
    }
    constexpr std::size_t kMaximoReferencias = 16;
    const std::size_t nReferencias = std::min(d.referencias.size(), kMaximoReferencias);
    for (std::size_t k = 0; k < nReferencias; ++k) {
      const Referencia& referencia = d.referencias[k];
      const std::string_view codigo = Campo(referencia.campo);
      // Units, natures and accounts repeat line after line: a code found before needs no lookup.
      if (codigo.empty() || codigo == ultimoDefinido[static_cast<std::size_t>(referencia.cadastro)]) continue;
      Consultar(codigo, referencia.cadastro, r, static_cast<std::uint16_t>(k), n);
    }
    Abrir(r, d.nivel, n);
  }

  // The text of a line whose key was kept: read back, or the line being checked.
  std::string_view TextoDe(const ChavesVistas::Entrada& e, bool daLinhaAtual = false) {
    if (escritas && daLinhaAtual) return linhaAtual;
    return escritas ? escritas->Reler(e.onde, e.tamanho)
                    : std::string_view(reinterpret_cast<const char*>(e.onde), e.tamanho);
  }

  // The oldest key waiting, into its parent's keys.
  void InserirChave() {
    const ChaveAInserir c = chavesAInserir[chavesInseridas++ % chavesAInserir.size()];
    const RegistroNaVersao& d = (*leiaute)[c.registro];
    ChavesVistas& chaves = pilha[c.aberto].chaves;
    bool comparada = false;
    // Called only for an entry with the same digest: the texts decide.
    const auto Mesma = [&](const ChavesVistas::Entrada& e) {
      if (!comparada) {
        camposGuardados.Dividir(TextoDe(c.entrada, c.linha == numeroAtual));
        chave.clear();
        JuntarChave(chave, c.registro, d, camposGuardados);
        comparada = true;
      }
      const std::string_view outra = TextoDe(e);
      if (LeiauteDaVersao::Linha(TipoDoRegistro(outra)) != c.registro) return false;
      camposGuardados.Dividir(outra);
      chaveGuardada.clear();
      JuntarChave(chaveGuardada, c.registro, d, camposGuardados);
      return chave == chaveGuardada;
    };
    if (!chaves.Inserir(c.resumo, Mesma, [&] { return c.entrada; }))
      AnotarAgora("chave", d.tipo,
                  "chave repetida sob " + std::string((*leiaute)[pilha[c.aberto].registro].tipo) + ": " +
                      Citar(std::string_view(chave).substr(sizeof c.registro)),
                  c.linha);
  }

  // A code's lookup waits in a queue while the next ones are asked for: in a table larger than the
  // cache each costs a trip to memory, and the trips then overlap instead of following each other.
  // The wait changes no answer: codes are only ever added to block 0's tables, and a code not yet
  // defined is looked up again when the file ends.
  void Consultar(std::string_view codigo, Cadastro cadastro, std::uint16_t r, std::uint16_t referencia, std::uint64_t n) {
    if (naFila - resolvidas == fila.size()) Resolver();
    Consulta& c = fila[naFila++ % fila.size()];
    Resumo resumo(static_cast<std::uint64_t>(cadastro));
    resumo.Juntar(codigo);
    c.resumo = resumo.Valor();
    c.linha = n;
    c.registro = r;
    c.referencia = referencia;
    c.cadastro = cadastro;
    c.codigo.assign(codigo);
    definidos.Antecipar(c.resumo);
  }
  // The oldest lookup in the queue.
  void Resolver() {
    const Consulta& c = fila[resolvidas++ % fila.size()];
    if (definidos.Contem(c.resumo)) {
      ultimoDefinido[static_cast<std::size_t>(c.cadastro)] = c.codigo;
      return;
    }
    // A missing code is said once per record and field, at its first use.
    if (!pendentesDitos.Inserir(c.resumo ^ ((std::uint64_t{c.registro} << 16 | c.referencia) * 0x9E3779B97F4A7C15ull)))
      return;
    pendentes.push_back({c.resumo, c.linha, c.registro, c.referencia, c.codigo});
  }

  void Linha(std::string_view linha) {
    linhaAtual = linha;
    numeroAtual = linhas + 1;
    ConferirLinha(linha);
    numeroAtual = 0;
  }

  void ConferirLinha(std::string_view linha) {
    const std::uint64_t n = ++linhas;
    if (!leiaute) Preparar(linha);
    if (!TemTipo(linha)) {
      Anotar("desconhecido", "", "linha sem tipo de registro", n);
      return;
    }
    const std::string_view tipo = TipoDoRegistro(linha);
    const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
    if (r == kSemRegistro) {
      ++desconhecidos[std::string(tipo.substr(0, 12))];
      Anotar("desconhecido", tipo, "registro fora do leiaute", n);
      return;
    }
    ++porRegistro[r];
    campos.Dividir(linha);
    const RegistroNaVersao& d = (*leiaute)[r];
    const std::size_t nCampos = campos.empty() ? 0 : campos.size() - 1;
    if (!d.naVersao) Anotar("versao", tipo, "fora do leiaute " + nomeVersao, n);
    else if (nCampos != d.campos)
      Anotar("campos", tipo,
             std::to_string(nCampos) + " campos, o leiaute " + nomeVersao + " pede " + std::to_string(d.campos), n);
    if (r == linha9900 && campos.size() > 3) {
      const std::string contado(campos[2].substr(0, 12));
      const auto quantidade = LerContagem(campos[3]);
      if (!quantidade) Anotar("contagem", tipo, "contagem ilegível de " + Citar(contado), n);
      else if (!declarados.emplace(contado, Declarado{*quantidade, n}).second)
        Anotar("contagem", tipo, "segunda linha 9900 de " + Citar(contado), n);
    }
    if (d.nivel <= 1) Estrutura(tipo, r, d, n);
    else Registro(linha, tipo, r, d, n);
  }

  void Concluir() {
    while (chavesInseridas < chavesNaFila) InserirChave();
    while (resolvidas < naFila) Resolver();
    FecharBloco();
    if (!leiaute) {
      Anotar("obrigatorio", "0000", "arquivo vazio", 0);
      return;
    }
    for (const Pendente& p : pendentes) {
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
    for (const char bloco : blocos) {
      const std::string fechamento = std::string(1, bloco) + "990";
      if (porRegistro[LeiauteDaVersao::Linha(fechamento)] == 0)
        Anotar("bloco", fechamento, "bloco sem encerramento", 0);
    }
    for (const std::string_view tipo : kObrigatorios) {
      const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
      if (porRegistro[r] > 0 || !(*leiaute)[r].naVersao) continue;
      if (tipo == "0100" && perfilC) continue;  // perfil C has no accountant
      Anotar("obrigatorio", tipo, "registro obrigatório ausente", 0);
    }
    if (porRegistro[LeiauteDaVersao::Linha("0000")] == 0)
      Anotar("obrigatorio", "0000", "registro obrigatório ausente", 0);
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
      for (std::size_t r = 0; r < tabela.size(); ++r) Conferir(std::string(tabela[r].tipo), porRegistro[r]);
      for (const auto& [tipo, presentes] : desconhecidos) Conferir(tipo, presentes);
      for (const auto& [tipo, declarado] : declarados) {
        const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
        const bool conhecido = r != kSemRegistro || desconhecidos.count(tipo);
        if (!conhecido)
          Anotar("contagem", "9900",
                 Citar(tipo) + " com " + std::to_string(declarado.quantidade) + " linhas, o arquivo não tem nenhuma",
                 declarado.linha);
      }
    }
    std::stable_sort(resultado.problemas.begin(), resultado.problemas.end(),
                     [](const ProblemaEstrutura& a, const ProblemaEstrutura& b) {
                       return (a.linha == 0 ? ~0ull : a.linha) < (b.linha == 0 ? ~0ull : b.linha);
                     });
  }
};

VerificacaoEstrutura::VerificacaoEstrutura(std::size_t limite) : estado_(std::make_unique<Estado>(limite)) {}
VerificacaoEstrutura::~VerificacaoEstrutura() = default;

void VerificacaoEstrutura::Linha(std::string_view linha) { estado_->Linha(linha); }

void VerificacaoEstrutura::Duradouro(std::string_view texto) { estado_->duradouros.push_back(texto); }

void VerificacaoEstrutura::Reler(LinhasEscritas& escritas) { estado_->escritas = &escritas; }

void VerificacaoEstrutura::CortarResumos(std::uint64_t mascara) { estado_->mascaraResumos = mascara; }

EstruturaDoArquivo VerificacaoEstrutura::Concluir() {
  estado_->Concluir();
  return std::move(estado_->resultado);
}

}  // namespace fentravo::sped
