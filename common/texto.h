#pragma once
// Small text utilities shared by both merges. Text is Windows-1252 bytes: a character is a byte.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fentravo {

// pP2 copies of the first character of pP1; empty for pP2 <= 0 or an empty pP1.
std::string Replicate(std::string_view pP1, std::int32_t pP2);

// The last numCaracteres characters of S, or S itself when it is not longer.
std::string_view Right(std::string_view S, std::uint8_t numCaracteres);

// The eight-character zero fill behind every padded code and count: Right("00000000" + valor, 8).
std::string PreencherOitoZeros(std::string_view valor);

// The folder of the running program (or its parent), ending with the path separator.
std::string CaminhoExecutavel(bool bpastasuperior);

// The folder-path rules of CaminhoExecutavel, apart from the file system so that both styles can be
// tested anywhere. estiloWindows: backslash and drive separator; otherwise "/".
std::string PastaDoCaminho(std::string_view caminho, bool estiloWindows);
std::string CaminhoExecutavel(std::string_view programa, bool bpastasuperior, bool estiloWindows,
                              bool (*pastaExiste)(const std::string&));

// Paths travel as UTF-8 text between the front ends and the core.
std::filesystem::path CaminhoDeUtf8(std::string_view texto);
std::string Utf8DeCaminho(const std::filesystem::path& caminho);

}  // namespace fentravo
