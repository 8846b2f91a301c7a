#include "sped/comum/linha_sped.h"

#include "common/texto.h"

namespace fentravo::sped {

namespace {

// Room for the fields of any record at once: a list that grew field by field would be allocated
// again at each doubling, in every merge that makes one.
void ReservarCampos(Campos& campos) {
  constexpr std::size_t kCampos = 32;
  if (campos.capacity() < kCampos) campos.reserve(kCampos);
}

}  // namespace

void DividirCampos(std::string_view linha, Campos& campos) {
  campos.clear();
  ReservarCampos(campos);
  // Fields are a few characters long: a plain loop beats a library search per field.
  const char* const p = linha.data();
  const std::size_t n = linha.size();
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '|') {
      campos.emplace_back(p + inicio, i - inicio);
      inicio = i + 1;
    }
  }
  if (inicio < n) campos.emplace_back(p + inicio, n - inicio);
}

std::size_t DividirCamposAte(std::string_view linha, std::size_t limite, Campos& campos) {
  campos.clear();
  ReservarCampos(campos);
  const char* const p = linha.data();
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < linha.size(); ++i) {
    if (p[i] != '|') continue;
    campos.emplace_back(p + inicio, i - inicio);
    if (campos.size() > limite) return i;
    inicio = i + 1;
  }
  if (inicio < linha.size()) campos.emplace_back(p + inicio, linha.size() - inicio);
  return std::string_view::npos;
}

Campos DividirCampos(std::string_view linha) {
  Campos campos;
  DividirCampos(linha, campos);
  return campos;
}

std::string_view TipoDoRegistro(std::string_view linha) {
  // Nearly every line begins "|TYPE|" with a four-character type.
  if (linha.size() >= 6 && linha[0] == '|' && linha[5] == '|' && linha[1] != '|' && linha[2] != '|' &&
      linha[3] != '|' && linha[4] != '|')
    return linha.substr(1, 4);
  const std::size_t primeiro = linha.find('|');
  if (primeiro == std::string_view::npos || primeiro + 1 >= linha.size()) return {};
  const std::size_t segundo = linha.find('|', primeiro + 1);
  return linha.substr(primeiro + 1, segundo == std::string_view::npos ? std::string_view::npos : segundo - primeiro - 1);
}

bool TemTipo(std::string_view linha) {
  const std::size_t primeiro = linha.find('|');
  return primeiro != std::string_view::npos && primeiro + 1 < linha.size();
}

std::optional<int> DataOrdenavel(std::string_view ddmmaaaa) {
  if (ddmmaaaa.size() != 8) return std::nullopt;
  for (char c : ddmmaaaa)
    if (c < '0' || c > '9') return std::nullopt;
  const auto Numero = [](std::string_view digitos) {
    int n = 0;
    for (const char c : digitos) n = n * 10 + (c - '0');
    return n;
  };
  const int dia = Numero(ddmmaaaa.substr(0, 2));
  const int mes = Numero(ddmmaaaa.substr(2, 2));
  if (dia < 1 || dia > 31 || mes < 1 || mes > 12) return std::nullopt;
  return Numero(ddmmaaaa.substr(4, 4)) * 10000 + mes * 100 + dia;
}

std::size_t ContarCampos(std::string_view linha) {
  std::size_t elementos = 0;
  std::size_t i = 0;
  if constexpr (kBarrasPorPalavra)
    for (; i + 8 <= linha.size(); i += 8)  // the marks' count summed into the top byte, without a popcount instruction
      elementos += static_cast<std::size_t>(((MarcasDeBarras(linha.data() + i) >> 7) * 0x0101010101010101ull) >> 56);
  for (; i < linha.size(); ++i) elementos += linha[i] == '|';
  if (!linha.empty() && linha.back() != '|') ++elementos;  // text after the last pipe is one more
  return elementos == 0 ? 0 : elementos - 1;
}

std::optional<std::string_view> Campo(std::string_view linha, std::size_t k) {
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < k; ++i) {
    inicio = linha.find('|', inicio);
    if (inicio == std::string_view::npos) return std::nullopt;
    ++inicio;
  }
  // Text after the last pipe is a field too; nothing after it is none.
  const std::size_t fim = linha.find('|', inicio);
  if (fim == std::string_view::npos) {
    if (inicio >= linha.size()) return std::nullopt;
    return linha.substr(inicio);
  }
  return linha.substr(inicio, fim - inicio);
}

std::string ProblemaDeCampos(std::size_t encontrados, std::size_t necessarios) {
  return "a linha tem " + std::to_string(encontrados) + (encontrados == 1 ? " campo" : " campos") +
         " e o registro precisa de pelo menos " + std::to_string(necessarios) + ".";
}

bool ReconstruirComCodigo(const ListaLinhas& lista, std::size_t i, std::string_view tipo, std::size_t campoCodigo,
                          std::size_t nCampos, std::string& destino, const ConjuntoChaves* mantidos) {
  const std::string_view linha = lista[i];
  const std::optional<bool> cortada = ReconstruirComCodigo(linha, campoCodigo, nCampos, destino, mantidos);
  if (!cortada) throw ErroDeCampos(lista, i, tipo, ContarCampos(linha), nCampos);
  return *cortada;
}

std::optional<bool> ReconstruirComCodigo(std::string_view linha, std::size_t campoCodigo, std::size_t nCampos,
                                         std::string& destino, const ConjuntoChaves* mantidos) {
  // One pass over the line: fields 1 to nCampos are the text from the first pipe through the pipe
  // that closes field nCampos, so the rebuilt line is that stretch with the code field replaced.
  const char* const p = linha.data();
  const std::size_t n = linha.size();
  std::size_t pipes = 0;
  std::size_t primeiroPipe = 0, inicioCodigo = 0, fimCodigo = n, fim = n;
  ParaCadaBarra(linha, [&](std::size_t k) {
    ++pipes;
    if (pipes == 1) primeiroPipe = k;
    if (pipes == campoCodigo) inicioCodigo = k + 1;
    if (pipes == campoCodigo + 1) fimCodigo = k;
    if (pipes == nCampos + 1) {
      fim = k;
      return false;
    }
    return true;
  });
  // Field nCampos exists when its closing pipe does, or when text follows the last pipe.
  const bool completo = pipes > nCampos || (pipes == nCampos && p[n - 1] != '|');
  if (!completo) return std::nullopt;
  const std::string_view codigo = linha.substr(inicioCodigo, fimCodigo - inicioCodigo);
  destino.assign(linha.substr(primeiroPipe, inicioCodigo - primeiroPipe));
  if (mantidos != nullptr && mantidos->Contem(codigo)) {
    destino += codigo;
  } else {
    if (codigo.size() < 8) destino.append(8 - codigo.size(), '0');
    destino += codigo.size() <= 8 ? codigo : codigo.substr(codigo.size() - 8);  // Right("00000000" + code, 8)
  }
  destino += linha.substr(fimCodigo, fim - fimCodigo);
  destino += '|';
  return fim + 1 < n;
}

}  // namespace fentravo::sped
