// fentravo-formas: writes a pair of SPED files (a.txt, b.txt) of one of the shapes that once made
// the complete merge quadratic, n records of the shape in each file, so that timing n and 2n shows
// whether its time grows linearly:
//
//   fentravo-formas chaves|periodos|inventarios N DIR
//
// chaves: n C100 in each file with one key (same participant, series and number), each with its
// own access key, so that no document of file B is one of file A's. periodos: n E100 in each file,
// one a day, file B's on file A's days. inventarios: n H005 in each file, one a day, with an H010.
// Counts are left for the merge to write: it writes its own.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// Day d from 1 January 2000, DDMMAAAA (months of 28 days keep the dates valid and simple).
std::string Data(long d) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02ld%02ld%04ld", d % 28 + 1, d / 28 % 12 + 1, 2000 + d / 336);
  return texto;
}

void Escrever(const std::filesystem::path& caminho, std::string_view forma, long n, bool deB) {
  std::ofstream saida(caminho, std::ios::binary);
  const auto L = [&](const std::string& linha) { saida << linha << "\r\n"; };
  L("|0000|017|0|01012023|31012023|EMPRESA EXEMPLO LTDA|11222333000181||SP|110042490114|3550308|||A|1|");
  L("|0001|0|");
  L("|0150|P1|CLIENTE UM|01058|11111111000191|||3550308||RUA C|3||CENTRO|");
  L("|0190|UN|UNIDADE|");
  L("|0200|00000007|PARAFUSO|||UN|00|73181500||73|||1234567|");
  L("|0990|1|");
  L("|C001|0|");
  for (long i = 0; forma == "chaves" && i < n; ++i) {
    char chave[48];
    std::snprintf(chave, sizeof chave, "3523011122233300018155001%019ld", (deB ? n : 0) + i);
    L(std::string("|C100|1|0|P1|55|00|1|100|") + chave + "|05012023|05012023|10,00|0|||10,00|9||||10,00|1,80||||||||");
    L("|C190|000|5102|18|10,00|10,00|1,80||||||");
  }
  L("|C990|1|");
  L("|E001|0|");
  for (long i = 0; forma == "periodos" && i < n; ++i) {
    L("|E100|" + Data(i) + "|" + Data(i) + "|");
    L("|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|");
  }
  L("|E990|1|");
  L("|H001|0|");
  for (long i = 0; forma == "inventarios" && i < n; ++i) {
    L("|H005|" + Data(i) + "|10,00|01|");
    L("|H010|00000007|UN|1|10|10,00|0||||10,00|");
  }
  L("|H990|1|");
  L("|9999|1|");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view uso = "uso: fentravo-formas chaves|periodos|inventarios N DIR\n";
  if (argc != 4) {
    std::cerr << uso;
    return 2;
  }
  const std::string_view forma = argv[1];
  const long n = std::atol(argv[2]);
  if ((forma != "chaves" && forma != "periodos" && forma != "inventarios") || n <= 0) {
    std::cerr << uso;
    return 2;
  }
  std::filesystem::create_directories(argv[3]);
  Escrever(std::filesystem::path(argv[3]) / "a.txt", forma, n, false);
  Escrever(std::filesystem::path(argv[3]) / "b.txt", forma, n, true);
  return 0;
}
