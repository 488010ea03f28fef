// The entry points of GPVCCore.Dll.
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tcsim/CheckOut.h"
#include "tcsim/Codes.h"
#include "tcsim/Content.h"
#include "tcsim/Exports.h"
#include "tcsim/RepositoryStore.h"
#include "tcsim/TextOut.h"
#include "tcsim/Wait.h"

using namespace tcsim;

namespace {

// Positions in `folders` of each folder's subfolders, in list order.
std::unordered_map<std::uint32_t, std::vector<std::size_t>> ChildrenByParent(
    const Repository& repo) {
  // A parent id that matches no folder still gets a key here; its children are just not reached
  // from an existing root.
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> children;
  for (std::size_t i = 0; i < repo.folders.size(); ++i)
    children[repo.folders[i].parent].push_back(i);
  return children;
}

// Every folder below `root`, parents before children and otherwise in list order: always the
// earliest listed folder whose parent has been delivered.
std::vector<std::size_t> FoldersBelow(const Repository& repo, std::uint32_t root) {
  // The heap holds list positions whose parent is already in the order, smallest on top. If the
  // root's children are at 1 and 3, and folder 1 has a child at 0, the heap gives 1, then 0 (now
  // ready), then 3. A plain sort by position would put 0 before its parent.
  auto children = ChildrenByParent(repo);
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t i : children[root]) ready.push(i);
  std::vector<std::size_t> order;
  while (!ready.empty()) {
    std::size_t i = ready.top();
    ready.pop();
    order.push_back(i);
    // operator[] makes an empty list for a folder without subfolders, so a leaf adds nothing.
    for (std::size_t child : children[repo.folders[i].id]) ready.push(child);
  }
  return order;
}

// The code that the repository sets for this id, or nullopt if it sets none. The callers test for
// presence, not value: a code of 0 also ends the call at once, as a success with nothing
// enumerated.
std::optional<std::int32_t> Injected(const std::map<std::uint32_t, std::int32_t>& codes,
                                     std::uint32_t id) {
  auto it = codes.find(id);
  if (it == codes.end()) return std::nullopt;
  return it->second;
}

// Sizes go to the caller as 32-bit numbers, wrapping as the client's would.
std::int32_t Size32(std::uint64_t size) {
  // 5 GiB arrives as 1073741824 (1 GiB), and 3 GiB as -1073741824.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
}

}  // namespace

TCSIM_EXPORT std::int32_t TC_STDCALL TCDVcsEnumFolders(std::uint32_t root, void* callback,
                                                       void* userData, TCEnumFoldersAdapter adapter,
                                                       std::uint8_t) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    LoadedRepository loaded = CurrentRepository();
    if (!loaded.repository) return kLoadFailed;
    const Repository& repo = *loaded.repository;
    Wait(repo.latencyMs.enumeration);
    if (auto code = Injected(repo.errors.enumFolders, root)) return *code;
    if (!repo.FindFolder(root)) return kObjectNotFound;
    for (std::size_t i : FoldersBelow(repo, root)) {
      const Folder& f = repo.folders[i];
      if (adapter == nullptr ||
          !adapter(callback, userData, Ansi(f.name).c_str(), Ansi(f.path).c_str(),
                   Ansi(f.local).c_str(), f.id, f.parent, f.folderCount, f.fileCount)) {
        break;
      }
    }
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCDVcsEnumFolders, TCDVcsEnumFoldersFn);

TCSIM_EXPORT std::int32_t TC_STDCALL TCDVcsEnumFiles(std::uint32_t root, void* callback,
                                                     void* userData, TCEnumFilesAdapter adapter,
                                                     std::uint8_t) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    LoadedRepository loaded = CurrentRepository();
    if (!loaded.repository) return kLoadFailed;
    const Repository& repo = *loaded.repository;
    Wait(repo.latencyMs.enumeration);
    if (auto code = Injected(repo.errors.enumFiles, root)) return *code;
    if (!repo.FindFolder(root)) return kObjectNotFound;
    std::unordered_set<std::uint32_t> inside{root};
    ContentFacts facts;
    for (std::size_t i : FoldersBelow(repo, root)) inside.insert(repo.folders[i].id);
    for (const File& f : repo.files) {
      if (inside.count(f.parent) == 0) continue;
      std::int32_t time = 0;
      std::int32_t size = 0;
      if (!f.revisions.empty()) {
        time = f.revisions.back().dosTime;
        size = Size32(facts.Size(f.revisions.back().content));
      }
      if (adapter == nullptr ||
          !adapter(callback, userData, Ansi(f.name).c_str(), Ansi(f.local).c_str(),
                   Ansi(f.lockedBy).c_str(), f.id, f.parent, f.ancestor, time, time, size,
                   static_cast<std::int32_t>(f.revisions.size()), 1, f.status, f.isVirtual ? 1 : 0,
                   f.frozen ? 1 : 0)) {
        break;
      }
    }
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCDVcsEnumFiles, TCDVcsEnumFilesFn);

TCSIM_EXPORT std::int32_t TC_STDCALL TCDVcsEnumRevisions(std::uint32_t fileId, void* callback,
                                                         void* userData,
                                                         TCEnumRevisionsAdapter adapter) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    LoadedRepository loaded = CurrentRepository();
    if (!loaded.repository) return kLoadFailed;
    const Repository& repo = *loaded.repository;
    Wait(repo.latencyMs.enumeration);
    if (auto code = Injected(repo.errors.enumRevisions, fileId)) return *code;
    const File* file = repo.FindFile(fileId);
    if (file == nullptr) return kObjectNotFound;
    ContentFacts facts;
    for (const Revision& r : file->revisions) {
      const std::int32_t size = r.reportedSize ? static_cast<std::int32_t>(*r.reportedSize)
                                               : Size32(facts.Size(r.content));
      const auto crc =
          static_cast<std::int32_t>(r.reportedCrc ? *r.reportedCrc : facts.Crc(r.content));
      if (adapter == nullptr ||
          !adapter(callback, userData, Ansi(r.name).c_str(), Ansi(r.author).c_str(),
                   Ansi(r.comments).c_str(), Ansi(r.lockedBy).c_str(), r.id, file->id, r.dosTime,
                   r.dosTime, size, size, crc, r.verCount, r.promoCount)) {
        break;
      }
    }
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCDVcsEnumRevisions, TCDVcsEnumRevisionsFn);

TCSIM_EXPORT std::int32_t TC_STDCALL TCDVcsEnumLabels(std::int32_t, std::int32_t, std::int32_t,
                                                      void* callback, void* userData,
                                                      TCEnumLabelsAdapter adapter) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    LoadedRepository loaded = CurrentRepository();
    if (!loaded.repository) return kLoadFailed;
    const Repository& repo = *loaded.repository;
    Wait(repo.latencyMs.enumeration);
    if (auto code = repo.errors.enumLabels) return *code;
    for (const Label& l : repo.labels) {
      if (adapter == nullptr || !adapter(callback, userData, l.type, Ansi(l.name).c_str(),
                                         Ansi(l.comments).c_str(), l.id, l.dosTime)) {
        break;
      }
    }
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCDVcsEnumLabels, TCDVcsEnumLabelsFn);

TCSIM_EXPORT std::int32_t TC_STDCALL TCDVcsCheckOutFile(std::uint32_t fileId,
                                                        std::uint32_t* revisionId,
                                                        TTCCheckOutInfo* info) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    LoadedRepository loaded = CurrentRepository();
    if (loaded.repository) Wait(loaded.repository->latencyMs.checkOut);
    return CheckOutFile(loaded, fileId, revisionId, info);
  });
}
TCSIM_CHECK_SIGNATURE(TCDVcsCheckOutFile, TCDVcsCheckOutFileFn);
