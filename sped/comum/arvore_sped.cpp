#include "sped/comum/arvore_sped.h"

#include <algorithm>
#include <array>

#include "sped/comum/linha_sped.h"

namespace fentravo::sped {

namespace {

std::size_t PosicaoDoBloco(char bloco) {
  const auto p = kBlocosEmOrdem.find(bloco);
  return p == std::string_view::npos ? kBlocosEmOrdem.size() : p;
}

}  // namespace

std::optional<std::size_t> RegistroNaVersao::Campo(std::string_view nome) const {
  for (std::size_t k = 0; k < nomes.size(); ++k)
    if (nomes[k] == nome) return k + 1;
  return std::nullopt;
}

std::uint16_t LeiauteDaVersao::Linha(std::string_view tipo) { return LinhaDaTabela(tipo); }

const LeiauteDaVersao& LeiauteDaVersao::DaVersao(int versao) {
  static const std::vector<LeiauteDaVersao> versoes = [] {
    std::vector<LeiauteDaVersao> todas;
    for (int v = kPrimeiraVersao; v <= kUltimaVersao; ++v) todas.emplace_back(v);
    return todas;
  }();
  return versoes[static_cast<std::size_t>(std::clamp(versao, kPrimeiraVersao, kUltimaVersao) - kPrimeiraVersao)];
}

LeiauteDaVersao::LeiauteDaVersao(int versao) : versao_(versao) {
  const auto tabela = TabelaLeiaute();
  registros_.resize(tabela.size());
  for (std::size_t r = 0; r < tabela.size(); ++r) {
    const LinhaLeiaute& linha = tabela[r];
    const int v = std::clamp(versao, static_cast<int>(linha.desde), static_cast<int>(linha.ate));
    const DescricaoRegistro d = *DescreverRegistro(linha.tipo, v);
    RegistroNaVersao& registro = registros_[r];
    registro.tipo = linha.tipo;
    registro.bloco = d.bloco;
    registro.nivel = d.nivel;
    registro.pai = linha.pai.empty() ? kSemRegistro : Linha(linha.pai);
    registro.ocorrencia = d.ocorrencia;
    registro.naVersao = v == versao;
    registro.campos = d.campos;
    registro.nomes = NomesDosCampos(linha.tipo, v);
    registro.chave = d.chave;
    registro.referencias = d.referencias;
    for (const Referencia& referencia : d.referencias)
      if (referencia.cadastro == Cadastro::Item) registro.camposDeItem.push_back(referencia.campo);
    // A block 0 table's own code: the key field named as the fields that point to it are.
    for (const std::size_t k : d.chave) {
      const Cadastro c = CadastroReferido({}, registro.nomes[k - 1]);
      if (c != Cadastro::Nenhum && TipoDoCadastro(c) == linha.tipo) {
        registro.define = c;
        registro.campoDefinido = k;
        if (c == Cadastro::Item) registro.camposDeItem.push_back(k);
        break;
      }
    }
    std::sort(registro.camposDeItem.begin(), registro.camposDeItem.end());
  }
}

int VersaoDeclarada(const ListaLinhas& lista) {
  for (std::size_t i = 0; i < lista.size(); ++i) {
    if (!EhRegistro(lista[i], "0000")) continue;
    if (const auto v = VersaoDaAbertura(lista[i])) return v->numero;
    break;
  }
  return kUltimaVersao;
}

ArvoreSped::ArvoreSped(const ListaLinhas& lista, Contagem& contagem, Achados& achados)
    : lista_(lista), leiaute_(LeiauteDaVersao::DaVersao(VersaoDeclarada(lista))), topo_(kBlocosEmOrdem.size() + 1) {
  const std::size_t n = lista.size();
  registro_.assign(n, kSemRegistro);
  estado_.assign(n, EstadoLinha::SemTipo);
  fim_.assign(n, 0);
  const Origem origem = lista.origem();
  const std::string versao = (leiaute_.versao() < 10 ? "00" : "0") + std::to_string(leiaute_.versao());
  const auto Anotacao = [&](std::size_t i, std::string_view tipo, std::string detalhe) {
    return Achados::Exemplo{origem, i + 1, Citar(tipo), std::move(detalhe)};
  };

  // The open records, the innermost last; a record of level 2 hangs from its block.
  std::array<std::uint32_t, 8> pilha{};
  std::size_t abertos = 0;
  const auto FecharAte = [&](int nivel, std::uint32_t i) {
    while (abertos > 0 && Descricao(pilha[abertos - 1]).nivel >= nivel) fim_[pilha[--abertos]] = i;
  };

  std::size_t i = 0;
  for (; i < n; ++i) {
    const auto linha32 = static_cast<std::uint32_t>(i);
    fim_[i] = linha32 + 1;
    const std::string_view linha = lista[i];
    if (!TemTipo(linha)) {
      ++semTipo_;
      continue;
    }
    const std::string_view tipo = TipoDoRegistro(linha);
    contagem.Entrada(tipo, origem);
    const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
    if (r == kSemRegistro) {
      estado_[i] = EstadoLinha::Desconhecido;
      motivos_.emplace(std::string(tipo), "o leiaute não tem este registro");
      continue;
    }
    registro_[i] = r;
    const RegistroNaVersao& d = leiaute_[r];
    if (!d.naVersao) {
      achados.foraDaVersao.Anotar(Anotacao(i, tipo, "o leiaute " + versao + " não tem este registro"));
    } else if (const std::size_t campos = ContarCampos(linha); campos != d.campos) {
      achados.camposForaDoLeiaute.Anotar(Anotacao(i, tipo,
                                                  "a linha tem " + std::to_string(campos) + " campos e o leiaute " +
                                                      versao + " pede " + std::to_string(d.campos)));
    }

    if (d.nivel <= 1 || d.bloco == '9') {
      FecharAte(0, linha32);
      estado_[i] = EstadoLinha::Estrutura;
      if (d.nivel == 1 && d.tipo.substr(1) == "001") aberturas_ += d.bloco;
      if (d.tipo == "0000" && dtIni_.empty()) dtIni_ = Campo(linha, 4).value_or("");
      if (d.tipo == "9999") {
        ++i;
        break;
      }
      continue;
    }
    FecharAte(d.nivel, linha32);
    const bool comPai = d.nivel == 2 || (abertos > 0 && registro_[pilha[abertos - 1]] == d.pai &&
                                         Descricao(pilha[abertos - 1]).nivel == d.nivel - 1);
    if (!comPai || abertos == pilha.size()) {
      estado_[i] = EstadoLinha::SemPai;
      const std::string pai(leiaute_[d.pai].tipo);
      achados.semPai.Anotar(Anotacao(i, tipo, "sem o registro " + pai + " antes dele"));
      motivos_.emplace(std::string(tipo), "o registro pai (" + pai + ") não vem antes dele");
      continue;
    }
    estado_[i] = EstadoLinha::Registro;
    pilha[abertos++] = linha32;
    if (d.nivel == 2) topo_[PosicaoDoBloco(d.bloco)].push_back(linha32);
  }
  // What follows the 9999 line is no part of the file.
  registro_.resize(i);
  estado_.resize(i);
  fim_.resize(i);
  FecharAte(0, static_cast<std::uint32_t>(i));

  // A file in the layout's order is sorted already, and a stable sort allocates its buffer.
  const auto PorRegistro = [this](std::uint32_t a, std::uint32_t b) { return registro_[a] < registro_[b]; };
  for (auto& registros : topo_)
    if (!std::is_sorted(registros.begin(), registros.end(), PorRegistro))
      std::stable_sort(registros.begin(), registros.end(), PorRegistro);
}

const std::vector<std::uint32_t>& ArvoreSped::Topo(char bloco) const { return topo_[PosicaoDoBloco(bloco)]; }

bool ArvoreSped::TemAbertura(char bloco) const { return aberturas_.find(bloco) != std::string::npos; }

void ArvoreSped::Filhos(std::uint32_t i, std::vector<std::uint32_t>& filhos) const {
  filhos.clear();
  for (std::uint32_t j = i + 1; j < fim_[i]; j = fim_[j])
    if (estado_[j] == EstadoLinha::Registro) filhos.push_back(j);
  const auto PorRegistro = [this](std::uint32_t a, std::uint32_t b) { return registro_[a] < registro_[b]; };
  if (!std::is_sorted(filhos.begin(), filhos.end(), PorRegistro))
    std::stable_sort(filhos.begin(), filhos.end(), PorRegistro);
}

}  // namespace fentravo::sped
