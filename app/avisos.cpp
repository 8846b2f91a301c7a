#include "app/avisos.h"

#include "common/erro.h"
#include "common/mensagens.h"

namespace fentravo {

namespace {

std::string Lista(const std::vector<std::string>& itens) {
  std::string texto;
  for (std::size_t i = 0; i < itens.size(); ++i) texto += (i == 0 ? "" : ", ") + itens[i];
  return texto;
}

std::string Data(const std::string& aaaammdd) {
  return aaaammdd.substr(6, 2) + "/" + aaaammdd.substr(4, 2) + "/" + aaaammdd.substr(0, 4);
}

std::string Linhas(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " linha" : " linhas"); }

}  // namespace

std::vector<std::string> Avisos(Formato formato, const Relatorio& r) {
  std::vector<std::string> avisos;
  const Achados& achados = r.achados;

  std::vector<std::string> naoLevados, cortados;
  for (const LinhaRelatorio& l : r.registros) {
    if (l.naoUnidos > 0 && l.deA + l.deB + l.gerados == 0)
      naoLevados.push_back(l.tipo + " (" + std::to_string(l.a) + " no Dovrela, " + std::to_string(l.b) +
                           " no Morlanis)");
    if (l.cortados > 0) cortados.push_back(l.tipo + " (" + Linhas(l.cortados) + ")");
  }
  if (!naoLevados.empty())
    avisos.push_back("Registros que não foram levados ao arquivo unificado: " + Lista(naoLevados) +
                     ". Confira se fazem falta a ele.");
  if (r.semTipoA + r.semTipoB > 0)
    avisos.push_back("Linhas sem tipo de registro, ignoradas: " + std::to_string(r.semTipoA) + " no Dovrela, " +
                     std::to_string(r.semTipoB) + " no Morlanis.");

  if (!cortados.empty())
    avisos.push_back(std::string("Linhas do Dovrela gravadas sem ") +
                     (formato == Formato::Sintegra ? "o que passa da coluna 126" : "os campos além do leiaute declarado") +
                     ": " + Lista(cortados) + ".");

  if (!achados.codigosIguais.empty()) {
    std::vector<std::string> pares;
    constexpr std::size_t kExemplos = 5;
    for (std::size_t i = 0; i < achados.codigosIguais.size() && i < kExemplos; ++i) {
      const auto& par = achados.codigosIguais[i];
      pares.push_back("\"" + Citar(par.primeiro) + "\" e \"" + Citar(par.segundo) + "\" (" +
                      Citar(par.preenchido) + ")");
    }
    if (achados.codigosIguais.size() > kExemplos)
      pares.push_back("e mais " + std::to_string(achados.codigosIguais.size() - kExemplos));
    avisos.push_back("Códigos de item do Dovrela que ficam iguais com oito caracteres: " + Lista(pares) +
                     ". O arquivo unificado tem um só item para cada par.");
  }

  if (!achados.versaoA.empty() && !achados.versaoB.empty() && achados.versaoA != achados.versaoB)
    avisos.push_back("Os arquivos declaram leiautes diferentes: Dovrela " + Citar(achados.versaoA) +
                     ", Morlanis " + Citar(achados.versaoB) + ".");

  if (!achados.primeiraDataA.empty() && !achados.primeiraDataB.empty() &&
      achados.primeiraDataA > achados.primeiraDataB && achados.ultimaDataA > achados.ultimaDataB)
    avisos.push_back("Os documentos do Dovrela são de datas posteriores aos do Morlanis (Dovrela de " +
                     Data(achados.primeiraDataA) + " a " + Data(achados.ultimaDataA) + ", Morlanis de " +
                     Data(achados.primeiraDataB) + " a " + Data(achados.ultimaDataB) +
                     "): confira se os arquivos não foram trocados.");

  if (achados.foraDaLarguraA + achados.foraDaLarguraB > 0)
    avisos.push_back("Linhas que não têm 126 colunas: " + std::to_string(achados.foraDaLarguraA) + " no Dovrela, " +
                     std::to_string(achados.foraDaLarguraB) + " no Morlanis. O validador pode recusá-las.");

  if (achados.copiasNoGrupoEcf > 0)
    avisos.push_back("O grupo do ECF (C400) tem " + Linhas(achados.copiasNoGrupoEcf) +
                     " do Morlanis escritas mais de uma vez, porque uma impressora aparece repetida: confira os "
                     "registros C400 dos dois arquivos.");

  if (achados.totalDoEstoque) avisos.push_back(kAvisoH005);
  return avisos;
}

std::string MensagemDeSucesso(const Relatorio& relatorio) {
  std::string mensagem = kMensagemSucesso;
  if (relatorio.achados.totalDoEstoque) {
    mensagem += "\r\r";
    mensagem += kAvisoH005;
  }
  return mensagem;
}

}  // namespace fentravo
