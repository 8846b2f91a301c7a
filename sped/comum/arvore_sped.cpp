#include "sped/comum/arvore_sped.h"

#include <algorithm>
#include <array>
#include <optional>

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
    registro.linha = static_cast<std::uint16_t>(r);
    registro.versao = versao;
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

struct ArvoreSped::Leitura {
  std::string versao;  // as the notes name it, "011"
  // The open records, the innermost last; a record of level 2 hangs from its block.
  std::array<std::uint32_t, 8> pilha{};
  std::size_t abertos = 0;
  bool terminada = false;  // the first 9999 was read
};

ArvoreSped::ArvoreSped(LinhasNumeradas& linhas, Contagem& contagem, Achados& achados)
    : linhas_(&linhas) {
  // The layout version is the first 0000's (VersaoDeclarada): the lines before it wait for it,
  // copied. Should many come first, the file is read through for it and its lines read again.
  constexpr std::size_t kEsperaMaxima = std::size_t{1} << 20;
  std::vector<std::string> antes;
  std::size_t bytesAntes = 0;
  bool relida = false;
  Leitura leitura;
  const auto Versao = [&](std::optional<int> versao) {
    leiaute_ = &LeiauteDaVersao::DaVersao(versao.value_or(kUltimaVersao));
    leitura.versao = (leiaute_->versao() < 10 ? "00" : "0") + std::to_string(leiaute_->versao());
  };
  const auto VersaoDe = [](std::string_view abertura) -> std::optional<int> {
    if (const auto v = VersaoDaAbertura(abertura)) return v->numero;
    return std::nullopt;
  };
  // A small file's arrays would otherwise be allocated again at every doubling from one entry.
  registro_.reserve(256);
  comFilhos_.reserve(4);
  marcadasAntes_.reserve(4);
  distancias_.reserve(128);
  std::uint32_t i = 0;
  for (std::string_view linha; linhas.Proxima(linha); ++i) {
    datados_.Linha(linha);
    if (!leiaute_ && EhRegistro(linha, "0000")) {
      Versao(VersaoDe(linha));
      if (relida) continue;
      for (std::uint32_t k = 0; k < antes.size(); ++k) Ler(leitura, k, antes[k], contagem, achados);
      antes = {};
    }
    if (relida) continue;
    if (leiaute_) {
      Ler(leitura, i, linha, contagem, achados);
    } else if (bytesAntes + linha.size() <= kEsperaMaxima) {
      antes.emplace_back(linha);
      bytesAntes += linha.size();
    } else {
      relida = true;
      antes = {};
    }
  }
  if (!leiaute_) Versao(std::nullopt);
  for (std::uint32_t k = 0; k < antes.size(); ++k) Ler(leitura, k, antes[k], contagem, achados);
  if (relida)
    for (std::uint32_t k = 0; k < linhas.size() && !leitura.terminada; ++k)
      Ler(leitura, k, linhas.Linha(k), contagem, achados);

  const auto n = size();
  while (leitura.abertos > 0) Fechar(leitura.pilha[--leitura.abertos], n);
  const auto PorRegistro = [this](std::uint32_t a, std::uint32_t b) { return Registro(a) < Registro(b); };
  for (auto& registros : topo_) OrdenarEstavel(registros, PorRegistro);
}

void ArvoreSped::Ler(Leitura& leitura, std::uint32_t i, std::string_view linha, Contagem& contagem, Achados& achados) {
  if (leitura.terminada) return;
  registro_.push_back(kSemLinha);
  if (i % 64 == 0) comFilhos_.push_back(0);
  Colocar(leitura, i, linha, contagem, achados);
  // The line before, still open after this one, has a subtree beyond itself: known only now, so
  // that the marks come in the lines' order.
  const auto& pilha = leitura.pilha;
  const std::size_t abertos = leitura.abertos;
  if (i > 0 && ((abertos > 0 && pilha[abertos - 1] == i - 1) || (abertos > 1 && pilha[abertos - 2] == i - 1))) {
    comFilhos_[(i - 1) / 64] |= std::uint64_t{1} << ((i - 1) % 64);
    distancias_.push_back(0);
  }
  if (i % kLinhasPorContagem == 0) marcadasAntes_.push_back(static_cast<std::uint32_t>(distancias_.size()));
}

void ArvoreSped::Colocar(Leitura& leitura, std::uint32_t i, std::string_view linha, Contagem& contagem,
                         Achados& achados) {
  const Origem origem = linhas_->origem();
  const auto Anotacao = [&](std::string_view tipo, std::string detalhe) {
    return Achados::Exemplo{origem, std::uint64_t{i} + 1, Citar(tipo), std::move(detalhe)};
  };
  auto& pilha = leitura.pilha;
  std::size_t& abertos = leitura.abertos;
  const auto FecharAte = [&](int nivel) {
    while (abertos > 0 && Descricao(pilha[abertos - 1]).nivel >= nivel) Fechar(pilha[--abertos], i);
  };

  if (!TemTipo(linha)) {
    ++semTipo_;
    return;
  }
  const std::string_view tipo = TipoDoRegistro(linha);
  contagem.Entrada(tipo, origem);
  const std::uint16_t r = LeiauteDaVersao::Linha(tipo);
  if (r == kSemRegistro) {
    Marcar(i, EstadoLinha::Desconhecido, kSemRegistro);
    if (!motivos_.contains(tipo)) motivos_.emplace(tipo, kSemRegistro);
    return;
  }
  Marcar(i, EstadoLinha::SemTipo, r);
  const RegistroNaVersao& d = (*leiaute_)[r];
  if (!d.naVersao) {
    achados.foraDaVersao.AnotarCom([&] { return Anotacao(tipo, "o leiaute " + leitura.versao + " não tem este registro"); });
  } else if (const std::size_t campos = ContarCampos(linha); campos != d.campos) {
    achados.camposForaDoLeiaute.AnotarCom([&] {
      return Anotacao(tipo, "a linha tem " + std::to_string(campos) + " campos e o leiaute " + leitura.versao + " pede " +
                                std::to_string(d.campos));
    });
  }

  if (d.nivel <= 1 || d.bloco == '9') {
    FecharAte(0);
    Marcar(i, EstadoLinha::Estrutura, r);
    if (d.nivel == 1 && d.tipo.substr(1) == "001") aberturas_ += d.bloco;
    if (d.tipo == "0000" && dtIni_.empty()) dtIni_ = Campo(linha, 4).value_or("");
    // What follows the 9999 line is no part of the file.
    if (d.tipo == "9999") leitura.terminada = true;
    return;
  }
  FecharAte(d.nivel);
  const bool comPai = d.nivel == 2 || (abertos > 0 && Registro(pilha[abertos - 1]) == d.pai &&
                                       Descricao(pilha[abertos - 1]).nivel == d.nivel - 1);
  if (!comPai || abertos == pilha.size()) {
    Marcar(i, EstadoLinha::SemPai, r);
    const std::string pai((*leiaute_)[d.pai].tipo);
    achados.semPai.AnotarCom([&] { return Anotacao(tipo, "sem o registro " + pai + " antes dele"); });
    if (!motivos_.contains(tipo)) motivos_.emplace(tipo, d.pai);
    return;
  }
  Marcar(i, EstadoLinha::Registro, r);
  pilha[abertos++] = i;
  if (d.nivel == 2) {
    auto& registros = topo_[PosicaoDoBloco(d.bloco)];
    if (registros.empty()) registros.reserve(16);
    registros.push_back(i);
  }
}

void ArvoreSped::Marcar(std::uint32_t i, EstadoLinha estado, std::uint16_t registro) {
  const std::uint16_t linha = registro == kSemRegistro ? kSemLinha : registro;
  registro_[i] = static_cast<std::uint16_t>(static_cast<unsigned>(estado) << kBitsDaLinha | linha);
}

void ArvoreSped::Fechar(std::uint32_t i, std::uint32_t fim) {
  // Closed by the line after it: unmarked.
  if (fim == i + 1) return;
  std::uint16_t& distancia = distancias_[Ordem(i)];
  if (fim - i < kDistanciaLonga) {
    distancia = static_cast<std::uint16_t>(fim - i);
  } else {
    distancia = kDistanciaLonga;
    longos_[i] = fim;
  }
}

std::optional<std::string> ArvoreSped::Motivo(std::string_view tipo) const {
  const auto motivo = motivos_.find(tipo);
  if (motivo == motivos_.end()) return std::nullopt;
  if (motivo->second == kSemRegistro) return "o leiaute não tem este registro";
  return "o registro pai (" + std::string((*leiaute_)[motivo->second].tipo) + ") não vem antes dele";
}

const std::vector<std::uint32_t>& ArvoreSped::Topo(char bloco) const { return topo_[PosicaoDoBloco(bloco)]; }

bool ArvoreSped::TemAbertura(char bloco) const { return aberturas_.find(bloco) != std::string::npos; }

void ArvoreSped::Filhos(std::uint32_t i, std::vector<std::uint32_t>& filhos) const {
  filhos.clear();
  const std::uint32_t fim = Fim(i);
  for (std::uint32_t j = i + 1; j < fim; j = Fim(j))
    if (Estado(j) == EstadoLinha::Registro) filhos.push_back(j);
  OrdenarEstavel(filhos, [this](std::uint32_t a, std::uint32_t b) { return Registro(a) < Registro(b); });
}

}  // namespace fentravo::sped
