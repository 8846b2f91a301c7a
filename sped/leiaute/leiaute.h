#pragma once
// The layout of EFD ICMS/IPI for every COD_VER from 002 (2009) on: records, their place in the
// file, their fields per layout version, keys, the block 0 tables their codes point to, and the
// apuração arithmetic. The facts live in one table (leiaute_tabela.cpp); LEIAUTE.md beside it says where
// each came from. A layout version is a number here: COD_VER "011" is 11.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fentravo::sped {

// Each layout version and the first day of the periods it is in force for (AAAAMMDD), in order. A
// new version is a new row here: the records still in force reach it without another edit.
struct VigenciaDaVersao {
  int numero;  // COD_VER "011" is 11
  int inicio;
};
inline constexpr VigenciaDaVersao kVersoesDoLeiaute[] = {
    {2, 20090101},  {3, 20100101},  {4, 20110101},  {5, 20120101},  {6, 20120701},  {7, 20130101},  {8, 20140101},
    {9, 20150101},  {10, 20160101}, {11, 20170101}, {12, 20180101}, {13, 20190101}, {14, 20200101}, {15, 20210101},
    {16, 20220101}, {17, 20230101}, {18, 20240101}, {19, 20250101}, {20, 20260101}};
inline constexpr int kPrimeiraVersao = std::begin(kVersoesDoLeiaute)->numero;
inline constexpr int kUltimaVersao = std::prev(std::end(kVersoesDoLeiaute))->numero;

// UmPorArquivo: 0000, 9999 and the block openings and closings. UmPorPai: at most one under each
// parent record. VariosPorPai: any number under each parent.
enum class Ocorrencia : std::uint8_t { UmPorArquivo, UmPorPai, VariosPorPai };

// A row of the table. ate is the record's last version, kUltimaVersao for a record still in force.
// campos lists the field names in order, REG first; "NAME@13" exists from COD_VER 013 on,
// "NAME@2-12" from 002 to 012, a bare name for the record's own versions. chave holds the fields
// whose values may not repeat under one parent, as the guide states them.
struct LinhaLeiaute {
  std::string_view tipo;
  std::uint8_t nivel;
  std::string_view pai;
  Ocorrencia ocorrencia;
  std::uint8_t desde;
  std::uint8_t ate;
  std::string_view campos;
  std::string_view chave;
};

// Every record type of blocks 0, B, C, D, E, G, H, K, 1 and 9 in the layout's order: writing the
// records in this order, each child group under its parent, gives the order of a valid file.
std::span<const LinhaLeiaute> TabelaLeiaute();

// A record type's row in TabelaLeiaute(), kForaDaTabela for a type it does not hold. The one
// record-type index of the layout: every lookup by type goes through it.
inline constexpr std::uint16_t kForaDaTabela = 0xFFFF;
std::uint16_t LinhaDaTabela(std::string_view tipo);

// The block 0 table a code field points to.
enum class Cadastro : std::uint8_t {
  Nenhum,
  Participante,     // 0150
  Unidade,          // 0190
  Item,             // 0200
  Bem,              // 0300
  Natureza,         // 0400
  InfComplementar,  // 0450
  Observacao,       // 0460
  Conta,            // 0500
  CentroCusto,      // 0600
};
std::string_view TipoDoCadastro(Cadastro cadastro);

// The table a field of a record points to, by the field's name; Nenhum for the field that defines
// the code in its own table (0200 COD_ITEM) and for look-alikes that hold other codes (0205
// COD_ANT_ITEM, 0206 COD_COMB, C177 COD_INF_ITEM, 1400 COD_ITEM_IPM).
Cadastro CadastroReferido(std::string_view tipo, std::string_view campo);

struct Referencia {
  std::size_t campo;  // field number, REG being 1
  Cadastro cadastro;
};

struct DescricaoRegistro {
  std::string_view tipo;
  char bloco;
  int nivel;
  std::string_view pai;  // empty for levels 0 and 1
  std::size_t ordem;     // position in TabelaLeiaute()
  Ocorrencia ocorrencia;
  std::size_t campos;                   // field count in the version asked for, REG included
  std::vector<std::size_t> chave;       // field numbers; empty where the guide states no key
  std::vector<Referencia> referencias;  // code fields that point to block 0
};

// A layout version as asked for and the one answered: an unknown COD_VER is answered with the
// nearest known version, and exata says so.
struct Versao {
  int numero;
  bool exata;
};

// "011" gives {11, true}, "021" {20, false}; nothing when the text is not three digits.
std::optional<Versao> VersaoDoCodigo(std::string_view codVer);

// The version in force for a period starting on dtIni (DDMMAAAA); a period after the last known
// start gives the last version, not exata. Nothing for a date that does not read or lies before 2009.
std::optional<Versao> VersaoDoPeriodo(std::string_view dtIni);

// What a file's opening line (0000) declares. COD_VER as written, empty when the line has no field 2.
std::string_view CodVerDaAbertura(std::string_view linha0000);
// The version the file is read in: its COD_VER's, else the one in force on its DT_INI; nothing when
// neither reads.
std::optional<Versao> VersaoDaAbertura(std::string_view linha0000);

bool ExisteNaVersao(std::string_view tipo, int versao);

// The fields of a record under a layout version, for a line rewritten to them: atual is its count
// in that version (the nearest version the record exists in, for a version outside its life or one
// that did not read), anterior its count before the last field it gained by then (atual when it
// gained none). A line that stops short of atual keeps anterior. Both 0 for an unknown record.
struct CamposParaReescrever {
  std::size_t atual = 0;
  std::size_t anterior = 0;
  std::size_t Para(std::size_t camposDaLinha) const { return camposDaLinha >= atual ? atual : anterior; }
};
CamposParaReescrever CamposDoRegistro(std::string_view tipo, int versao);
// The table's own list, which lasts as long as the process; empty for a record the version lacks.
const std::vector<std::string_view>& NomesDosCampos(std::string_view tipo, int versao);
// Field number of nome (REG is 1).
std::optional<std::size_t> IndiceDoCampo(std::string_view tipo, int versao, std::string_view nome);
std::optional<DescricaoRegistro> DescreverRegistro(std::string_view tipo, int versao);

// The blocks in the order they are written. Field 2 of each block's opening record (IND_MOV; B001
// calls it IND_DAD) says whether the block holds data: "0" yes, "1" no.
inline constexpr std::string_view kBlocosEmOrdem = "0BCDEGHK19";
inline constexpr std::size_t kCampoIndicadorDeMovimento = 2;

// Whether a file whose period starts on dtIni (DDMMAAAA) must carry the block, at least its
// opening and closing: G from 2011, K from 2017, B from 2019, the others always. A date that does
// not read requires only the blocks every period requires.
bool BlocoObrigatorio(char bloco, std::string_view dtIni);

// What an amount field of an apuração record is: a sum of the period's documents and adjustments,
// a balance carried from the previous period, a value computed from the record's other fields, a
// sum over the records below it (H005 VL_INV), or an indicator of operations in the period
// ("1": there were some; E210 IND_MOV_ST).
enum class PapelCampo : std::uint8_t { Outro, Soma, SaldoAnterior, Derivado, SomaDosFilhos, Movimento };
PapelCampo PapelNaApuracao(std::string_view tipo, int versao, std::string_view campo);

// A field that is the sum of a field of the records below its record: campo of tipo is the sum of
// campoFilho over every tipoFilho under it (H005 VL_INV of its H010 VL_ITEM).
struct SomaDeFilhos {
  std::string_view tipo, campo, tipoFilho, campoFilho;
};
std::span<const SomaDeFilhos> SomasDeFilhos();

// E110, E210, E310 (from COD_VER 011) and E520: valores[k] is the amount of field k (element 0 and
// fields that are no amounts are ignored); the derived fields are overwritten from the others.
// False, and valores untouched, for another record or version or a list without all its fields.
// These three throw ValorForaDoLimite (moeda.h) when a sum leaves the count's range.
bool RecalcularApuracao(std::string_view tipo, int versao, std::span<std::int64_t> valores);

// The same on a line (E110, E210, E310, E520 and G110): its derived amounts rewritten with two
// decimals (IND_PER_SAI of G110 with eight), the rest as it was. Nothing when the line is no such
// record of that version or an amount does not read.
std::optional<std::string> RecalcularLinhaApuracao(std::string_view linha, int versao);

// The amount of a field summed from the records below, as the caller found it.
struct ValorDosFilhos {
  std::string_view campo;
  std::int64_t valor;  // ten-thousandths, as TextoParaMoeda reads it
};

// Where a combination stopped: the line (its index in the list), the field and its text.
struct FalhaNaApuracao {
  std::size_t linha = 0;
  std::string_view campo;
  std::string_view valor;
};

// Lines of one apuração record (E110, E210, E310, E520, G110, H005) for the same period from
// several files, the first from file A, as one line: amounts that add up are summed, balances
// carried in from the previous period are the first line's, amounts summed from the records below
// come from dosFilhos, indicators of operations say "1" when any line does, derived amounts are
// recomputed and every other field is the first line's. An amount the result keeps keeps its text.
// Nothing when the lines are no such record of that version (falha then has no field) or an amount
// does not read (falha says which).
std::optional<std::string> CombinarLinhasApuracao(std::span<const std::string_view> linhas, int versao,
                                                  std::span<const ValorDosFilhos> dosFilhos = {},
                                                  FalhaNaApuracao* falha = nullptr);

}  // namespace fentravo::sped
