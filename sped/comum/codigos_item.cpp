#include "sped/comum/codigos_item.h"

#include "common/texto.h"
#include "sped/comum/linha_sped.h"

namespace fentravo::sped {

void ProcurarCodigosIguais(const std::vector<std::string_view>& codigos, std::vector<Achados::CodigosIguais>& iguais) {
  ArenaTexto preenchidos;
  MapaChaves primeiros;  // padded code -> the first of the codes that pads to it
  for (std::uint32_t i = 0; i < codigos.size(); ++i) {
    const std::string preenchido = PreencherOitoZeros(codigos[i]);
    if (const std::uint32_t* primeiro = primeiros.Procurar(preenchido)) {
      if (codigos[*primeiro] != codigos[i])
        iguais.push_back({std::string(codigos[*primeiro]), std::string(codigos[i]), preenchido});
      continue;
    }
    primeiros.Inserir(preenchidos.Guardar(preenchido), i);
  }
}

CodigosDeItem::CodigosDeItem(const ArvoreSped& a, std::vector<Achados::CodigosIguais>& iguais) {
  const std::uint16_t item = LeiauteDaVersao::Linha(TipoDoCadastro(Cadastro::Item));
  const std::size_t campo = a.leiaute()[item].campoDefinido;
  ArenaTexto copias;  // a line's view lasts until the next line is read
  std::vector<std::string_view> codigos;
  for (const std::uint32_t i : a.Topo('0')) {
    if (a.Registro(i) != item) continue;
    const std::string_view codigo = Campo(a[i], campo).value_or("");
    if (!codigo.empty()) codigos.push_back(copias.Guardar(codigo));
  }
  const std::size_t antes = iguais.size();
  ProcurarCodigosIguais(codigos, iguais);
  for (std::size_t k = antes; k < iguais.size(); ++k)
    if (!ambiguos_.Contem(iguais[k].preenchido)) ambiguos_.Inserir(textos_.Guardar(iguais[k].preenchido));
}

std::string_view CodigosDeItem::Escrito(std::string_view codigo, std::string& buffer) const {
  if (codigo.empty()) return codigo;
  buffer = PreencherOitoZeros(codigo);
  if (buffer == codigo || ambiguos_.Contem(buffer)) return codigo;
  return buffer;
}

}  // namespace fentravo::sped
