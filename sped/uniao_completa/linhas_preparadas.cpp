// Each line as the unified file writes it: file A's item codes padded, the empty fields its record
// gains in the unified version, the codes it uses checked against block 0 of both files.

#include "sped/uniao_completa/uniao_completa_interna.h"

namespace fentravo::sped::completa {

std::size_t UniaoCompleta::Limite(const RegistroNaVersao& registro) {
  return UmaVezPorProcesso(registro, [](const RegistroNaVersao& d) {
    std::size_t limite = std::max<std::size_t>({1, d.campoDefinido, Resolver(d).identidade.UltimoCampo()});
    for (const std::size_t k : d.camposDeItem) limite = std::max(limite, k);
    for (const Referencia& referencia : d.referencias) limite = std::max(limite, referencia.campo);
    const RegraDoRegistro& regra = Regras()[d.linha];
    for (const std::string_view nome : {regra.grupo, regra.inicio, regra.fim})
      if (!nome.empty()) limite = std::max(limite, d.Campo(nome).value_or(0));
    return limite;
  });
}

// Line n as the unified file writes it, its fields in campos_ (as far as the merge reads them):
// file A's item codes padded. Both last until the next line is prepared.
std::string_view UniaoCompleta::Preparar(No n) {
  if (preparado_ && preparado_->deB == n.deB && preparado_->linha == n.linha) return preparada_;
  preparado_.reset();
  preparada_ = PrepararDeNovo(n);
  preparado_ = n;
  return preparada_;
}

std::string_view UniaoCompleta::PrepararDeNovo(No n) {
  linha_.assign(Arvore(n)[n.linha]);
  const std::string_view linha = linha_;
  const std::size_t resto = DividirCamposAte(linha, Limite(n), campos_);
  const std::size_t acrescentados = Acrescentados(n, linha);
  bool mudou = false;
  if (!n.deB) {
    const RegistroNaVersao& d = Descricao(n);
    for (std::size_t i = 0; i < d.camposDeItem.size() && i < preenchidos_.size(); ++i) {
      const std::size_t k = d.camposDeItem[i];
      if (k >= campos_.size()) continue;
      const std::string_view escrito = itens_.Escrito(campos_[k], preenchidos_[i]);
      if (escrito.data() != campos_[k].data() || escrito.size() != campos_[k].size()) {
        campos_[k] = escrito;
        mudou = true;
      }
    }
  }
  if (!mudou && acrescentados == 0) return linha;
  if (!mudou) {
    reconstruida_.assign(linha);
  } else {
    reconstruida_.clear();
    for (std::size_t k = 0; k < campos_.size(); ++k) {
      if (k > 0) reconstruida_ += '|';
      reconstruida_ += campos_[k];
    }
    if (resto != std::string_view::npos) {
      reconstruida_ += linha.substr(resto);
    } else if (!linha.empty() && linha.back() == '|') {
      reconstruida_ += '|';
    }
  }
  reconstruida_.append(acrescentados, '|');
  return reconstruida_;
}

// The empty fields line n gets: its record in the unified file's version has them at the end.
std::size_t UniaoCompleta::Acrescentados(No n, std::string_view linha) {
  const int versao = Arvore(n).leiaute().versao();
  if (versao == versaoUnida_) return 0;
  std::vector<std::int16_t>& acrescimos = acrescimos_[n.deB];
  if (acrescimos.empty()) acrescimos.assign(TabelaLeiaute().size(), -1);
  std::int16_t& acrescimo = acrescimos[Registro(n)];
  if (acrescimo < 0) acrescimo = static_cast<std::int16_t>(CamposAcrescentados(Tipo(n), versao, versaoUnida_));
  if (acrescimo == 0 || linha.empty() || linha.back() != '|' || ContarCampos(linha) != Descricao(n).campos) return 0;
  return static_cast<std::size_t>(acrescimo);
}

void UniaoCompleta::ConferirCodigos(No n) {
  const RegistroNaVersao& d = Descricao(n);
  for (const Referencia& referencia : d.referencias) {
    if (referencia.campo >= campos_.size()) continue;
    const std::string_view codigo = campos_[referencia.campo];
    const auto c = static_cast<std::size_t>(referencia.cadastro);
    // Lines in a row often name the same unit or participant: the last code found is not looked up again.
    if (codigo.empty() || codigo == ultimoDefinido_[c]) continue;
    // A participant's code is known by the files' participants.
    const bool definido = referencia.cadastro == Cadastro::Participante
                              ? participantesA_.Define(codigo) || participantesB_.Define(codigo)
                              : definidos_[c].Contem(codigo);
    if (definido) {
      ultimoDefinido_[c] = codigo;
      continue;
    }
    if (!semCadastro_[c].Inserir(codigo).novo) continue;
    achados_.semCadastro.AnotarCom([&] {
      return Achados::Exemplo{Arvore(n).origem(), n.linha + std::uint64_t{1}, std::string(d.tipo),
                              std::string(d.nomes[referencia.campo - 1]) + " \"" + Citar(codigo) + "\" sem o registro " +
                                  std::string(TipoDoCadastro(referencia.cadastro))};
    });
  }
}

// The codes block 0 of each file defines, as the unified file writes them.
void UniaoCompleta::ConhecerCadastros() {
  for (const bool deB : {false, true}) {
    const ArvoreSped& arvore = deB ? B_ : A_;
    for (const std::uint32_t i : arvore.Topo('0')) {
      const No n{deB, i};
      const RegistroNaVersao& d = Descricao(n);
      if (d.define == Cadastro::Nenhum || d.define == Cadastro::Participante) continue;
      Preparar(n);
      if (d.campoDefinido >= campos_.size() || campos_[d.campoDefinido].empty()) continue;
      const std::string_view codigo = campos_[d.campoDefinido];
      definidos_[static_cast<std::size_t>(d.define)].Inserir(codigo);
    }
  }
}

}  // namespace fentravo::sped::completa
