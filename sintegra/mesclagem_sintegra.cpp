#include "sintegra/mesclagem_sintegra.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/conjunto_chaves.h"
#include "common/memoria.h"
#include "sintegra/registro_sintegra.h"

namespace fentravo::sintegra {

namespace {

// One run of the merge: the state the main window held, for one pair of files.
class TMesclagemSintegra {
 public:
  TMesclagemSintegra(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida)
      : sArquivo_DV_(sArquivo_DV), sArquivo_MR_(sArquivo_MR), saida_(saida) {}

  ResultadoSintegra Executar() {
    // Record 90 needs file A's; without it nothing is written at all.
    const std::string_view sAux = PrefixoRegistro90();
    Etapa10e11();
    EtapaSimples("50", c_.iCont50);
    EtapaSimples("53", c_.iCont53);
    Etapa54();
    Etapa60();
    EtapaDeduplicada("60R", 10, 1, 3, c_.iCont60);
    Etapa61();
    EtapaDeduplicada("61R", 10, 1, 3, c_.iCont61);
    EtapaSimples("70", c_.iCont70);
    EtapaDeduplicada("74", 11, 1, 2, c_.iCont74);
    EtapaDeduplicada("75", 19, 1, 2, c_.iCont75);
    // The grand total is the lines of the whole unified file, this record included.
    Escrever(MontarRegistro90(sAux, c_, iLinhas_ + 1));
    return ResultadoSintegra{iLinhas_};
  }

 private:
  void Escrever(std::string_view sLinha) {
    saida_.Escrever(sLinha);
    ++iLinhas_;
  }

  std::string_view PrefixoRegistro90() const {
    for (std::size_t i = 0; i < sArquivo_DV_.size(); ++i)
      if (EhTipo(sArquivo_DV_[i], "90")) return Colunas(sArquivo_DV_[i], 1, 30);
    throw ErroNoArquivo(Origem::Dovrela, sArquivo_DV_.caminho(),
                        "o arquivo não tem o registro 90 (totalização), de onde o arquivo unificado tira o "
                        "CNPJ e a inscrição estadual. Gere o arquivo do Sintegra novamente no Dovrela, "
                        "completo, e tente de novo.");
  }

  // File A's leading run of records 10 and 11; empty lines in it are passed over.
  void Etapa10e11() {
    for (std::size_t i = 0; i < sArquivo_DV_.size(); ++i) {
      const std::string_view sLinha = sArquivo_DV_[i];
      if (sLinha.empty()) continue;
      if (!EhTipo(sLinha, "10") && !EhTipo(sLinha, "11")) break;
      Escrever(sLinha);
    }
  }

  void EtapaSimples(std::string_view sReg, std::uint64_t& iContador) {
    for (const ListaLinhas* sArquivo : {&sArquivo_DV_, &sArquivo_MR_})
      for (std::size_t i = 0; i < sArquivo->size(); ++i)
        if (EhTipo((*sArquivo)[i], sReg)) {
          Escrever((*sArquivo)[i]);
          ++iContador;
        }
  }

  // 61 without 61R, which stage 8 carries.
  void Etapa61() {
    for (const ListaLinhas* sArquivo : {&sArquivo_DV_, &sArquivo_MR_})
      for (std::size_t i = 0; i < sArquivo->size(); ++i) {
        const std::string_view sLinha = (*sArquivo)[i];
        if (EhTipo(sLinha, "61") && !EhTipo(sLinha, "61R")) {
          Escrever(sLinha);
          ++c_.iCont61;
        }
      }
  }

  // File A's items de-duplicated by product code alone; file B's all kept, repeats included.
  void Etapa54() {
    NovoSUnir();
    pGeraSintegra(sArquivo_DV_, 38, 13, 1, 2, "54", [this](std::string_view sLinha) {
      sReconstruida_.clear();
      ReconstruirRegistro54(sLinha, sReconstruida_);
      return std::string_view(sReconstruida_);
    });
    c_.iCont54 = iQt_Reg;
    EscreverSUnir();
    for (std::size_t i = 0; i < sArquivo_MR_.size(); ++i)
      if (EhTipo(sArquivo_MR_[i], "54")) {
        Escrever(sArquivo_MR_[i]);
        ++c_.iCont54;
      }
  }

  // 60M, 60A, 60D and 60I: file A's only up to its first 60R, 70 or 75, since what follows
  // belongs to the later stages; file B's all.
  void Etapa60() {
    for (std::size_t i = 0; i < sArquivo_DV_.size(); ++i) {
      const std::string_view sLinha = sArquivo_DV_[i];
      std::size_t iColunaCodigo = 0;
      if (EhTipo(sLinha, "60M") || EhTipo(sLinha, "60A")) {
        Escrever(sLinha);
        ++c_.iCont60;
        continue;
      }
      if (EhTipo(sLinha, "60D")) {
        iColunaCodigo = 32;
      } else if (EhTipo(sLinha, "60I")) {
        iColunaCodigo = 43;
      } else if (EhTipo(sLinha, "60R") || EhTipo(sLinha, "70") || EhTipo(sLinha, "75")) {
        break;
      } else {
        continue;
      }
      sReconstruida_.clear();
      ReconstruirCodigo(sLinha, iColunaCodigo, sReconstruida_);
      Escrever(sReconstruida_);
      ++c_.iCont60;
    }
    for (std::size_t i = 0; i < sArquivo_MR_.size(); ++i) {
      const std::string_view sLinha = sArquivo_MR_[i];
      if (EhTipo(sLinha, "60M") || EhTipo(sLinha, "60A") || EhTipo(sLinha, "60D") || EhTipo(sLinha, "60I")) {
        Escrever(sLinha);
        ++c_.iCont60;
      }
    }
  }

  // 60R, 61R, 74 and 75: file A's lines rebuilt, then file B's, the first line of each key kept.
  void EtapaDeduplicada(std::string_view sReg, std::size_t iColunaCodigo, std::size_t i1, std::size_t i2,
                        std::uint64_t& iContador) {
    NovoSUnir();
    pGeraSintegra(sArquivo_DV_, iColunaCodigo, 13, i1, i2, sReg, [this, iColunaCodigo](std::string_view sLinha) {
      sReconstruida_.clear();
      ReconstruirCodigo(sLinha, iColunaCodigo, sReconstruida_);
      return std::string_view(sReconstruida_);
    });
    iContador += iQt_Reg;
    pGeraSintegra(sArquivo_MR_, iColunaCodigo, 13, i1, i2, sReg, [](std::string_view sLinha) { return sLinha; });
    iContador += iQt_Reg;
    EscreverSUnir();
  }

  void NovoSUnir() {
    sUnir.clear();
    sChaves_.Limpar();
    sGuardadas_ = ArenaTexto();
  }

  // Appends to sUnir each line of sArquivo of type sReg whose key (columns iPos1 to iPos1+iPos2-1)
  // is not there yet; iQt_Reg is the number appended. File A's lines are rebuilt on the way, as
  // the work list (sReg54, sReg60R...) would hold them; only those retained are kept.
  template <class Reconstruir>
  void pGeraSintegra(const ListaLinhas& sArquivo, std::size_t iPos1, std::size_t iPos2, std::size_t i1,
                     std::size_t i2, std::string_view sReg, Reconstruir reconstruir) {
    iQt_Reg = 0;
    for (std::size_t i = 0; i < sArquivo.size(); ++i) {
      const std::string_view sOriginal = sArquivo[i];
      if (Colunas(sOriginal, i1, i2) != sReg) continue;
      std::string_view sLinha = reconstruir(sOriginal);
      if (ExisteRegSintegra(Colunas(sLinha, iPos1, iPos2))) continue;
      if (sLinha.data() != sOriginal.data()) sLinha = sGuardadas_.Guardar(sLinha);
      sChaves_.Inserir(Colunas(sLinha, iPos1, iPos2));
      sUnir.push_back(sLinha);
      ++iQt_Reg;
    }
  }

  // sUnir holds only lines of the stage's type, so the keys retained so far answer as a scan of
  // it would.
  bool ExisteRegSintegra(std::string_view sCodigo) const { return sChaves_.Contem(sCodigo); }

  void EscreverSUnir() {
    for (const std::string_view sLinha : sUnir) Escrever(sLinha);
  }

  const ListaLinhas& sArquivo_DV_;
  const ListaLinhas& sArquivo_MR_;
  SaidaLinhas& saida_;
  // Views into the inputs or into sGuardadas_.
  VetorGrande<std::string_view> sUnir;
  ConjuntoChaves sChaves_;
  ArenaTexto sGuardadas_;  // the rebuilt lines retained, kept in big pieces that never move
  std::string sReconstruida_;
  std::uint64_t iQt_Reg = 0;
  ContadoresSintegra c_;
  std::uint64_t iLinhas_ = 0;
};

}  // namespace

ResultadoSintegra MesclarSintegra(const ListaLinhas& sArquivo_DV, const ListaLinhas& sArquivo_MR, SaidaLinhas& saida) {
  return TMesclagemSintegra(sArquivo_DV, sArquivo_MR, saida).Executar();
}

}  // namespace fentravo::sintegra
