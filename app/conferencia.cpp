#include "app/conferencia.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/plataforma.h"
#include "common/texto.h"
#include "sintegra/registro_sintegra.h"
#include "sped/linha_sped.h"

namespace fentravo {

namespace {

namespace fs = std::filesystem;

bool MesmoArquivo(const fs::path& a, const fs::path& b) {
  std::error_code erro;
  return fs::equivalent(a, b, erro) && !erro;
}

// The same raw bytes, before any decoding. Read only when the sizes agree.
bool MesmoConteudo(const fs::path& a, const fs::path& b) {
  std::error_code erroA, erroB;
  const auto tamanhoA = fs::file_size(a, erroA);
  const auto tamanhoB = fs::file_size(b, erroB);
  if (erroA || erroB || tamanhoA != tamanhoB) return false;
  struct Fechar {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Fechar> fa(plataforma::AbrirParaLeitura(a));
  const std::unique_ptr<std::FILE, Fechar> fb(plataforma::AbrirParaLeitura(b));
  if (!fa || !fb) return false;
  constexpr std::size_t kPedaco = std::size_t{1} << 20;
  const auto bufA = std::make_unique_for_overwrite<char[]>(kPedaco);
  const auto bufB = std::make_unique_for_overwrite<char[]>(kPedaco);
  for (;;) {
    const std::size_t na = std::fread(bufA.get(), 1, kPedaco, fa.get());
    const std::size_t nb = std::fread(bufB.get(), 1, kPedaco, fb.get());
    if (na != nb || std::memcmp(bufA.get(), bufB.get(), na) != 0) return false;
    if (na < kPedaco) return !std::ferror(fa.get()) && !std::ferror(fb.get());
  }
}

// A date of eight ASCII digits, or nothing.
std::optional<std::string_view> Data(std::optional<std::string_view> campo) {
  if (!campo || campo->size() != 8) return std::nullopt;
  for (const char c : *campo)
    if (c < '0' || c > '9') return std::nullopt;
  return campo;
}

ErroFentravo Achado(TipoErro tipo, const std::string& mensagem) { return ErroFentravo(tipo, mensagem); }

std::string Empresas(const char* documento, std::string_view a, std::string_view b) {
  return std::string("Os arquivos são de empresas diferentes: Dovrela ") + documento + " " + Citar(a) +
         ", Morlanis " + documento + " " + Citar(b) + ". Selecione os dois arquivos da mesma empresa.";
}

std::string Meses(std::string_view mesAnoA, std::string_view mesAnoB) {
  return "Os arquivos são de meses diferentes: Dovrela " + std::string(mesAnoA) + ", Morlanis " +
         std::string(mesAnoB) + ". Selecione os dois arquivos do mesmo mês.";
}

// "MM/AAAA" of a date written DDMMAAAA or AAAAMMDD.
std::string MesAno(std::string_view data, bool anoPrimeiro) {
  return anoPrimeiro ? std::string(data.substr(4, 2)) + "/" + std::string(data.substr(0, 4))
                     : std::string(data.substr(2, 2)) + "/" + std::string(data.substr(4, 4));
}

std::optional<ErroFentravo> EmpresaEMesSped(std::string_view a, std::string_view b) {
  const auto cnpjA = sped::Campo(a, 7), cnpjB = sped::Campo(b, 7);
  if (cnpjA && cnpjB) {
    if (!cnpjA->empty() && !cnpjB->empty()) {
      if (*cnpjA != *cnpjB) return Achado(TipoErro::EmpresasDiferentes, Empresas("CNPJ", *cnpjA, *cnpjB));
    } else {
      // A person, not a company: the CPF tells them apart.
      const auto cpfA = sped::Campo(a, 8), cpfB = sped::Campo(b, 8);
      if (cpfA && cpfB && !cpfA->empty() && !cpfB->empty() && *cpfA != *cpfB)
        return Achado(TipoErro::EmpresasDiferentes, Empresas("CPF", *cpfA, *cpfB));
    }
  }
  const auto inicioA = Data(sped::Campo(a, 4)), inicioB = Data(sped::Campo(b, 4));
  if (inicioA && inicioB && inicioA->substr(2) != inicioB->substr(2))
    return Achado(TipoErro::PeriodosDiferentes, Meses(MesAno(*inicioA, false), MesAno(*inicioB, false)));
  return std::nullopt;
}

// A range of record 10's columns, or nothing when the line ends before its last column.
std::optional<std::string_view> ColunasInteiras(std::string_view linha, std::size_t inicio, std::size_t quantidade) {
  if (linha.size() < inicio + quantidade - 1) return std::nullopt;
  return sintegra::Colunas(linha, inicio, quantidade);
}

std::optional<ErroFentravo> EmpresaEMesSintegra(std::string_view a, std::string_view b) {
  const auto cnpjA = ColunasInteiras(a, 3, 14), cnpjB = ColunasInteiras(b, 3, 14);
  if (cnpjA && cnpjB && *cnpjA != *cnpjB) return Achado(TipoErro::EmpresasDiferentes, Empresas("CNPJ", *cnpjA, *cnpjB));
  const auto inicioA = Data(ColunasInteiras(a, 108, 8)), inicioB = Data(ColunasInteiras(b, 108, 8));
  if (inicioA && inicioB && inicioA->substr(0, 6) != inicioB->substr(0, 6))
    return Achado(TipoErro::PeriodosDiferentes, Meses(MesAno(*inicioA, true), MesAno(*inicioB, true)));
  return std::nullopt;
}

}  // namespace

std::optional<ErroFentravo> SaidaEhEntrada(const Pedido& pedido) {
  const fs::path saida = CaminhoDeUtf8(pedido.saida);
  for (const auto& [caminho, origem] : {std::pair{&pedido.arquivoA, Origem::Dovrela}, {&pedido.arquivoB, Origem::Morlanis}}) {
    if (!MesmoArquivo(saida, CaminhoDeUtf8(*caminho))) continue;
    return ErroFentravo(TipoErro::SaidaIgualEntrada,
                        std::string("O arquivo unificado não pode ser gravado sobre o arquivo gerado no ") +
                            NomeProduto(origem) + " (" + *caminho +
                            "), que seria perdido. Escolha outro nome ou outra pasta para o arquivo unificado.",
                        origem, *caminho);
  }
  return std::nullopt;
}

std::optional<ErroFentravo> ConferirPar(const Pedido& pedido, std::string_view primeiraA, std::string_view primeiraB) {
  const fs::path a = CaminhoDeUtf8(pedido.arquivoA), b = CaminhoDeUtf8(pedido.arquivoB);
  if (MesmoArquivo(a, b))
    return Achado(TipoErro::ArquivosIguais, "Os dois arquivos selecionados são o mesmo arquivo (" + pedido.arquivoA +
                                                "). Selecione o arquivo gerado no Dovrela e o gerado no Morlanis.");
  if (MesmoConteudo(a, b)) {
    // The complete merge would write each document once, but the pair is still no pair.
    const char* efeito = pedido.completo ? "" : ": unidos, cada documento apareceria duas vezes";
    return Achado(TipoErro::ArquivosIguais, "Os arquivos do Dovrela (" + pedido.arquivoA + ") e do Morlanis (" +
                                                pedido.arquivoB + ") têm o mesmo conteúdo" + efeito +
                                                ". Selecione o arquivo gerado em cada sistema.");
  }
  return pedido.formato == Formato::Sped ? EmpresaEMesSped(primeiraA, primeiraB)
                                         : EmpresaEMesSintegra(primeiraA, primeiraB);
}

}  // namespace fentravo
