#pragma once
// The unified SPED file as it is being built: every line appended goes straight to the output and
// is tallied by record type, so that every count the file carries is read from the lines actually
// written. Lines of the types that pGeraSped de-duplicates are also indexed by type and key.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/lista_linhas.h"
#include "common/memoria.h"
#include "common/saida.h"
#include "sped/linha_sped.h"
#include "sped/tipos_sped.h"

namespace fentravo::sped {

class SaidaSped {
 public:
  explicit SaidaSped(SaidaLinhas& destino);

  // Appends a line that stays valid for the whole merge (a line of an input file).
  void Adicionar(std::string_view linha);
  // Appends a line the merge built; it is kept while the index may point into it.
  void AdicionarConstruida(const std::string& linha) { AdicionarCopiada(linha); }
  // The same for a line in a buffer the caller reuses: copied only when the index needs it.
  void AdicionarCopiada(std::string_view linha);

  // Lines appended so far.
  std::uint64_t TotalLinhas() const { return total_; }
  // Lines of one record type appended so far.
  std::uint64_t Quantidade(std::string_view tipo) const;
  // Every record type appended so far with its number of lines, in no particular order.
  std::vector<std::pair<std::string, std::uint64_t>> Tipos() const;

  // Does the output hold a line whose field 1 is sRegistro and field 2 is sCodigo? Answered from
  // the index, with the same answer as a scan of every line appended so far. Only for the types
  // that pGeraSped de-duplicates.
  bool ExisteRegSped(std::string_view sRegistro, std::string_view sCodigo);

  // Appends every line of sArquivo of type sRegistro whose key (field 2) the output does not hold
  // yet, unchanged. Returns the number of lines appended (iQt_Reg).
  std::size_t pGeraSped(const ListaLinhas& sArquivo, const IndiceTipos& tipos, std::string_view sRegistro);
  // The same over lines the merge rebuilt (always well-formed), kept by Guardar.
  std::size_t pGeraSped(const std::vector<std::string_view>& sReg, std::string_view sRegistro);

  // Keeps a built line for the rest of the merge.
  std::string_view Guardar(std::string_view linha) { return construidas_.Guardar(linha); }

 private:
  void Contar(std::string_view tipo);
  bool Indexar(std::string_view linha);

  SaidaLinhas& destino_;
  std::uint64_t total_ = 0;

  // Tally by type: 4-character types (nearly all) in a small open-addressing table, others aside.
  struct Casa {
    std::uint32_t tipo = 0;
    bool usada = false;
    std::uint64_t quantidade = 0;
  };
  std::vector<Casa> tabela_ = std::vector<Casa>(512);
  std::size_t usadas_ = 0;
  std::map<std::string, std::uint64_t, std::less<>> outrosTipos_;

  // Index of "TYPE|KEY" views: field 1 through field 2 of a line, contiguous in it.
  ConjuntoChaves chaves_;
  ArenaTexto construidas_;
  std::string consulta_;
};

}  // namespace fentravo::sped
