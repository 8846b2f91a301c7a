#include "sped/codigos_item.h"

#include "common/texto.h"
#include "sped/linha_sped.h"

namespace fentravo::sped {

CodigosDeItem::CodigosDeItem(const ArvoreSped& a, std::vector<Achados::CodigosIguais>& iguais) {
  const std::uint16_t item = LeiauteDaVersao::Linha(TipoDoCadastro(Cadastro::Item));
  const std::size_t campo = a.leiaute()[item].campoDefinido;
  std::vector<std::string_view> originais;  // by the number the padded code carries in the map
  MapaChaves primeiros;                     // padded code -> the first of file A's codes that pads to it
  for (const std::uint32_t i : a.Topo('0')) {
    if (a.Registro(i) != item) continue;
    const std::string_view codigo = Campo(a[i], campo).value_or("");
    if (codigo.empty()) continue;
    const std::string preenchido = PreencherOitoZeros(codigo);
    if (const std::uint32_t* primeiro = primeiros.Procurar(preenchido)) {
      const std::string_view outro = originais[*primeiro];
      if (outro == codigo) continue;
      iguais.push_back({std::string(outro), std::string(codigo), preenchido});
      if (!ambiguos_.Contem(preenchido)) ambiguos_.Inserir(textos_.Guardar(preenchido));
      continue;
    }
    primeiros.Inserir(textos_.Guardar(preenchido), static_cast<std::uint32_t>(originais.size()));
    originais.push_back(codigo);
  }
}

std::string_view CodigosDeItem::Escrito(std::string_view codigo, std::string& buffer) const {
  if (codigo.empty()) return codigo;
  buffer = PreencherOitoZeros(codigo);
  if (buffer == codigo || ambiguos_.Contem(buffer)) return codigo;
  return buffer;
}

}  // namespace fentravo::sped
