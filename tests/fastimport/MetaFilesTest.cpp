#include <gtest/gtest.h>

#include <string>

#include "fastimport/MetaFiles.h"

namespace {

TStoredForm Lines(TLineEndKind kind, bool loneLf = false) {
  TStoredForm form;
  form.Kind = kind;
  form.LoneLf = loneLf;
  if (kind == TLineEndKind::CrLfOnly) form.As = TStoredAs::LineEndsConverted;
  return form;
}

TStoredForm Lfs(bool bySize) {
  TStoredForm form;
  form.As = TStoredAs::LfsPointer;
  form.LfsBySize = bySize;
  return form;
}

// The attributes of every commit: the user's lines, "* text=auto", the globs, then a line per
// path whose stored form needs one, each as its latest revision was stored.
TEST(MetaFilesTest, EachStoredFormGetsTheLineItNeeds) {
  TRunSettings settings;
  settings.TextEol = true;
  settings.LfsThreshold = 1024;
  settings.LfsPatterns = {"*.psd", "bin/"};
  TMetaFiles meta(settings, std::string("*.jpg binary"), std::nullopt);
  ASSERT_TRUE(meta.Active());
  const struct {
    std::string path;
    TStoredForm form;
  } kFiles[] = {
      {"crlf.txt", Lines(TLineEndKind::CrLfOnly)},
      {"mixed.txt", Lines(TLineEndKind::Mixed, true)},
      {"lf.txt", Lines(TLineEndKind::Text, true)},
      {"noend.txt", Lines(TLineEndKind::Text)},
      {"data.bin", Lines(TLineEndKind::Binary)},
      {"big.iso", Lfs(true)},
      {"art/a b.psd", Lfs(false)},
      {"odd[1].txt", Lines(TLineEndKind::Mixed, true)},
  };
  for (const auto& f : kFiles) EXPECT_FALSE(meta.Note(f.path, &f.form)) << f.path;
  const std::string first =
      "*.jpg binary\n"
      "* text=auto\n"
      "*.psd filter=lfs diff=lfs merge=lfs -text\n"
      "**/bin/** filter=lfs diff=lfs merge=lfs -text\n"
      "/big.iso filter=lfs diff=lfs merge=lfs -text\n"
      "/lf.txt eol=lf\n"
      "/mixed.txt -text\n"
      "/odd\\[1].txt -text\n";
  EXPECT_EQ(meta.AttributesText(), first);
  EXPECT_EQ(meta.Changed(),
            (std::vector<std::pair<std::string, std::string>>{{".gitattributes", first}}));
  // Nothing changed: the next commit writes nothing.
  EXPECT_TRUE(meta.Changed().empty());
  // A kind that changes takes its line with it.
  const TStoredForm nowCrLf = Lines(TLineEndKind::CrLfOnly);
  meta.Note("mixed.txt", &nowCrLf);
  const auto changed = meta.Changed();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].second.find("/mixed.txt"), std::string::npos);
}

// The history's own files at the top are kept, the generated lines after their own; without
// an option nothing is a meta file.
TEST(MetaFilesTest, TheHistorysOwnFilesComeFirst) {
  TRunSettings settings;
  EXPECT_FALSE(TMetaFiles(settings, std::nullopt, std::nullopt).Active());
  EXPECT_FALSE(TMetaFiles(settings, std::nullopt, std::nullopt).Note(".gitattributes", nullptr));

  settings.TextEol = true;
  TMetaFiles meta(settings, std::nullopt, std::string("*.obj\n"));
  EXPECT_TRUE(meta.Note(".gitattributes", nullptr));
  EXPECT_TRUE(meta.Note(".gitignore", nullptr));
  EXPECT_FALSE(meta.Note("sub/.gitignore", nullptr));
  meta.TakeHistoryFile(".gitattributes", "*.c diff=cpp");  // no last line end
  meta.TakeHistoryFile(".gitignore", "build/\n");
  EXPECT_EQ(meta.Changed(), (std::vector<std::pair<std::string, std::string>>{
                                {".gitattributes", "*.c diff=cpp\n* text=auto\n"},
                                {".gitignore", "build/\n*.obj\n"}}));

  // An update goes on from what the last commit holds.
  TMetaFiles continued(settings, std::nullopt, std::string("*.obj\n"), meta.Parts());
  EXPECT_TRUE(continued.Changed().empty());
  TMetaFiles otherIgnore(settings, std::nullopt, std::string("*.o\n"), meta.Parts());
  EXPECT_EQ(otherIgnore.Changed().size(), 1u);
}

}  // namespace
