#pragma once
// A stand-in for the core call as a window's session runs it on its worker thread: each call takes
// the next script (the real Unir when there is none) and is recorded; a gate lets a script wait
// for the test. Shared by the session's tests and the Win32 window's.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "app/sessao.h"

namespace fentravo::teste {

class NucleoFalso {
 public:
  using Roteiro = std::function<Resultado(const Pedido&, const Acompanhar&)>;

  FuncaoUnir Funcao() {
    return [this](const Pedido& pedido, const Acompanhar& acompanhar) {
      Roteiro roteiro;
      {
        std::lock_guard trava(mutex_);
        pedidos_.push_back(pedido);
        if (!roteiros_.empty()) {
          roteiro = std::move(roteiros_.front());
          roteiros_.pop_front();
        }
      }
      return roteiro ? roteiro(pedido, acompanhar) : Unir(pedido, acompanhar);
    };
  }

  void Acrescentar(Roteiro roteiro) {
    std::lock_guard trava(mutex_);
    roteiros_.push_back(std::move(roteiro));
  }

  std::vector<Pedido> Pedidos() const {
    std::lock_guard trava(mutex_);
    return pedidos_;
  }

  // For scripts: waits until the test opens the gate (false after a long time).
  bool EsperarPortao() {
    std::unique_lock trava(mutex_);
    return mudou_.wait_for(trava, std::chrono::seconds(60), [this] { return aberto_; });
  }

  void AbrirPortao() {
    {
      std::lock_guard trava(mutex_);
      aberto_ = true;
    }
    mudou_.notify_all();
  }

  void FecharPortao() {
    std::lock_guard trava(mutex_);
    aberto_ = false;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable mudou_;
  std::deque<Roteiro> roteiros_;
  std::vector<Pedido> pedidos_;
  bool aberto_ = false;
};

// A result that wrote the unified file, with a small report.
inline Resultado ResultadoGerado() {
  Resultado r;
  r.desfecho = Desfecho::Gerado;
  r.mensagens = {{{"Arquivo gerado com sucesso."}, std::nullopt, std::nullopt}};
  r.relatorio.registros = {{"0000", 1, 1, 1, 0, 0, 1, 0, 0, 0, {}}, {"C100", 4, 6, 4, 6, 0, 0, 0, 0, 0, {}}};
  r.relatorio.linhas = 12;
  r.relatorio.documentosA = 4;
  r.relatorio.documentosB = 6;
  return r;
}

// A run stopped through its callback, as the core reports it.
inline Resultado ResultadoCancelado() {
  Resultado r;
  r.desfecho = Desfecho::Cancelado;
  r.mensagens = {{{"União cancelada: o arquivo de saída ficou como estava."}, TipoErro::Cancelado, std::nullopt}};
  return r;
}

}  // namespace fentravo::teste
