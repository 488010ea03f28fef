#include "model/records/Ordering.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "model/records/ClientTimes.h"

namespace {

template <typename T>
int CompareValues(T a, T b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

int CompareTexts(const std::string& a, const std::string& b) {
  const int result = a.compare(b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Revisions made in the same two seconds are kept together by author and comment, so
// that the dump driver joins them into one revision; full ties keep delivery order.
int CompareRevisionKeys(const TTCFileRevisionRecord& a, const TTCFileRevisionRecord& b) {
  if (int result = CompareRevisionTimestamps(a, b); result != 0) return result;
  if (int result = CompareTexts(a.Author, b.Author); result != 0) return result;
  return CompareTexts(a.Comments, b.Comments);
}

template <typename Record, typename Compare>
void StableSortRecords(std::vector<std::unique_ptr<Record>>& list, Compare compare) {
  std::stable_sort(list.begin(), list.end(),
                   [compare](const std::unique_ptr<Record>& a, const std::unique_ptr<Record>& b) {
                     return compare(*a, *b) < 0;
                   });
}

// Reorders revisions[begin, end) so that each file's revisions stand in ascending ID on the
// places its revisions held; other files' places are left as they are.
void OrderEachFileByID(std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions,
                       std::size_t begin, std::size_t end) {
  std::map<std::uint32_t, std::vector<std::size_t>> placesOfFile;
  for (std::size_t i = begin; i < end; ++i) placesOfFile[revisions[i]->ParentID].push_back(i);
  for (const auto& [file, places] : placesOfFile) {
    if (places.size() < 2) continue;
    std::vector<std::unique_ptr<TTCFileRevisionRecord>> own;
    for (std::size_t place : places) own.push_back(std::move(revisions[place]));
    // Stable: the same revision reached through two roots keeps its two places in order.
    std::stable_sort(own.begin(), own.end(),
                     [](const auto& a, const auto& b) { return a->ID < b->ID; });
    for (std::size_t k = 0; k < places.size(); ++k) revisions[places[k]] = std::move(own[k]);
  }
}

template <typename Record>
const Record* FindByID(const std::vector<std::unique_ptr<Record>>& list, std::uint32_t ID) {
  std::ptrdiff_t low = 0;
  std::ptrdiff_t high = static_cast<std::ptrdiff_t>(list.size()) - 1;
  while (high >= low) {
    const std::ptrdiff_t mid = low + (high - low) / 2;
    const std::uint32_t midID = list[static_cast<std::size_t>(mid)]->ID;
    if (midID > ID) {
      high = mid - 1;
    } else if (midID < ID) {
      low = mid + 1;
    } else {
      return list[static_cast<std::size_t>(mid)].get();
    }
  }
  return nullptr;
}

}  // namespace

int CompareFolderIDs(const TTCFolderRecord& a, const TTCFolderRecord& b) {
  return CompareValues<std::uint32_t>(a.ID, b.ID);
}

int CompareFileIDs(const TTCFileRecord& a, const TTCFileRecord& b) {
  return CompareValues<std::uint32_t>(a.ID, b.ID);
}

int CompareRevisionTimestamps(const TTCFileRevisionRecord& a, const TTCFileRevisionRecord& b) {
  return CompareValues(TimeKey(a), TimeKey(b));
}

void SortFolders(std::vector<std::unique_ptr<TTCFolderRecord>>& folders) {
  StableSortRecords(folders, CompareFolderIDs);
}

void SortFiles(std::vector<std::unique_ptr<TTCFileRecord>>& files) {
  StableSortRecords(files, CompareFileIDs);
}

void SortFileRevisions(std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions) {
  StableSortRecords(revisions, CompareRevisionKeys);
  // Within one two-second tick the keys above can put a file's later revision before its
  // earlier one. Revision IDs grow as revisions are made, so each file's revisions of the
  // tick take the places the sort gave them in ascending ID.
  std::size_t runStart = 0;
  while (runStart < revisions.size()) {
    std::size_t runEnd = runStart + 1;
    while (runEnd < revisions.size() &&
           CompareRevisionTimestamps(*revisions[runStart], *revisions[runEnd]) == 0) {
      ++runEnd;
    }
    if (runEnd - runStart > 1) OrderEachFileByID(revisions, runStart, runEnd);
    runStart = runEnd;
  }
}

const TTCFolderRecord* FindFolderByID(const std::vector<std::unique_ptr<TTCFolderRecord>>& list,
                                      std::uint32_t ID) {
  return FindByID(list, ID);
}

const TTCFileRecord* FindFileByID(const std::vector<std::unique_ptr<TTCFileRecord>>& list,
                                  std::uint32_t ID) {
  return FindByID(list, ID);
}
