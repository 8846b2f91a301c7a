// fentravo-gerador: writes a realistic pair of input files (a.txt from Dovrela, b.txt from Morlanis)
// of about a given size each, for the benchmark. The same seed gives the same bytes on every
// platform: the numbers come from our own splitmix64 and integer arithmetic, never from <random>'s
// distributions or floating point, whose results vary between standard libraries.
//
//   fentravo-gerador sped|sintegra [--tamanho 200M] [--semente 42] [--saida DIR]
//
// One company, one month (January 2026), split at a conversion day: file A holds the days before
// it, file B the days from it on. File A's item codes are short ("123" in SPED, 7 digits in
// SINTEGRA), file B's have 8 digits ("00000123"), and the two item sets overlap, so that the
// merges' padding and de-duplication work as on real pairs. Every count the formats carry (the
// block closings and block 9 of SPED, the record 90 of SINTEGRA) is right in each file.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using std::int64_t;
using std::uint32_t;
using std::uint64_t;

// ---------------------------------------------------------------------------------------------
// Numbers

class Aleatorio {
 public:
  explicit Aleatorio(uint64_t semente) : estado_(semente) {}
  uint64_t Proximo() {
    uint64_t z = (estado_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1 (n > 0). The modulo bias is far below anything a benchmark input cares about.
  uint64_t Ate(uint64_t n) { return Proximo() % n; }
  int64_t Entre(int64_t minimo, int64_t maximo) {
    return minimo + static_cast<int64_t>(Ate(static_cast<uint64_t>(maximo - minimo + 1)));
  }
  bool Chance(uint64_t porMil) { return Ate(1000) < porMil; }
  // Skewed towards the low end: a few popular items sell most.
  uint64_t Popular(uint64_t n) { return std::min(Ate(n), Ate(n)); }
  template <class Lista>
  const auto& Um(const Lista& lista) {
    return lista[Ate(std::size(lista))];
  }

 private:
  uint64_t estado_;
};

// A seed of its own for each entity, so that an invoice or a participant comes out the same
// wherever it is written (the SINTEGRA invoices are written twice: records 50, then 54).
uint64_t Semente(uint64_t base, uint64_t etiqueta, uint64_t indice = 0) {
  Aleatorio a(base ^ (etiqueta * 0xD1B54A32D192ED03ull) ^ (indice * 0x8CB92BA72F3D8DD7ull));
  a.Proximo();
  return a.Proximo();
}

uint64_t Limitar(uint64_t valor, uint64_t minimo, uint64_t maximo) { return std::clamp(valor, minimo, maximo); }

// ---------------------------------------------------------------------------------------------
// Texts. Written here in UTF-8 for legibility; the files carry them in Windows-1252, as the real
// files of both products do.

std::string Windows1252(std::string_view utf8) {
  std::string saida;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      saida.push_back(static_cast<char>(c));
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      const auto seguinte = static_cast<unsigned char>(utf8[++i]);
      saida.push_back(static_cast<char>(((c & 0x1F) << 6) | (seguinte & 0x3F)));
    } else {
      throw std::logic_error("texto fora do Latin-1");
    }
  }
  return saida;
}

std::vector<std::string> Tabela(std::initializer_list<std::string_view> textos) {
  std::vector<std::string> saida;
  for (auto t : textos) saida.push_back(Windows1252(t));
  return saida;
}

struct Textos {
  std::vector<std::string> produtos = Tabela({"ARROZ TIPO 1",
                                              "FEIJÃO CARIOCA",
                                              "FEIJÃO PRETO",
                                              "AÇÚCAR CRISTAL",
                                              "AÇÚCAR REFINADO",
                                              "CAFÉ TORRADO E MOÍDO",
                                              "ÓLEO DE SOJA",
                                              "SABÃO EM PÓ",
                                              "SABÃO EM BARRA",
                                              "MACARRÃO ESPAGUETE",
                                              "MACARRÃO PARAFUSO",
                                              "BISCOITO ÁGUA E SAL",
                                              "BISCOITO MAISENA",
                                              "ÁGUA MINERAL",
                                              "REQUEIJÃO CREMOSO",
                                              "LEITE UHT INTEGRAL",
                                              "LEITE EM PÓ",
                                              "MARGARINA COM SAL",
                                              "FARINHA DE MANDIOCA",
                                              "FARINHA DE TRIGO",
                                              "FUBÁ MIMOSO",
                                              "SAL REFINADO",
                                              "VINAGRE DE ÁLCOOL",
                                              "DETERGENTE LÍQUIDO",
                                              "ÁLCOOL 70",
                                              "ESPONJA DE AÇO",
                                              "PAPEL HIGIÊNICO",
                                              "CREME DENTAL",
                                              "XAMPU",
                                              "CONDICIONADOR",
                                              "SABONETE",
                                              "DESODORANTE AEROSSOL",
                                              "REFRIGERANTE COLA",
                                              "SUCO DE MARACUJÁ",
                                              "CERVEJA PILSEN",
                                              "LINGUIÇA TOSCANA",
                                              "PRESUNTO COZIDO",
                                              "QUEIJO MUÇARELA",
                                              "IOGURTE DE MORANGO",
                                              "MAMÃO FORMOSA",
                                              "LIMÃO TAHITI",
                                              "MAÇÃ GALA",
                                              "BANANA PRATA",
                                              "BATATA INGLESA",
                                              "CEBOLA",
                                              "TOMATE",
                                              "ALHO",
                                              "PÃO DE FORMA",
                                              "ACHOCOLATADO EM PÓ",
                                              "CHÁ MATE",
                                              "EXTRATO DE TOMATE",
                                              "MILHO VERDE",
                                              "ERVILHA",
                                              "SARDINHA EM ÓLEO",
                                              "ATUM RALADO",
                                              "PEITO DE FRANGO",
                                              "CARNE MOÍDA",
                                              "COXÃO MOLE",
                                              "AMACIANTE",
                                              "ÁGUA SANITÁRIA"});
  std::vector<std::string> marcas =
      Tabela({"BOA SAFRA", "SÃO JORGE", "TRÊS PINHEIROS", "VALE VERDE", "CONCEIÇÃO", "PRIMAVERA", "DONA JÚLIA",
              "MONTE AZUL", "ESTRELA DO SUL", "SERRA NOVA", "BELA VISTA", "IPÊ"});
  std::vector<std::string> tamanhos =
      Tabela({"1KG", "5KG", "500G", "200G", "1L", "2L", "900ML", "350ML", "12UN", "400G", "250G", "KG", "6X1L", "2,5KG"});
  std::vector<std::string> nomes =
      Tabela({"JOSÉ", "MARIA", "JOÃO", "ANTÔNIO", "FRANCISCO", "ANA", "LUÍS", "CONCEIÇÃO", "SEBASTIÃO", "LÚCIA",
              "ANDRÉ", "MÁRCIA", "RAIMUNDO", "TEREZINHA", "FÁBIO", "PATRÍCIA", "CÉLIA", "INÊS"});
  std::vector<std::string> sobrenomes =
      Tabela({"DA SILVA", "DOS SANTOS", "PEREIRA", "ARAÚJO", "GONÇALVES", "ASSUNÇÃO", "MAGALHÃES", "FALCÃO", "BRANDÃO",
              "NÓBREGA", "GUIMARÃES", "LOURENÇO", "RIBEIRO", "SIMÕES"});
  std::vector<std::string> firmas = Tabela(
      {"LTDA", "ME", "EIRELI", "COMÉRCIO LTDA", "DISTRIBUIDORA LTDA", "ATACADÃO LTDA", "INDÚSTRIA E COMÉRCIO LTDA"});
  std::vector<std::string> ruas =
      Tabela({"RUA SÃO JOÃO", "AVENIDA JOÃO PESSOA", "RUA DAS FLORES", "TRAVESSA JOSÉ DE ALENCAR", "RUA CONCEIÇÃO",
              "AVENIDA BRASÍLIA", "RUA PARAÍBA", "RUA PIAUÍ", "RUA MARANHÃO", "AVENIDA DOM LUÍS"});
  std::vector<std::string> bairros =
      Tabela({"CENTRO", "ALDEOTA", "MEIRELES", "JÓQUEI CLUBE", "SÃO GERARDO", "PARQUELÂNDIA", "FÁTIMA", "JACARECANGA"});
  std::vector<std::string> informacoes =
      Tabela({"MERCADORIA DEVOLVIDA POR AVARIA NO TRANSPORTE", "ICMS RECOLHIDO ANTECIPADAMENTE POR SUBSTITUIÇÃO",
              "OPERAÇÃO AMPARADA POR REGIME ESPECIAL", "DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES",
              "BONIFICAÇÃO CONFORME ACORDO COMERCIAL", "VENDA À ORDEM DE TERCEIRO"});
  std::vector<std::string> naturezas =
      Tabela({"COMPRA PARA COMERCIALIZAÇÃO", "COMPRA COM SUBSTITUIÇÃO TRIBUTÁRIA", "VENDA DE MERCADORIA",
              "VENDA COM SUBSTITUIÇÃO TRIBUTÁRIA", "DEVOLUÇÃO DE COMPRA", "DEVOLUÇÃO DE VENDA", "TRANSFERÊNCIA",
              "BONIFICAÇÃO", "AQUISIÇÃO DE ENERGIA ELÉTRICA", "AQUISIÇÃO DE SERVIÇO DE TRANSPORTE", "USO E CONSUMO"});
  std::vector<std::string> contas =
      Tabela({"ESTOQUE DE MERCADORIAS", "CAIXA", "BANCOS CONTA MOVIMENTO", "FORNECEDORES", "CLIENTES",
              "ICMS A RECUPERAR", "ICMS A RECOLHER", "RECEITA DE VENDAS", "CUSTO DAS MERCADORIAS VENDIDAS",
              "DESPESAS COM ENERGIA", "DESPESAS COM FRETES", "MÓVEIS E UTENSÍLIOS"});
};

const Textos& T() {
  static const Textos textos;
  return textos;
}

struct Unidade {
  const char* codigo;
  std::string descricao;
};

const std::vector<Unidade>& Unidades() {
  static const std::vector<Unidade> unidades = {
      {"UN", Windows1252("UNIDADE")}, {"KG", Windows1252("QUILOGRAMA")}, {"CX", Windows1252("CAIXA")},
      {"LT", Windows1252("LITRO")},   {"PC", Windows1252("PEÇA")},       {"FD", Windows1252("FARDO")},
      {"PCT", Windows1252("PACOTE")}, {"DZ", Windows1252("DÚZIA")},      {"GL", Windows1252("GALÃO")}};
  return unidades;
}

// ---------------------------------------------------------------------------------------------
// Check digits, so that documents and bar codes look like real ones to anyone reading the files.

int DigitoMod11(const std::string& base, int pesoMaximo) {
  int soma = 0, peso = 2;
  for (auto it = base.rbegin(); it != base.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == pesoMaximo ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

std::string Digitos(uint64_t valor, int largura) {
  std::string s(static_cast<std::size_t>(largura), '0');
  for (int i = largura - 1; i >= 0; --i, valor /= 10)
    s[static_cast<std::size_t>(i)] = static_cast<char>('0' + valor % 10);
  return s;
}

std::string Cnpj(uint64_t raiz, uint64_t filial) {
  std::string s = Digitos(raiz, 8) + Digitos(filial, 4);
  s += static_cast<char>('0' + DigitoMod11(s, 9));
  s += static_cast<char>('0' + DigitoMod11(s, 9));
  return s;
}

std::string Cpf(uint64_t base) {
  std::string s = Digitos(base, 9);
  s += static_cast<char>('0' + DigitoMod11(s, 11) % 10);
  s += static_cast<char>('0' + DigitoMod11(s, 11) % 10);
  return s;
}

std::string Ean13(uint64_t base) {
  std::string s = "789" + Digitos(base, 9);
  int soma = 0;
  for (std::size_t i = 0; i < 12; ++i) soma += (s[i] - '0') * (i % 2 ? 3 : 1);
  s += static_cast<char>('0' + (10 - soma % 10) % 10);
  return s;
}

std::string ChaveNfe(const std::string& cnpjEmitente, int modelo, uint64_t numero, uint64_t codigo) {
  std::string s = "23" + std::string("2601") + cnpjEmitente + Digitos(static_cast<uint64_t>(modelo), 2) + "001" +
                  Digitos(numero, 9) + "1" + Digitos(codigo, 8);
  const int dv = DigitoMod11(s, 9);
  s += static_cast<char>('0' + (dv >= 10 ? 0 : dv));
  return s;
}

// ---------------------------------------------------------------------------------------------
// Output: one large buffer per file, flushed between lines only.

class Arquivo {
 public:
  explicit Arquivo(const std::filesystem::path& caminho) : caminho_(caminho) {
    arquivo_ = std::fopen(caminho.string().c_str(), "wb");
    if (!arquivo_) throw std::runtime_error("não foi possível criar " + caminho.string() + ": " + std::strerror(errno));
    buffer_.reserve(kLimite + 4096);
  }
  ~Arquivo() {
    if (arquivo_) std::fclose(arquivo_);
  }
  Arquivo(const Arquivo&) = delete;
  Arquivo& operator=(const Arquivo&) = delete;

  void Texto(std::string_view texto) { buffer_.append(texto); }
  void Caractere(char c) { buffer_.push_back(c); }
  void Repetir(char c, std::size_t n) { buffer_.append(n, c); }
  void Inteiro(uint64_t valor) {
    char tmp[24];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, valor);
    buffer_.append(tmp, r.ptr);
  }
  // Zero-filled to the width; a wider number keeps its last digits, as fixed columns do.
  void Zeros(uint64_t valor, int largura) {
    char tmp[24];
    for (int i = largura - 1; i >= 0; --i, valor /= 10) tmp[i] = static_cast<char>('0' + valor % 10);
    buffer_.append(tmp, static_cast<std::size_t>(largura));
  }
  void FimDeLinha() {
    buffer_.append("\r\n", 2);
    ++linhas_;
    if (buffer_.size() >= kLimite) Descarregar();
  }
  std::size_t PosicaoNaLinha(std::size_t inicio) const { return buffer_.size() - inicio; }
  std::size_t Posicao() const { return buffer_.size(); }
  uint64_t Bytes() const { return gravados_ + buffer_.size(); }
  uint64_t Linhas() const { return linhas_; }

  void Fechar() {
    Descarregar();
    if (std::fclose(arquivo_) != 0) {
      arquivo_ = nullptr;
      throw std::runtime_error("erro ao fechar " + caminho_.string());
    }
    arquivo_ = nullptr;
  }

 private:
  static constexpr std::size_t kLimite = 8u << 20;
  void Descarregar() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), arquivo_) != buffer_.size())
      throw std::runtime_error("erro ao gravar " + caminho_.string() + ": " + std::strerror(errno));
    gravados_ += buffer_.size();
    buffer_.clear();
  }

  std::filesystem::path caminho_;
  std::FILE* arquivo_ = nullptr;
  std::string buffer_;
  uint64_t gravados_ = 0;
  uint64_t linhas_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The company, its items, partners and fiscal printers: one universe shared by both files.

constexpr int kDiasNoMes = 31;  // January 2026

struct Produto {
  uint32_t numero;  // the code: file A writes it short, file B with 8 digits
  uint8_t nome, marca, tamanho, unidade;
  uint8_t tributacao;  // index into Tributacoes()
  uint32_t preco;      // cents per unit
  uint32_t ncm;
  uint64_t ean;
};

struct Tributacao {
  const char* cst;  // CST of ICMS
  const char* cfopVenda;
  const char* cfopCompra;
  int aliquota;             // percent, 0 when not taxed here
  const char* totalizador;  // partial totaliser of the ECF (C420) and its SINTEGRA form (60A)
  const char* situacao60;   // "1700", "F   "...
};

const std::array<Tributacao, 6>& Tributacoes() {
  static const std::array<Tributacao, 6> t = {{
      {"000", "5102", "1102", 17, "01T1700", "1700"},
      {"000", "5102", "1102", 12, "02T1200", "1200"},
      {"020", "5102", "1102", 7, "03T0700", "0700"},
      {"060", "5405", "1403", 0, "F1", "F   "},
      {"040", "5102", "1102", 0, "I1", "I   "},
      {"041", "5102", "1102", 0, "N1", "N   "},
  }};
  return t;
}

// Most items are taxed at 17% or under tax substitution, as in a supermarket.
uint8_t SortearTributacao(Aleatorio& r) {
  const uint64_t x = r.Ate(100);
  return static_cast<uint8_t>(x < 45 ? 0 : x < 55 ? 1 : x < 60 ? 2 : x < 88 ? 3 : x < 96 ? 4 : 5);
}

struct Impressora {
  std::string serie;  // 20 characters
  std::string modelo;
  uint64_t caixa;
  uint64_t cooBase, crzBase, croBase;
  uint64_t gtBase;  // grand total at the start of the month, cents
};

enum class Formato { Sped, Sintegra };

struct Universo {
  uint64_t semente = 0;
  int diaConversao = 16;  // the first day in file B
  std::string cnpj, ie, nome, fantasia;
  std::vector<Produto> produtos;
  std::vector<uint32_t> participantes;  // numbers; the rest of a participant comes from its seed
  std::vector<Impressora> impressoras;  // the last one is only in file B
};

// Index ranges of the universe that each file holds: about 60% of each file's items and partners
// are also in the other file.
struct Faixa {
  std::size_t inicio, fim;
  std::size_t size() const { return fim - inicio; }
};

Faixa FaixaDoArquivo(std::size_t total, bool arquivoA) {
  const std::size_t corte = std::max<std::size_t>(1, total / 5);
  return arquivoA ? Faixa{0, total - corte} : Faixa{corte, total};
}

// The universe size that gives each file about n entries.
std::size_t TotalParaCadaArquivo(std::size_t n) { return n + n / 4 + 1; }

Universo CriarUniverso(uint64_t semente, std::size_t produtosPorArquivo, std::size_t participantesPorArquivo,
                       std::size_t impressorasComuns) {
  Universo u;
  u.semente = semente;
  Aleatorio r(Semente(semente, 1));
  u.diaConversao = static_cast<int>(r.Entre(10, 20));
  u.cnpj = Cnpj(10000000 + r.Ate(89999999), 1);
  u.ie = Digitos(60000000 + r.Ate(9999999), 9);
  u.nome = Windows1252("SUPERMERCADO BOA ESPERANÇA LTDA");
  u.fantasia = Windows1252("BOA ESPERANÇA");

  // Item codes grow with gaps, as codes do after years of use; they stay below 10^7 so that
  // file A's SINTEGRA codes fit 7 digits.
  const std::size_t nProdutos = TotalParaCadaArquivo(produtosPorArquivo);
  const uint64_t salto = Limitar(9'000'000 / (nProdutos + 1), 1, 9);
  uint64_t numero = r.Entre(1, 20);
  u.produtos.reserve(nProdutos);
  uint8_t tributacaoDaSecao = 0;
  for (std::size_t i = 0; i < nProdutos; ++i) {
    // Neighbouring codes are one section of the shop and mostly share a tax class, so that an
    // invoice has one or two analytical lines (C190), as real ones do.
    if (i % 40 == 0) tributacaoDaSecao = SortearTributacao(r);
    Produto p{};
    p.numero = static_cast<uint32_t>(numero);
    numero += 1 + r.Ate(salto);
    p.nome = static_cast<uint8_t>(r.Ate(T().produtos.size()));
    p.marca = static_cast<uint8_t>(r.Ate(T().marcas.size()));
    p.tamanho = static_cast<uint8_t>(r.Ate(T().tamanhos.size()));
    p.unidade = static_cast<uint8_t>(r.Chance(150) ? 1 : r.Chance(100) ? 2 + r.Ate(Unidades().size() - 2) : 0);
    p.tributacao = r.Chance(850) ? tributacaoDaSecao : SortearTributacao(r);
    p.preco = static_cast<uint32_t>(r.Entre(99, 4999));
    p.ncm = static_cast<uint32_t>(r.Entre(2000, 3999)) * 10000 + static_cast<uint32_t>(r.Ate(10000));
    p.ean = r.Ate(1'000'000'000);
    u.produtos.push_back(p);
  }
  const std::size_t nParticipantes = TotalParaCadaArquivo(participantesPorArquivo);
  numero = r.Entre(100, 999);
  for (std::size_t i = 0; i < nParticipantes; ++i) {
    u.participantes.push_back(static_cast<uint32_t>(numero));
    numero += 1 + r.Ate(7);
  }
  static const char* const modelos[] = {"MP-4000 TH FI", "MP-2100 TH FI", "ECF-IF EPSON TM-T81", "DR700 ETH"};
  for (std::size_t i = 0; i <= impressorasComuns; ++i) {
    Impressora imp;
    imp.serie = "BE" + Digitos(r.Ate(100'000'000'000'000ull), 14) + Digitos(i + 1, 4);
    imp.modelo = modelos[r.Ate(std::size(modelos))];
    imp.caixa = i + 1;
    imp.cooBase = r.Entre(1000, 400000);
    imp.crzBase = r.Entre(100, 2000);
    imp.croBase = r.Entre(1, 9);
    imp.gtBase = static_cast<uint64_t>(r.Entre(1'000'000, 900'000'000)) * 100;
    u.impressoras.push_back(std::move(imp));
  }
  return u;
}

std::string DescricaoProduto(const Produto& p) {
  return T().produtos[p.nome] + " " + T().marcas[p.marca] + " " + T().tamanhos[p.tamanho];
}

// The item code as each product exports it.
std::string_view CodigoProduto(const Produto& p, Formato formato, bool arquivoA, char (&tmp)[16]) {
  if (arquivoA && formato == Formato::Sped) {
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, p.numero);
    return std::string_view(tmp, static_cast<std::size_t>(r.ptr - tmp));
  }
  const int largura = arquivoA ? 7 : 8;
  uint64_t v = p.numero;
  for (int i = largura - 1; i >= 0; --i, v /= 10) tmp[i] = static_cast<char>('0' + v % 10);
  return std::string_view(tmp, static_cast<std::size_t>(largura));
}

struct DadosParticipante {
  bool juridica;
  std::string documento;  // CNPJ or CPF
  std::string ie;
  std::string nome;
  std::string rua, bairro;
  uint64_t numeroEndereco;
};

DadosParticipante Participante(const Universo& u, uint32_t numero) {
  Aleatorio r(Semente(u.semente, 2, numero));
  DadosParticipante d;
  d.juridica = r.Chance(850);
  d.nome = r.Um(T().nomes) + " " + r.Um(T().sobrenomes);
  if (d.juridica) {
    d.nome += " " + r.Um(T().firmas);
    d.documento = Cnpj(10000000 + r.Ate(89999999), 1 + r.Ate(3));
    d.ie = Digitos(60000000 + r.Ate(9999999), 9);
  } else {
    d.documento = Cpf(r.Ate(999999999));
  }
  d.rua = r.Um(T().ruas);
  d.bairro = r.Um(T().bairros);
  d.numeroEndereco = r.Entre(1, 3999);
  return d;
}

// Sales of one ECF day: a sample of the file's items, coupons that draw from it, and the
// totals per item and per tax class that the day's summary records carry.
struct ItemCupom {
  uint32_t item;        // index into the day's sample
  uint64_t quantidade;  // thousandths
  uint64_t valor;       // cents
};

struct Cupom {
  uint64_t coo;
  bool cancelado;
  uint32_t primeiro, quantos;  // range in DiaEcf::itens
  uint64_t total;
};

struct DiaEcf {
  std::vector<uint32_t> amostra;  // product indexes
  std::vector<ItemCupom> itens;
  std::vector<Cupom> cupons;
  std::vector<uint64_t> qtdPorItem, valorPorItem;
  std::array<uint64_t, 6> valorPorTributacao{};
  uint64_t cancelado = 0, bruto = 0;
};

// Fisher-Yates over a persistent permutation: each day draws k distinct items in O(k).
class Sorteio {
 public:
  explicit Sorteio(Faixa faixa) {
    for (std::size_t i = faixa.inicio; i < faixa.fim; ++i) ordem_.push_back(static_cast<uint32_t>(i));
  }
  void Amostra(Aleatorio& r, std::size_t k, std::vector<uint32_t>& saida) {
    k = std::min(k, ordem_.size());
    for (std::size_t i = 0; i < k; ++i) std::swap(ordem_[i], ordem_[i + r.Ate(ordem_.size() - i)]);
    saida.assign(ordem_.begin(), ordem_.begin() + static_cast<std::ptrdiff_t>(k));
  }

 private:
  std::vector<uint32_t> ordem_;
};

uint64_t QuantidadeVendida(Aleatorio& r, const Produto& p) {
  return p.unidade == 1 ? static_cast<uint64_t>(r.Entre(150, 3500)) : static_cast<uint64_t>(r.Entre(1, 3)) * 1000;
}

void SortearDia(const Universo& u, Sorteio& sorteio, Aleatorio& r, uint64_t nCupons, uint64_t cooInicial, DiaEcf& dia) {
  sorteio.Amostra(r, Limitar(nCupons * 3 / 2, 3, 600), dia.amostra);
  dia.itens.clear();
  dia.cupons.clear();
  dia.qtdPorItem.assign(dia.amostra.size(), 0);
  dia.valorPorItem.assign(dia.amostra.size(), 0);
  dia.valorPorTributacao.fill(0);
  dia.cancelado = dia.bruto = 0;
  for (uint64_t c = 0; c < nCupons; ++c) {
    Cupom cupom{cooInicial + c, r.Chance(10), static_cast<uint32_t>(dia.itens.size()), 0, 0};
    const uint64_t n = 1 + r.Popular(8) + r.Ate(2);
    for (uint64_t i = 0; i < n; ++i) {
      const auto k = static_cast<uint32_t>(r.Popular(dia.amostra.size()));
      const Produto& p = u.produtos[dia.amostra[k]];
      const uint64_t qtd = QuantidadeVendida(r, p);
      const uint64_t valor = std::max<uint64_t>(1, (qtd * p.preco + 500) / 1000);
      dia.itens.push_back({k, qtd, valor});
      cupom.total += valor;
      if (!cupom.cancelado) {
        dia.qtdPorItem[k] += qtd;
        dia.valorPorItem[k] += valor;
        dia.valorPorTributacao[p.tributacao] += valor;
      }
    }
    cupom.quantos = static_cast<uint32_t>(n);
    dia.bruto += cupom.total;
    if (cupom.cancelado) dia.cancelado += cupom.total;
    dia.cupons.push_back(cupom);
  }
}

// COO, CRZ and the grand total follow the calendar, so that file B continues file A's counters.
uint64_t CooDoDia(const Impressora& imp, int dia, uint64_t cuponsPorDiaMaximo) {
  return (imp.cooBase + static_cast<uint64_t>(dia - 1) * cuponsPorDiaMaximo) % 900000 + 1;
}

// Sizes of the sections: the shares of a real supermarket month, scaled to the requested size.
struct Plano {
  uint64_t alvo = 0;
  std::size_t produtos = 0, participantes = 0, impressoras = 0;
};

Plano PlanoSped(uint64_t alvo) {
  Plano p;
  p.alvo = alvo;
  p.produtos = Limitar(alvo * 35 / 1000 / 120, 20, 2'000'000);
  p.participantes = Limitar(alvo * 30 / 1000 / 125, 10, 2'000'000);
  p.impressoras = Limitar(alvo / 10'000'000, 2, 40);
  return p;
}

Plano PlanoSintegra(uint64_t alvo) {
  Plano p;
  p.alvo = alvo;
  p.produtos = Limitar(alvo / 128 * 5 / 100, 20, 2'000'000);
  p.participantes = Limitar(alvo / 128 / 100, 10, 500'000);
  p.impressoras = Limitar(alvo / 10'000'000, 2, 40);
  return p;
}

// Spreads n events over the file's days in order.
int DiaDoEvento(uint64_t indice, uint64_t total, int primeiro, int ultimo) {
  const auto dias = static_cast<uint64_t>(ultimo - primeiro + 1);
  return primeiro + static_cast<int>(std::min(dias - 1, indice * dias / std::max<uint64_t>(total, 1)));
}

// ---------------------------------------------------------------------------------------------
// SPED Fiscal

class EscritorSped {
 public:
  explicit EscritorSped(Arquivo& arquivo) : a_(arquivo) {}

  EscritorSped& Reg(std::string_view tipo) {
    uint32_t chave = 0;
    for (char c : tipo) chave = (chave << 8) | static_cast<unsigned char>(c);
    auto [it, novo] = indice_.try_emplace(chave, tipos_.size());
    if (novo) tipos_.emplace_back(std::string(tipo), 0);
    ++tipos_[it->second].second;
    if (tipo[0] != bloco_) {
      bloco_ = tipo[0];
      linhasBloco_ = 0;
    }
    ++linhasBloco_;
    a_.Caractere('|');
    a_.Texto(tipo);
    a_.Caractere('|');
    return *this;
  }
  EscritorSped& C(std::string_view texto) {
    a_.Texto(texto);
    a_.Caractere('|');
    return *this;
  }
  EscritorSped& N(uint64_t valor) {
    a_.Inteiro(valor);
    a_.Caractere('|');
    return *this;
  }
  EscritorSped& Z(uint64_t valor, int largura) {
    a_.Zeros(valor, largura);
    a_.Caractere('|');
    return *this;
  }
  // Money in cents, written with the decimal comma: 1234,56.
  EscritorSped& V(uint64_t centavos) {
    a_.Inteiro(centavos / 100);
    a_.Caractere(',');
    a_.Zeros(centavos % 100, 2);
    a_.Caractere('|');
    return *this;
  }
  // A quantity held in thousandths, written with 3 or more decimals.
  EscritorSped& Q(uint64_t milesimos, int casas) {
    a_.Inteiro(milesimos / 1000);
    a_.Caractere(',');
    a_.Zeros(milesimos % 1000, 3);
    for (int i = 3; i < casas; ++i) a_.Caractere('0');
    a_.Caractere('|');
    return *this;
  }
  EscritorSped& Aliq(int percentual) {
    a_.Inteiro(static_cast<uint64_t>(percentual));
    a_.Texto(",00|");
    return *this;
  }
  EscritorSped& Data(int dia) {
    a_.Zeros(static_cast<uint64_t>(dia), 2);
    a_.Texto("012026|");
    return *this;
  }
  EscritorSped& Vazio(int n = 1) {
    a_.Repetir('|', static_cast<std::size_t>(n));
    return *this;
  }
  void Fim() { a_.FimDeLinha(); }

  // The block's closing record carries the block's lines, its own included.
  void FecharBloco(char bloco) {
    const char tipo[5] = {bloco, '9', '9', '0', 0};
    const uint64_t linhas = linhasBloco_ + 1;  // read before Reg counts the closing line itself
    Reg(tipo).N(linhas).Fim();
  }

  void Bloco9() {
    Reg("9001").C("0").Fim();
    const uint64_t linhas9900 = tipos_.size() + 3;  // the types so far, then 9900, 9990 and 9999
    const std::vector<std::pair<std::string, uint64_t>> tipos = tipos_;
    for (const auto& [tipo, quantidade] : tipos) Reg("9900").C(tipo).N(quantidade).Fim();
    Reg("9900").C("9900").N(linhas9900).Fim();
    Reg("9900").C("9990").N(1).Fim();
    Reg("9900").C("9999").N(1).Fim();
    Reg("9990").N(linhas9900 + 3).Fim();
    Reg("9999").N(a_.Linhas() + 1).Fim();
  }

 private:
  Arquivo& a_;
  std::unordered_map<uint32_t, std::size_t> indice_;
  std::vector<std::pair<std::string, uint64_t>> tipos_;  // in order of first appearance
  char bloco_ = 0;
  uint64_t linhasBloco_ = 0;
};

class GeradorSped {
 public:
  GeradorSped(const Universo& u, const Plano& plano, bool arquivoA, Arquivo& arquivo)
      : u_(u),
        plano_(plano),
        a_(arquivoA),
        arq_(arquivo),
        s_(arquivo),
        r_(Semente(u.semente, arquivoA ? 10 : 11)),
        produtos_(FaixaDoArquivo(u.produtos.size(), arquivoA)),
        participantes_(FaixaDoArquivo(u.participantes.size(), arquivoA)),
        primeiroDia_(arquivoA ? 1 : u.diaConversao),
        ultimoDia_(arquivoA ? u.diaConversao - 1 : kDiasNoMes) {}

  void Gerar() {
    Bloco0();
    const uint64_t cauda = CaudaEstimada();
    const uint64_t restante = plano_.alvo > arq_.Bytes() + cauda ? plano_.alvo - arq_.Bytes() - cauda : 0;
    s_.Reg("C001").C("0").Fim();
    Documentos(restante * 58 / 100);
    ConsumidorModelo2(restante * 25 / 1000);
    Ecf(restante * 395 / 1000);
    Contas();
    s_.FecharBloco('C');
    BlocoD();
    BlocoE();
    s_.Reg("G001").C("1").Fim();
    s_.FecharBloco('G');
    BlocoH();
    s_.Reg("K001").C("1").Fim();
    s_.FecharBloco('K');
    s_.Reg("1001").C("0").Fim();
    s_.Reg("1010");
    for (int i = 0; i < 13; ++i) s_.C("N");
    s_.Fim();
    s_.FecharBloco('1');
    s_.Bloco9();
  }

 private:
  std::string_view Codigo(const Produto& p) { return CodigoProduto(p, Formato::Sped, a_, tmp_); }
  std::string CodigoParticipante(uint32_t numero) const { return a_ ? std::to_string(numero) : Digitos(numero, 8); }
  const Produto& ProdutoAoAcaso() { return u_.produtos[produtos_.inicio + r_.Popular(produtos_.size())]; }
  uint32_t ParticipanteAoAcaso() { return u_.participantes[participantes_.inicio + r_.Ate(participantes_.size())]; }
  std::size_t QuantosC500() const { return Limitar(plano_.alvo * 3 / 1000 / 260, 2, 200000); }
  std::size_t QuantosD100() const { return Limitar(plano_.alvo * 8 / 1000 / 330, 2, 500000); }
  std::size_t QuantosD500() const { return Limitar(plano_.alvo * 2 / 1000 / 260, 1, 100000); }
  std::size_t QuantosH010() const { return std::max<std::size_t>(1, produtos_.size() * 6 / 10); }
  uint64_t CaudaEstimada() const {
    return QuantosC500() * 190 + QuantosD100() * 250 + QuantosD500() * 190 + QuantosH010() * 75 + 2500;
  }

  void Bloco0() {
    s_.Reg("0000")
        .C("020")
        .C("0")
        .Data(1)
        .Data(kDiasNoMes)
        .C(u_.nome)
        .C(u_.cnpj)
        .Vazio()
        .C("CE")
        .C(u_.ie)
        .C("2304400")
        .C("4410227")
        .Vazio()
        .C("A")
        .C("1")
        .Fim();
    s_.Reg("0001").C("0").Fim();
    s_.Reg("0005")
        .C(u_.fantasia)
        .C("60025001")
        .C(T().ruas[1])
        .C("1441")
        .Vazio()
        .C("CENTRO")
        .C("8532012611")
        .Vazio()
        .C("fiscal@boaesperanca.com.br")
        .Fim();
    s_.Reg("0100")
        .C(Windows1252("KARLA JÚLIA FALCÃO"))
        .C("74740660334")
        .C("CE015544")
        .C("18210904000107")
        .C("60115170")
        .C(T().ruas[4])
        .C("1401")
        .Vazio()
        .C("ALDEOTA")
        .C("8532246393")
        .Vazio()
        .C("contabil@exemplo.com.br")
        .C("2304400")
        .Fim();

    for (std::size_t i = participantes_.inicio; i < participantes_.fim; ++i) {
      const uint32_t numero = u_.participantes[i];
      const DadosParticipante d = Participante(u_, numero);
      s_.Reg("0150").C(CodigoParticipante(numero)).C(d.nome).C("01058");
      if (d.juridica) s_.C(d.documento).Vazio().C(d.ie);
      else s_.Vazio().C(d.documento).Vazio();
      s_.C("2304400").Vazio().C(d.rua).N(d.numeroEndereco).Vazio().C(d.bairro).Fim();
      if (numero % 37 == 0) s_.Reg("0175").Data(5).C("10").C(T().ruas[numero % T().ruas.size()]).Fim();
    }
    for (const auto& unidade : Unidades()) s_.Reg("0190").C(unidade.codigo).C(unidade.descricao).Fim();
    for (std::size_t i = produtos_.inicio; i < produtos_.fim; ++i) {
      const Produto& p = u_.produtos[i];
      const Tributacao& t = Tributacoes()[p.tributacao];
      s_.Reg("0200")
          .C(Codigo(p))
          .C(DescricaoProduto(p))
          .C(Ean13(p.ean))
          .Vazio()
          .C(Unidades()[p.unidade].codigo)
          .C("00")
          .N(p.ncm)
          .Vazio()
          .Z(p.ncm / 1000000, 2)
          .Vazio();
      if (t.aliquota) s_.Aliq(t.aliquota).Vazio();
      else s_.Vazio().Z(1700100 + p.ncm % 900, 7);
      s_.Fim();
    }
    // Most natures are in both files; file A lacks the last two, file B the first two.
    for (std::size_t i = a_ ? 0 : 2; i < T().naturezas.size() - (a_ ? 2 : 0); ++i)
      s_.Reg("0400").C("NE" + Digitos(i + 1, 2)).C(T().naturezas[i]).Fim();
    for (std::size_t i = 0; i < QuantosInformacoes(); ++i) {
      s_.Reg("0450").Z(i + 1, 6).C(T().informacoes[i % T().informacoes.size()]).Fim();
    }
    for (std::size_t i = 0; i < T().contas.size(); ++i) {
      s_.Reg("0500")
          .Data(1)
          .C(i < 5   ? "01"
             : i < 7 ? "02"
             : i < 8 ? "04"
                     : "05")
          .C("A")
          .C("5")
          .C("1.1." + Digitos(i + 1, 3))
          .C(T().contas[i])
          .Fim();
    }
    s_.FecharBloco('0');
  }
  std::size_t QuantosInformacoes() const { return Limitar(plano_.alvo * 2 / 1000 / 60, 3, 20000); }

  // Invoices: purchases with their items (C170), and sales by NF-e, which carry none; a few
  // cancelled ones.
  void Documentos(uint64_t orcamento) {
    const uint64_t inicio = arq_.Bytes();
    const uint64_t estimados = std::max<uint64_t>(1, orcamento / 620);
    std::vector<const Produto*> itens;
    std::vector<uint64_t> qtds, valores;
    uint64_t numeroEntrada = 1000 + r_.Ate(50000), numeroSaida = 10000 + r_.Ate(500000);
    if (!a_) numeroSaida += 40000;
    for (uint64_t d = 0; d == 0 || arq_.Bytes() - inicio < orcamento; ++d) {
      const int dia = DiaDoEvento(d, estimados, primeiroDia_, ultimoDia_);
      const bool entrada = r_.Chance(380);
      const uint32_t participante = ParticipanteAoAcaso();
      const std::string cnpjEmitente = entrada ? Cnpj(10000000 + participante * 7ull, 1) : u_.cnpj;
      const uint64_t numero = entrada ? numeroEntrada++ : numeroSaida++;
      const std::string chave = ChaveNfe(cnpjEmitente, 55, numero, r_.Ate(100000000));
      if (!entrada && r_.Chance(12)) {
        s_.Reg("C100").C("1").C("0").Vazio().C("55").C("02").C("1").N(numero).C(chave).Vazio(20).Fim();
        continue;
      }
      itens.clear();
      qtds.clear();
      valores.clear();
      const uint64_t nItens = entrada ? 1 + r_.Popular(9) + r_.Ate(2) : 1 + r_.Popular(3);
      std::array<uint64_t, 6> porTributacao{};
      uint64_t total = 0, icms = 0;
      // A supplier sells one section of the catalogue.
      const std::size_t secao = r_.Ate(produtos_.size());
      for (uint64_t i = 0; i < nItens; ++i) {
        const Produto& p = entrada ? u_.produtos[produtos_.inicio + (secao + r_.Ate(30)) % produtos_.size()]
                                   : ProdutoAoAcaso();
        const uint64_t qtd =
            (entrada ? static_cast<uint64_t>(r_.Entre(6, 240)) : static_cast<uint64_t>(r_.Entre(1, 20))) * 1000;
        const uint64_t valor = qtd * p.preco * (entrada ? 7 : 10) / 10 / 1000;
        itens.push_back(&p);
        qtds.push_back(qtd);
        valores.push_back(valor);
        porTributacao[p.tributacao] += valor;
        total += valor;
        icms += valor * static_cast<uint64_t>(Tributacoes()[p.tributacao].aliquota) / 100;
      }
      uint64_t base = 0;
      for (std::size_t t = 0; t < 3; ++t) base += porTributacao[t];
      (entrada ? credito_ : debito_) += icms;
      s_.Reg("C100")
          .C(entrada ? "0" : "1")
          .C(entrada ? "1" : "0")
          .C(CodigoParticipante(participante))
          .C("55")
          .C("00")
          .C("1")
          .N(numero)
          .C(chave)
          .Data(dia)
          .Data(dia)
          .V(total)
          .C(entrada ? "1" : "0")
          .V(0)
          .Vazio()
          .V(total)
          .C(entrada ? "1" : "0")
          .V(0)
          .V(0)
          .V(0)
          .V(base)
          .V(icms)
          .V(0)
          .V(0)
          .V(0)
          .V(0)
          .V(0)
          .V(0)
          .V(0)
          .Fim();
      if (r_.Chance(40)) s_.Reg("C110").Z(1 + r_.Ate(QuantosInformacoes()), 6).Vazio().Fim();
      if (entrada) {
        for (std::size_t i = 0; i < itens.size(); ++i) {
          const Produto& p = *itens[i];
          const Tributacao& t = Tributacoes()[p.tributacao];
          const uint64_t bc = t.aliquota ? valores[i] : 0;
          s_.Reg("C170")
              .N(i + 1)
              .C(Codigo(p))
              .Vazio()
              .Q(qtds[i], 5)
              .C(Unidades()[p.unidade].codigo)
              .V(valores[i])
              .V(0)
              .C("0")
              .C(t.cst)
              .C(t.cfopCompra)
              .C(a_ ? "NE01" : "NE03")
              .V(bc)
              .Aliq(t.aliquota)
              .V(bc * static_cast<uint64_t>(t.aliquota) / 100)
              .V(0)
              .Aliq(0)
              .V(0)
              .C("0")
              .C("49")
              .Vazio()
              .V(0)
              .Aliq(0)
              .V(0)
              .C("50")
              .V(valores[i])
              .C("1,6500")
              .Vazio(2)
              .V(valores[i] * 165 / 10000)
              .C("50")
              .V(valores[i])
              .C("7,6000")
              .Vazio(2)
              .V(valores[i] * 76 / 1000)
              .C("1.1.001")
              .Vazio()
              .Fim();
        }
      }
      for (std::size_t t = 0; t < porTributacao.size(); ++t) {
        if (!porTributacao[t]) continue;
        const Tributacao& trib = Tributacoes()[t];
        const uint64_t bc = trib.aliquota ? porTributacao[t] : 0;
        s_.Reg("C190")
            .C(trib.cst)
            .C(entrada ? trib.cfopCompra : trib.cfopVenda)
            .Aliq(trib.aliquota)
            .V(porTributacao[t])
            .V(bc)
            .V(bc * static_cast<uint64_t>(trib.aliquota) / 100)
            .V(0)
            .V(0)
            .V(0)
            .V(0)
            .Vazio()
            .Fim();
      }
    }
  }

  // Consumer invoices on paper (model 02): the daily summaries C300, then the single notes C350.
  void ConsumidorModelo2(uint64_t orcamento) {
    const int dias = ultimoDia_ - primeiroDia_ + 1;
    const uint64_t porDia300 = orcamento * 4 / 10 / static_cast<uint64_t>(dias);
    uint64_t numero = 1 + r_.Ate(5000);
    for (int dia = primeiroDia_; dia <= ultimoDia_; ++dia) {
      const uint64_t nItens = Limitar(porDia300 / 75, 1, 400);
      const uint64_t numeros = 5 + r_.Ate(30);
      uint64_t total = 0;
      std::vector<std::pair<const Produto*, uint64_t>> itens;
      for (uint64_t i = 0; i < nItens; ++i) {
        const Produto& p = ProdutoAoAcaso();
        itens.emplace_back(&p, QuantidadeVendida(r_, p));
        total += itens.back().second * p.preco / 1000;
      }
      s_.Reg("C300").C("02").C("D").Vazio().Z(numero, 6).Z(numero + numeros - 1, 6).Data(dia).V(total).V(0).V(0).Vazio().Fim();
      if (r_.Chance(300)) s_.Reg("C310").Z(numero + r_.Ate(numeros), 6).Fim();
      numero += numeros;
      s_.Reg("C320").C("000").C("5102").Aliq(17).V(total).V(total).V(total * 17 / 100).V(0).Vazio().Fim();
      debito_ += total * 17 / 100;
      for (const auto& [p, qtd] : itens) {
        const uint64_t valor = qtd * p->preco / 1000;
        s_.Reg("C321")
            .C(Codigo(*p))
            .Q(qtd, 3)
            .C(Unidades()[p->unidade].codigo)
            .V(valor)
            .V(0)
            .V(valor)
            .V(valor * 17 / 100)
            .V(0)
            .V(0)
            .Fim();
      }
    }
    const uint64_t inicio = arq_.Bytes();
    const uint64_t orcamento350 = orcamento * 6 / 10;
    const uint64_t estimados = std::max<uint64_t>(1, orcamento350 / 300);
    for (uint64_t n = 0; n == 0 || arq_.Bytes() - inicio < orcamento350; ++n) {
      const int dia = DiaDoEvento(n, estimados, primeiroDia_, ultimoDia_);
      const uint64_t nItens = 1 + r_.Popular(5);
      std::vector<std::pair<const Produto*, uint64_t>> itens;
      uint64_t total = 0;
      for (uint64_t i = 0; i < nItens; ++i) {
        const Produto& p = ProdutoAoAcaso();
        itens.emplace_back(&p, QuantidadeVendida(r_, p));
        total += itens.back().second * p.preco / 1000;
      }
      s_.Reg("C350")
          .C("D")
          .Vazio()
          .Z(numero++, 6)
          .Data(dia)
          .C(r_.Chance(300) ? Cpf(r_.Ate(999999999)) : "")
          .V(total)
          .V(total)
          .V(0)
          .V(0)
          .V(0)
          .Vazio()
          .Fim();
      for (std::size_t i = 0; i < itens.size(); ++i) {
        const Produto& p = *itens[i].first;
        s_.Reg("C370")
            .Z(i + 1, 3)
            .C(Codigo(p))
            .Q(itens[i].second, 3)
            .C(Unidades()[p.unidade].codigo)
            .V(itens[i].second * p.preco / 1000)
            .V(0)
            .Fim();
      }
      s_.Reg("C390").C("000").C("5102").Aliq(17).V(total).V(total).V(total * 17 / 100).V(0).Vazio().Fim();
      debito_ += total * 17 / 100;
    }
  }

  // Fiscal printers: every printer of the universe but the last is in both files, with the same
  // C400 line and different days; the last is in file B only.
  void Ecf(uint64_t orcamento) {
    const std::size_t nImpressoras = u_.impressoras.size() - (a_ ? 1 : 0);
    const uint64_t diasDoArquivo = static_cast<uint64_t>(ultimoDia_ - primeiroDia_ + 1) * nImpressoras;
    const uint64_t inicio = arq_.Bytes();
    uint64_t bytesPorCupom = 330, cupons = 0, dias = 0;
    Sorteio sorteio(produtos_);
    for (std::size_t i = 0; i < nImpressoras; ++i) {
      const Impressora& imp = u_.impressoras[i];
      s_.Reg("C400").C("2D").C(imp.modelo).C(imp.serie).Z(imp.caixa, 3).Fim();
      for (int dia = primeiroDia_; dia <= ultimoDia_; ++dia, ++dias) {
        const uint64_t gasto = arq_.Bytes() - inicio;
        const uint64_t resta = orcamento > gasto ? orcamento - gasto : 0;
        const uint64_t nCupons = Limitar(resta / (diasDoArquivo - dias) / bytesPorCupom, 1, kCuponsPorDiaMaximo);
        DiaImpressora(imp, dia, nCupons, sorteio);
        cupons += nCupons;
        bytesPorCupom = std::max<uint64_t>(100, (arq_.Bytes() - inicio) / cupons);
      }
    }
  }
  static constexpr uint64_t kCuponsPorDiaMaximo = 20000;

  void DiaImpressora(const Impressora& imp, int dia, uint64_t nCupons, Sorteio& sorteio) {
    const uint64_t coo = CooDoDia(imp, dia, kCuponsPorDiaMaximo);
    SortearDia(u_, sorteio, r_, nCupons, coo, dia_);
    const uint64_t liquido = dia_.bruto - dia_.cancelado;
    const uint64_t gt = imp.gtBase + static_cast<uint64_t>(dia) * 350'000'00 + dia_.bruto;
    s_.Reg("C405")
        .Data(dia)
        .N(imp.croBase)
        .N(imp.crzBase + static_cast<uint64_t>(dia))
        .Z(coo + nCupons - 1, 6)
        .V(gt)
        .V(dia_.bruto)
        .Fim();
    s_.Reg("C410").V(liquido * 65 / 10000).V(liquido * 3 / 100).Fim();
    for (std::size_t t = 0; t < Tributacoes().size(); ++t) {
      if (!dia_.valorPorTributacao[t]) continue;
      s_.Reg("C420").C(Tributacoes()[t].totalizador).V(dia_.valorPorTributacao[t]);
      if (Tributacoes()[t].aliquota) s_.N(t + 1).Vazio();
      else s_.Vazio(2);
      s_.Fim();
      for (std::size_t k = 0; k < dia_.amostra.size(); ++k) {
        const Produto& p = u_.produtos[dia_.amostra[k]];
        if (p.tributacao != t || !dia_.qtdPorItem[k]) continue;
        s_.Reg("C425")
            .C(Codigo(p))
            .Q(dia_.qtdPorItem[k], 3)
            .C(Unidades()[p.unidade].codigo)
            .V(dia_.valorPorItem[k])
            .V(dia_.valorPorItem[k] * 65 / 10000)
            .V(dia_.valorPorItem[k] * 3 / 100)
            .Fim();
      }
    }
    if (dia_.cancelado) s_.Reg("C420").C("Can-T").V(dia_.cancelado).Vazio(2).Fim();
    for (const Cupom& c : dia_.cupons) {
      if (c.cancelado) {
        s_.Reg("C460").C("2D").C("02").Z(c.coo, 6).Vazio(6).Fim();
        continue;
      }
      s_.Reg("C460").C("2D").C("00").Z(c.coo, 6).Data(dia).V(c.total).V(c.total * 65 / 10000).V(c.total * 3 / 100);
      if (r_.Chance(80)) s_.C(Cpf(r_.Ate(999999999))).Vazio();
      else s_.Vazio(2);
      s_.Fim();
      for (uint32_t i = c.primeiro; i < c.primeiro + c.quantos; ++i) {
        const ItemCupom& item = dia_.itens[i];
        const Produto& p = u_.produtos[dia_.amostra[item.item]];
        const Tributacao& t = Tributacoes()[p.tributacao];
        s_.Reg("C470")
            .C(Codigo(p))
            .Q(item.quantidade, 3)
            .Vazio()
            .C(Unidades()[p.unidade].codigo)
            .V(item.valor)
            .C(t.cst)
            .C(t.cfopVenda)
            .Aliq(t.aliquota)
            .V(item.valor * 65 / 10000)
            .V(item.valor * 3 / 100)
            .Fim();
      }
    }
    for (std::size_t t = 0; t < Tributacoes().size(); ++t) {
      if (!dia_.valorPorTributacao[t]) continue;
      const Tributacao& trib = Tributacoes()[t];
      const uint64_t valor = dia_.valorPorTributacao[t];
      const uint64_t bc = trib.aliquota ? valor : 0;
      const uint64_t icms = bc * static_cast<uint64_t>(trib.aliquota) / 100;
      debito_ += icms;
      s_.Reg("C490").C(trib.cst).C(trib.cfopVenda).Aliq(trib.aliquota).V(valor).V(bc).V(icms).Vazio().Fim();
    }
  }

  // Electricity, water and telephone bills.
  void Contas() {
    for (std::size_t i = 0; i < QuantosC500(); ++i) {
      const int dia = DiaDoEvento(i, QuantosC500(), primeiroDia_, ultimoDia_);
      const uint64_t valor = static_cast<uint64_t>(r_.Entre(15000, 900000));
      const uint64_t icms = valor * 25 / 100;
      credito_ += icms;
      s_.Reg("C500")
          .C("0")
          .C("1")
          .C(CodigoParticipante(ParticipanteAoAcaso()))
          .C("06")
          .C("00")
          .C("U")
          .Vazio()
          .C("01")
          .Z(r_.Ate(999999999), 9)
          .Data(dia)
          .Data(std::min(dia + 2, kDiasNoMes))
          .V(valor)
          .V(0)
          .V(valor)
          .V(0)
          .V(0)
          .V(0)
          .V(valor)
          .V(icms)
          .V(0)
          .V(0)
          .Vazio()
          .V(valor * 165 / 10000)
          .V(valor * 76 / 1000)
          .C("3")
          .C("13")
          .Fim();
      s_.Reg("C590").C("000").C("1253").Aliq(25).V(valor).V(valor).V(icms).V(0).V(0).V(0).Vazio().Fim();
    }
  }

  void BlocoD() {
    s_.Reg("D001").C("0").Fim();
    for (std::size_t i = 0; i < QuantosD100(); ++i) {
      const int dia = DiaDoEvento(i, QuantosD100(), primeiroDia_, ultimoDia_);
      const uint32_t transportadora = ParticipanteAoAcaso();
      const uint64_t numero = 100 + i * 3 + r_.Ate(3);
      const uint64_t valor = static_cast<uint64_t>(r_.Entre(8000, 350000));
      const uint64_t icms = valor * 12 / 100;
      credito_ += icms;
      s_.Reg("D100")
          .C("0")
          .C("1")
          .C(CodigoParticipante(transportadora))
          .C("57")
          .C("00")
          .C("1")
          .Vazio()
          .N(numero)
          .C(ChaveNfe(Cnpj(10000000 + transportadora * 7ull, 1), 57, numero, r_.Ate(100000000)))
          .Data(dia)
          .Data(dia)
          .C("0")
          .Vazio()
          .V(valor)
          .V(0)
          .C("1")
          .V(valor)
          .V(valor)
          .V(icms)
          .V(0)
          .Vazio()
          .C("1.1.011")
          .C("2304400")
          .C("3550308")
          .Fim();
      s_.Reg("D190").C("000").C("1353").Aliq(12).V(valor).V(valor).V(icms).V(0).Vazio().Fim();
    }
    for (std::size_t i = 0; i < QuantosD500(); ++i) {
      const int dia = DiaDoEvento(i, QuantosD500(), primeiroDia_, ultimoDia_);
      const uint64_t valor = static_cast<uint64_t>(r_.Entre(9000, 90000));
      s_.Reg("D500")
          .C("0")
          .C("1")
          .C(CodigoParticipante(ParticipanteAoAcaso()))
          .C("22")
          .C("00")
          .C("U")
          .Vazio()
          .Z(r_.Ate(999999), 6)
          .Data(dia)
          .Data(dia)
          .V(valor)
          .V(0)
          .V(valor)
          .V(0)
          .V(0)
          .V(0)
          .V(0)
          .V(0)
          .Vazio()
          .V(0)
          .V(0)
          .C("1.1.012")
          .C("1")
          .Fim();
      s_.Reg("D590").C("040").C("1303").Aliq(0).V(valor).V(0).V(0).V(0).V(0).V(0).Vazio().Fim();
    }
    s_.FecharBloco('D');
  }

  void BlocoE() {
    s_.Reg("E001").C("0").Fim();
    s_.Reg("E100").Data(1).Data(kDiasNoMes).Fim();
    const uint64_t recolher = debito_ > credito_ ? debito_ - credito_ : 0;
    const uint64_t credor = credito_ > debito_ ? credito_ - debito_ : 0;
    s_.Reg("E110").V(debito_).V(0).V(0).V(0).V(credito_).V(0).V(0).V(0).V(0).V(recolher).V(0).V(recolher).V(credor).V(0).Fim();
    if (recolher) s_.Reg("E116").C("000").V(recolher).Data(10).C("1202").Vazio(4).C("012026").Fim();
    s_.FecharBloco('E');
  }

  // The inventory: its lines are built first, since H005 carries their total.
  void BlocoH() {
    s_.Reg("H001").C("0").Fim();
    Aleatorio r(Semente(u_.semente, a_ ? 20 : 21));
    const std::size_t n = QuantosH010();
    const std::size_t passo = std::max<std::size_t>(1, produtos_.size() / n);
    std::vector<std::pair<std::size_t, uint64_t>> itens;  // product, quantity in thousandths
    uint64_t total = 0;
    for (std::size_t i = produtos_.inicio; i < produtos_.fim && itens.size() < n; i += passo) {
      const uint64_t qtd = static_cast<uint64_t>(r.Entre(1, 800)) * 1000;
      itens.emplace_back(i, qtd);
      total += qtd * u_.produtos[i].preco * 7 / 10 / 1000;
    }
    s_.Reg("H005").Data(kDiasNoMes).V(total).C("01").Fim();
    for (const auto& [i, qtd] : itens) {
      const Produto& p = u_.produtos[i];
      const uint64_t valor = qtd * p.preco * 7 / 10 / 1000;
      s_.Reg("H010")
          .C(Codigo(p))
          .C(Unidades()[p.unidade].codigo)
          .Q(qtd, 3)
          .V(p.preco * 7 / 10)
          .V(valor)
          .C("0")
          .Vazio(2)
          .C("1.1.001")
          .V(valor)
          .Fim();
    }
    s_.FecharBloco('H');
  }

  const Universo& u_;
  const Plano& plano_;
  bool a_;
  Arquivo& arq_;
  EscritorSped s_;
  Aleatorio r_;
  Faixa produtos_, participantes_;
  int primeiroDia_, ultimoDia_;
  char tmp_[16] = {};
  DiaEcf dia_;
  uint64_t debito_ = 0, credito_ = 0;
};

// ---------------------------------------------------------------------------------------------
// SINTEGRA: fixed columns, 126 to a line.

class LinhaFixa {
 public:
  explicit LinhaFixa(Arquivo& arquivo, std::string_view tipo) : a_(arquivo), inicio_(arquivo.Posicao()) {
    a_.Texto(tipo);
  }
  // Text, left-aligned and cut to the width.
  LinhaFixa& X(std::string_view texto, std::size_t largura) {
    texto = texto.substr(0, largura);
    a_.Texto(texto);
    a_.Repetir(' ', largura - texto.size());
    return *this;
  }
  LinhaFixa& N(uint64_t valor, int largura) {
    a_.Zeros(valor, largura);
    return *this;
  }
  LinhaFixa& Brancos(std::size_t n) {
    a_.Repetir(' ', n);
    return *this;
  }
  LinhaFixa& Data(int dia) {
    a_.Texto("202601");
    a_.Zeros(static_cast<uint64_t>(dia), 2);
    return *this;
  }
  void Fim() {
    if (a_.PosicaoNaLinha(inicio_) != 126) {
      std::cerr << "fentravo-gerador: linha de " << a_.PosicaoNaLinha(inicio_) << " colunas\n";
      std::abort();
    }
    a_.FimDeLinha();
  }

 private:
  Arquivo& a_;
  std::size_t inicio_;
};

struct NotaSintegra {
  bool entrada;
  int dia;
  uint64_t numero;
  DadosParticipante participante;
  struct Item {
    const Produto* produto;  // null for the freight line (item 991), which has no product code
    uint64_t quantidade, valor;
  };
  std::vector<Item> itens;
  std::array<uint64_t, 6> porTributacao{};
};

class GeradorSintegra {
 public:
  GeradorSintegra(const Universo& u, const Plano& plano, bool arquivoA, Arquivo& arquivo)
      : u_(u),
        plano_(plano),
        a_(arquivoA),
        arq_(arquivo),
        r_(Semente(u.semente, arquivoA ? 30 : 31)),
        produtos_(FaixaDoArquivo(u.produtos.size(), arquivoA)),
        participantes_(FaixaDoArquivo(u.participantes.size(), arquivoA)),
        primeiroDia_(arquivoA ? 1 : u.diaConversao),
        ultimoDia_(arquivoA ? u.diaConversao - 1 : kDiasNoMes) {}

  void Gerar() {
    const uint64_t linhas = std::max<uint64_t>(plano_.alvo / 128, 100);
    const uint64_t nNotas = std::max<uint64_t>(3, linhas * 30 / 100 / 5);
    const uint64_t n60R = produtos_.size() * 7 / 10, n61R = std::max<std::size_t>(1, produtos_.size() / 20);
    const uint64_t n74 = produtos_.size() * 6 / 10, n70 = Limitar(linhas * 8 / 1000, 2, 1'000'000);
    const uint64_t fixas = 3 + static_cast<uint64_t>(ultimoDia_ - primeiroDia_ + 1) + n60R + n61R + n74 + n70 +
                           produtos_.size();

    const DadosParticipante contador = Participante(u_, 1);
    Linha("10")
        .N(std::stoull(u_.cnpj), 14)
        .X(u_.ie, 14)
        .X(u_.nome, 35)
        .X("FORTALEZA", 30)
        .X("CE", 2)
        .N(8532012611, 10)
        .Data(1)
        .Data(kDiasNoMes)
        .X("3", 1)
        .X("3", 1)
        .X("1", 1)
        .Fim();
    Linha("11")
        .X(T().ruas[1], 34)
        .N(1441, 5)
        .X("", 22)
        .X("CENTRO", 15)
        .N(60025001, 8)
        .X(contador.nome, 28)
        .N(8532012611, 12)
        .Fim();

    for (uint64_t i = 0; i < nNotas; ++i) Registros50(Nota(i, nNotas));
    for (uint64_t i = 0; i < nNotas; ++i) Registros54(Nota(i, nNotas));
    const uint64_t escritas = arq_.Linhas();
    Registros60(linhas > escritas + fixas ? linhas - escritas - fixas : 0);
    Registros60R(n60R);
    Registros61();
    Registros61R(n61R);
    Registros70(n70);
    Registros74(n74);
    Registros75();
    Registro90();
  }

 private:
  LinhaFixa Linha(std::string_view tipo) {
    ++contagem_[Grupo(tipo)];
    return LinhaFixa(arq_, tipo);
  }
  // The groups that the record 90 counts.
  static std::size_t Grupo(std::string_view tipo) {
    static constexpr std::string_view grupos[] = {"50", "54", "60", "61", "70", "74", "75"};
    for (std::size_t i = 0; i < std::size(grupos); ++i)
      if (tipo.substr(0, 2) == grupos[i]) return i;
    return std::size(grupos);
  }
  std::string_view Codigo(const Produto& p) { return CodigoProduto(p, Formato::Sintegra, a_, tmp_); }

  NotaSintegra Nota(uint64_t i, uint64_t total) {
    Aleatorio r(Semente(u_.semente, a_ ? 40 : 41, i));
    NotaSintegra n;
    n.entrada = r.Chance(600);
    n.dia = DiaDoEvento(i, total, primeiroDia_, ultimoDia_);
    n.numero = (a_ ? 1000 : 60000) + i;
    n.participante = Participante(u_, u_.participantes[participantes_.inicio + r.Ate(participantes_.size())]);
    const uint64_t nItens = 1 + r.Popular(7) + r.Ate(2);
    for (uint64_t k = 0; k < nItens; ++k) {
      const Produto& p = u_.produtos[produtos_.inicio + r.Popular(produtos_.size())];
      const uint64_t qtd = static_cast<uint64_t>(r.Entre(1, 120)) * 1000;
      const uint64_t valor = qtd * p.preco / 1000;
      n.itens.push_back({&p, qtd, valor});
      n.porTributacao[p.tributacao] += valor;
    }
    if (n.entrada && r.Chance(120)) n.itens.push_back({nullptr, 0, static_cast<uint64_t>(r.Entre(2000, 50000))});
    return n;
  }

  // One record 50 per tax rate of the invoice.
  void Registros50(const NotaSintegra& n) {
    for (std::size_t t = 0; t < n.porTributacao.size(); ++t) {
      if (!n.porTributacao[t]) continue;
      const Tributacao& trib = Tributacoes()[t];
      const uint64_t valor = n.porTributacao[t];
      const uint64_t bc = trib.aliquota ? valor : 0;
      Linha("50")
          .X(n.participante.juridica ? n.participante.documento : "00000000000000", 14)
          .X(n.participante.juridica ? n.participante.ie : "ISENTO", 14)
          .Data(n.dia)
          .X("CE", 2)
          .N(55, 2)
          .X("1", 3)
          .N(n.numero, 6)
          .X(n.entrada ? trib.cfopCompra : trib.cfopVenda, 4)
          .X(n.entrada ? "T" : "P", 1)
          .N(valor, 13)
          .N(bc, 13)
          .N(bc * static_cast<uint64_t>(trib.aliquota) / 100, 13)
          .N(trib.aliquota ? 0 : valor, 13)
          .N(0, 13)
          .N(static_cast<uint64_t>(trib.aliquota) * 100, 4)
          .X("N", 1)
          .Fim();
    }
  }

  void Registros54(const NotaSintegra& n) {
    for (std::size_t i = 0; i < n.itens.size(); ++i) {
      const auto& item = n.itens[i];
      LinhaFixa l = Linha("54");
      l.X(n.participante.juridica ? n.participante.documento : "00000000000000", 14).N(55, 2).X("1", 3).N(n.numero, 6);
      if (!item.produto) {  // freight: item 991, no product code
        l.X("1102", 4)
            .X("000", 3)
            .N(991, 3)
            .Brancos(14)
            .N(0, 11)
            .N(0, 12)
            .N(item.valor, 12)
            .N(0, 12)
            .N(0, 12)
            .N(0, 12)
            .N(0, 4)
            .Fim();
        continue;
      }
      const Produto& p = *item.produto;
      const Tributacao& t = Tributacoes()[p.tributacao];
      const uint64_t bc = t.aliquota ? item.valor : 0;
      l.X(n.entrada ? t.cfopCompra : t.cfopVenda, 4)
          .X(t.cst, 3)
          .N(i + 1, 3)
          .X(Codigo(p), 14)
          .N(item.quantidade, 11)
          .N(item.valor, 12)
          .N(0, 12)
          .N(bc, 12)
          .N(0, 12)
          .N(0, 12)
          .N(static_cast<uint64_t>(t.aliquota) * 100, 4)
          .Fim();
    }
  }

  // Per printer and day: the reduction Z (60M), its totalisers (60A), the day's items (60D) and
  // the items of each coupon (60I).
  void Registros60(uint64_t orcamentoLinhas) {
    const std::size_t nImpressoras = u_.impressoras.size() - (a_ ? 1 : 0);
    const uint64_t diasDoArquivo = static_cast<uint64_t>(ultimoDia_ - primeiroDia_ + 1) * nImpressoras;
    const uint64_t inicio = arq_.Linhas();
    uint64_t linhasPorCupom = 5, cupons = 0, dias = 0;
    Sorteio sorteio(produtos_);
    for (std::size_t i = 0; i < nImpressoras; ++i) {
      const Impressora& imp = u_.impressoras[i];
      for (int dia = primeiroDia_; dia <= ultimoDia_; ++dia, ++dias) {
        const uint64_t gasto = arq_.Linhas() - inicio;
        const uint64_t resta = orcamentoLinhas > gasto ? orcamentoLinhas - gasto : 0;
        const uint64_t nCupons = Limitar(resta / (diasDoArquivo - dias) / linhasPorCupom, 1, 20000);
        const uint64_t coo = CooDoDia(imp, dia, 20000);
        SortearDia(u_, sorteio, r_, nCupons, coo, dia_);
        Linha("60M")
            .Data(dia)
            .X(imp.serie, 20)
            .N(imp.caixa, 3)
            .X("2D", 2)
            .N(coo, 6)
            .N(coo + nCupons - 1, 6)
            .N(imp.crzBase + static_cast<uint64_t>(dia), 6)
            .N(imp.croBase, 3)
            .N(dia_.bruto, 16)
            .N(imp.gtBase + static_cast<uint64_t>(dia) * 350'000'00 + dia_.bruto, 16)
            .Brancos(37)
            .Fim();
        for (std::size_t t = 0; t < Tributacoes().size(); ++t) {
          if (dia_.valorPorTributacao[t])
            Linha("60A")
                .Data(dia)
                .X(imp.serie, 20)
                .X(Tributacoes()[t].situacao60, 4)
                .N(dia_.valorPorTributacao[t], 12)
                .Brancos(79)
                .Fim();
        }
        if (dia_.cancelado)
          Linha("60A").Data(dia).X(imp.serie, 20).X("CANC", 4).N(dia_.cancelado, 12).Brancos(79).Fim();
        for (std::size_t k = 0; k < dia_.amostra.size(); ++k) {
          if (!dia_.qtdPorItem[k]) continue;
          const Produto& p = u_.produtos[dia_.amostra[k]];
          const Tributacao& t = Tributacoes()[p.tributacao];
          const uint64_t bc = t.aliquota ? dia_.valorPorItem[k] : 0;
          Linha("60D")
              .Data(dia)
              .X(imp.serie, 20)
              .X(Codigo(p), 14)
              .N(dia_.qtdPorItem[k], 13)
              .N(dia_.valorPorItem[k], 16)
              .N(bc, 16)
              .X(t.situacao60, 4)
              .N(bc * static_cast<uint64_t>(t.aliquota) / 100, 13)
              .Brancos(19)
              .Fim();
        }
        for (const Cupom& c : dia_.cupons) {
          if (c.cancelado) continue;
          for (uint32_t k = 0; k < c.quantos; ++k) {
            const ItemCupom& item = dia_.itens[c.primeiro + k];
            const Produto& p = u_.produtos[dia_.amostra[item.item]];
            const Tributacao& t = Tributacoes()[p.tributacao];
            const uint64_t bc = t.aliquota ? item.valor : 0;
            Linha("60I")
                .Data(dia)
                .X(imp.serie, 20)
                .X("2D", 2)
                .N(c.coo, 6)
                .N(k + 1, 3)
                .X(Codigo(p), 14)
                .N(item.quantidade, 13)
                .N(p.preco, 13)
                .N(bc, 12)
                .X(t.situacao60, 4)
                .N(bc * static_cast<uint64_t>(t.aliquota) / 100, 12)
                .Brancos(16)
                .Fim();
          }
        }
        cupons += nCupons;
        linhasPorCupom = std::max<uint64_t>(1, (arq_.Linhas() - inicio + cupons - 1) / cupons);
      }
    }
  }

  // Monthly summaries per item: of the ECF sales (60R) and of the model 02 notes (61R).
  void Registros60R(uint64_t n) {
    const std::size_t passo = std::max<std::size_t>(1, produtos_.size() / std::max<uint64_t>(n, 1));
    uint64_t feitos = 0;
    for (std::size_t i = produtos_.inicio; i < produtos_.fim && feitos < n; i += passo, ++feitos) {
      const Produto& p = u_.produtos[i];
      const Tributacao& t = Tributacoes()[p.tributacao];
      const uint64_t qtd = static_cast<uint64_t>(r_.Entre(1, 900)) * 1000, valor = qtd * p.preco / 1000;
      Linha("60R")
          .N(12026, 6)
          .X(Codigo(p), 14)
          .N(qtd, 13)
          .N(valor, 16)
          .N(t.aliquota ? valor : 0, 16)
          .X(t.situacao60, 4)
          .Brancos(54)
          .Fim();
    }
  }

  void Registros61() {
    uint64_t numero = 1 + r_.Ate(5000);
    for (int dia = primeiroDia_; dia <= ultimoDia_; ++dia) {
      const uint64_t notas = 3 + r_.Ate(20), valor = static_cast<uint64_t>(r_.Entre(5000, 400000));
      Linha("61")
          .Brancos(28)
          .Data(dia)
          .X("02", 2)
          .X("D", 3)
          .X("", 2)
          .N(numero, 6)
          .N(numero + notas - 1, 6)
          .N(valor, 13)
          .N(valor, 13)
          .N(valor * 17 / 100, 12)
          .N(0, 13)
          .N(0, 13)
          .N(1700, 4)
          .Brancos(1)
          .Fim();
      numero += notas;
    }
  }

  void Registros61R(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      const Produto& p = u_.produtos[produtos_.inicio + r_.Ate(produtos_.size())];
      const uint64_t qtd = static_cast<uint64_t>(r_.Entre(1, 60)) * 1000, valor = qtd * p.preco / 1000;
      Linha("61R").N(12026, 6).X(Codigo(p), 14).N(qtd, 13).N(valor, 16).N(valor, 16).N(1700, 4).Brancos(54).Fim();
    }
  }

  void Registros70(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      const DadosParticipante t = Participante(u_, u_.participantes[participantes_.inicio + r_.Ate(participantes_.size())]);
      const uint64_t valor = static_cast<uint64_t>(r_.Entre(8000, 350000));
      Linha("70")
          .X(t.juridica ? t.documento : "00000000000000", 14)
          .X(t.juridica ? t.ie : "ISENTO", 14)
          .Data(DiaDoEvento(i, n, primeiroDia_, ultimoDia_))
          .X("CE", 2)
          .X("57", 2)
          .X("1", 1)
          .X("", 2)
          .N(100 + i, 6)
          .X("1353", 4)
          .N(valor, 13)
          .N(valor, 14)
          .N(valor * 12 / 100, 14)
          .N(0, 14)
          .N(0, 14)
          .X("1", 1)
          .X("N", 1)
          .Fim();
    }
  }

  void Registros74(uint64_t n) {
    const std::size_t passo = std::max<std::size_t>(1, produtos_.size() / std::max<uint64_t>(n, 1));
    uint64_t feitos = 0;
    for (std::size_t i = produtos_.inicio; i < produtos_.fim && feitos < n; i += passo, ++feitos) {
      const Produto& p = u_.produtos[i];
      const uint64_t qtd = static_cast<uint64_t>(r_.Entre(1, 800)) * 1000;
      Linha("74")
          .X("20251231", 8)
          .X(Codigo(p), 14)
          .N(qtd, 13)
          .N(qtd * p.preco * 7 / 10 / 1000, 13)
          .X("1", 1)
          .N(std::stoull(u_.cnpj), 14)
          .X(u_.ie, 14)
          .X("CE", 2)
          .Brancos(45)
          .Fim();
    }
  }

  void Registros75() {
    for (std::size_t i = produtos_.inicio; i < produtos_.fim; ++i) {
      const Produto& p = u_.produtos[i];
      const Tributacao& t = Tributacoes()[p.tributacao];
      Linha("75")
          .Data(1)
          .Data(kDiasNoMes)
          .X(Codigo(p), 14)
          .N(p.ncm, 8)
          .X(DescricaoProduto(p), 53)
          .X(Unidades()[p.unidade].codigo, 6)
          .N(0, 5)
          .N(static_cast<uint64_t>(t.aliquota) * 100, 4)
          .N(0, 5)
          .N(0, 13)
          .Fim();
    }
  }

  void Registro90() {
    static constexpr std::string_view grupos[] = {"50", "54", "60", "61", "70", "74", "75"};
    LinhaFixa l(arq_, "90");
    l.N(std::stoull(u_.cnpj), 14).X(u_.ie, 14);
    for (std::size_t i = 0; i < std::size(grupos); ++i) l.X(grupos[i], 2).N(contagem_[i], 8);
    l.X("99", 2).N(arq_.Linhas() + 1, 8).Brancos(15).X("1", 1).Fim();
  }

  const Universo& u_;
  const Plano& plano_;
  bool a_;
  Arquivo& arq_;
  Aleatorio r_;
  Faixa produtos_, participantes_;
  int primeiroDia_, ultimoDia_;
  char tmp_[16] = {};
  DiaEcf dia_;
  std::array<uint64_t, 8> contagem_{};
};

// ---------------------------------------------------------------------------------------------

constexpr const char* kUso =
    "uso: fentravo-gerador sped|sintegra [--tamanho N] [--semente S] [--saida PASTA]\n"
    "  Grava PASTA/a.txt (Dovrela) e PASTA/b.txt (Morlanis), cada um com cerca de N bytes.\n"
    "  --tamanho  N com sufixo opcional K, M ou G (mil, milhão, bilhão de bytes); padrão 20M\n"
    "  --semente  inteiro; a mesma semente dá os mesmos bytes; padrão 1\n"
    "  --saida    pasta de saída, criada se não existir; padrão .\n";

uint64_t LerTamanho(std::string_view texto) {
  uint64_t multiplicador = 1;
  if (!texto.empty()) {
    switch (texto.back()) {
      case 'K':
      case 'k': multiplicador = 1'000; break;
      case 'M':
      case 'm': multiplicador = 1'000'000; break;
      case 'G':
      case 'g': multiplicador = 1'000'000'000; break;
      default: break;
    }
    if (multiplicador != 1) texto.remove_suffix(1);
  }
  uint64_t valor = 0;
  const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (texto.empty() || r.ec != std::errc() || r.ptr != texto.data() + texto.size() || valor == 0 ||
      valor > 100'000'000'000ull / multiplicador)
    throw std::invalid_argument("tamanho inválido");
  return valor * multiplicador;
}

// Written under a temporary name and renamed when complete, so that a pair found on disk is whole.
void GerarArquivo(const std::filesystem::path& destino, const Universo& u, const Plano& plano, Formato formato,
                  bool arquivoA) {
  std::filesystem::path temporario = destino;
  temporario += ".parcial";
  {
    Arquivo arquivo(temporario);
    if (formato == Formato::Sped) GeradorSped(u, plano, arquivoA, arquivo).Gerar();
    else GeradorSintegra(u, plano, arquivoA, arquivo).Gerar();
    arquivo.Fechar();
  }
  std::filesystem::rename(temporario, destino);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    std::cout << kUso;
    return args.empty() ? 2 : 0;
  }
  Formato formato;
  if (args[0] == "sped") formato = Formato::Sped;
  else if (args[0] == "sintegra") formato = Formato::Sintegra;
  else {
    std::cerr << "fentravo-gerador: formato desconhecido: " << args[0] << "\n" << kUso;
    return 2;
  }
  uint64_t tamanho = 20'000'000, semente = 1;
  std::filesystem::path saida = ".";
  try {
    for (std::size_t i = 1; i < args.size(); i += 2) {
      if (i + 1 >= args.size()) throw std::invalid_argument("falta o valor de " + std::string(args[i]));
      const std::string_view valor = args[i + 1];
      if (args[i] == "--tamanho") {
        tamanho = LerTamanho(valor);
      } else if (args[i] == "--semente") {
        const auto r = std::from_chars(valor.data(), valor.data() + valor.size(), semente);
        if (r.ec != std::errc() || r.ptr != valor.data() + valor.size())
          throw std::invalid_argument("semente inválida");
      } else if (args[i] == "--saida") {
        saida = std::filesystem::path(std::string(valor));
      } else {
        throw std::invalid_argument("opção desconhecida: " + std::string(args[i]));
      }
    }
  } catch (const std::invalid_argument& e) {
    std::cerr << "fentravo-gerador: " << e.what() << "\n" << kUso;
    return 2;
  }

  try {
    std::filesystem::create_directories(saida);
    const Plano plano = formato == Formato::Sped ? PlanoSped(tamanho) : PlanoSintegra(tamanho);
    const Universo u = CriarUniverso(semente, plano.produtos, plano.participantes, plano.impressoras);
    GerarArquivo(saida / "a.txt", u, plano, formato, true);
    GerarArquivo(saida / "b.txt", u, plano, formato, false);
  } catch (const std::exception& e) {
    std::cerr << "fentravo-gerador: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
