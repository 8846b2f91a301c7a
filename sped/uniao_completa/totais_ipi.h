#pragma once
// The IPI apuração (E500 groups) that the documents give: E510 per CFOP and CST_IPI from the
// items (C170) and analytical records (C190) of the documents, by the period and IND_APUR of its
// E500; E520's debits and credits from the E510 lines. The guide's rules are in totais_ipi.cpp.

#include <cstdint>
#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/relatorio.h"
#include "sped/comum/arvore_sped.h"
#include "sped/comum/escrita_sped.h"
#include "sped/comum/linha_sped.h"
#include "sped/uniao_completa/totais_apuracao.h"

namespace fentravo::sped {

// The E510 fields the documents give, in this order.
inline constexpr std::string_view kCamposDosDocumentosE510[] = {"VL_CONT_IPI", "VL_BC_IPI", "VL_IPI"};
using TotaisE510 = TotaisDeApuracao<std::size(kCamposDosDocumentosE510)>;
// E510's amounts by its key, "CFOP|CST_IPI".
using TotaisE510PorChave = std::map<std::string, TotaisE510, std::less<>>;

class TotaisIpiDosDocumentos {
 public:
  // One line of a file in file order, a document (C100) before its records; other records are
  // passed over. An amount that does not read counts as zero.
  void Somar(const RegistroNaVersao& d, std::string_view linha);
  // The document in hand into the totals: before asking for them.
  void Concluir();
  // The documents dated from inicio to fim (AAAAMMDD) whose items are of that IND_APUR ('0'
  // monthly, '1' decennial); items without one count in any.
  TotaisE510PorChave NoPeriodo(int inicio, int fim, char indApur) const;

 private:
  struct Indices {
    std::uint8_t papel = 0;
    std::size_t dtES = 0, dtDoc = 0, cfop = 0, cstIpi = 0, indApur = 0, vlItem = 0, vlDesc = 0, vlIcmsSt = 0,
                vlBcIpi = 0, vlIpi = 0, vlOpr = 0;
    std::size_t ultimo = 0;
  };
  // The same for every merge: made once per process.
  static const Indices& IndicesDe(const RegistroNaVersao& registro);
  struct Item {
    std::string cfop, cst;
    char indApur = 0;
    TotaisE510 valores;
  };
  struct Analitico {
    std::string cfop;
    std::int64_t opr = 0, ipi = 0;
  };

  Campos campos_;
  // By day, IND_APUR and key.
  std::map<std::tuple<int, char, std::string>, TotaisE510> totais_;
  // The document in hand.
  int dia_ = 0;
  std::vector<Item> itens_;
  std::vector<Analitico> analiticos_;
};

// The unified file's E510 and E520 in each E500 group: the files' own amounts (summed where the
// group is made of both files) less what each file's documents gave in its own E500, plus what
// the documents written give in the group's, so that a difference an input already had is carried.
class ApuracaoIpi {
 public:
  // Both files read; nothing is done unless one has an E500.
  ApuracaoIpi(const ArvoreSped& a, const ArvoreSped& b, Achados& achados);
  // A line the unified file writes, in file order.
  void SomarEscrita(const RegistroNaVersao& d, std::string_view linha) {
    if (ativa_) escritos_.Somar(d, linha);
  }
  // The E500 group about to be written: its lines in the files (file B's when deB); none for a
  // group of another record, which ends the IPI one.
  void ComecarPeriodo(std::span<const std::pair<bool, std::uint32_t>> e500);
  // An E510 or E520 line of the group as the unified file writes it; nothing when it stays as it is.
  std::optional<std::string> Ajustar(std::string_view linha) const;
  // Before the group's E520 (linha): the E510 of keys that only the documents written have.
  void EscreverNovas(std::string_view linha, EscritaSped& saida);
  // An E530 of file B (deB) that file A holds in the group too, with the same E531s: written once.
  bool Repetido(bool deB, std::uint32_t linha) const {
    return emPeriodo_ && deB && std::binary_search(repetidos_.begin(), repetidos_.end(), linha);
  }

 private:
  const ArvoreSped& Arvore(bool deB) const { return deB ? b_ : a_; }
  bool ProcurarAjustesRepetidos(std::span<const std::pair<bool, std::uint32_t>> e500);

  const ArvoreSped &a_, &b_;
  Achados& achados_;
  bool ativa_ = false, emPeriodo_ = false;
  TotaisIpiDosDocumentos arquivos_[2];
  TotaisIpiDosDocumentos escritos_;
  int versao_ = 0;
  // The group's: what the documents written give less what the files' gave, by key; what that
  // changes of E520's VL_DEB_IPI and VL_CRED_IPI (the E510 lines written), VL_OD_IPI and VL_OC_IPI
  // (the E530 written once).
  TotaisE510PorChave diferencas_;
  TotaisDeApuracao<4> escritosE520_;
  std::vector<std::uint32_t> repetidos_;  // file B's E530 lines left out, in order
  std::vector<std::string> novas_;        // E510 lines of keys no file has, to be written
};

}  // namespace fentravo::sped
