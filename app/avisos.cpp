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

// A date as the records write it, DDMMAAAA, for a person.
std::string DataDoRegistro(const std::string& ddmmaaaa) {
  if (ddmmaaaa.size() != 8) return Citar(ddmmaaaa);
  return ddmmaaaa.substr(0, 2) + "/" + ddmmaaaa.substr(2, 2) + "/" + ddmmaaaa.substr(4, 4);
}

// Record types are letters and digits ("C170", "60M"); anything else is a line the file should not have.
bool PareceTipo(const std::string& tipo) {
  if (tipo.empty() || tipo.size() > 4) return false;
  for (const char c : tipo)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

std::string Linhas(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " linha" : " linhas"); }

// "3 (Dovrela, linha 12, C177: ...; ...; e mais 1)": how many, and the first few where they are.
std::string Ocorrencias(const Achados::Ocorrencias& o) {
  std::string texto = std::to_string(o.quantidade) + " (";
  for (std::size_t i = 0; i < o.exemplos.size(); ++i) {
    const Achados::Exemplo& e = o.exemplos[i];
    texto += (i == 0 ? "" : "; ") + std::string(NomeProduto(e.arquivo)) + ", linha " + std::to_string(e.linha) + ", " +
             e.registro + ": " + e.detalhe;
  }
  if (o.quantidade > o.exemplos.size()) texto += "; e mais " + std::to_string(o.quantidade - o.exemplos.size());
  return texto + ")";
}

}  // namespace

std::vector<std::string> Avisos(Formato formato, const Relatorio& r) {
  std::vector<std::string> avisos;
  const Achados& achados = r.achados;

  std::vector<std::string> naoLevados, cortados;
  std::uint64_t estranhosA = 0, estranhosB = 0;  // lines whose "type" is no record type at all
  for (const LinhaRelatorio& l : r.registros) {
    if (l.naoUnidos > 0 && l.deA + l.deB + l.gerados == 0) {
      if (PareceTipo(l.tipo)) {
        naoLevados.push_back(l.tipo + " (" + std::to_string(l.a) + " no Dovrela, " + std::to_string(l.b) +
                             " no Morlanis)");
      } else {
        estranhosA += l.a;
        estranhosB += l.b;
      }
    }
    if (l.cortados > 0) cortados.push_back(l.tipo + " (" + Linhas(l.cortados) + ")");
  }
  if (!naoLevados.empty())
    avisos.push_back("Registros que não foram levados ao arquivo unificado: " + Lista(naoLevados) +
                     ". Confira se fazem falta a ele.");
  if (estranhosA + estranhosB > 0)
    avisos.push_back("Linhas com um tipo de registro que não existe, não levadas ao arquivo unificado: " +
                     std::to_string(estranhosA) + " no Dovrela, " + std::to_string(estranhosB) +
                     " no Morlanis (o que vem depois do fim de um arquivo, como uma assinatura, é assim).");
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
    if (achados.codigosMantidos)
      avisos.push_back("Códigos de item do Dovrela que ficariam iguais com oito caracteres, mantidos com o código "
                       "original: " + Lista(pares) + ". Confira esses itens antes de validar o arquivo unificado.");
    else
      avisos.push_back("Códigos de item do Dovrela que ficam iguais com oito caracteres: " + Lista(pares) +
                       ". O arquivo unificado tem um só item para cada par.");
  }

  if (!achados.conflitos.empty()) {
    std::vector<std::string> tipos;
    for (const Achados::Conflito& c : achados.conflitos) {
      std::vector<std::string> chaves;
      for (const std::string& chave : c.chaves) chaves.push_back("\"" + chave + "\"");
      if (c.quantidade > c.chaves.size()) chaves.push_back("e mais " + std::to_string(c.quantidade - c.chaves.size()));
      tipos.push_back(c.tipo + " (" + std::to_string(c.quantidade) + ": " + Lista(chaves) + ")");
    }
    avisos.push_back("Registros do Morlanis com a chave de um do Dovrela e conteúdo diferente, mantido o do Dovrela: " +
                     Lista(tipos) + ". Confira se são o mesmo registro.");
  }
  for (const Achados::GrupoUnido& g : achados.gruposUnidos) {
    const std::string periodo = "de " + DataDoRegistro(g.dtIni) + (g.dtIni == g.dtFin ? "" : " a " + DataDoRegistro(g.dtFin));
    avisos.push_back("Revise: " + g.tipo + (g.uf.empty() ? "" : " (" + Citar(g.uf) + ")") + " " + periodo + ", " +
                     (g.somado ? "somado" : "reunido") + " dos dois arquivos.");
  }
  if (achados.camposForaDoLeiaute.quantidade > 0)
    avisos.push_back("Linhas com um número de campos diferente do leiaute declarado: " +
                     Ocorrencias(achados.camposForaDoLeiaute) + ". Corrija-as antes de validar o arquivo unificado.");
  if (achados.foraDaVersao.quantidade > 0)
    avisos.push_back("Registros que o leiaute declarado não tem: " + Ocorrencias(achados.foraDaVersao) +
                     ". O validador os recusa: retire-os do arquivo unificado ou gere de novo o arquivo de origem.");
  if (achados.semPai.quantidade > 0)
    avisos.push_back("Registros sem o registro pai antes deles, não levados ao arquivo unificado: " +
                     Ocorrencias(achados.semPai) + ". Confira o arquivo de origem.");
  if (achados.semCadastro.quantidade > 0)
    avisos.push_back("Códigos usados sem cadastro no bloco 0 de nenhum dos arquivos: " +
                     Ocorrencias(achados.semCadastro) + ". Cadastre-os antes de validar o arquivo unificado.");
  if (achados.chavesRepetidas.quantidade > 0)
    avisos.push_back("Registros com a mesma chave de outro do mesmo arquivo: " + Ocorrencias(achados.chavesRepetidas) +
                     ". Confira o arquivo de origem.");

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

std::vector<std::string> MensagemDeSucesso(const Relatorio& relatorio) {
  std::vector<std::string> paragrafos = {kMensagemSucesso};
  if (relatorio.achados.totalDoEstoque) paragrafos.push_back(kAvisoH005);
  return paragrafos;
}

}  // namespace fentravo
