#pragma once
// The complete merge done the obvious way, for the record types the seeded cases use: each file
// made an explicit tree (a record's parent is the nearest placed line before it of a lower level,
// which must be one level up and of the parent's type), every lookup a scan over what was written,
// every group a copy. Slow and plain; the merge must agree with it line for line.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/texto.h"
#include "sped/leiaute/leiaute.h"
#include "sped/comum/linha_sped.h"

namespace fentravo::sped::plano_completo {

using V = std::vector<std::string>;

struct Tipo {
  std::string nome;
  int nivel;
  std::string pai;
  std::vector<std::size_t> itens;  // fields holding an item code
};

// The record types of the cases, in the guide's order.
inline const std::vector<Tipo>& Tipos() {
  static const std::vector<Tipo> tipos = {
      {"0000", 0, "", {}},      {"0001", 1, "", {}},     {"0005", 2, "0001", {}},  {"0150", 2, "0001", {}},
      {"0175", 3, "0150", {}},  {"0190", 2, "0001", {}}, {"0200", 2, "0001", {2}}, {"0220", 3, "0200", {}},
      {"0990", 1, "", {}},      {"C001", 1, "", {}},     {"C100", 2, "C001", {}},  {"C170", 3, "C100", {3}},
      {"C190", 3, "C100", {}},  {"C400", 2, "C001", {}}, {"C405", 3, "C400", {}},  {"C420", 4, "C405", {}},
      {"C425", 5, "C420", {2}}, {"C490", 4, "C405", {}}, {"C990", 1, "", {}},      {"E001", 1, "", {}},
      {"E100", 2, "E001", {}},  {"E110", 3, "E100", {}}, {"E111", 4, "E110", {}},  {"E990", 1, "", {}},
      {"H001", 1, "", {}},      {"H005", 2, "H001", {}}, {"H010", 3, "H005", {2}}, {"H990", 1, "", {}},
      {"1001", 1, "", {}},      {"1010", 2, "1001", {}}, {"1990", 1, "", {}},      {"9001", 1, "", {}},
      {"9900", 2, "9001", {}},  {"9990", 1, "", {}},     {"9999", 0, "", {}}};
  return tipos;
}

inline int Ordem(const std::string& tipo) {
  for (std::size_t i = 0; i < Tipos().size(); ++i)
    if (Tipos()[i].nome == tipo) return static_cast<int>(i);
  return -1;
}

inline std::string TipoDe(const std::string& linha) { return std::string(TipoDoRegistro(linha)); }
inline std::string F(const std::string& linha, std::size_t k) { return std::string(Campo(linha, k).value_or("")); }

inline std::string TrocarCampo(const std::string& linha, std::size_t k, const std::string& valor) {
  Campos campos = DividirCampos(linha);
  std::string r;
  for (std::size_t i = 0; i < campos.size(); ++i) r += (i ? "|" : "") + (i == k ? valor : std::string(campos[i]));
  return r + "|";
}

struct No {
  std::string linha;  // as the unified file writes it
  bool deB = false;
  std::vector<No> filhos;
  std::string participante;  // C100: the CNPJ or CPF of its COD_PART's 0150 in its file
  std::string tipo() const { return TipoDe(linha); }
};

// A series or number of digits without its leading zeros.
inline std::string ComoNumero(const std::string& texto) {
  if (texto.empty() || texto.find_first_not_of("0123456789") != std::string::npos) return texto;
  const auto primeiro = texto.find_first_not_of('0');
  return primeiro == std::string::npos ? "0" : texto.substr(primeiro);
}

// Each block's records of level 2 with their children, in file order; file A's item codes as the
// unified file writes them.
inline std::map<char, std::vector<No>> Arvore(const V& linhas, bool deB) {
  // File A's codes that padding makes one with another keep their own.
  std::map<std::string, std::set<std::string>> deCadaCodigo;
  for (const std::string& l : linhas)
    if (TipoDe(l) == "0200") deCadaCodigo[PreencherOitoZeros(F(l, 2))].insert(F(l, 2));
  const auto Escrito = [&](const std::string& codigo) {
    if (deB || codigo.empty()) return codigo;
    const std::string p = PreencherOitoZeros(codigo);
    return deCadaCodigo[p].size() > 1 ? codigo : p;
  };

  struct Lida {
    std::string linha;
    int nivel;
    bool posta;
    int pai;  // index of the parent line, -1 for level 2
  };
  std::vector<Lida> lidas;
  for (const std::string& l : linhas) {
    const int o = Ordem(TipoDe(l));
    if (o < 0) continue;
    const Tipo& t = Tipos()[static_cast<std::size_t>(o)];
    std::string escrita = l;
    for (const std::size_t k : t.itens) escrita = TrocarCampo(escrita, k, Escrito(F(l, k)));
    Lida lida{escrita, t.nivel, false, -1};
    if (t.nivel >= 2 && t.nome[0] != '9') {
      if (t.nivel == 2) {
        lida.posta = true;
      } else {
        for (int j = static_cast<int>(lidas.size()) - 1; j >= 0; --j) {
          if (lidas[static_cast<std::size_t>(j)].nivel >= 2 && !lidas[static_cast<std::size_t>(j)].posta) continue;
          if (lidas[static_cast<std::size_t>(j)].nivel >= t.nivel) continue;
          if (lidas[static_cast<std::size_t>(j)].nivel == t.nivel - 1 &&
              TipoDe(lidas[static_cast<std::size_t>(j)].linha) == t.pai) {
            lida.posta = true;
            lida.pai = j;
          }
          break;
        }
      }
    }
    lidas.push_back(lida);
    if (TipoDe(l) == "9999") break;
  }
  // Built from the leaves up, so that each child is complete when its parent takes it.
  std::map<std::string, std::string> documentoDoParticipante;
  for (const std::string& l : linhas)
    if (TipoDe(l) == "0150" && !documentoDoParticipante.count(F(l, 2)))
      documentoDoParticipante[F(l, 2)] = F(l, 5).empty() ? F(l, 6) : F(l, 5);
  std::vector<No> nos(lidas.size());
  for (std::size_t i = 0; i < lidas.size(); ++i) {
    nos[i] = {lidas[i].linha, deB, {}, {}};
    const std::string codigo = F(lidas[i].linha, 4);
    if (TipoDe(lidas[i].linha) == "C100" && !codigo.empty())
      nos[i].participante = documentoDoParticipante.count(codigo) ? documentoDoParticipante[codigo] : "#" + codigo;
  }
  std::map<char, std::vector<No>> blocos;
  for (int i = static_cast<int>(lidas.size()) - 1; i >= 0; --i) {
    const Lida& l = lidas[static_cast<std::size_t>(i)];
    if (!l.posta) continue;
    No& no = nos[static_cast<std::size_t>(i)];
    std::reverse(no.filhos.begin(), no.filhos.end());
    std::stable_sort(no.filhos.begin(), no.filhos.end(),
                     [](const No& a, const No& b) { return Ordem(a.tipo()) < Ordem(b.tipo()); });
    if (l.pai >= 0) {
      nos[static_cast<std::size_t>(l.pai)].filhos.push_back(no);
    } else {
      blocos[l.linha[1]].push_back(no);
    }
  }
  for (auto& [bloco, lista] : blocos) {
    std::reverse(lista.begin(), lista.end());
    std::stable_sort(lista.begin(), lista.end(),
                     [](const No& a, const No& b) { return Ordem(a.tipo()) < Ordem(b.tipo()); });
  }
  return blocos;
}

inline void Escrever(const No& no, V& saida) {
  saida.push_back(no.linha);
  for (const No& filho : no.filhos) Escrever(filho, saida);
}

inline int Data(const std::string& ddmmaaaa) {
  return std::stoi(ddmmaaaa.substr(4, 4)) * 10000 + std::stoi(ddmmaaaa.substr(2, 2)) * 100 +
         std::stoi(ddmmaaaa.substr(0, 2));
}

inline std::string Chave(const No& no) {
  const std::string t = no.tipo();
  const auto Campos = [&](std::initializer_list<std::size_t> ks) {
    std::string c;
    for (const std::size_t k : ks) c += F(no.linha, k) + "|";
    return c;
  };
  if (t == "0005") return "";  // once per file
  if (t == "0150" || t == "0190" || t == "0200") return Campos({2});
  // Own-issued (IND_EMIT 0): no participant in the key.
  if (t == "C100")
    return F(no.linha, 2) + "|" + F(no.linha, 3) + "|" + (F(no.linha, 3) == "0" ? "" : no.participante) + "|" +
           F(no.linha, 5) + "|" + ComoNumero(F(no.linha, 7)) + "|" + ComoNumero(F(no.linha, 8)) + "|";
  if (t == "C400") return Campos({2, 3, 4});
  if (t == "C405") return Campos({2, 4});
  if (t == "H010") return Campos({2, 7, 8});
  if (t == "C170") return Campos({2});
  if (t == "C190") return Campos({2, 3, 4});
  if (t == "C420") return Campos({2, 4});
  if (t == "C425") return Campos({2});
  if (t == "C490") return Campos({2, 3, 4});
  return no.linha.substr(6);  // records without a key: their whole line
}

// One record per key, file A's first.
inline std::vector<No> UmPorChave(const std::vector<No>& nos) {
  std::vector<No> mantidos;
  for (const No& no : nos) {
    bool visto = false;
    for (const No& m : mantidos) visto = visto || Chave(m) == Chave(no);
    if (!visto) mantidos.push_back(no);
  }
  return mantidos;
}

inline std::optional<std::int64_t> TextoParaMoedaPlano(const std::string& texto) {
  // Amounts of the cases are "n,dd".
  const auto virgula = texto.find(',');
  return std::stoll(texto.substr(0, virgula)) * 10000 + std::stoll(texto.substr(virgula + 1)) * 100;
}

inline void EscreverFilhos(const std::vector<const No*>& pais, V& saida, bool combinados);

// The inputs, and the E100 group being written: its records and its period.
inline const V* gEntradas[2] = {nullptr, nullptr};
inline std::vector<const No*> gE100s;
inline int gInicio = 0, gFim = 0;

// E110's debits and credits from lines in order, for the documents dated in [inicio, fim]: a C100
// by DT_E_S (else DT_DOC), a C405 by DT_DOC; C190's VL_ICMS by CFOP, C490's as a debit.
inline std::pair<std::int64_t, std::int64_t> TotaisPlano(const V& linhas, int inicio, int fim) {
  int dia = 0;
  std::int64_t debitos = 0, creditos = 0;
  for (const std::string& l : linhas) {
    const std::string t = TipoDe(l);
    if (t == "C100") dia = Data(F(l, 11).empty() ? F(l, 10) : F(l, 11));
    if (t == "C405") dia = Data(F(l, 2));
    if ((t == "C190" || t == "C490") && dia >= inicio && dia <= fim) {
      const std::int64_t icms = *TextoParaMoedaPlano(F(l, 7));
      if (F(l, 3)[0] >= '5') debitos += icms;
      else if (t == "C190") creditos += icms;
    }
  }
  return {debitos, creditos};
}

// The E110 of the group being written: its debits and credits less those of its files' documents
// plus those of the documents written, the rest recomputed.
inline std::string AjustarE110Plano(const std::string& linha, const V& saida) {
  std::int64_t debitos = *TextoParaMoedaPlano(F(linha, 2)), creditos = *TextoParaMoedaPlano(F(linha, 6));
  for (const No* e100 : gE100s) {
    const auto [d, c] = TotaisPlano(*gEntradas[e100->deB], Data(F(e100->linha, 2)), Data(F(e100->linha, 3)));
    debitos -= d;
    creditos -= c;
  }
  const auto [d, c] = TotaisPlano(saida, gInicio, gFim);
  if (d == 0 && c == 0 && debitos == *TextoParaMoedaPlano(F(linha, 2)) && creditos == *TextoParaMoedaPlano(F(linha, 6)))
    return linha;
  const auto Texto = [](std::int64_t v) {
    const std::int64_t centavos = v / 100;
    const std::string resto = std::to_string(100 + centavos % 100).substr(1);
    return std::to_string(centavos / 100) + "," + resto;
  };
  std::string nova = linha;
  if (debitos + d != *TextoParaMoedaPlano(F(linha, 2))) nova = TrocarCampo(nova, 2, Texto(debitos + d));
  if (creditos + c != *TextoParaMoedaPlano(F(linha, 6))) nova = TrocarCampo(nova, 6, Texto(creditos + c));
  return nova == linha ? linha : *RecalcularLinhaApuracao(nova, 17);
}

// Records of one period from both files as one.
inline void EscreverCombinado(const std::vector<const No*>& nos, V& saida, const std::string& dtIni,
                              const std::string& dtFin) {
  const std::string t = nos.front()->tipo();
  std::string linha = nos.front()->linha;
  if (t == "E100") linha = TrocarCampo(TrocarCampo(linha, 2, dtIni), 3, dtFin);
  std::vector<std::string_view> linhas;
  for (const No* no : nos) linhas.push_back(no->linha);
  if (t == "E110") linha = AjustarE110Plano(*CombinarLinhasApuracao(linhas, 17), saida);
  if (t == "H005") {
    std::vector<No> itens;
    for (const No* no : nos) itens.insert(itens.end(), no->filhos.begin(), no->filhos.end());
    std::int64_t soma = 0;
    for (const No& item : UmPorChave(itens)) soma += *TextoParaMoedaPlano(F(item.linha, 6));
    const ValorDosFilhos valor[] = {{"VL_INV", soma}};
    linha = *CombinarLinhasApuracao(linhas, 17, valor);
  }
  saida.push_back(linha);
  EscreverFilhos(nos, saida, true);
}

// The children of records made one, each type in the layout's order, file A's first.
inline void EscreverFilhos(const std::vector<const No*>& pais, V& saida, bool combinados) {
  std::vector<No> todos;
  for (const No* pai : pais) todos.insert(todos.end(), pai->filhos.begin(), pai->filhos.end());
  std::stable_sort(todos.begin(), todos.end(), [](const No& a, const No& b) { return Ordem(a.tipo()) < Ordem(b.tipo()); });
  for (std::size_t i = 0; i < todos.size();) {
    std::size_t j = i;
    std::vector<No> mesmos;
    while (j < todos.size() && todos[j].tipo() == todos[i].tipo()) mesmos.push_back(todos[j++]);
    const std::string t = mesmos.front().tipo();
    if (combinados && t == "E110" && mesmos.size() > 1) {
      std::vector<const No*> ps;
      for (const No& m : mesmos) ps.push_back(&m);
      EscreverCombinado(ps, saida, "", "");
    } else if (combinados && t != "E111") {
      for (const No& m : UmPorChave(mesmos)) Escrever(m, saida);
    } else if (t == "C405") {
      for (const No& m : mesmos) {
        bool deixado = false;
        if (m.deB)
          for (const No& a : mesmos) deixado = deixado || (!a.deB && Chave(a) == Chave(m));
        if (!deixado) Escrever(m, saida);
      }
    } else {
      for (const No& m : mesmos) Escrever(m, saida);
    }
    i = j;
  }
}

// Level-2 records of one type from both files, file A's first.
inline void EscreverTipo(const std::vector<No>& nos, V& saida) {
  const std::string t = nos.front().tipo();
  if (t == "0005" || t == "0150" || t == "0190" || t == "0200") {
    for (const No& m : UmPorChave(nos)) Escrever(m, saida);
  } else if (t == "C100") {
    // File B's document that is one of file A's: the same access key, else the same key where
    // either has no access key. The cancelled version (COD_SIT 02 to 05) over a regular one.
    const auto Cancelado = [](const No& no) {
      const std::string sit = F(no.linha, 6);
      return sit == "02" || sit == "03" || sit == "04" || sit == "05";
    };
    std::vector<const No*> lugar;  // file A's documents, or file B's version in their place
    std::vector<const No*> deB;
    for (const No& a : nos)
      if (!a.deB) lugar.push_back(&a);
    const std::size_t nA = lugar.size();
    for (const No& b : nos) {
      if (!b.deB) continue;
      const std::string cb = F(b.linha, 9);
      std::size_t igual = nA;
      for (std::size_t p = 0; p < nA && igual == nA; ++p)
        if (!cb.empty() && F(nos[p].linha, 9) == cb) igual = p;
      for (std::size_t p = 0; p < nA && igual == nA; ++p)
        if (Chave(nos[p]) == Chave(b) && (F(nos[p].linha, 9).empty() || cb.empty())) igual = p;
      if (igual == nA) {
        deB.push_back(&b);
      } else if (lugar[igual] == &nos[igual] && Cancelado(b) && !Cancelado(nos[igual])) {
        lugar[igual] = &b;
      }
    }
    for (const No* n : lugar) Escrever(*n, saida);
    for (const No* n : deB) Escrever(*n, saida);
  } else if (t == "C400") {
    std::vector<std::vector<const No*>> grupos;
    for (const No& no : nos) {
      bool junto = false;
      for (auto& g : grupos)
        if (!junto && Chave(*g.front()) == Chave(no)) {
          g.push_back(&no);
          junto = true;
        }
      if (!junto) grupos.push_back({&no});
    }
    for (const auto& g : grupos) {
      saida.push_back(g.front()->linha);
      EscreverFilhos(g, saida, false);
    }
  } else if (t == "E100" || t == "H005") {
    struct Grupo {
      std::vector<const No*> nos;
      int inicio, fim;
      std::string dtIni, dtFin;
    };
    std::vector<Grupo> grupos;
    for (const No& no : nos) {
      const std::string ini = F(no.linha, 2), fin = t == "E100" ? F(no.linha, 3) : ini;
      Grupo* junto = nullptr;
      for (auto& g : grupos)
        if (!junto && no.deB && !g.nos.front()->deB && Data(ini) <= g.fim && g.inicio <= Data(fin) &&
            (t == "E100" || F(g.nos.front()->linha, 4) == F(no.linha, 4)))
          junto = &g;
      if (!junto) {
        grupos.push_back({{&no}, Data(ini), Data(fin), ini, fin});
        continue;
      }
      junto->nos.push_back(&no);
      if (Data(ini) < junto->inicio) junto->inicio = Data(ini), junto->dtIni = ini;
      if (Data(fin) > junto->fim) junto->fim = Data(fin), junto->dtFin = fin;
    }
    std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) { return a.inicio < b.inicio; });
    for (const Grupo& g : grupos) {
      if (t == "E100") {
        gE100s = g.nos;
        gInicio = g.inicio;
        gFim = g.fim;
      }
      if (g.nos.size() == 1 && t == "E100") {
        saida.push_back(g.nos.front()->linha);
        for (const No& filho : g.nos.front()->filhos) {
          if (filho.tipo() != "E110") {
            Escrever(filho, saida);
            continue;
          }
          saida.push_back(AjustarE110Plano(filho.linha, saida));
          for (const No& neto : filho.filhos) Escrever(neto, saida);
        }
      } else if (g.nos.size() == 1) {
        Escrever(*g.nos.front(), saida);
      } else {
        EscreverCombinado(g.nos, saida, g.dtIni, g.dtFin);
      }
    }
  } else if (t == "1010") {
    std::string linha = nos.front().linha;
    for (std::size_t k = 2; k <= 14 && nos.size() > 1; ++k) {
      bool sim = false;
      for (const No& no : nos) sim = sim || F(no.linha, k) == "S";
      if (sim) linha = TrocarCampo(linha, k, "S");
    }
    saida.push_back(linha);
  } else {
    for (const No& no : nos) Escrever(no, saida);
  }
}

inline V Unir(const V& a, const V& b) {
  gEntradas[0] = &a;
  gEntradas[1] = &b;
  const auto arvoreA = Arvore(a, false);
  const auto arvoreB = Arvore(b, true);
  V saida;
  for (const char bloco : std::string_view("0BCDEGHK1")) {
    std::vector<No> nos;
    if (arvoreA.count(bloco)) nos = arvoreA.at(bloco);
    if (arvoreB.count(bloco)) nos.insert(nos.end(), arvoreB.at(bloco).begin(), arvoreB.at(bloco).end());
    std::stable_sort(nos.begin(), nos.end(), [](const No& x, const No& y) { return Ordem(x.tipo()) < Ordem(y.tipo()); });
    const std::size_t inicio = saida.size();
    if (bloco == '0') saida.push_back(a.front());
    saida.push_back(std::string("|") + bloco + "001|" + (nos.empty() ? "1" : "0") + "|");
    for (std::size_t i = 0; i < nos.size();) {
      std::size_t j = i;
      std::vector<No> mesmos;
      while (j < nos.size() && nos[j].tipo() == nos[i].tipo()) mesmos.push_back(nos[j++]);
      EscreverTipo(mesmos, saida);
      i = j;
    }
    saida.push_back(std::string("|") + bloco + "990|" + std::to_string(saida.size() - inicio + 1) + "|");
  }
  // Block 9: one 9900 line per type, in the order of the blocks, 9900's own last.
  std::map<std::string, std::size_t> porTipo;
  for (const std::string& l : saida) ++porTipo[TipoDe(l)];
  porTipo["9001"] = porTipo["9990"] = porTipo["9999"] = 1;
  porTipo["9900"] = porTipo.size() + 1;
  std::vector<std::string> tipos;
  for (const auto& [t, n] : porTipo) tipos.push_back(t);
  const std::string blocos = "0BCDEGHK1";
  std::stable_sort(tipos.begin(), tipos.end(), [&](const std::string& x, const std::string& y) {
    const auto bx = x[0] == '9' ? 10 : blocos.find(x[0]), by = y[0] == '9' ? 10 : blocos.find(y[0]);
    if (bx != by) return bx < by;
    return (x == "9900") < (y == "9900");
  });
  const std::size_t inicio9 = saida.size();
  saida.push_back("|9001|0|");
  for (const std::string& t : tipos) saida.push_back("|9900|" + t + "|" + std::to_string(porTipo[t]) + "|");
  saida.push_back("|9990|" + std::to_string(saida.size() - inicio9 + 2) + "|");
  saida.push_back("|9999|" + std::to_string(saida.size() + 1) + "|");
  return saida;
}

}  // namespace fentravo::sped::plano_completo
