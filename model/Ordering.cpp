/*
 * Sorts the loaded record lists and looks up folders and files by ID. The lookups are binary
 * searches, so they hold only for lists that SortFolders or SortFiles has put in order and that
 * have not been appended to since.
 */
#include "model/Ordering.h"

#include <algorithm>
#include <cstddef>

namespace {

// Compares instead of subtracting, because a difference of 32-bit values can wrap and give the
// wrong sign.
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

// The comparison must answer below 0 only when a comes first, and 0 for equals. Being stable, the
// sort leaves equal records in delivery order.
template <typename Record, typename Compare>
void StableSortRecords(std::vector<std::unique_ptr<Record>>& list, Compare compare) {
  std::stable_sort(list.begin(), list.end(),
                   [compare](const std::unique_ptr<Record>& a, const std::unique_ptr<Record>& b) {
                     return compare(*a, *b) < 0;
                   });
}

// Needs ascending IDs; with duplicates it may return any of the equal entries. Searching 3, 7, 9
// for 5 tries 7, then 3, and ends with nullptr.
template <typename Record>
const Record* FindByID(const std::vector<std::unique_ptr<Record>>& list, std::uint32_t ID) {
  std::ptrdiff_t low = 0;
  // Signed, so that an empty list gives -1 and the loop is skipped.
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
  return CompareValues<std::int32_t>(a.Timestamp, b.Timestamp);
}

void SortFolders(std::vector<std::unique_ptr<TTCFolderRecord>>& folders) {
  StableSortRecords(folders, CompareFolderIDs);
}

void SortFiles(std::vector<std::unique_ptr<TTCFileRecord>>& files) {
  StableSortRecords(files, CompareFileIDs);
}

void SortFileRevisions(std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions) {
  StableSortRecords(revisions, CompareRevisionKeys);
}

// The pointer refers to a record the list owns and is valid only while that record lives; sorting
// moves the owners, not the records.
const TTCFolderRecord* FindFolderByID(const std::vector<std::unique_ptr<TTCFolderRecord>>& list,
                                      std::uint32_t ID) {
  return FindByID(list, ID);
}

const TTCFileRecord* FindFileByID(const std::vector<std::unique_ptr<TTCFileRecord>>& list,
                                  std::uint32_t ID) {
  return FindByID(list, ID);
}
