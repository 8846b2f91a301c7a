#pragma once
// One input file read against the layout table: each line's record, where it stands in the
// hierarchy and which lines are its children, and what in it breaks the layout. Built from the
// file's first reading; per line it keeps the record's row with a state, and the length of the
// line's subtree where it goes beyond the line (about two and a half bytes a line), so that the
// complete merge walks the file as a tree, reading its lines again by number, without holding the
// file.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "common/contagem.h"
#include "common/linhas_numeradas.h"
#include "common/lista_linhas.h"
#include "common/memoria.h"
#include "common/relatorio.h"
#include "sped/comum/relatorio_sped.h"
#include "sped/leiaute/leiaute.h"

namespace fentravo::sped {

inline constexpr std::uint16_t kSemRegistro = kForaDaTabela;

// The facts of one record type in one layout version, in the form the merge asks them line after
// line. A record the version does not have is described as in the nearest version that has it.
struct RegistroNaVersao {
  std::string_view tipo;
  std::uint16_t linha = kSemRegistro;  // its row of the table
  int versao = 0;                      // the version it describes the record in
  char bloco = 0;
  int nivel = 0;
  std::uint16_t pai = kSemRegistro;  // the parent's row; none for levels 0 and 1
  Ocorrencia ocorrencia = Ocorrencia::VariosPorPai;
  bool naVersao = false;
  std::size_t campos = 0;  // REG included
  std::vector<std::string_view> nomes;
  std::vector<std::size_t> chave;         // the table's key, as field numbers
  std::vector<Referencia> referencias;    // code fields that point to block 0
  std::vector<std::size_t> camposDeItem;  // fields holding an item code, 0200's own COD_ITEM included
  Cadastro define = Cadastro::Nenhum;     // the block 0 table whose codes this record defines
  std::size_t campoDefinido = 0;          // and the field holding the code

  // Field number of a name (REG is 1).
  std::optional<std::size_t> Campo(std::string_view nome) const;
};

// Every record of the table in one layout version, by row (the table's order).
class LeiauteDaVersao {
 public:
  explicit LeiauteDaVersao(int versao);
  // The one of each version, read from the table once per process.
  static const LeiauteDaVersao& DaVersao(int versao);
  int versao() const { return versao_; }
  std::uint16_t size() const { return static_cast<std::uint16_t>(registros_.size()); }
  const RegistroNaVersao& operator[](std::uint16_t linha) const { return registros_[linha]; }
  // The row of a record type; kSemRegistro when the table has none.
  static std::uint16_t Linha(std::string_view tipo);

 private:
  int versao_;
  std::vector<RegistroNaVersao> registros_;
};

// What calcular makes of record d, made once per process for every record of every version, as the
// layout itself is: facts the merge derives from the layout and asks for per file. calcular is a
// lambda without captures; each gives its own table.
template <typename Calcular>
const auto& UmaVezPorProcesso(const RegistroNaVersao& d, Calcular calcular) {
  static_assert(std::is_empty_v<Calcular>, "the table is made from the first call's calcular");
  static const auto tabela = [&] {
    std::vector<std::vector<decltype(calcular(d))>> porVersao;
    for (int v = kPrimeiraVersao; v <= kUltimaVersao; ++v) {
      const LeiauteDaVersao& leiaute = LeiauteDaVersao::DaVersao(v);
      auto& porLinha = porVersao.emplace_back();
      porLinha.reserve(leiaute.size());
      for (std::uint16_t r = 0; r < leiaute.size(); ++r) porLinha.push_back(calcular(leiaute[r]));
    }
    return porVersao;
  }();
  return tabela[static_cast<std::size_t>(std::clamp(d.versao, kPrimeiraVersao, kUltimaVersao) - kPrimeiraVersao)][d.linha];
}

// std::stable_sort, passed over for a list in order already: it takes its buffer before it looks,
// and the lists of a file in the layout's order mostly are.
template <class Lista, class Antes>
void OrdenarEstavel(Lista& lista, Antes antes) {
  if (!std::is_sorted(lista.begin(), lista.end(), antes)) std::stable_sort(lista.begin(), lista.end(), antes);
}

// The layout version a file declares in its 0000 (COD_VER); when that does not read, the version
// of its period (DT_INI); else the last one known.
int VersaoDeclarada(const ListaLinhas& lista);

enum class EstadoLinha : std::uint8_t {
  SemTipo,       // no record type: passed over
  Registro,      // placed under its parent (records of level 2 under their block)
  Estrutura,     // 0000, a block's opening or closing, block 9: the merge writes these anew
  SemPai,        // a child whose parent record does not come before it
  Desconhecido,  // a type the layout does not have
};

class ArvoreSped {
 public:
  // Reads the file through (its first reading); the tree holds the lines through its first 9999
  // (what follows is no part of the file). Adds them to the tally as lines of its origin, and notes
  // in achados the lines that break the layout. linhas must outlive the tree.
  ArvoreSped(LinhasNumeradas& linhas, Contagem& contagem, Achados& achados);

  LinhasNumeradas& linhas() const { return *linhas_; }
  Origem origem() const { return linhas_->origem(); }
  const LeiauteDaVersao& leiaute() const { return *leiaute_; }
  const std::string& caminho() const { return linhas_->caminho(); }
  // The dates of its documents that order a pair of files, over the whole first reading.
  const DatasDosDocumentosDatados& datados() const { return datados_; }
  // DT_INI of its 0000, DDMMAAAA; empty when it has none.
  std::string_view DtIni() const { return dtIni_; }

  // Lines read: through the first 9999.
  std::uint32_t size() const { return static_cast<std::uint32_t>(registro_.size()); }
  // Line i read again: the view lasts until the next line of this file is read.
  std::string_view operator[](std::uint32_t i) const { return linhas_->Linha(i); }
  EstadoLinha Estado(std::uint32_t i) const { return static_cast<EstadoLinha>(registro_[i] >> kBitsDaLinha); }
  // The row of line i's record; kSemRegistro for lines without a type or of an unknown one.
  std::uint16_t Registro(std::uint32_t i) const {
    const auto r = static_cast<std::uint16_t>(registro_[i] & kSemLinha);
    return r == kSemLinha ? kSemRegistro : r;
  }
  const RegistroNaVersao& Descricao(std::uint32_t i) const { return (*leiaute_)[Registro(i)]; }
  // The first line after line i's subtree: its descendants are the records placed between.
  std::uint32_t Fim(std::uint32_t i) const {
    if (!(comFilhos_[i / 64] >> (i % 64) & 1)) return i + 1;
    const std::uint16_t distancia = distancias_[Ordem(i)];
    return distancia == kDistanciaLonga ? longos_.find(i)->second : i + distancia;
  }

  // The records of level 2 of a block, in the layout's order (each type in the file's order).
  const std::vector<std::uint32_t>& Topo(char bloco) const;
  // The children of record i, in the layout's order (each type in the file's order).
  void Filhos(std::uint32_t i, std::vector<std::uint32_t>& filhos) const;
  // The file has the block's opening line.
  bool TemAbertura(char bloco) const;
  std::uint64_t SemTipo() const { return semTipo_; }
  // Why lines of a type were not placed (UTF-8); nothing for a type whose lines all were.
  std::optional<std::string> Motivo(std::string_view tipo) const;

 private:
  // The line that comes next in the first reading; lines after the first 9999 are passed over.
  struct Leitura;
  void Ler(Leitura& leitura, std::uint32_t i, std::string_view linha, Contagem& contagem, Achados& achados);
  void Colocar(Leitura& leitura, std::uint32_t i, std::string_view linha, Contagem& contagem, Achados& achados);
  void Marcar(std::uint32_t i, EstadoLinha estado, std::uint16_t registro);
  void Fechar(std::uint32_t i, std::uint32_t fim);

  // A line's row and state share 16 bits: the table has some 300 rows.
  static constexpr int kBitsDaLinha = 12;
  static constexpr std::uint16_t kSemLinha = (1u << kBitsDaLinha) - 1;
  // A subtree is kept as its length; the rare one of 65,535 lines or more, in longos_.
  static constexpr std::uint16_t kDistanciaLonga = 0xFFFF;
  // The marked lines before each stretch of this many lines are counted.
  static constexpr std::uint32_t kLinhasPorContagem = 512;

  // The marked lines before line i: the place of its length in distancias_.
  std::uint32_t Ordem(std::uint32_t i) const {
    const std::uint32_t trecho = i / kLinhasPorContagem;
    std::uint32_t ordem = marcadasAntes_[trecho];
    for (std::uint32_t w = trecho * (kLinhasPorContagem / 64); w < i / 64; ++w)
      ordem += static_cast<std::uint32_t>(std::popcount(comFilhos_[w]));
    return ordem + static_cast<std::uint32_t>(std::popcount(comFilhos_[i / 64] & ((std::uint64_t{1} << (i % 64)) - 1)));
  }

  LinhasNumeradas* linhas_;
  const LeiauteDaVersao* leiaute_ = nullptr;
  DatasDosDocumentosDatados datados_;
  std::string dtIni_;
  VetorGrande<std::uint16_t> registro_;  // the state in the upper bits, the row in the lower
  // Most lines end their subtree (a record without children, a line passed over): Fim(i) - i is 1.
  // The others are marked, and their lengths kept in their order: about half a byte a line in a file
  // of documents and their items, where a length per line took two.
  VetorGrande<std::uint64_t> comFilhos_;     // bit i: the subtree of line i goes beyond it
  VetorGrande<std::uint32_t> marcadasAntes_;  // lines marked before each kLinhasPorContagem
  VetorGrande<std::uint16_t> distancias_;     // Fim(i) - i of the marked lines, in their order
  std::unordered_map<std::uint32_t, std::uint32_t> longos_;
  std::array<std::vector<std::uint32_t>, kBlocosEmOrdem.size() + 1> topo_;  // one list per block of kBlocosEmOrdem
  std::string aberturas_;                         // the blocks whose opening line the file has
  std::uint64_t semTipo_ = 0;
  // The types not placed, each with the row of the parent it lacked; kSemRegistro for a type the
  // layout does not have. Worded only for the report.
  std::map<std::string, std::uint16_t, std::less<>> motivos_;
};

}  // namespace fentravo::sped
