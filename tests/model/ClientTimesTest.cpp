#include "model/records/ClientTimes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/plan/Plan.h"
#include "model/run/TCallbackData.h"

namespace {

TPackedTime At(int year, int month, int day, int hours, int minutes, int seconds = 0) {
  return TPackedTime::FromFields({year, month, day, hours, minutes, seconds});
}

void AddRevision(TCallbackData& data, std::uint32_t file, std::uint32_t id, TPackedTime time,
                 const char* author, const char* comments) {
  auto record = std::make_unique<TTCFileRevisionRecord>();
  record->ParentID = file;
  record->ID = id;
  record->Timestamp = time;
  record->Author = author;
  record->Comments = comments;
  data.FileRevisions.push_back(std::move(record));
}

// The plan's revisions: the group's first revision ID, or 0 for a tag.
std::vector<std::uint32_t> Planned(const TCallbackData& data) {
  std::vector<std::uint32_t> planned;
  const TConversionPlan plan(data, data);
  for (const TPlannedRevision& r : plan.Revisions()) {
    planned.push_back(r.IsTag() ? 0 : data.FileRevisions[static_cast<std::size_t>(r.First)]->ID);
  }
  return planned;
}

}  // namespace

TEST(ClientTimesTest, AnAuthorMapLineGivesItsAuthorAndItsZoneApart) {
  const struct {
    const char* Line;
    const char* Author;
    const char* Zone;
  } cases[] = {
      {"ann=Ann <ann@example.com>\tEurope/Berlin", "Ann <ann@example.com>", "Europe/Berlin"},
      {"ann=Ann", "Ann", ""},
      {"ann=Ann\t  CET \t", "Ann", "CET"},
      {"ann=Ann\t", "Ann", ""},
      {"ann=\tAsia/Tokyo", "", "Asia/Tokyo"},
      {"bob=Bob\tCET", "ANN", ""},
  };
  for (const auto& c : cases) {
    TMappings mappings;
    mappings.Authors.LoadFromBytes(c.Line);
    EXPECT_EQ(AuthorForUser(mappings, "ANN"), c.Author) << c.Line;
    EXPECT_EQ(AuthorZoneForUser(mappings, "ANN"), c.Zone) << c.Line;
  }
}

// ann's 10:00 in New York is 15:00 UTC, bob's 20:00 in Tokyo 11:00 UTC, the label's 12:00 (in
// the run's zone, UTC) between them: by the instants bob's revision, the tag, then ann's.
TEST(ClientTimesTest, ZonesOrderAndPlaceByTheInstants) {
  TMappings mappings;
  mappings.Authors.LoadFromBytes("ann=Ann\tAmerica/New_York\nbob=Bob\tAsia/Tokyo\n");
  for (const bool zoned : {false, true}) {
    TCallbackData data;
    data.Mappings = &mappings;
    if (zoned) {
      ASSERT_EQ(data.Zones.Resolve("", mappings), "");
    }
    AddRevision(data, 10, 100, At(2010, 1, 10, 10, 0), "ann", "a");
    AddRevision(data, 11, 101, At(2010, 1, 10, 20, 0), "bob", "b");
    data.Labels.push_back(std::make_unique<TTCLabelRecord>());
    data.Labels.back()->Timestamp = At(2010, 1, 10, 12, 0);
    ZoneClientTimes(data, data);
    if (!zoned) {
      EXPECT_FALSE(data.FileRevisions[0]->Zoned);
      EXPECT_EQ(SvnDateOf(*data.FileRevisions[0]), "2010-01-10T10:00:00.0Z");
      EXPECT_EQ(Planned(data), (std::vector<std::uint32_t>{100, 0, 101}));
      continue;
    }
    EXPECT_EQ(Planned(data), (std::vector<std::uint32_t>{101, 0, 100}));
    EXPECT_EQ(SvnDateOf(*data.FileRevisions[0]), "2010-01-10T11:00:00.0Z");
    EXPECT_EQ(SvnDateOf(*data.FileRevisions[1]), "2010-01-10T15:00:00.0Z");
    EXPECT_EQ(InstantOf(*data.FileRevisions[1]).OffsetSeconds, -5 * 3600);
    EXPECT_EQ(SvnDateOf(*data.Labels[0]), "2010-01-10T12:00:00.0Z");
    EXPECT_EQ(UtcTextOf(*data.FileRevisions[0]), "2010-01-10 11:00:00");
  }
}

// Across the start of summer time the digits are an hour and two seconds apart, the instants
// two seconds: --max-gap measures the instants once the times are zoned.
TEST(ClientTimesTest, TheMaxGapIsTheTimeBetweenTheInstants) {
  for (const char* zone : {"", "Europe/Berlin"}) {
    TCallbackData data;
    data.Settings.MaxGapSeconds = 60;
    ASSERT_EQ(data.Zones.Resolve(zone, TMappings::None()), "");
    AddRevision(data, 10, 100, At(2009, 3, 29, 1, 59, 58), "ann", "c");
    AddRevision(data, 11, 101, At(2009, 3, 29, 3, 0, 0), "ann", "c");
    ZoneClientTimes(data, data);
    const std::size_t groups = std::string(zone).empty() ? 2 : 1;
    EXPECT_EQ(Planned(data).size(), groups) << zone;
  }
}

// A time that names no day has no instant: it still orders, and writing it fails as before.
TEST(ClientTimesTest, AnInvalidTimeStillOrdersAndFailsWhenWritten) {
  TCallbackData data;
  ASSERT_EQ(data.Zones.Resolve("Europe/Berlin", TMappings::None()), "");
  AddRevision(data, 10, 100, At(2010, 2, 30, 12, 0), "ann", "a");  // 30 February
  AddRevision(data, 10, 101, At(2010, 2, 1, 12, 0), "ann", "b");
  ZoneClientTimes(data, data);
  EXPECT_EQ(data.FileRevisions[0]->ID, 101u);
  EXPECT_THROW(SvnDateOf(*data.FileRevisions[1]), InvalidDateError);
  EXPECT_EQ(UtcTextOf(*data.FileRevisions[1]), "");
}
