#pragma once
// Small text utilities shared by both merges. Text is Windows-1252 bytes: a character is a byte.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fentravo {

// The eight-character zero fill behind every padded code and count: the last eight characters of
// "00000000" followed by valor.
std::string PreencherOitoZeros(std::string_view valor);

// Paths travel as UTF-8 text between the front ends and the core.
std::filesystem::path CaminhoDeUtf8(std::string_view texto);
std::string Utf8DeCaminho(const std::filesystem::path& caminho);

}  // namespace fentravo
