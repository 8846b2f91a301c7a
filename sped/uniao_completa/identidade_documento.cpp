/*
 * Builds the strings that identify a record, so that records of two SPED files can be matched as
 * one document. ResolverIdentidade turns a layout record, once per version, into field numbers,
 * each with a way of comparing it. Participantes reads one file's 0150 lines and maps each
 * participant code to a CNPJ or CPF. MontarIdentidade then reads a line's fields with both and
 * writes one text per record, so two records with equal texts are one.
 */
#include "sped/uniao_completa/identidade_documento.h"

#include <algorithm>

namespace fentravo::sped {

namespace {

// The first of these that the record's layout has becomes its access key field.
constexpr std::string_view kChavesDeAcesso[] = {"CHV_NFE", "CHV_CTE", "CHV_DOCE", "CHV_CFE"};
constexpr std::string_view kNumericos[] = {"SER", "SUB", "NUM_DOC", "NUM_DOC_INI", "NUM_DOC_FIN", "NUM_CFE", "SERIE"};

bool SoDigitos(std::string_view texto) {
  // An empty field is not all digits, so MontarIdentidade writes it unchanged.
  return !texto.empty() && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::size_t IdentidadeDoRegistro::UltimoCampo() const {
  // Absent fields are 0, so they never raise the maximum.
  std::size_t ultimo = std::max({chaveDeAcesso, indEmit, codSit});
  for (const std::size_t k : campos) ultimo = std::max(ultimo, k);
  return ultimo;
}

IdentidadeDoRegistro ResolverIdentidade(const RegistroNaVersao& d, std::span<const std::string_view> nomes) {
  IdentidadeDoRegistro identidade;
  std::vector<std::size_t> campos;
  if (nomes.empty()) {
    campos = d.chave;
  } else {
    for (const std::string_view nome : nomes)
      if (const auto k = d.Campo(nome)) campos.push_back(*k);
  }
  // Records outside blocks B, C and D keep every field, compared as text, and leave chaveDeAcesso,
  // codSit and indEmit at 0.
  const bool documento = d.bloco == 'B' || d.bloco == 'C' || d.bloco == 'D';
  if (!documento) {
    identidade.campos = std::move(campos);
    identidade.comparacoes.assign(identidade.campos.size(), Comparacao::Texto);
    return identidade;
  }
  for (const std::string_view chave : kChavesDeAcesso)
    if (const auto k = d.Campo(chave)) {
      identidade.chaveDeAcesso = *k;
      break;
    }
  identidade.codSit = d.Campo("COD_SIT").value_or(0);
  for (const std::size_t k : campos) {
    // Dropping COD_SIT lets a cancelled version and a regular version of one document build the
    // same identity.
    if (k == identidade.codSit || k == identidade.chaveDeAcesso) continue;
    // Field numbers start at 1, so field k's name is at k - 1.
    const std::string_view nome = d.nomes[k - 1];
    Comparacao comparacao = Comparacao::Texto;
    if (nome == "COD_PART") {
      comparacao = Comparacao::Participante;
      identidade.indEmit = d.Campo("IND_EMIT").value_or(0);
    } else if (std::find(std::begin(kNumericos), std::end(kNumericos), nome) != std::end(kNumericos)) {
      comparacao = Comparacao::Numero;
    }
    identidade.campos.push_back(k);
    identidade.comparacoes.push_back(comparacao);
  }
  return identidade;
}

Participantes::Participantes(const ArvoreSped& arvore) {
  const std::uint16_t r0150 = LeiauteDaVersao::Linha("0150");
  const auto& d = arvore.leiaute()[r0150];
  // These fixed positions are used when the 0150 layout lacks the name.
  const std::size_t codPart = d.Campo("COD_PART").value_or(2);
  const std::size_t cnpj = d.Campo("CNPJ").value_or(5), cpf = d.Campo("CPF").value_or(6);
  for (const std::uint32_t i : arvore.Topo('0')) {
    if (arvore.Registro(i) != r0150) continue;
    const std::string_view linha = arvore[i];
    const std::string_view codigo = Campo(linha, codPart).value_or("");
    std::string_view documento = Campo(linha, cnpj).value_or("");
    if (documento.empty()) documento = Campo(linha, cpf).value_or("");
    if (codigo.empty()) continue;
    const auto achado = codigos_.Inserir(codigo);
    // A new code starts with no document, so the first of its 0150s that has one sets it.
    if (achado.novo) documentoDoCodigo_.push_back(kSemDocumento);
    // The first 0150 of the code with a document gives it.
    if (!documento.empty() && documentoDoCodigo_[achado.numero] == kSemDocumento)
      documentoDoCodigo_[achado.numero] = documentos_.Inserir(documento).numero;
  }
}

void Participantes::Identificar(std::string_view codigo, std::string& destino) const {
  if (const auto n = codigos_.Procurar(codigo); n && documentoDoCodigo_[*n] != kSemDocumento) {
    destino += documentos_[documentoDoCodigo_[*n]];
    return;
  }
  // A code without its 0150 cannot meet a participant known by its document.
  destino += '#';
  destino += codigo;
}

bool MontarIdentidade(const IdentidadeDoRegistro& identidade, const Campos& campos, const Participantes& participantes,
                      std::string& destino, bool semParticipante) {
  // IND_EMIT "0" marks the record as own-issued, so its key leaves out COD_PART.
  const bool emissaoPropria = identidade.indEmit != 0 && identidade.indEmit < campos.size() &&
                              campos[identidade.indEmit] == "0";
  bool comParticipante = false;
  for (std::size_t i = 0; i < identidade.campos.size(); ++i) {
    const std::size_t k = identidade.campos[i];
    const std::string_view valor = k < campos.size() ? campos[k] : std::string_view();
    switch (identidade.comparacoes[i]) {
      case Comparacao::Texto: destino += valor; break;
      case Comparacao::Participante:
        if (emissaoPropria || valor.empty()) break;
        comParticipante = true;
        // comParticipante is set even when semParticipante is true, so the caller still learns
        // that the record names a participant.
        if (!semParticipante) participantes.Identificar(valor, destino);
        break;
      case Comparacao::Numero:
        if (SoDigitos(valor)) {
          // Strips leading zeros but keeps at least one digit. "001" gives "1". For "000",
          // find_first_not_of returns npos, which min turns into size - 1, giving "0".
          const std::size_t primeiro = std::min(valor.find_first_not_of('0'), valor.size() - 1);
          destino += valor.substr(primeiro);
        } else {
          destino += valor;
        }
        break;
    }
    // Every field, even an empty one, ends with '|', so values cannot shift into a neighbouring
    // field's place.
    destino += '|';
  }
  return comParticipante;
}

bool SituacaoDeCancelamento(std::string_view codSit) {
  return codSit == "02" || codSit == "03" || codSit == "04" || codSit == "05";
}

}  // namespace fentravo::sped
