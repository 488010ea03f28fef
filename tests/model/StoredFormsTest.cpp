#include <gtest/gtest.h>

#include <string>

#include "model/base/RunContext.h"
#include "model/forms/LfsObjects.h"
#include "model/forms/StoredForms.h"
#include "model/sums/Crc32.h"
#include "model/sums/Digests.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

std::uint32_t CrcOf(const std::string& bytes) {
  TCrc32 crc;
  crc.Update(bytes.data(), bytes.size());
  return crc.Value();
}

// What the run hands the writer for one content: the stored bytes, read back whole.
struct TStored {
  TStoredForm Form;
  std::string Bytes;
  std::uint32_t Crc = 0;  // of the content itself, however it was summed
};

TStored Store(TStoredForms& forms, const ScratchDir& dir, const std::string& path,
              const std::string& content) {
  const std::string file = dir / "product";
  WriteFile(file, content);
  platform::InputFile input(file);
  TCrc32 crc;
  TStoredFile stored;
  forms.Store(path, input, content.size(), &crc, stored);
  TStored result{stored.Form, stored.Form.Held.value_or(""), 0};
  if (stored.Content != nullptr) {
    result.Bytes.resize(stored.Form.StoredSize);
    std::size_t got = 0;
    while (got < result.Bytes.size()) {
      const std::size_t part =
          stored.Content->Read(result.Bytes.data() + got, result.Bytes.size() - got);
      if (part == 0) break;
      got += part;
    }
    result.Bytes.resize(got);
    // What the run left for the writer to sum, as the writer would.
    if (stored.Crc != nullptr) stored.Crc->Update(result.Bytes.data(), result.Bytes.size());
  }
  result.Crc = crc.Value();
  return result;
}

// Each kind of content under --text-eol: stored converted or as it is, with the CRC of the
// content as the client delivered it either way.
TEST(StoredFormsTest, LineEndsOfEachKind) {
  ScratchDir dir;
  TRunSettings settings;
  settings.TextEol = true;
  TStoredForms forms(settings, dir.Path());
  const std::string nulLate = std::string(8100, 'a') + std::string(1, '\0') + "\r\n";
  const struct {
    std::string content;
    TStoredAs as;
    TLineEndKind kind;
    bool loneLf;
    std::string stored;  // "" for the content itself
  } kCases[] = {
      {"a\r\nb\r\n", TStoredAs::LineEndsConverted, TLineEndKind::CrLfOnly, false, "a\nb\n"},
      {"a\r\nb", TStoredAs::LineEndsConverted, TLineEndKind::CrLfOnly, false, "a\nb"},
      {"a\r\nb\n", TStoredAs::AsItIs, TLineEndKind::Mixed, true, ""},
      {"a\rb\r\n", TStoredAs::AsItIs, TLineEndKind::Binary, false, ""},
      {"a\r", TStoredAs::AsItIs, TLineEndKind::Binary, false, ""},
      {"a\nb\n", TStoredAs::AsItIs, TLineEndKind::Text, true, ""},
      {"one line", TStoredAs::AsItIs, TLineEndKind::Text, false, ""},
      {"", TStoredAs::AsItIs, TLineEndKind::Text, false, ""},
      {nulLate, TStoredAs::AsItIs, TLineEndKind::Binary, false, ""},
      // Too large to be held, read in parts: a CR LF across two reads is one.
      {std::string((1 << 20) - 1, 'x') + "\r\n" + std::string(1 << 18, 'y') + "\r\n",
       TStoredAs::LineEndsConverted, TLineEndKind::CrLfOnly, false,
       std::string((1 << 20) - 1, 'x') + "\n" + std::string(1 << 18, 'y') + "\n"},
      {std::string((1 << 20) - 1, 'x') + "\r\n" + std::string(1 << 18, 'y') + "\n",
       TStoredAs::AsItIs, TLineEndKind::Mixed, true, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.content.substr(0, 20));
    const TStored stored = Store(forms, dir, "f.txt", c.content);
    EXPECT_EQ(stored.Form.As, c.as);
    ASSERT_TRUE(stored.Form.Kind.has_value());
    EXPECT_EQ(*stored.Form.Kind, c.kind);
    EXPECT_EQ(stored.Form.LoneLf, c.loneLf);
    const std::string& expected = c.stored.empty() ? c.content : c.stored;
    EXPECT_EQ(stored.Form.StoredSize, expected.size());
    EXPECT_TRUE(stored.Bytes == expected);
    EXPECT_EQ(stored.Crc, CrcOf(c.content));
  }
}

// LFS by size and by glob, ahead of line ends; a path once chosen for its size stays.
TEST(StoredFormsTest, LfsBySizeByGlobAndOnceChosen) {
  ScratchDir dir;
  TRunSettings settings;
  settings.Format = TOutputFormat::GitFastImport;
  settings.TextEol = true;
  settings.LfsThreshold = 10;
  settings.LfsPatterns = {"*.psd", "/bin/"};
  settings.LfsObjects = dir / "objects";
  TStoredForms forms(settings, dir.Path());
  const struct {
    std::string path;
    std::string content;
    bool lfs;
    bool bySize;
  } kCases[] = {
      {"small.txt", "a\r\n", false, false},
      {"large.txt", "0123456789\r\n", true, true},
      {"large.txt", "now small", true, true},  // once in LFS for its size
      {"art/logo.PSD", "p", true, false},      // letter case ignored, as the rules do
      {"bin/tool.exe", "x", true, false},
      {"src/bin/tool.exe", "x", false, false},  // "/" holds it to the top
      {"empty.psd", "", true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path + " " + c.content);
    const TStored stored = Store(forms, dir, c.path, c.content);
    EXPECT_EQ(stored.Form.As == TStoredAs::LfsPointer, c.lfs);
    EXPECT_EQ(stored.Form.LfsBySize, c.bySize);
    EXPECT_EQ(stored.Crc, CrcOf(c.content));
    if (!c.lfs) continue;
    TSha256 sum;
    sum.Update(c.content.data(), c.content.size());
    const std::string oid = sum.Hex();
    EXPECT_EQ(stored.Form.LfsOid, oid);
    EXPECT_EQ(stored.Bytes, LfsPointer(oid, c.content.size()));
    EXPECT_EQ(stored.Form.StoredSize, stored.Bytes.size());
    if (!c.content.empty()) {
      EXPECT_EQ(ReadFile(LfsObjectPath(settings.LfsObjects, oid)), c.content);
    }
  }
  EXPECT_EQ(forms.LfsBySize(), std::set<std::string>{"large.txt"});

  // A dump has no LFS: the options choose nothing there.
  settings.Format = TOutputFormat::SvnDump;
  TStoredForms dump(settings, dir.Path());
  EXPECT_EQ(Store(dump, dir, "large.txt", "0123456789\r\n").Form.As, TStoredAs::LineEndsConverted);
}

TEST(StoredFormsTest, ABadGlobIsRefused) {
  TRunSettings settings;
  settings.Format = TOutputFormat::GitFastImport;
  settings.LfsPatterns = {"[a"};
  EXPECT_THROW(TStoredForms(settings, "."), TRulesError);
}

TEST(StoredFormsTest, AFolderGlobMeansEverythingBelowIt) {
  EXPECT_EQ(LfsAttributePatterns({"*.psd", "bin/", "/art/", "a/b/", "art/*.psd"}),
            (std::vector<std::string>{"*.psd", "**/bin/**", "/art/**", "a/b/**", "art/*.psd"}));
}

}  // namespace
