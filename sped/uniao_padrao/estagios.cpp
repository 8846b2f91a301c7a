// The block stages of the SPED merge, except the ECF group (c400.cpp) and block H (bloco_h.cpp).

#include <algorithm>
#include <string>
#include <unordered_set>

#include "common/texto.h"
#include "sped/comum/codigos_item.h"
#include "sped/uniao_padrao/mesclagem_interna.h"

namespace fentravo::sped {

// Writes the merged file's blocks 0, C (documents and closing), D, E, G, 1 and 9 by appending
// lines to m.sUnir, each tagged with the file it came from or as generated. Keyed records go
// through pGeraSped: the first line with a given key is written and indexed in m.registros, and
// any later line with that key, from either file, is only counted as repeated in m.contagem.
// Because every stage appends, the output order is the call order. Each block is closed by Fechar,
// which is given the output line where that block began.
void Mesclagem::Fechar(std::string_view tipo, std::uint64_t inicio) { EscreverFechamento(sUnir, tipo, inicio); }

// Collects into codigosMantidos every code of file A whose eight-zero padded form equals the
// padded value of a pair reported by ProcurarCodigosIguais, so both codes of a colliding pair are
// kept.
void Mesclagem::ManterCodigosIguais() {
  const std::vector<std::string_view>& codigos = sArquivo_DV.codigosDeItens();
  ProcurarCodigosIguais(codigos, codigosIguais);
  // With no collisions, codigosMantidos is left exactly as it was.
  if (codigosIguais.empty()) return;
  std::unordered_set<std::string> iguais;
  for (const Achados::CodigosIguais& par : codigosIguais) iguais.insert(par.preenchido);
  for (const std::string_view codigo : codigos)
    if (iguais.contains(PreencherOitoZeros(codigo))) codigosMantidos.Inserir(codigo);
}

// Copies, in file order, the lines before fim whose raw type is in aceitos. With {C500, C590}, a
// file's C500 and C590 lines come out interleaved as they stand. Type 0 is never copied, even when
// aceitos lists it.
void CopiarTipos(Mesclagem& m, EntradaSped& arquivo, std::size_t fim, std::initializer_list<std::uint8_t> aceitos) {
  const Fonte fonte = Mesclagem::FonteDe(arquivo);
  const IndiceTipos& tipos = arquivo.tipos();
  for (std::size_t i = 0; i < fim; ++i) {
    const std::uint8_t tipo = tipos.Bruto(i);
    if (tipo != 0 && std::find(aceitos.begin(), aceitos.end(), tipo) != aceitos.end())
      m.sUnir.Escrever(arquivo[i], fonte);
  }
}

// With iChave 2, the key is the text after the record type, as TipoEChave returns it, and the
// whole line is indexed. With any other iChave, the key is field iChave alone and is indexed under
// sRegistro. The first line with a key wins.
void pGeraSped(Mesclagem& m, EntradaSped& sArquivo, std::string_view sRegistro, std::size_t iChave) {
  const std::uint8_t id = IdDe(sRegistro);
  const IndiceTipos& tipos = sArquivo.tipos();
  const Fonte fonte = Mesclagem::FonteDe(sArquivo);
  for (std::size_t i = 0; i < sArquivo.size(); ++i) {
    if (tipos.Tipo(i) != id) continue;
    const std::string_view linha = sArquivo[i];
    std::string_view chave;
    if (iChave == 2) {
      const std::string_view tipoEChave = TipoEChave(linha);
      if (tipoEChave.empty()) throw ErroDeCampos(sArquivo, i, sRegistro, 1, 2);
      // Drops the record type and the one character after it: 4 + 1 = 5 characters for "0150".
      chave = tipoEChave.substr(sRegistro.size() + 1);
    } else {
      const std::optional<std::string_view> campo = Campo(linha, iChave);
      if (!campo) throw ErroDeCampos(sArquivo, i, sRegistro, ContarCampos(linha), iChave);
      chave = *campo;
    }
    // A duplicate is counted, not written, and it is not indexed again.
    if (m.registros.ExisteRegSped(sRegistro, chave)) {
      m.contagem.Repetida(sRegistro);
      continue;
    }
    m.sUnir.Escrever(linha, fonte);
    if (iChave == 2) {
      m.registros.Indexar(linha);
    } else {
      m.registros.Indexar(sRegistro, chave);
    }
  }
}

// Lines of any other type are ignored. A line whose TipoEChave is empty skips the duplicate check
// and is written.
void pGeraSped(Mesclagem& m, std::string_view linha, std::string_view sRegistro) {
  if (TipoDoRegistro(linha) != sRegistro) return;
  const std::string_view chave = TipoEChave(linha);
  if (!chave.empty() && m.registros.ExisteRegSped(sRegistro, chave.substr(sRegistro.size() + 1))) {
    m.contagem.Repetida(sRegistro);
    return;
  }
  // Every line taken here is written as coming from file A.
  m.sUnir.Escrever(linha, Fonte::A);
  m.registros.Indexar(linha);
}

void pGeraSped(Mesclagem& m, const std::vector<std::string_view>& sReg, std::string_view sRegistro) {
  for (const std::string_view linha : sReg) pGeraSped(m, linha, sRegistro);
}

namespace {

// Reads up to the first 0190 line. Each 0175 line follows the fate of the last 0150 seen before
// it.
void Participantes(Mesclagem& m, EntradaSped& arquivo) {
  const Fonte fonte = Mesclagem::FonteDe(arquivo);
  const IndiceTipos& tipos = arquivo.tipos();
  const std::size_t fim = tipos.Primeira(Id("0190"));
  bool repetido = false;  // the last 0150 seen was dropped, and its 0175 lines go with it
  for (std::size_t i = 0; i < fim; ++i) {
    const std::uint8_t tipo = tipos.Bruto(i);
    if (tipo == Id("0150")) {
      const std::string_view linha = arquivo[i];
      const std::string_view tipoEChave = TipoEChave(linha);
      if (tipoEChave.empty()) throw ErroDeCampos(arquivo, i, "0150", 1, 2);
      // The 5 characters skipped are "0150" and the separator after it, the same as in pGeraSped.
      repetido = m.registros.ExisteRegSped("0150", tipoEChave.substr(5));
      if (repetido) {
        m.contagem.Repetida("0150");
        continue;
      }
      m.sUnir.Escrever(linha, fonte);
      m.registros.Indexar(linha);
    } else if (tipo == Id("0175")) {
      if (repetido) {
        m.contagem.Repetida("0175");
        continue;
      }
      m.sUnir.Escrever(arquivo[i], fonte);
    }
  }
}

}  // namespace

void Bloco0(Mesclagem& m) {
  auto& A = m.sArquivo_DV;
  auto& B = m.sArquivo_MR;
  // Company records: file A's only.
  for (const char* tipo : {"0000", "0001", "0005", "0100"}) pGeraSped(m, A, tipo);

  // Participants of both files, each file up to its first unit record. A participant code already
  // written is not written again, nor the changes (0175) that follow it: the validator refuses a
  // repeated participant.
  Participantes(m, A);
  Participantes(m, B);

  pGeraSped(m, A, "0190");
  pGeraSped(m, B, "0190");

  // Items: file A's with the code padded (save the codes kept) and exactly 12 fields, then file B's
  // as they stand. Each of file A's is written as it is rebuilt: none is kept.
  const std::size_t fimItens = A.tipos().Primeira(Id("0990"));
  const CamposParaReescrever campos0200 = m.CamposDeA("0200");
  // Jumps from one 0200 line to the next with Primeira, stopping at 0990. File A goes first, so
  // any item of file B with the same key is dropped as repeated.
  for (std::size_t i = A.tipos().Primeira(Id("0200")); i < fimItens; i = A.tipos().Primeira(Id("0200"), i + 1))
    pGeraSped(m, m.Reconstruir(A, i, "0200", 2, campos0200), "0200");
  pGeraSped(m, B, "0200");

  for (const char* tipo : {"0400", "0450"}) {
    pGeraSped(m, A, tipo);
    pGeraSped(m, B, tipo);
  }
  // Accounts by their code (COD_CTA); field 2 is the date of the account's last change.
  pGeraSped(m, A, "0500", 6);
  pGeraSped(m, B, "0500", 6);
  // Starts the count at 0, so the count covers every line written since the start of the output.
  m.Fechar("0990", 0);
}

namespace {

// One pass of the document groups over one file, up to its first C400 or C990 line.
void PassagemDocumentos(Mesclagem& m, EntradaSped& arquivo, bool grupo1) {
  const IndiceTipos& tipos = arquivo.tipos();
  const bool ehArquivoA = arquivo.origem() == Origem::Dovrela;
  const Fonte fonte = Mesclagem::FonteDe(arquivo);
  const std::size_t fim = tipos.Primeira(Id("C400"), Id("C990"));
  const CamposParaReescrever camposC170 = m.CamposDeA("C170");
  const std::size_t camposC321 = m.CamposDeA("C321").atual;
  const std::size_t camposC370 = m.CamposDeA("C370").atual;
  for (std::size_t i = 0; i < fim; ++i) {
    const std::uint8_t tipo = tipos.Bruto(i);
    // grupo1 selects the C100 group types; otherwise the pass takes the C300 group types.
    if (grupo1) {
      switch (tipo) {
        case Id("C170"):
          if (ehArquivoA) {
            m.EscreverReconstruida(arquivo, i, "C170", 3, camposC170);
            break;
          }
          // A C170 line of file B is written as it stands.
          [[fallthrough]];
        case Id("C100"):
        case Id("C110"):
        case Id("C114"):
        case Id("C140"):
        case Id("C141"):
        case Id("C160"):
        case Id("C172"):
        case Id("C190"): m.sUnir.Escrever(arquivo[i], fonte); break;
        default: break;
      }
    } else {
      switch (tipo) {
        case Id("C321"):
          if (ehArquivoA) {
            // File A's C321 lines are rebuilt; file B's C321 lines are copied unchanged.
            m.EscreverReconstruida(arquivo, i, "C321", 2, camposC321);
            break;
          }
          m.sUnir.Escrever(arquivo[i], fonte);
          break;
        case Id("C370"):
          if (ehArquivoA) {
            m.EscreverReconstruida(arquivo, i, "C370", 3, camposC370);
            break;
          }
          [[fallthrough]];
        case Id("C300"):
        case Id("C310"):
        case Id("C320"):
        case Id("C350"):
        case Id("C390"): m.sUnir.Escrever(arquivo[i], fonte); break;
        default: break;
      }
    }
  }
}

// Whether some line of the file begins with prefixo ("|D001|0|").
}  // namespace

// Checks each line of type abertura and returns true at the first one that TemMovimento accepts
// with prefixo. Returns false when the file has no such line.
bool Movimento(EntradaSped& arquivo, std::uint8_t abertura, std::string_view prefixo) {
  const IndiceTipos& tipos = arquivo.tipos();
  for (std::size_t i = tipos.Primeira(abertura); i < tipos.size(); i = tipos.Primeira(abertura, i + 1))
    if (TemMovimento(arquivo[i], prefixo)) return true;
  return false;
}

// Runs the passes in this order: file A, then file B for the C100 group, then both again for the
// C300 group. Block C is left open here; its C990 line is written by BlocoCFechamentoEBlocosDEG.
void BlocoCDocumentos(Mesclagem& m) {
  m.sUnir.Escrever("|C001|0|", Fonte::Gerada);
  PassagemDocumentos(m, m.sArquivo_DV, true);
  PassagemDocumentos(m, m.sArquivo_MR, true);
  PassagemDocumentos(m, m.sArquivo_DV, false);
  PassagemDocumentos(m, m.sArquivo_MR, false);
}

void BlocoCFechamentoEBlocosDEG(Mesclagem& m, std::uint64_t inicioBlocoC) {
  auto& A = m.sArquivo_DV;
  auto& B = m.sArquivo_MR;
  // Adds both files' C500 and C590 lines, file A's first, at the end of block C.
  CopiarTipos(m, A, A.tipos().Primeira(Id("C990")), {Id("C500"), Id("C590")});
  CopiarTipos(m, B, B.tipos().Primeira(Id("C990")), {Id("C500"), Id("C590")});
  m.Fechar("C990", inicioBlocoC);

  // Block D has data when either file's D001 line begins with "|D001|0|". Otherwise only
  // "|D001|1|" and the D990 line are written.
  const bool movimentoA = Movimento(A, Id("D001"), "|D001|0|");
  const bool movimentoB = Movimento(B, Id("D001"), "|D001|0|");
  const std::uint64_t inicioD = m.sUnir.TotalLinhas();
  if (movimentoA || movimentoB) {
    m.sUnir.Escrever("|D001|0|", Fonte::Gerada);
    const std::size_t fimA = A.tipos().Primeira(Id("D990"));
    const std::size_t fimB = B.tipos().Primeira(Id("D990"));
    // Writes all D100 and D190 lines (file A, then file B) before any D500 or D590 line.
    CopiarTipos(m, A, fimA, {Id("D100"), Id("D190")});
    CopiarTipos(m, B, fimB, {Id("D100"), Id("D190")});
    CopiarTipos(m, A, fimA, {Id("D500"), Id("D590")});
    CopiarTipos(m, B, fimB, {Id("D500"), Id("D590")});
  } else {
    m.sUnir.Escrever("|D001|1|", Fonte::Gerada);
  }
  m.Fechar("D990", inicioD);

  // Blocks E and G are always declared without data.
  const std::uint64_t inicioE = m.sUnir.TotalLinhas();
  m.sUnir.Escrever("|E001|1|", Fonte::Gerada);
  m.Fechar("E990", inicioE);
  const std::uint64_t inicioG = m.sUnir.TotalLinhas();
  m.sUnir.Escrever("|G001|1|", Fonte::Gerada);
  m.Fechar("G990", inicioG);
}

// Block 1 is always written without data. Block 9 is written last by EscreverBloco9.
void Blocos1e9(Mesclagem& m) {
  const std::uint64_t inicio1 = m.sUnir.TotalLinhas();
  m.sUnir.Escrever("|1001|1|", Fonte::Gerada);
  m.Fechar("1990", inicio1);

  EscreverBloco9(m.sUnir);
}

}  // namespace fentravo::sped
