#pragma once
// Enough of JSON to read what fentravo-cli --json prints: objects, arrays, strings (with the
// escapes it writes), integers, true, false and null. A malformed text fails the test that reads it.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fentravo::teste {

struct Json {
  enum class Tipo { Nulo, Booleano, Numero, Texto, Lista, Objeto } tipo = Tipo::Nulo;
  bool booleano = false;
  std::int64_t numero = 0;
  std::string texto;
  std::vector<Json> lista;
  std::map<std::string, Json> objeto;

  // The member of an object; a null one when it has none.
  const Json& operator[](const std::string& nome) const {
    static const Json kNulo;
    const auto it = objeto.find(nome);
    return it == objeto.end() ? kNulo : it->second;
  }
};

class LeitorJson {
 public:
  explicit LeitorJson(std::string_view texto) : t_(texto) {}

  Json Ler() {
    Json valor = Valor();
    Espacos();
    if (i_ != t_.size()) Falhar("texto depois do valor");
    return valor;
  }

  bool falhou() const { return falhou_; }

 private:
  void Falhar(const char* motivo) {
    if (!falhou_) ADD_FAILURE() << "JSON inválido na posição " << i_ << ": " << motivo;
    falhou_ = true;
    i_ = t_.size();
  }
  void Espacos() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  bool Consumir(char c) {
    Espacos();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Palavra(std::string_view palavra) {
    if (t_.substr(i_, palavra.size()) != palavra) return false;
    i_ += palavra.size();
    return true;
  }

  std::string Texto() {
    if (!Consumir('"')) Falhar("esperava um texto");
    std::string r;
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_++];
      if (c == '\\' && i_ < t_.size()) {
        const char e = t_[i_++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'u': {
            const unsigned codigo = static_cast<unsigned>(std::stoul(std::string(t_.substr(i_, 4)), nullptr, 16));
            i_ += 4;
            c = static_cast<char>(codigo);  // only control characters are written this way
            break;
          }
          default: c = e;
        }
      }
      r += c;
    }
    if (!Consumir('"')) Falhar("texto sem fim");
    return r;
  }

  Json Valor() {
    Espacos();
    Json v;
    if (i_ >= t_.size()) {
      Falhar("fim inesperado");
      return v;
    }
    const char c = t_[i_];
    if (c == '{') {
      v.tipo = Json::Tipo::Objeto;
      ++i_;
      if (Consumir('}')) return v;
      do {
        std::string nome = Texto();
        if (!Consumir(':')) Falhar("esperava ':'");
        v.objeto[nome] = Valor();
      } while (Consumir(','));
      if (!Consumir('}')) Falhar("esperava '}'");
    } else if (c == '[') {
      v.tipo = Json::Tipo::Lista;
      ++i_;
      if (Consumir(']')) return v;
      do v.lista.push_back(Valor());
      while (Consumir(','));
      if (!Consumir(']')) Falhar("esperava ']'");
    } else if (c == '"') {
      v.tipo = Json::Tipo::Texto;
      v.texto = Texto();
    } else if (Palavra("true")) {
      v.tipo = Json::Tipo::Booleano;
      v.booleano = true;
    } else if (Palavra("false")) {
      v.tipo = Json::Tipo::Booleano;
    } else if (Palavra("null")) {
      v.tipo = Json::Tipo::Nulo;
    } else {
      v.tipo = Json::Tipo::Numero;
      const std::size_t inicio = i_;
      if (i_ < t_.size() && t_[i_] == '-') ++i_;
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
      if (i_ == inicio) Falhar("valor desconhecido");
      else v.numero = std::stoll(std::string(t_.substr(inicio, i_ - inicio)));
    }
    return v;
  }

  std::string_view t_;
  std::size_t i_ = 0;
  bool falhou_ = false;
};

inline Json LerJson(std::string_view texto) { return LeitorJson(texto).Ler(); }

}  // namespace fentravo::teste
