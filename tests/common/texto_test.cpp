/*
 * Checks PreencherOitoZeros, which left-pads a value to eight characters with '0' and, when it is
 * longer, keeps only the last eight: "1234567890" gives "34567890".
 */
#include "common/texto.h"

#include <gtest/gtest.h>

namespace fentravo {
namespace {

TEST(PreencherOitoZeros, PadsOrKeepsTheLastEight) {
  const struct {
    const char* valor;
    const char* esperado;
  } casos[] = {{"123", "00000123"},      {"", "00000000"},          {"ABC", "00000ABC"},
               {"12345678", "12345678"}, {"123456789", "23456789"}, {"1234567890", "34567890"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.valor);
    EXPECT_EQ(PreencherOitoZeros(caso.valor), caso.esperado);
  }
}

}  // namespace
}  // namespace fentravo
