#include "model/state/StateFileReading.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

TConversionState StateOfFiles(int files) {
  TConversionState state;
  state.RootIDs = {7};
  state.MaxGapSeconds = 60;
  state.LastNumber = 1;
  state.LastGroup = 1;
  state.Revisions = {{1, false, TPackedTime(100)}};
  for (int i = 0; i < files; ++i) {
    const auto id = static_cast<std::uint32_t>(10 + i);
    state.Files.push_back({id,
                           {"trunk/file" + std::to_string(i) + ".txt"},
                           {{id + 100000, TPackedTime(100), 3, 42, "author", "a comment"}}});
  }
  return state;
}

// Read whole in the first step (small) and beside the caller (longer than the first read):
// the settings at once, the whole state at the end, and the file free to be replaced while the
// reading still stands, as an update replaces it once its output is written.
TEST(StateFileReadingTest, ReadsSettingsFirstThenTheWholeAndLetsTheFileBeReplaced) {
  for (const int files : {1, 5000}) {
    ScratchDir scratch;
    const std::string path = scratch / "state.txt";
    const TConversionState state = StateOfFiles(files);
    WriteFile(path, StateText(state));

    TStateFileReading reading(path);
    EXPECT_EQ(reading.Settings().RootIDs, state.RootIDs) << files;
    EXPECT_EQ(reading.Settings().MaxGapSeconds, 60) << files;
    reading.Start();
    EXPECT_EQ(reading.Finish(), state) << files;

    const TConversionState next = StateOfFiles(files + 1);
    EXPECT_NO_THROW(SaveStateFile(path, next)) << files;
    EXPECT_EQ(ReadFile(path), StateText(next)) << files;
  }
}

// A state damaged after its settings: found only by the whole read, named with its file.
TEST(StateFileReadingTest, DamageAfterTheSettingsIsFoundByTheWholeRead) {
  ScratchDir scratch;
  const std::string path = scratch / "state.txt";
  std::string text = StateText(StateOfFiles(5000));
  text[text.size() / 2] ^= 0x01;
  WriteFile(path, text);
  TStateFileReading reading(path);
  reading.Start();
  try {
    reading.Finish();
    ADD_FAILURE() << "no error";
  } catch (const StateFileError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
  }
}

}  // namespace
