#pragma once
// What a merge did, per record type: the lines of each input, where each of them went, and the
// lines the merge built itself. Built from the merge's own tally, never by reading the output again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/erro.h"

namespace fentravo {

struct LinhaRelatorio {
  std::string tipo;              // the record type, as the file writes it ("C170", "60M")
  std::uint64_t a = 0;           // lines in file A (Dovrela)
  std::uint64_t b = 0;           // lines in file B (Morlanis)
  std::uint64_t deA = 0;         // written from file A
  std::uint64_t deB = 0;         // written from file B
  std::uint64_t repetidos = 0;   // dropped: the unified file holds that record already
  std::int64_t naoUnidos = 0;    // not carried into the unified file
  std::uint64_t recontados = 0;  // counting and opening lines, which the merge writes anew
  std::uint64_t gerados = 0;     // lines the merge built
  std::uint64_t cortados = 0;    // of those from file A, written with fields left out
  std::string motivo;            // why lines were not carried, when some were
  // a + b = deA + deB + repetidos + naoUnidos + recontados.
};

// What a merge noticed in its inputs that deserves a look; the warnings are worded from it.
struct Achados {
  std::string versaoA, versaoB;  // the layouts the files declare, where the format has one
  // Item codes of file A that become one code once padded: the two codes as written, and the code.
  struct CodigosIguais {
    std::string primeiro, segundo, preenchido;
  };
  std::vector<CodigosIguais> codigosIguais;
  // The first and last dates of each file's documents, AAAAMMDD; empty when none was read.
  std::string primeiraDataA, ultimaDataA, primeiraDataB, ultimaDataB;
  std::uint64_t foraDaLarguraA = 0;  // SINTEGRA lines that are not 126 columns long
  std::uint64_t foraDaLarguraB = 0;
  bool totalDoEstoque = false;         // the inventory total was summed: the user is asked to check it
  std::uint64_t copiasNoGrupoEcf = 0;  // lines of the ECF group the consolidation wrote twice

  // The complete merge.
  // Lines of an input that break the layout, by kind: how many, and the first few.
  struct Exemplo {
    Origem arquivo = Origem::Dovrela;
    std::uint64_t linha = 0;  // 1-based
    std::string registro;
    std::string detalhe;  // what is wrong, in words, as UTF-8
  };
  struct Ocorrencias {
    static constexpr std::size_t kExemplos = 5;
    std::uint64_t quantidade = 0;
    std::vector<Exemplo> exemplos;
    void Anotar(Exemplo exemplo) {
      if (quantidade++ < kExemplos) Guardar(std::move(exemplo));
    }
    // The same, the example made only while it is one of the first few: a broken file may have
    // a million such lines.
    template <class Fazer>
    void AnotarCom(Fazer fazer) {
      if (quantidade++ < kExemplos) Guardar(fazer());
    }
    // Room for all the examples at the first: grown one at a time, a few cost as many allocations.
    void Guardar(Exemplo exemplo) {
      if (exemplos.empty()) exemplos.reserve(kExemplos);
      exemplos.push_back(std::move(exemplo));
    }
  };
  Ocorrencias camposForaDoLeiaute;  // a field count other than the declared layout's
  Ocorrencias foraDaVersao;         // a record the declared layout does not have
  Ocorrencias semPai;               // a child whose parent record does not come before it
  Ocorrencias semCadastro;          // a code used that neither file's block 0 defines (each code once)
  Ocorrencias chavesRepetidas;      // a record with the key of another of the same file
  // Records of file B whose key file A already has, with other contents: file A's was kept.
  struct Conflito {
    std::string tipo;
    std::uint64_t quantidade = 0;
    std::vector<std::string> chaves;  // the first few keys, as UTF-8
  };
  std::vector<Conflito> conflitos;
  // Records of the same period in both files made one, to be reviewed.
  struct GrupoUnido {
    std::string tipo;          // the record whose amounts were summed (E110...), or the group's (K100)
    std::string uf;            // E210 and E310: the state
    std::string dtIni, dtFin;  // DDMMAAAA; H005: the inventory's date in both
    bool somado = false;       // amounts summed and recomputed; otherwise only its records joined
  };
  std::vector<GrupoUnido> gruposUnidos;
  // A document in both files, written once: its record and key, where it stands in each, which
  // version was kept and why. Identical copies are only counted (the table's repeats).
  struct DocumentoReunido {
    std::string registro, documento;  // documento as UTF-8
    std::uint64_t linhaA = 0, linhaB = 0;
    Origem mantido = Origem::Dovrela;
    std::string motivo;
  };
  std::vector<DocumentoReunido> documentosReunidos;
  // An amount of block E that its file's own records do not give, carried into the unified file;
  // or obligations (E116...) that no longer add up to the amount due: both figures, in words.
  std::vector<std::string> totaisDivergentes;
  std::vector<std::string> obrigacoesDivergentes;
  // The two files' periods (0000) leave days out between them or do not make one month.
  std::string periodoIrregular;
  // The layout version the unified file declares when its period requires another than file A's.
  std::string versaoUnida;
};

// Widens [primeira, ultima] to hold a date written AAAAMMDD.
inline void RegistrarData(std::string& primeira, std::string& ultima, std::string_view aaaammdd) {
  if (primeira.empty() || aaaammdd < primeira) primeira = aaaammdd;
  if (ultima.empty() || aaaammdd > ultima) ultima = aaaammdd;
}

// A date of eight ASCII digits, or nothing.
inline bool OitoDigitos(std::string_view texto) {
  if (texto.size() != 8) return false;
  for (const char c : texto)
    if (c < '0' || c > '9') return false;
  return true;
}

struct Relatorio {
  std::vector<LinhaRelatorio> registros;  // in the order of the format's blocks
  std::uint64_t linhas = 0;               // lines of the unified file
  std::uint64_t documentosA = 0;          // documents written from each file
  std::uint64_t documentosB = 0;
  std::uint64_t semTipoA = 0;  // lines without a record type, passed over
  std::uint64_t semTipoB = 0;
  Achados achados;
};

}  // namespace fentravo
