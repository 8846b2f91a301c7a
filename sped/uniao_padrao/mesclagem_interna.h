#pragma once
// What the block stages of the SPED merge share while one merge runs.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/andamento.h"
#include "common/contagem.h"
#include "sped/comum/escrita_sped.h"
#include "sped/comum/linha_sped.h"
#include "sped/leiaute/leiaute.h"
#include "sped/uniao_padrao/mesclagem_sped.h"
#include "sped/uniao_padrao/tipos_sped.h"

namespace fentravo::sped {

struct Mesclagem {
  Mesclagem(EntradaSped& a, EntradaSped& b, Contagem& contagem_, SaidaLinhas& destino, Andamento& andamento_)
      : sArquivo_DV(a),
        sArquivo_MR(b),
        contagem(contagem_),
        andamento(andamento_),
        sUnir(destino, contagem_, andamento_),
        versaoA(VersaoDoCodigo(a.versao()).value_or(Versao{}).numero) {
    ManterCodigosIguais();
  }

  EntradaSped& sArquivo_DV;
  EntradaSped& sArquivo_MR;
  Contagem& contagem;  // the inputs' lines, tallied as they were read, and what is written
  Andamento& andamento;
  EscritaSped sUnir;
  RegistrosEscritos registros;
  std::string sReconstruida;  // scratch rebuilt line, reused line after line
  // File A's layout version by its COD_VER ("011" is 11), 0 when that is not three digits.
  const int versaoA;
  // Item codes of file A (0200) that padding would make one, and the codes of those pairs: these
  // are written as they are wherever the merge pads a code, so that two items never become one.
  std::vector<Achados::CodigosIguais> codigosIguais;
  ConjuntoChaves codigosMantidos;  // views of file A's codes as its reading kept them
  // Lines of the ECF group written again, as its rules make them for a printer repeated.
  std::uint64_t copiasNoGrupoEcf = 0;

  // The record's fields in file A's layout version, from the layout table.
  CamposParaReescrever CamposDeA(std::string_view tipo) const { return CamposDoRegistro(tipo, versaoA); }

  static Fonte FonteDe(const EntradaSped& arquivo) { return arquivo.origem() == Origem::Dovrela ? Fonte::A : Fonte::B; }

  // Line i of the file rebuilt with its item code padded (unless it is kept) and its fields 1 to
  // nCampos, into sReconstruida; a rebuild that leaves fields out is tallied.
  std::string_view Reconstruir(EntradaSped& arquivo, std::size_t i, std::string_view tipo, std::size_t campoCodigo,
                               std::size_t nCampos) {
    const std::string_view linha = arquivo[i];
    if (const std::optional<bool> cortada = ReconstruirLinha(linha, campoCodigo, nCampos)) return ComCorte(tipo, *cortada);
    throw ErroDeCampos(arquivo, i, tipo, ContarCampos(linha), nCampos);
  }
  // The fields a rebuild of file A's record keeps: those of its layout version, as many as the line
  // has. Nearly every line has them all: its fields are counted only when it falls short.
  std::string_view Reconstruir(EntradaSped& arquivo, std::size_t i, std::string_view tipo, std::size_t campoCodigo,
                               const CamposParaReescrever& campos) {
    const std::string_view linha = arquivo[i];
    std::optional<bool> cortada = ReconstruirLinha(linha, campoCodigo, campos.atual);
    if (cortada) return ComCorte(tipo, *cortada);
    const std::size_t nCampos = campos.Para(ContarCampos(linha));
    cortada = ReconstruirLinha(linha, campoCodigo, nCampos);
    if (cortada) return ComCorte(tipo, *cortada);
    throw ErroDeCampos(arquivo, i, tipo, ContarCampos(linha), nCampos);
  }

  // The same, kept for the rest of the merge.
  template <class NCampos>
  std::string_view Reconstruida(EntradaSped& arquivo, std::size_t i, std::string_view tipo, std::size_t campoCodigo,
                                const NCampos& nCampos) {
    return registros.Guardar(Reconstruir(arquivo, i, tipo, campoCodigo, nCampos));
  }

  // Writes line i of the file rebuilt with its item code padded.
  template <class NCampos>
  void EscreverReconstruida(EntradaSped& arquivo, std::size_t i, std::string_view tipo, std::size_t campoCodigo,
                            const NCampos& nCampos) {
    sUnir.Escrever(Reconstruir(arquivo, i, tipo, campoCodigo, nCampos), FonteDe(arquivo));
  }

  // Writes the closing line of a block: its type and the lines from the block's first line (the
  // output's line number inicio, 0-based) through this one.
  void Fechar(std::string_view tipo, std::uint64_t inicio);

 private:
  // Fills codigosIguais and codigosMantidos from file A's items, before its first 0990.
  void ManterCodigosIguais();
  // Line rebuilt into sReconstruida, as ReconstruirComCodigo does.
  std::optional<bool> ReconstruirLinha(std::string_view linha, std::size_t campoCodigo, std::size_t nCampos) {
    const ConjuntoChaves* mantidos = codigosIguais.empty() ? nullptr : &codigosMantidos;
    return ReconstruirComCodigo(linha, campoCodigo, nCampos, sReconstruida, mantidos);
  }
  // sReconstruida, a rebuild that left fields out tallied.
  std::string_view ComCorte(std::string_view tipo, bool cortada) {
    if (cortada) ++contagem[tipo].cortados;
    return sReconstruida;
  }
};

// pGeraSped: writes every line of sArquivo of type sRegistro whose key (field iChave) the output
// does not hold yet, unchanged; the others are tallied as repeats. A line without its key field
// stops the run.
void pGeraSped(Mesclagem& m, EntradaSped& sArquivo, std::string_view sRegistro, std::size_t iChave = 2);
// The same for one line of file A that the merge rebuilt, and over such lines kept by
// RegistrosEscritos::Guardar.
void pGeraSped(Mesclagem& m, std::string_view linha, std::string_view sRegistro);
void pGeraSped(Mesclagem& m, const std::vector<std::string_view>& sReg, std::string_view sRegistro);

// Whether some line of the file that passes the record-type test for abertura begins with prefixo
// ("|D001|0|").
bool Movimento(EntradaSped& arquivo, std::uint8_t abertura, std::string_view prefixo);

// The stages, in the order the merge runs them.
void Bloco0(Mesclagem& m);
void BlocoCDocumentos(Mesclagem& m);
void ConsolidarC400(Mesclagem& m);
void BlocoCFechamentoEBlocosDEG(Mesclagem& m, std::uint64_t inicioBlocoC);
void BlocoH(Mesclagem& m);
void Blocos1e9(Mesclagem& m);

// Writes every line of the file, before line fim, that passes the record-type test for one of the
// types in aceitos; each line unchanged.
void CopiarTipos(Mesclagem& m, EntradaSped& arquivo, std::size_t fim, std::initializer_list<std::uint8_t> aceitos);

}  // namespace fentravo::sped
