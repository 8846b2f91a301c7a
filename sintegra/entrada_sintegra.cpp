#include "sintegra/entrada_sintegra.h"

#include "common/erro.h"
#include "sintegra/mesclagem_sintegra.h"

namespace fentravo::sintegra {

Entrada::Entrada(const ListaLinhas& lista, Contagem& contagem) : lista_(lista), tipos_(lista.size()) {
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const std::string_view linha = lista[i];
    tipos_[i] = static_cast<std::uint8_t>(ClassificarRegistro(linha));
    const std::string_view tipo = TipoParaRelatorio(linha);
    if (tipo.empty()) {
      ++semTipo_;
      continue;
    }
    contagem.Entrada(tipo, lista.origem());
    foraDaLargura_ += linha.size() != kColunasRegistro;
    // The documents' dates: record 50 from column 31, the ECF's day (60M) from column 4.
    const std::string_view data = (*this)(i) == TipoRegistro::R50 ? Colunas(linha, 31, 8) : (*this)(i) == TipoRegistro::R60M ? Colunas(linha, 4, 8)
                                                                                                : std::string_view();
    if (OitoDigitos(data)) RegistrarData(primeiraData_, ultimaData_, data);
  }
}

std::string_view PrefixoRegistro90(const Entrada& a) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a(i) == TipoRegistro::R90) return Colunas(a[i], 1, 30);
  throw ErroNoArquivo(TipoErro::ArquivoInvalido, Origem::Dovrela, a.lista().caminho(),
                      "o arquivo não tem o registro 90 (totalização), de onde o arquivo unificado tira o "
                      "CNPJ e a inscrição estadual. Gere o arquivo do Sintegra novamente no Dovrela, "
                      "completo, e tente de novo.");
}

Relatorio RelatorioSintegra(const Contagem& contagem, const Entrada& a, const Entrada& b,
                            const std::function<std::string(std::string_view)>& motivo) {
  Relatorio r;
  r.registros = contagem.Registros(AntesSintegra, {"90"}, motivo);
  r.linhas = contagem.Linhas();
  for (const std::string_view tipo : {"50", "60M", "61", "70"}) {
    if (const ContagemTipo* c = contagem.Procurar(tipo)) {
      r.documentosA += c->deA;
      r.documentosB += c->deB;
    }
  }
  r.semTipoA = a.semTipo();
  r.semTipoB = b.semTipo();
  r.achados.foraDaLarguraA = a.foraDaLargura();
  r.achados.foraDaLarguraB = b.foraDaLargura();
  r.achados.primeiraDataA = a.primeiraData();
  r.achados.ultimaDataA = a.ultimaData();
  r.achados.primeiraDataB = b.primeiraData();
  r.achados.ultimaDataB = b.ultimaData();
  return r;
}

}  // namespace fentravo::sintegra
