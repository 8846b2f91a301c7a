#pragma once
// The layout's structural rules checked on a SPED file by the layout table alone, in one pass fed
// line by line (the unified file as it is written, or any file's lines): every record known to the
// declared version with that version's field count, the blocks in order and those the period
// requires present, the records every file must carry, each record under its parent, the children
// of a record in the table's order, a record that occurs once per parent once, no repeated key under
// a parent, every code a record uses defined in block 0, and every count the file carries (block
// closings, block 9) against its lines. These are rules the validation program refuses a file for.
// Each problem's message leaves its line out, so that the problems of a unified file can be looked
// up among those of its inputs.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fentravo::sped {

struct ProblemaEstrutura {
  // "campos", "versao", "desconhecido", "bloco", "obrigatorio", "hierarquia", "ordem", "ocorrencia",
  // "chave", "codigo", "contagem".
  std::string regra;
  std::string registro;     // the record type, UTF-8
  std::uint64_t linha = 0;  // 1-based; 0 for what the file lacks as a whole
  std::string mensagem;     // what is wrong, UTF-8, the same wherever the line stands
};

struct EstruturaDoArquivo {
  std::vector<ProblemaEstrutura> problemas;  // by line; those of the whole file last
  std::uint64_t total = 0;                   // problems found, those beyond the list included
};
// A code missing from block 0 is one problem per record type and field, at its first use.

// Where the lines fed to a check can be read again: the unified file as it is written.
class LinhasEscritas {
 public:
  virtual ~LinhasEscritas() = default;
  // Where the line fed next begins.
  virtual std::uint64_t Posicao() const = 0;
  // The tamanho bytes from posicao, of lines fed before; the view lasts until the next call.
  virtual std::string_view Reler(std::uint64_t posicao, std::size_t tamanho) = 0;
};

class VerificacaoEstrutura {
 public:
  // A broken file can break a rule on every line: the list keeps the first limite problems of each
  // rule and counts the rest.
  static constexpr std::size_t kLimitePadrao = 50;
  explicit VerificacaoEstrutura(std::size_t limite = kLimitePadrao);
  ~VerificacaoEstrutura();
  VerificacaoEstrutura(const VerificacaoEstrutura&) = delete;
  VerificacaoEstrutura& operator=(const VerificacaoEstrutura&) = delete;

  // The file's next line, without its break.
  void Linha(std::string_view linha);
  // Text whose bytes stay as they are until Concluir, such as the inputs a merge copies lines from:
  // a key of a line within it is remembered as a view of the line, any other line is copied (unless
  // the lines can be read again, see Reler).
  void Duradouro(std::string_view texto);
  // The lines fed can be read again through escritas, which outlives the check: a key is then
  // remembered by its line's place there, and a key whose digest
  // matches an earlier one's is compared with the earlier line read back. Millions of keys then
  // cost a few bytes each.
  void Reler(LinhasEscritas& escritas);
  // For tests: the keys' digests cut to the bits of mascara, so that unequal keys can share one.
  void CortarResumos(std::uint64_t mascara);
  // After the last line: what the file as a whole lacks, the counts, and every problem found.
  EstruturaDoArquivo Concluir();

 private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

}  // namespace fentravo::sped
