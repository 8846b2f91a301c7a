/*
 * Checks a merge request before anything is written: the output path against each input, and the
 * two inputs against each other, using their first lines (SPED record 0000 or SINTEGRA record 10)
 * and their raw bytes. The pair checks append ErroFentravo findings instead of stopping at the
 * first one, so ConferirPar reports every problem at once and MensagemDosAchados words them as one
 * message or as a list. Dates from both formats are turned into AAAAMMDD integers, so the month
 * check, the whole-month check and the swapped-files test all compare them by plain ordering.
 * RecusaDaAssinatura words why a first line does not match the chosen format.
 */
#include "app/conferencia.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/plataforma.h"
#include "common/texto.h"
#include "sintegra/registro_sintegra.h"
#include "sped/comum/linha_sped.h"

namespace fentravo {

namespace {

namespace fs = std::filesystem;

// Any filesystem error, such as a path that does not exist yet, counts as not the same file
// instead of throwing.
bool MesmoArquivo(const fs::path& a, const fs::path& b) {
  std::error_code erro;
  return fs::equivalent(a, b, erro) && !erro;
}

// The same raw bytes, before any decoding. Read only when the sizes agree.
bool MesmoConteudo(const fs::path& a, const fs::path& b) {
  std::error_code erroA, erroB;
  const auto tamanhoA = fs::file_size(a, erroA);
  const auto tamanhoB = fs::file_size(b, erroB);
  // Different sizes end the test without opening either file, and a size that cannot be read
  // counts as different.
  if (erroA || erroB || tamanhoA != tamanhoB) return false;
  struct Fechar {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Fechar> fa(plataforma::AbrirParaLeitura(a));
  const std::unique_ptr<std::FILE, Fechar> fb(plataforma::AbrirParaLeitura(b));
  if (!fa || !fb) return false;
  // Compared in 1 MiB chunks, so memory stays bounded whatever the file size.
  constexpr std::size_t kPedaco = std::size_t{1} << 20;
  const auto bufA = std::make_unique_for_overwrite<char[]>(kPedaco);
  const auto bufB = std::make_unique_for_overwrite<char[]>(kPedaco);
  for (;;) {
    const std::size_t na = std::fread(bufA.get(), 1, kPedaco, fa.get());
    const std::size_t nb = std::fread(bufB.get(), 1, kPedaco, fb.get());
    if (na != nb || std::memcmp(bufA.get(), bufB.get(), na) != 0) return false;
    // Since the sizes were equal, a short read marks the end of both files; the result then
    // depends only on whether either read failed. Two empty files compare equal.
    if (na < kPedaco) return !std::ferror(fa.get()) && !std::ferror(fb.get());
  }
}

// A date of eight ASCII digits, or nothing.
std::optional<std::string_view> Data(std::optional<std::string_view> campo) {
  // Exactly eight characters, each from '0' to '9'; month and day are not checked for range.
  if (!campo || campo->size() != 8) return std::nullopt;
  for (const char c : *campo)
    if (c < '0' || c > '9') return std::nullopt;
  return campo;
}

ErroFentravo Achado(TipoErro tipo, const std::string& mensagem) { return ErroFentravo(tipo, mensagem); }

std::string Empresas(const char* documento, std::string_view a, std::string_view b) {
  return std::string("Os arquivos são de empresas diferentes: Dovrela ") + documento + " " + Citar(a) + ", Morlanis " +
         documento + " " + Citar(b) + ". Selecione os dois arquivos da mesma empresa.";
}

std::string Meses(std::string_view mesAnoA, std::string_view mesAnoB) {
  return "Os arquivos são de meses diferentes: Dovrela " + std::string(mesAnoA) + ", Morlanis " + std::string(mesAnoB) +
         ". Selecione os dois arquivos do mesmo mês.";
}

// "MM/AAAA" of a date written DDMMAAAA or AAAAMMDD.
std::string MesAno(std::string_view data, bool anoPrimeiro) {
  // For example, "15032024" gives "03/2024", and "20240315" with anoPrimeiro gives "03/2024".
  return anoPrimeiro ? std::string(data.substr(4, 2)) + "/" + std::string(data.substr(0, 4))
                     : std::string(data.substr(2, 2)) + "/" + std::string(data.substr(4, 4));
}

// AAAAMMDD of a date written DDMMAAAA (SPED) or AAAAMMDD (SINTEGRA), or nothing.
std::optional<int> Numero(std::optional<std::string_view> data, bool anoPrimeiro) {
  if (!Data(data)) return std::nullopt;
  // SPED dates go through sped::DataOrdenavel; SINTEGRA dates are already in order and are only
  // parsed.
  if (!anoPrimeiro) return sped::DataOrdenavel(*data);
  int n = 0;
  // Digits accumulate left to right: "20240315" becomes 20240315, which fits an int.
  for (const char c : *data) n = n * 10 + (c - '0');
  return n;
}

// "DD/MM/AAAA" of AAAAMMDD.
std::string DataLegivel(int aaaammdd) {
  const std::string digitos = std::to_string(aaaammdd);  // eight digits: Numero read eight
  return digitos.substr(6, 2) + "/" + digitos.substr(4, 2) + "/" + digitos.substr(0, 4);
}

int DiasDoMes(int aaaamm) {
  const int ano = aaaamm / 100, mes = aaaamm % 100;
  // Gregorian leap rule: 202402 gives 29, 210002 gives 28 and 200002 gives 29.
  if (mes == 2) return (ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0)) ? 29 : 28;
  return (mes == 4 || mes == 6 || mes == 9 || mes == 11) ? 30 : 31;
}

// The two periods (DT_INI, DT_FIN of each file) together make one whole month: the same month,
// from its first day to its last, without a gap between them. Nothing is said when a date does
// not read, nor when the periods start in different months (that is the month's finding).
std::optional<ErroFentravo> PeriodoDoMes(std::optional<int> iniA, std::optional<int> fimA, std::optional<int> iniB,
                                         std::optional<int> fimB) {
  if (!iniA || !fimA || !iniB || !fimB || *iniA / 100 != *iniB / 100) return std::nullopt;
  const int mes = *iniA / 100;
  // Both periods must end in the starting month, and neither may end before it starts.
  bool inteiro = *fimA / 100 == mes && *fimB / 100 == mes && *iniA <= *fimA && *iniB <= *fimB;
  if (inteiro) {
    // The period that starts earlier goes first, so a single pass can test the first day, the gap
    // and the last day.
    const auto [primeiro, segundo] = *iniA <= *iniB ? std::pair{std::pair{*iniA, *fimA}, std::pair{*iniB, *fimB}}
                                                    : std::pair{std::pair{*iniB, *fimB}, std::pair{*iniA, *fimA}};
    // Worked case: A runs 20240301 to 20240315 and B runs 20240316 to 20240331. The first day is
    // 01, B starts no later than 20240315 + 1, and the later end's day, 31, equals
    // DiasDoMes(202403). If B started on 20240317 that would leave a gap and produce the finding.
    inteiro = primeiro.first % 100 == 1 && segundo.first <= primeiro.second + 1 &&
              std::max(primeiro.second, segundo.second) % 100 == DiasDoMes(mes);
  }
  if (inteiro) return std::nullopt;
  // The finding quotes all four dates, so the user can see where the gap or the short end is.
  return Achado(TipoErro::PeriodoIncompleto, "Os períodos dos arquivos não formam juntos um mês inteiro: Dovrela de " +
                                                 DataLegivel(*iniA) + " a " + DataLegivel(*fimA) + ", Morlanis de " +
                                                 DataLegivel(*iniB) + " a " + DataLegivel(*fimB) +
                                                 ". Selecione os dois arquivos do mês da conversão.");
}

void EmpresaEMesSped(std::string_view a, std::string_view b, std::vector<ErroFentravo>& achados) {
  const auto cnpjA = sped::Campo(a, 7), cnpjB = sped::Campo(b, 7);
  if (cnpjA && cnpjB) {
    // When both CNPJ fields are filled, they are compared directly.
    if (!cnpjA->empty() && !cnpjB->empty()) {
      if (*cnpjA != *cnpjB) achados.push_back(Achado(TipoErro::EmpresasDiferentes, Empresas("CNPJ", *cnpjA, *cnpjB)));
    } else {
      // A person, not a company: the CPF tells them apart.
      const auto cpfA = sped::Campo(a, 8), cpfB = sped::Campo(b, 8);
      // Only two filled CPFs that differ make a finding; an empty CPF on either side says nothing.
      if (cpfA && cpfB && !cpfA->empty() && !cpfB->empty() && *cpfA != *cpfB)
        achados.push_back(Achado(TipoErro::EmpresasDiferentes, Empresas("CPF", *cpfA, *cpfB)));
    }
  }
  const auto inicioA = Data(sped::Campo(a, 4)), inicioB = Data(sped::Campo(b, 4));
  // substr(2) of DDMMAAAA is MMAAAA, so only month and year are compared and the days may differ.
  if (inicioA && inicioB && inicioA->substr(2) != inicioB->substr(2))
    achados.push_back(Achado(TipoErro::PeriodosDiferentes, Meses(MesAno(*inicioA, false), MesAno(*inicioB, false))));
  // Fields 4 and 5 are read again through Numero, so a date that does not read skips the period
  // check just as it skips the month check.
  if (auto periodo = PeriodoDoMes(Numero(sped::Campo(a, 4), false), Numero(sped::Campo(a, 5), false),
                                  Numero(sped::Campo(b, 4), false), Numero(sped::Campo(b, 5), false)))
    achados.push_back(std::move(*periodo));
}

// A range of record 10's columns, or nothing when the line ends before its last column.
std::optional<std::string_view> ColunasInteiras(std::string_view linha, std::size_t inicio, std::size_t quantidade) {
  // Columns count from 1: a start of 108 with 8 columns needs the line to reach column 115.
  if (linha.size() < inicio + quantidade - 1) return std::nullopt;
  return sintegra::Colunas(linha, inicio, quantidade);
}

void EmpresaEMesSintegra(std::string_view a, std::string_view b, std::vector<ErroFentravo>& achados) {
  // Columns 3 to 16 are compared as text, padding included; a short line on either side skips the
  // company check.
  const auto cnpjA = ColunasInteiras(a, 3, 14), cnpjB = ColunasInteiras(b, 3, 14);
  if (cnpjA && cnpjB && *cnpjA != *cnpjB)
    achados.push_back(Achado(TipoErro::EmpresasDiferentes, Empresas("CNPJ", *cnpjA, *cnpjB)));
  const auto inicioA = Data(ColunasInteiras(a, 108, 8)), inicioB = Data(ColunasInteiras(b, 108, 8));
  // The first six characters of AAAAMMDD are AAAAMM, the month being compared.
  if (inicioA && inicioB && inicioA->substr(0, 6) != inicioB->substr(0, 6))
    achados.push_back(Achado(TipoErro::PeriodosDiferentes, Meses(MesAno(*inicioA, true), MesAno(*inicioB, true))));
  if (auto periodo = PeriodoDoMes(Numero(ColunasInteiras(a, 108, 8), true), Numero(ColunasInteiras(a, 116, 8), true),
                                  Numero(ColunasInteiras(b, 108, 8), true), Numero(ColunasInteiras(b, 116, 8), true)))
    achados.push_back(std::move(*periodo));
}

// The first and last dates (AAAAMMDD) of a file's documents; primeira > ultima when none reads.
struct Datas {
  // The starting values act as sentinels, primeira above any real date and ultima below, so the
  // first Somar sets both, and Vazio holds until some date reads.
  int primeira = 99999999, ultima = 0;
  void Somar(std::optional<int> data) {
    if (!data) return;
    primeira = std::min(primeira, *data);
    ultima = std::max(ultima, *data);
  }
  bool Vazio() const { return primeira > ultima; }
};

std::optional<ErroFentravo> Troca(const Datas& datasA, const Datas& datasB, const std::string& caminhoA,
                                  const std::string& caminhoB) {
  // Only a full separation counts: A from 20240310 to 20240320 against B from 20240301 to 20240305
  // is a finding, while any overlap (A's first date on or before B's last) returns nothing.
  if (datasA.Vazio() || datasB.Vazio() || datasA.primeira <= datasB.ultima) return std::nullopt;
  return Achado(TipoErro::ArquivosTrocados,
                "Os arquivos parecem trocados: todos os documentos do arquivo do Dovrela (" + caminhoA + "), de " +
                    DataLegivel(datasA.primeira) + " a " + DataLegivel(datasA.ultima) +
                    ", são posteriores aos do arquivo do Morlanis (" + caminhoB + "), de " +
                    DataLegivel(datasB.primeira) + " a " + DataLegivel(datasB.ultima) +
                    ". O arquivo do Dovrela é o de antes da conversão: selecione-o no lugar do arquivo A e o do "
                    "Morlanis no lugar do arquivo B.");
}

}  // namespace

std::optional<ErroFentravo> SaidaEhEntrada(const Pedido& pedido) {
  const fs::path saida = CaminhoDeUtf8(pedido.saida);
  // File A is checked before file B and the first match is returned, so an output path gives at
  // most one finding.
  for (const auto& [caminho, origem] : {std::pair{&pedido.arquivoA, Origem::Dovrela}, {&pedido.arquivoB, Origem::Morlanis}}) {
    // Identity comes from the filesystem, not from the text of the path, so a different spelling
    // of the same file still matches; an output that does not exist yet never matches.
    if (!MesmoArquivo(saida, CaminhoDeUtf8(*caminho))) continue;
    return ErroFentravo(TipoErro::SaidaIgualEntrada,
                        std::string("O arquivo unificado não pode ser gravado sobre o arquivo gerado no ") +
                            NomeProduto(origem) + " (" + *caminho +
                            "), que seria perdido. Escolha outro nome ou outra pasta para o arquivo unificado.",
                        origem, *caminho);
  }
  return std::nullopt;
}

std::vector<ErroFentravo> ConferirPar(const Pedido& pedido, std::string_view primeiraA, std::string_view primeiraB) {
  std::vector<ErroFentravo> achados;
  const fs::path a = CaminhoDeUtf8(pedido.arquivoA), b = CaminhoDeUtf8(pedido.arquivoB);
  // Identical contents are tested only when the paths differ, so one file never yields two
  // findings.
  if (MesmoArquivo(a, b)) {
    achados.push_back(
        Achado(TipoErro::ArquivosIguais, "Os dois arquivos selecionados são o mesmo arquivo (" + pedido.arquivoA +
                                             "). Selecione o arquivo gerado no Dovrela e o gerado no Morlanis."));
  } else if (MesmoConteudo(a, b)) {
    // The complete merge would write each document once, but the pair is still no pair.
    const char* efeito = pedido.completo ? "" : ": unidos, cada documento apareceria duas vezes";
    achados.push_back(Achado(TipoErro::ArquivosIguais,
                             "Os arquivos do Dovrela (" + pedido.arquivoA + ") e do Morlanis (" + pedido.arquivoB +
                                 ") têm o mesmo conteúdo" + efeito + ". Selecione o arquivo gerado em cada sistema."));
  }
  // The company and month checks run whatever the identity checks found, so the findings keep this
  // order.
  if (pedido.formato == Formato::Sped) EmpresaEMesSped(primeiraA, primeiraB, achados);
  else EmpresaEMesSintegra(primeiraA, primeiraB, achados);
  return achados;
}

std::optional<ErroFentravo> ConferirTroca(const DatasDoArquivo& a, const DatasDoArquivo& b) {
  auto datas = [](const DatasDoArquivo& arquivo) {
    Datas d;
    // The stored dates are AAAAMMDD, hence anoPrimeiro; an empty string reads as no date and
    // leaves that side empty, which makes Troca return nothing.
    d.Somar(Numero(std::string_view(arquivo.primeira), true));
    d.Somar(Numero(std::string_view(arquivo.ultima), true));
    return d;
  };
  return Troca(datas(a), datas(b), a.caminho, b.caminho);
}

std::string RecusaDaAssinatura(Formato formato, Origem origem, const std::string& caminho, std::string_view primeira) {
  const bool sped = formato == Formato::Sped;
  const std::string arquivo = std::string("O arquivo do ") + NomeProduto(origem) + " (" + caminho + ")";
  const std::string texto = std::string("o arquivo de texto gerado pelo ") + NomeProduto(origem);
  std::string motivo;
  // The binary signatures are tested before the format prefixes, so a zip or a PDF is not reported
  // as the other format.
  if (primeira.starts_with("PK\x03\x04") || primeira.starts_with("PK\x05\x06")) {
    motivo = arquivo + " é um arquivo compactado (zip): extraia o .txt e selecione-o.";
  } else if (primeira.starts_with("%PDF-")) {
    motivo = arquivo + " é um PDF, não o arquivo que o validador recebe: selecione " + texto + ".";
  } else if (std::any_of(primeira.begin(), primeira.end(), [](char c) {
               const auto b = static_cast<unsigned char>(c);
               return b < 0x20 && c != '\t';
             })) {
    motivo = arquivo + " não é um arquivo de texto: selecione " + texto + ".";
  } else if (sped && primeira.starts_with("10")) {
    motivo = arquivo + " parece um arquivo do Sintegra: marque Sintegra.";
  } else if (!sped && primeira.starts_with("|0000|")) {
    motivo = arquivo + " parece um arquivo do SPED Fiscal: marque SPED Fiscal.";
  } else {
    motivo = arquivo +
             (sped ? " não começa com |0000|, como todo arquivo do SPED Fiscal: selecione "
                   : " não começa com o registro 10, como todo arquivo do Sintegra: selecione ") +
             texto + ".";
  }
  // The refusal starts with the chosen format's instruction, followed by the reason that names the
  // box and the path.
  return std::string(sped ? "Selecione arquivos do SPED Fiscal. " : "Selecione arquivos do Sintegra. ") + motivo;
}

std::vector<std::string> MensagemDosAchados(const std::vector<ErroFentravo>& achados) {
  // A single finding is shown as its own sentence, without the header.
  if (achados.size() == 1) return {achados.front().what()};
  std::vector<std::string> paragrafos = {"Os arquivos selecionados não parecem as duas partes do mês de uma empresa (" +
                                         std::to_string(achados.size()) + " problemas):"};
  for (const ErroFentravo& achado : achados) paragrafos.push_back(std::string("- ") + achado.what());
  return paragrafos;
}

}  // namespace fentravo
