/*
 * Checks four enumeration adapters that take a callback as an untyped pointer plus C strings and
 * integers, and call it with std::string, integer and bool arguments. Each test passes an adapter
 * one of the recording callbacks and the address of the fixture's Capture; the callback appends
 * its arguments there as one line and returns the answer set in it. The test then compares the
 * adapter's return value and the collected lines. A field that is lost, swapped or wrongly decoded
 * changes its line, so one comparison covers the whole argument list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tcclient/TCDirectIntf.h"
#include "tests/support/TestSupport.h"

namespace {

// What a callback received, in order, as one line per call.
struct Capture {
  std::vector<std::string> calls;
  // What the recording callbacks return; a test sets it to false between two calls to see both
  // results of an adapter.
  bool answer = true;
};

std::string JoinFields(std::initializer_list<std::string> parts) {
  std::string out;
  // A flag rather than a test for an empty `out`: with "" and "$/P" as the first two parts, `out`
  // is still empty at the second, and the bar that marks the empty first field would be missing.
  bool first = true;
  for (const std::string& part : parts) {
    out += (first ? "" : "|") + part;
    first = false;
  }
  return out;
}

bool OnFolder(void* data, const std::string& Name, const std::string& TCPath,
              const std::string& LocalFolder, std::uint32_t ID, std::uint32_t ParentID,
              std::int32_t FolderCount, std::int32_t FileCount) {
  // The adapter must hand `data` through untouched, because the cast back to Capture is unchecked.
  auto* capture = static_cast<Capture*>(data);
  capture->calls.push_back(
      JoinFields({Name, TCPath, LocalFolder, std::to_string(ID), std::to_string(ParentID),
                  std::to_string(FolderCount), std::to_string(FileCount)}));
  return capture->answer;
}

bool OnFile(void* data, const std::string& Name, const std::string& LocalPath,
            const std::string& LockedBy, std::uint32_t ID, std::uint32_t ParentID,
            std::uint32_t AncestorID, std::int32_t Modified, std::int32_t Timestamp,
            std::int32_t CompressedSize, std::int32_t RevisionCount, std::int32_t ShareCount,
            std::int32_t Status, bool IsVirtual, bool Frozen) {
  auto* capture = static_cast<Capture*>(data);
  // The two flags become words, so that they stand out from the integers and a swap of the two
  // cannot go unnoticed.
  capture->calls.push_back(JoinFields(
      {Name, LocalPath, LockedBy, std::to_string(ID), std::to_string(ParentID),
       std::to_string(AncestorID), std::to_string(Modified), std::to_string(Timestamp),
       std::to_string(CompressedSize), std::to_string(RevisionCount), std::to_string(ShareCount),
       std::to_string(Status), IsVirtual ? "virtual" : "real", Frozen ? "frozen" : "open"}));
  return capture->answer;
}

bool OnRevision(void* data, const std::string& Name, const std::string& Author,
                const std::string& Comments, const std::string& LockedBy, std::uint32_t ID,
                std::uint32_t ParentID, std::int32_t Modified, std::int32_t Timestamp,
                std::int32_t CompressedSize, std::int32_t OriginalSize, std::int32_t CRC,
                std::int32_t VerCount, std::int32_t PromoCount) {
  auto* capture = static_cast<Capture*>(data);
  capture->calls.push_back(
      JoinFields({Name, Author, Comments, LockedBy, std::to_string(ID), std::to_string(ParentID),
                  std::to_string(Modified), std::to_string(Timestamp),
                  std::to_string(CompressedSize), std::to_string(OriginalSize), std::to_string(CRC),
                  std::to_string(VerCount), std::to_string(PromoCount)}));
  return capture->answer;
}

bool OnLabel(void* data, std::int32_t LabelType, const std::string& Name,
             const std::string& Comments, std::uint32_t ID, std::int32_t Timestamp) {
  auto* capture = static_cast<Capture*>(data);
  capture->calls.push_back(JoinFields(
      {std::to_string(LabelType), Name, Comments, std::to_string(ID), std::to_string(Timestamp)}));
  return capture->answer;
}

// The cast drops the signature, so the compiler no longer compares a callback with what the
// adapter calls. The parameter lists above must therefore match the adapters' callback types
// exactly; a mismatch is undefined behaviour, not a compile error.
template <typename Callback>
void* Opaque(Callback callback) {
  return reinterpret_cast<void*>(callback);
}

// GoogleTest builds a new fixture for each test, so `calls` starts empty and `answer` true. The
// code page is set before the test body runs, which the expected umlauts and the euro sign depend
// on.
class AdaptersTest : public ::testing::Test {
  testing_support::ScopedEnv codePage_{"VARNEL_CODEPAGE", "CP1252"};

 protected:
  Capture capture;
};

// With no callback the result is 1, the same as for a callback that returns true, so an
// enumeration is not cut short.
TEST_F(AdaptersTest, NullCallbackAsksForMoreAndCallsNothing) {
  EXPECT_EQ(EnumFoldersAdapter(nullptr, &capture, "a", "b", "c", 1, 2, 3, 4), 1);
  EXPECT_EQ(EnumFilesAdapter(nullptr, &capture, "a", "b", "c", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0), 1);
  EXPECT_EQ(EnumRevisionsAdapter(nullptr, &capture, "a", "b", "c", "d", 1, 2, 3, 4, 5, 6, 7, 8, 9),
            1);
  EXPECT_EQ(EnumLabelsAdapter(nullptr, &capture, 0, "a", "b", 1, 2), 1);
}

// Every value reaches the callback in its place; texts come through the code page and a
// null text arrives empty; the callback's answer goes back as 1 or 0.
TEST_F(AdaptersTest, FoldersAdapter) {
  // The literal is split after \xDC because "b" and "e" are hex digits too and would be read as
  // part of the escape. The ID 4000000000 is above 2147483647 and would come out as -294967296 if
  // it passed through a signed 32-bit integer.
  EXPECT_EQ(EnumFoldersAdapter(Opaque(&OnFolder), &capture,
                               "\xDC"
                               "berweisung",
                               nullptr, "C:\\W", 4000000000u, 7, -1, 12),
            1);
  capture.answer = false;
  EXPECT_EQ(EnumFoldersAdapter(Opaque(&OnFolder), &capture, nullptr, "$/P", nullptr, 1, 0, 0, 0),
            0);
  EXPECT_EQ(capture.calls,
            (std::vector<std::string>{"Überweisung||C:\\W|4000000000|7|-1|12", "|$/P||1|0|0|0"}));
}

TEST_F(AdaptersTest, FilesAdapter) {
  // The numbers within a call all differ, so two exchanged arguments show up. The flags are 1, 0
  // here and 0, 1 in the second call, which gives "virtual|open" and then "real|frozen".
  EXPECT_EQ(EnumFilesAdapter(Opaque(&OnFile), &capture, "Zahlung.pas", nullptr, "j\xFCrgen", 11, 3,
                             9, 100, 200, 300, 4, 5, 6, 1, 0),
            1);
  capture.answer = false;
  EXPECT_EQ(EnumFilesAdapter(Opaque(&OnFile), &capture, nullptr, "L", nullptr, 1, 2, 3, -4, -5, 6,
                             7, 8, 9, 0, 1),
            0);
  EXPECT_EQ(capture.calls,
            (std::vector<std::string>{"Zahlung.pas||jürgen|11|3|9|100|200|300|4|5|6|virtual|open",
                                      "|L||1|2|3|-4|-5|6|7|8|9|real|frozen"}));
}

TEST_F(AdaptersTest, RevisionsAdapter) {
  // The line break inside the comment must arrive as it is, and -15 shows that the CRC keeps its
  // sign. The second call turns the texts round: only the last one is set, so it must land in the
  // fourth field, after three empty ones.
  EXPECT_EQ(
      EnumRevisionsAdapter(Opaque(&OnRevision), &capture, "1.2", "anna", "Erste\r\nZeile \xE4",
                           nullptr, 101, 10, 11, 12, 13, 14, -15, 16, 17),
      1);
  capture.answer = false;
  EXPECT_EQ(EnumRevisionsAdapter(Opaque(&OnRevision), &capture, nullptr, nullptr, nullptr, "x", 1,
                                 2, 3, 4, 5, 6, 7, 8, 9),
            0);
  EXPECT_EQ(capture.calls,
            (std::vector<std::string>{"1.2|anna|Erste\r\nZeile ä||101|10|11|12|13|14|-15|16|17",
                                      "|||x|1|2|3|4|5|6|7|8|9"}));
}

TEST_F(AdaptersTest, LabelsAdapter) {
  // Byte 0x80 is the euro sign in CP1252 but a control character in Latin-1, so this text tells
  // the two code pages apart.
  EXPECT_EQ(EnumLabelsAdapter(Opaque(&OnLabel), &capture, 2, "REL_1_0", "\x80 1", 900, -7), 1);
  capture.answer = false;
  EXPECT_EQ(EnumLabelsAdapter(Opaque(&OnLabel), &capture, 0, nullptr, nullptr, 901, 0), 0);
  EXPECT_EQ(capture.calls, (std::vector<std::string>{"2|REL_1_0|€ 1|900|-7", "0|||901|0"}));
}

}  // namespace
