#pragma once
// Just enough of a JSON reader for the tests that parse fentravo-cli --json: objects, arrays,
// strings (with the escapes the program writes), integers, booleans and null. A malformed text is
// a test failure, reported with where it broke.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fentravo::teste {

struct Json {
  using Objeto = std::map<std::string, Json>;
  using Lista = std::vector<Json>;
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, std::shared_ptr<Lista>, std::shared_ptr<Objeto>> valor;

  bool Nulo() const { return std::holds_alternative<std::nullptr_t>(valor); }
  const std::string& Texto() const { return std::get<std::string>(valor); }
  std::int64_t Numero() const { return std::get<std::int64_t>(valor); }
  bool Logico() const { return std::get<bool>(valor); }
  const Lista& Itens() const { return *std::get<std::shared_ptr<Lista>>(valor); }
  const Objeto& Campos() const { return *std::get<std::shared_ptr<Objeto>>(valor); }
  const Json& operator[](const std::string& chave) const {
    static const Json kNulo;
    const auto& campos = Campos();
    const auto it = campos.find(chave);
    if (it == campos.end()) {
      ADD_FAILURE() << "JSON sem o campo \"" << chave << "\"";
      return kNulo;
    }
    return it->second;
  }
};

class LeitorJson {
 public:
  explicit LeitorJson(std::string_view texto) : t_(texto) {}

  Json Ler() {
    Json j = Valor();
    Espacos();
    if (i_ != t_.size()) Falha("texto depois do fim");
    return j;
  }

 private:
  void Falha(const char* motivo) {
    if (!falhou_) ADD_FAILURE() << "JSON inválido na posição " << i_ << ": " << motivo << "\n" << t_;
    falhou_ = true;
    i_ = t_.size();
  }
  void Espacos() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  bool Consumir(std::string_view s) {
    if (t_.substr(i_, s.size()) != s) return false;
    i_ += s.size();
    return true;
  }
  std::string Cadeia() {
    std::string r;
    ++i_;  // the opening quote
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_++];
      if (c == '\\' && i_ < t_.size()) {
        const char e = t_[i_++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'u': {
            if (i_ + 4 > t_.size()) return Falha("escape curto"), r;
            const unsigned codigo = static_cast<unsigned>(std::stoul(std::string(t_.substr(i_, 4)), nullptr, 16));
            i_ += 4;
            if (codigo >= 0x80) return Falha("só escapes abaixo de 0x80 são escritos"), r;
            c = static_cast<char>(codigo);
            break;
          }
          default: c = e;
        }
      }
      r += c;
    }
    if (i_ >= t_.size()) return Falha("texto sem fim"), r;
    ++i_;
    return r;
  }
  Json Valor() {
    Espacos();
    if (i_ >= t_.size()) return Falha("fim inesperado"), Json{};
    const char c = t_[i_];
    if (c == '{') {
      auto objeto = std::make_shared<Json::Objeto>();
      ++i_;
      Espacos();
      if (Consumir("}")) return Json{objeto};
      for (;;) {
        Espacos();
        if (i_ >= t_.size() || t_[i_] != '"') return Falha("chave esperada"), Json{};
        const std::string chave = Cadeia();
        Espacos();
        if (!Consumir(":")) return Falha("':' esperado"), Json{};
        (*objeto)[chave] = Valor();
        Espacos();
        if (Consumir("}")) return Json{objeto};
        if (!Consumir(",")) return Falha("',' ou '}' esperado"), Json{};
      }
    }
    if (c == '[') {
      auto lista = std::make_shared<Json::Lista>();
      ++i_;
      Espacos();
      if (Consumir("]")) return Json{lista};
      for (;;) {
        lista->push_back(Valor());
        Espacos();
        if (Consumir("]")) return Json{lista};
        if (!Consumir(",")) return Falha("',' ou ']' esperado"), Json{};
      }
    }
    if (c == '"') return Json{Cadeia()};
    if (Consumir("true")) return Json{true};
    if (Consumir("false")) return Json{false};
    if (Consumir("null")) return Json{nullptr};
    const std::size_t inicio = i_;
    if (t_[i_] == '-') ++i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    if (i_ == inicio) return Falha("valor esperado"), Json{};
    return Json{static_cast<std::int64_t>(std::stoll(std::string(t_.substr(inicio, i_ - inicio))))};
  }

  std::string_view t_;
  std::size_t i_ = 0;
  bool falhou_ = false;
};

inline Json LerJson(std::string_view texto) { return LeitorJson(texto).Ler(); }

}  // namespace fentravo::teste
