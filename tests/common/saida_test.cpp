/*
 * Exercises ArquivoAtomico, which writes lines with CR LF after each and leaves the target
 * untouched until Confirmar is called. Escrever adds a line, Posicao gives the offset where the
 * next byte lands, Reler reads written bytes back, and CopiarBytes copies a stretch of an input a
 * LeitorLinhas has already read through. The tests check the target's exact bytes and that the
 * folder holds no extra file. Failures tested are a missing folder, a protected file, a full disk
 * simulated by overriding GravarBloco, and a changed input; each must raise ErroFentravo and leave
 * the target as it was.
 */
#include "common/saida.h"

#include <gtest/gtest.h>

#include "common/erro.h"
#include "common/leitor_linhas.h"
#include "tests/common/pasta_temporaria.h"

namespace fentravo {
namespace {

using V = std::vector<std::string>;

TEST(ArquivoAtomico, WritesCrLfAfterEveryLineAndNoMark) {
  PastaTemporaria pasta;
  const auto destino = pasta.caminho() / "saida.txt";
  {
    ArquivoAtomico arquivo(destino);
    // The 0xE7 byte is written as given, with no conversion and no byte order mark, and the empty
    // line below still gets its own CR LF.
    arquivo.Escrever("|0000|a\xE7|");
    arquivo.Escrever("");
    arquivo.Escrever("|9999|3|");
    EXPECT_FALSE(std::filesystem::exists(destino)) << "the target appears only when complete";
    arquivo.Confirmar();
  }
  EXPECT_EQ(PastaTemporaria::Ler(destino), "|0000|a\xE7|\r\n\r\n|9999|3|\r\n");
  // Only the target is listed, so no other file is left in the folder once Confirmar returns.
  EXPECT_EQ(pasta.Arquivos(), V{"saida.txt"});
}

// The 3 MiB line is larger than the buffer, and none of the old 5000 x bytes survive: the file is
// exactly the three new lines.
TEST(ArquivoAtomico, ReplacesAnExistingFileWholeAndLinesLargerThanTheBuffer) {
  PastaTemporaria pasta;
  const auto destino = pasta.Escrever("saida.txt", std::string(5000, 'x'));
  const std::string longa(3u << 20, 'L');
  {
    ArquivoAtomico arquivo(destino);
    arquivo.Escrever("a");
    arquivo.Escrever(longa);
    arquivo.Escrever("b");
    arquivo.Confirmar();
  }
  EXPECT_EQ(PastaTemporaria::Ler(destino), "a\r\n" + longa + "\r\nb\r\n");
  EXPECT_EQ(pasta.Arquivos(), V{"saida.txt"});
}

// A line written is read back from where Posicao said it would begin, whether it is still in the
// buffer, already on the disk, or larger than the buffer.
TEST(ArquivoAtomico, ReadsBackWhatItWrote) {
  PastaTemporaria pasta;
  const auto destino = pasta.caminho() / "saida.txt";
  const std::string longa(3u << 20, 'L');
  const std::string media(700u << 10, 'M');
  ArquivoAtomico arquivo(destino);
  std::vector<std::pair<std::uint64_t, std::string>> escritas;
  // The sizes put some lines in the buffer and others on disk: media is 700 KiB, media+"2" one
  // byte more, and longa 3 MiB.
  for (const std::string& linha : {std::string("|0000|a\xE7|"), media, media + "2", longa, std::string("|9999|5|")}) {
    escritas.emplace_back(arquivo.Posicao(), linha);
    arquivo.Escrever(linha);
  }
  for (auto it = escritas.rbegin(); it != escritas.rend(); ++it)
    EXPECT_EQ(arquivo.Reler(it->first, it->second.size()), it->second);
  arquivo.Escrever("b");
  arquivo.Confirmar();
  // Posicao after the last line equals the final file size, so it counts every CR LF as well as
  // the text.
  EXPECT_EQ(PastaTemporaria::Ler(destino).size(), arquivo.Posicao());
  EXPECT_EQ(pasta.Arquivos(), V{"saida.txt"});
}

// Bytes of an input copied among lines land where lines would, across the buffer's end and larger
// than it; Posicao counts them. An input that changed since it was read through is an error
// naming it, and the target stays as it was.
TEST(ArquivoAtomico, CopiesBytesOfAnInputAmongLines) {
  PastaTemporaria pasta;
  std::string entrada;
  // Each line is 126 letters plus CR LF, 128 bytes, so offset 128 is the start of the second line.
  // The loop stops at exactly 5 << 19 = 2621440 bytes, 20480 lines.
  for (int i = 0; entrada.size() < (5u << 19); ++i) entrada += std::string(126, static_cast<char>('a' + i % 26)) + "\r\n";
  const auto caminho = pasta.Escrever("b.txt", entrada);
  LeitorLinhas leitor = LeitorLinhas::Abrir(caminho, Origem::Morlanis);
  // Every line is read and discarded, leaving the reader at the end of the input before any bytes
  // are copied.
  for (std::string_view linha; leitor.Proxima(linha);) {
  }
  const auto destino = pasta.caminho() / "saida.txt";
  const std::string media(900u << 10, 'M');
  {
    ArquivoAtomico arquivo(destino);
    EXPECT_TRUE(arquivo.CopiaBytes());
    arquivo.Escrever(media);
    // CopiarBytes takes an offset and a count: first everything after the first line, then the
    // first line itself, so the output order differs from the input's.
    arquivo.CopiarBytes(leitor, 128, entrada.size() - 128);
    arquivo.CopiarBytes(leitor, 0, 128);
    arquivo.Escrever("b");
    // media's size plus its CR LF (2), plus every input byte copied, with no CR LF added after
    // copied bytes, plus "b" and its CR LF (3).
    EXPECT_EQ(arquivo.Posicao(), media.size() + 2 + entrada.size() + 3);
    arquivo.Confirmar();
  }
  EXPECT_EQ(PastaTemporaria::Ler(destino), media + "\r\n" + entrada.substr(128) + entrada.substr(0, 128) + "b\r\n");

  // The target gets known content and the input is cut to 1000 bytes. The 128 bytes asked for next
  // still lie within what is left, yet the copy must be refused as a change of the file.
  pasta.Escrever("saida.txt", "antes");
  std::filesystem::resize_file(caminho, 1000);
  try {
    ArquivoAtomico arquivo(destino);
    arquivo.CopiarBytes(leitor, 0, 128);
    arquivo.Confirmar();
    FAIL() << "no error";
  } catch (const ErroFentravo& erro) {
    EXPECT_EQ(erro.caminho(), caminho.string());
    EXPECT_NE(std::string(erro.what()).find("mudou enquanto era unido"), std::string::npos) << erro.what();
  }
  EXPECT_EQ(PastaTemporaria::Ler(destino), "antes");
  // b.txt is the input; no other file beside the target survives the failure.
  EXPECT_EQ(pasta.Arquivos(), (V{"b.txt", "saida.txt"}));
}

// Destroying the writer without Confirmar must discard "depois" and leave only the old file.
TEST(ArquivoAtomico, NotConfirmedLeavesTargetAsItWas) {
  PastaTemporaria pasta;
  const auto destino = pasta.Escrever("saida.txt", "antes");
  {
    ArquivoAtomico arquivo(destino);
    arquivo.Escrever("depois");
  }  // a merge that threw: Confirmar never reached
  EXPECT_EQ(PastaTemporaria::Ler(destino), "antes");
  EXPECT_EQ(pasta.Arquivos(), V{"saida.txt"});
}

// A disk that fills up after a given number of bytes.
class DiscoCheio : public ArquivoAtomico {
 public:
  DiscoCheio(std::filesystem::path destino, std::size_t livre) : ArquivoAtomico(std::move(destino)), livre_(livre) {}

 protected:
  // A block that does not fit is written only up to the room left, and then no_space_on_device is
  // returned, as from a disk that filled mid-write. A block that fits lowers livre_ by its size.
  std::error_code GravarBloco(const char* dados, std::size_t tamanho) override {
    if (tamanho > livre_) {
      ArquivoAtomico::GravarBloco(dados, livre_);
      return std::make_error_code(std::errc::no_space_on_device);
    }
    livre_ -= tamanho;
    return ArquivoAtomico::GravarBloco(dados, tamanho);
  }

 private:
  // Bytes the simulated disk still accepts.
  std::size_t livre_;
};

TEST(ArquivoAtomico, WriteFailingHalfWayKeepsTargetAndRemovesTemporary) {
  for (const bool existia : {true, false}) {
    SCOPED_TRACE(existia ? "target existed" : "target absent");
    PastaTemporaria pasta;
    const auto destino = pasta.caminho() / "saida.txt";
    if (existia) pasta.Escrever("saida.txt", "antes");
    try {
      DiscoCheio arquivo(destino, 1500000);
      // Each line is 35 characters plus CR LF, 37 bytes, so 100000 lines need 3.7 MB against 1.5
      // MB of room, and some block must fail.
      for (int i = 0; i < 100000; ++i) arquivo.Escrever("|C170|1|00000001|descricao do item|");
      arquivo.Confirmar();
      FAIL() << "no error";
    } catch (const ErroFentravo& erro) {
      // The sentence names the target, not any temporary, together with the system's reason for a
      // full disk.
      EXPECT_EQ(std::string(erro.what()), "Não foi possível gravar o arquivo \"" + destino.string() + "\": " +
                                              MotivoDoSistema(std::make_error_code(std::errc::no_space_on_device)) + ".");
    }
    // With no earlier target the folder ends empty; with one, it holds only the untouched old
    // file.
    EXPECT_EQ(pasta.Arquivos(), existia ? V{"saida.txt"} : V{});
    if (existia) {
      EXPECT_EQ(PastaTemporaria::Ler(destino), "antes");
    }
  }
}

TEST(ArquivoAtomico, RefusesWhatCannotBeWritten) {
  PastaTemporaria pasta;
  // The constructor itself throws here: for a path in a missing folder, for a folder as the
  // target, and for a read-only file.
  EXPECT_THROW(ArquivoAtomico(pasta.caminho() / "sem_pasta" / "saida.txt"), ErroFentravo);
  EXPECT_THROW(ArquivoAtomico{pasta.caminho()}, ErroFentravo);

  const auto protegido = pasta.Escrever("protegido.txt", "antes");
  std::filesystem::permissions(protegido, std::filesystem::perms::owner_read);
  EXPECT_THROW(ArquivoAtomico{protegido}, ErroFentravo);
  EXPECT_EQ(PastaTemporaria::Ler(protegido), "antes");
  EXPECT_EQ(pasta.Arquivos(), V{"protegido.txt"});
}

}  // namespace
}  // namespace fentravo
