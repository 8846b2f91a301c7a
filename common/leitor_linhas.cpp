#include "common/leitor_linhas.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/texto.h"

namespace fentravo {

namespace {

// Large enough that reading costs few calls, small enough to stay in the processor's cache while
// its lines are looked at.
constexpr std::size_t kCapacidadeInicial = std::size_t{256} << 10;
// LerLinha's window: how far ahead of it a line still counts as the next, and its largest size.
constexpr std::uint64_t kAlcanceEmOrdem = std::uint64_t{16} << 10;
constexpr std::size_t kJanelaMaxima = std::size_t{64} << 10;
// The first fill after a jump: the kept place is at most 15 lines before the line asked for.
constexpr std::size_t kPedidoAposSalto = std::size_t{8} << 10;
constexpr std::uint64_t kSaltosPorConferencia = 64;

}  // namespace

LeitorLinhas::LeitorLinhas(LeitorLinhas&&) noexcept = default;
LeitorLinhas& LeitorLinhas::operator=(LeitorLinhas&&) noexcept = default;
LeitorLinhas::~LeitorLinhas() = default;

LeitorLinhas LeitorLinhas::Abrir(const std::filesystem::path& caminho, Origem origem) {
  LeitorLinhas leitor;
  leitor.origem_ = origem;
  leitor.caminho_ = Utf8DeCaminho(caminho);
  if (const std::error_code motivo = leitor.arquivo_.Abrir(caminho))
    throw ErroDoSistema(TipoErro::ArquivoIlegivel, "abrir o arquivo", leitor.caminho_, motivo, origem);
  if (const std::error_code motivo = leitor.arquivo_.LerEstado(leitor.estado_))
    throw ErroDoSistema(TipoErro::ArquivoIlegivel, "ler o arquivo", leitor.caminho_, motivo, origem);
  leitor.tamanho_ = leitor.estado_.tamanho;
  leitor.capacidade_ = kCapacidadeInicial;
  leitor.buffer_ = std::make_unique_for_overwrite<char[]>(leitor.capacidade_);
  leitor.dados_ = leitor.buffer_.get();
  // The mark is in the first bytes; the first line begins after it.
  while (leitor.cheio_ < 3 && !leitor.semMais_) leitor.Encher();
  std::size_t marca = 0;
  leitor.codificacao_ = CodificacaoDaMarca({leitor.dados_, leitor.cheio_}, &marca);
  leitor.cursor_ = marca;
  leitor.fimLinha_ = marca;
  return leitor;
}

LeitorLinhas LeitorLinhas::DeTexto(std::string_view texto, Origem origem, std::string caminho) {
  LeitorLinhas leitor;
  leitor.origem_ = origem;
  leitor.caminho_ = std::move(caminho);
  leitor.emMemoria_ = true;
  leitor.tamanho_ = texto.size();
  leitor.dados_ = texto.data();
  leitor.cheio_ = texto.size();
  leitor.semMais_ = true;
  leitor.lidoTodo_ = true;
  return leitor;
}

void LeitorLinhas::Acompanhar(Andamento* andamento) {
  andamento_ = andamento;
  // What Abrir read to find the mark counts too.
  if (andamento_ && !emMemoria_ && limite_ == UINT64_MAX) andamento_->Avancar(base_ + cheio_);
}

void LeitorLinhas::Ler(std::uint64_t posicao, char* destino, std::size_t tamanho, std::size_t& lidos) {
  if (const std::error_code motivo = arquivo_.Ler(posicao, destino, tamanho, lidos))
    throw ErroDoSistema(TipoErro::ArquivoIlegivel, "ler o arquivo", caminho_, motivo, origem_);
}

void LeitorLinhas::LerTodos(std::uint64_t posicao, char* destino, std::size_t tamanho) {
  for (std::size_t feito = 0; feito < tamanho;) {
    std::size_t lidos = 0;
    Ler(posicao + feito, destino + feito, tamanho - feito, lidos);
    if (lidos == 0) Mudou();
    feito += lidos;
  }
}

std::size_t LeitorLinhas::Encher() {
  const std::size_t deslocamento = cursor_;
  if (cursor_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + cursor_, cheio_ - cursor_);
    base_ += cursor_;
    cheio_ -= cursor_;
    cursor_ = 0;
  }
  if (cheio_ == capacidade_) {
    // A line longer than the buffer: only then does it grow.
    auto maior = std::make_unique_for_overwrite<char[]>(capacidade_ * 2);
    std::memcpy(maior.get(), buffer_.get(), cheio_);
    buffer_ = std::move(maior);
    capacidade_ *= 2;
  }
  dados_ = buffer_.get();
  const std::uint64_t posicao = base_ + cheio_;
  std::size_t pedido = std::min(capacidade_ - cheio_, proximoPedido_);
  proximoPedido_ = proximoPedido_ >= capacidade_ / 2 ? SIZE_MAX : proximoPedido_ * 2;
  if (limite_ != UINT64_MAX) pedido = static_cast<std::size_t>(std::min<std::uint64_t>(pedido, limite_ - posicao));
  std::size_t lidos = 0;
  if (pedido > 0) Ler(posicao, buffer_.get() + cheio_, pedido, lidos);
  cheio_ += lidos;
  if (andamento_ && lidos > 0) andamento_->Avancar(lidos);
  if (limite_ != UINT64_MAX) {
    if (pedido > 0 && lidos == 0) Mudou();  // shorter than when it was read through
    semMais_ = base_ + cheio_ >= limite_;
  } else if (lidos == 0) {
    semMais_ = true;
    if (!lidoTodo_) {
      // Read through once: from now on the file must stay as it was.
      lidoTodo_ = true;
      plataforma::ArquivoParaLer::Estado agora;
      if (const std::error_code motivo = arquivo_.LerEstado(agora))
        throw ErroDoSistema(TipoErro::ArquivoIlegivel, "ler o arquivo", caminho_, motivo, origem_);
      if (agora.tamanho != posicao) Mudou();
      estado_ = agora;
    }
  }
  return deslocamento;
}

std::size_t LeitorLinhas::Unidade() const {
  return codificacao_ == Codificacao::Utf16LE || codificacao_ == Codificacao::Utf16BE ? 2 : 1;
}

// The byte of a UTF-16 unit that holds a line break's code; the other one is zero.
bool LeitorLinhas::EhQuebra(std::size_t pos, char c) const {
  if (codificacao_ == Codificacao::Utf16LE) return dados_[pos] == c && dados_[pos + 1] == '\0';
  if (codificacao_ == Codificacao::Utf16BE) return dados_[pos] == '\0' && dados_[pos + 1] == c;
  return dados_[pos] == c;
}

std::size_t LeitorLinhas::Quebra(std::size_t pos) {
  if (Unidade() == 1) {
    // The next LF is looked for once and kept while it lies ahead, so that a file whose lines end
    // in CR alone is not scanned to the end of the buffer for every line; the library's search
    // runs many bytes at a time.
    if (base_ + pos > lfAdiante_ || (!lfAchado_ && lfAdiante_ != base_ + cheio_)) {
      // Without an LF up to lfAdiante_, only what came after it is searched.
      const std::size_t de = !lfAchado_ && lfAdiante_ > base_ + pos ? static_cast<std::size_t>(lfAdiante_ - base_) : pos;
      const void* lf = std::memchr(dados_ + de, '\n', cheio_ - de);
      lfAchado_ = lf != nullptr;
      lfAdiante_ = base_ + (lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - dados_) : cheio_);
    }
    const std::size_t fim = static_cast<std::size_t>(lfAdiante_ - base_);
    const void* cr = std::memchr(dados_ + pos, '\r', fim - pos);
    return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - dados_) : fim;
  }
  for (; pos + 1 < cheio_; pos += 2)
    if (EhQuebra(pos, '\n') || EhQuebra(pos, '\r')) return pos;
  return cheio_;
}

void LeitorLinhas::Entregar(std::size_t fimTexto, std::size_t depois, std::string_view& linha) {
  const std::string_view bruta(dados_ + cursor_, fimTexto - cursor_);
  inicioLinha_ = base_ + cursor_;
  fimLinha_ = base_ + depois;
  cursor_ = depois;
  ++numero_;
  if (codificacao_ == Codificacao::Windows1252) {
    linha = bruta;
  } else {
    decodificada_ = DecodificarSemMarca(bruta, codificacao_);
    linha = decodificada_;
  }
}

bool LeitorLinhas::Proxima(std::string_view& linha) {
  const std::size_t u = Unidade();
  std::size_t busca = cursor_;
  for (;;) {
    const std::size_t q = Quebra(busca);
    if (q < cheio_) {
      // A CR may be the first half of CR LF: the unit after it must be at hand to tell.
      if (EhQuebra(q, '\r') && q + 2 * u > cheio_ && !semMais_) {
        busca = q - Encher();
        continue;
      }
      std::size_t depois = q + u;
      if (EhQuebra(q, '\r') && depois + u <= cheio_ && EhQuebra(depois, '\n')) depois += u;
      Entregar(q, depois, linha);
      return true;
    }
    if (!semMais_) {
      busca = cursor_ + (cheio_ - cursor_) / u * u;
      busca -= Encher();
      continue;
    }
    if (cursor_ >= cheio_) return false;
    // The last line of the file, with no break after it; a stretch read again that ends so before
    // the end of the file is not what was read.
    if (limite_ != UINT64_MAX && base_ + cheio_ < (emMemoria_ ? tamanho_ : estado_.tamanho)) Mudou();
    Entregar(cheio_, cheio_, linha);
    return true;
  }
}

void LeitorLinhas::ConferirEstado() {
  plataforma::ArquivoParaLer::Estado agora;
  if (const std::error_code motivo = arquivo_.LerEstado(agora))
    throw ErroDoSistema(TipoErro::ArquivoIlegivel, "ler o arquivo", caminho_, motivo, origem_);
  if (!(agora == estado_)) Mudou();
}

void LeitorLinhas::Reler(std::uint64_t inicio, std::uint64_t fim, std::uint64_t numero) {
  if (!lidoTodo_ || inicio > fim || fim > (emMemoria_ ? tamanho_ : estado_.tamanho))
    throw std::logic_error("trecho fora do arquivo lido");
  numero_ = numero - 1;
  limite_ = fim;
  if (emMemoria_) {
    cursor_ = static_cast<std::size_t>(inicio);
    cheio_ = static_cast<std::size_t>(fim);
    lfAdiante_ = 0;
    lfAchado_ = false;
    return;
  }
  ConferirEstado();
  Recomecar(inicio, SIZE_MAX);
}

void LeitorLinhas::Recomecar(std::uint64_t inicio, std::size_t pedido) {
  proximoPedido_ = pedido;
  base_ = inicio;
  cursor_ = cheio_ = 0;
  lfAdiante_ = 0;
  lfAchado_ = false;
  semMais_ = inicio == limite_;
}

void LeitorLinhas::Saltar(std::uint64_t inicio, std::uint64_t numero) {
  if (limite_ == UINT64_MAX || inicio > limite_) throw std::logic_error("salto fora do trecho relido");
  if (inicio >= base_ && inicio <= base_ + cheio_) {
    // The LF looked for ahead stays right: it is the first after a place at or before the cursor,
    // or lies behind the new cursor and is looked for again.
    if (inicio < base_ + cursor_) lfAdiante_ = 0, lfAchado_ = false;
    cursor_ = static_cast<std::size_t>(inicio - base_);
    numero_ = numero - 1;
    return;
  }
  // Outside the buffer, so from a file: one in memory is all in it.
  numero_ = numero - 1;
  // Asking for the file's state costs about what the small read does: it is asked on one jump
  // in kSaltosPorConferencia, and a file cut short shows at the read itself.
  if (++saltos_ % kSaltosPorConferencia == 0) ConferirEstado();
  Recomecar(inicio, kPedidoAposSalto);
}

std::string_view LeitorLinhas::LerLinha(std::uint64_t inicio, std::uint64_t fim, std::string& destino) {
  std::string_view bruta;
  if (emMemoria_) {
    bruta = std::string_view(dados_ + inicio, static_cast<std::size_t>(fim - inicio));
  } else {
    const auto tamanho = static_cast<std::size_t>(fim - inicio);
    const std::uint64_t fimDaJanela = janelaInicio_ + janela_.size();
    if (inicio < janelaInicio_ || fim > fimDaJanela) {
      // Lines asked for in the order of the file, a little ahead each time, as a merge of sorted
      // records asks for them, are read a window at a time that doubles while they come so;
      // lines asked for at random cost only themselves.
      const bool emOrdem = !janela_.empty() && inicio >= fimDaJanela && inicio - fimDaJanela <= kAlcanceEmOrdem;
      std::size_t pedido = emOrdem ? std::max(tamanho, std::min(janela_.size() * 2, kJanelaMaxima)) : tamanho;
      pedido = static_cast<std::size_t>(std::min<std::uint64_t>(pedido, std::max(estado_.tamanho, fim) - inicio));
      janela_.resize(pedido);
      janelaInicio_ = inicio;
      try {
        LerTodos(inicio, janela_.data(), pedido);
      } catch (...) {
        janela_.clear();  // nothing half read is given again
        throw;
      }
    }
    bruta = std::string_view(janela_.data() + (inicio - janelaInicio_), tamanho);
  }
  // Without its break, as Proxima gave it.
  const std::size_t u = Unidade();
  auto termina = [&](char c) {
    if (bruta.size() < u) return false;
    const char* p = bruta.data() + bruta.size() - u;
    return u == 1                                 ? *p == c
           : codificacao_ == Codificacao::Utf16LE ? p[0] == c && p[1] == '\0'
                                                  : p[0] == '\0' && p[1] == c;
  };
  if (termina('\n')) bruta.remove_suffix(u);
  if (termina('\r')) bruta.remove_suffix(u);
  if (codificacao_ == Codificacao::Windows1252) return bruta;
  destino = DecodificarSemMarca(bruta, codificacao_);
  return destino;
}

void LeitorLinhas::LerBytes(std::uint64_t posicao, char* destino, std::size_t tamanho) {
  if (!lidoTodo_ || posicao + tamanho > (emMemoria_ ? tamanho_ : estado_.tamanho))
    throw std::logic_error("trecho fora do arquivo lido");
  if (emMemoria_) {
    std::memcpy(destino, dados_ + posicao, tamanho);
    return;
  }
  // Asked for whole stretches at a time: the file's state costs little beside them.
  ConferirEstado();
  LerTodos(posicao, destino, tamanho);
}

void LeitorLinhas::Mudou() const {
  throw ErroNoArquivo(TipoErro::ArquivoIlegivel, origem_, caminho_,
                      "o arquivo mudou enquanto era unido (outro programa o alterou ou encurtou). Espere o outro "
                      "programa terminar e tente de novo.");
}

ErroFentravo LeitorLinhas::ErroNaLinha(std::uint64_t numero, std::string_view registro, const std::string& problema) const {
  return fentravo::ErroNaLinha(origem_, caminho_, static_cast<std::size_t>(numero), registro, problema);
}

}  // namespace fentravo
