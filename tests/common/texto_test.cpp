#include "common/texto.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fentravo {
namespace {

TEST(Replicate, RepeatsTheFirstCharacterOnly) {
  EXPECT_EQ(Replicate("x", 0), "");
  EXPECT_EQ(Replicate("x", -3), "");
  EXPECT_EQ(Replicate("", 5), "");
  EXPECT_EQ(Replicate("ab", 3), "aaa");
  EXPECT_EQ(Replicate(" ", 5), "     ");
}

TEST(Right, TakesTheEndOfTheText) {
  EXPECT_EQ(Right("", 8), "");
  EXPECT_EQ(Right("abc", 3), "abc");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 0), "");
}

TEST(PreencherOitoZeros, PadsOrKeepsTheLastEight) {
  const struct {
    const char* valor;
    const char* esperado;
  } casos[] = {{"123", "00000123"}, {"", "00000000"}, {"ABC", "00000ABC"}, {"12345678", "12345678"},
               {"123456789", "23456789"}, {"1234567890", "34567890"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.valor);
    EXPECT_EQ(PreencherOitoZeros(caso.valor), caso.esperado);
  }
}

bool Existe(const std::string& pasta) { return pasta == "C:\\app" || pasta == "C:\\" || pasta == "/usr" || pasta == "/"; }

TEST(CaminhoExecutavel, FolderRulesInBothStyles) {
  const struct {
    const char* programa;
    bool superior;
    bool windows;
    const char* esperado;
  } casos[] = {
      {"C:\\app\\bin\\prog.exe", false, true, "C:\\app\\bin\\"},
      {"C:\\app\\bin\\prog.exe", true, true, "C:\\app\\"},
      {"C:\\prog.exe", false, true, "C:\\"},
      {"C:\\prog.exe", true, true, "C:\\"},
      {"D:\\sumiu\\bin\\prog.exe", true, true, "..\\"},
      {"/usr/bin/fentravo", false, false, "/usr/bin/"},
      {"/usr/bin/fentravo", true, false, "/usr/"},
      {"/fentravo", false, false, "/"},
      {"/fentravo", true, false, "/"},
      {"/sumiu/bin/fentravo", true, false, "../"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.programa);
    EXPECT_EQ(CaminhoExecutavel(caso.programa, caso.superior, caso.windows, &Existe), caso.esperado);
  }
}

TEST(CaminhoExecutavel, RunningProgramEndsWithSeparatorAndExists) {
  const std::string pasta = CaminhoExecutavel(false);
  ASSERT_FALSE(pasta.empty());
  EXPECT_EQ(pasta.back(), std::filesystem::path::preferred_separator);
  EXPECT_TRUE(std::filesystem::is_directory(CaminhoDeUtf8(pasta)));
}

}  // namespace
}  // namespace fentravo
