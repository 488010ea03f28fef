// Where folders and files land in the converted trunk: one rule from a folder to its path
// (root folders, safe names), and the places of the nodes as a conversion adds them (letter
// case folded onto paths already added, renames where a file meets a folder). Every output
// format asks these, so that each writes the same tree.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/base/RunContext.h"
#include "model/plan/TrunkState.h"

// The top folder of every path below; a path of a folder ends in "/", a node path does not.
inline constexpr std::string_view kTrunkFolder = "trunk";

// `nodePath` without its leading "trunk/": the path inside the converted tree.
std::string_view TrunkRelative(std::string_view nodePath);

// `name` made safe as one segment of the trunk for the run's output format (Names.h).
std::string SafeSegmentOf(const TRunContext& data, const std::string& name);

// A folder's line of ancestors up to where its path begins.
struct TFolderChain {
  // The index in RootIDs of the root that the chain reached, if it reached one.
  std::optional<std::size_t> Root;
  // The folders below that, outermost first, ending with the folder itself.
  std::vector<const TTCFolderRecord*> Folders;
  // The level-0 line of a chain cut short (a folder that is not among the folders, or a cycle
  // of parent links), which then begins at the trunk itself; "" otherwise.
  std::string Cut;
};
TFolderChain FolderChainOf(TTrunkView data, std::uint32_t folderId);

// The path ("trunk/.../") that a folder's files get by the rule alone (or the move that
// MovedFolders names for it), before any letter case is
// folded or any name is renamed; writes and logs nothing.
std::string PlannedFolderPath(TTrunkView data, std::uint32_t folderId);

// Called with the node path of each folder that the trunk does not hold yet, outermost first,
// before it counts as added: a writer writes its node there.
using TFolderAdded = std::function<void(const std::string& nodePath)>;

// The path ("trunk/.../") of a folder's files as the conversion has it, adding the folders
// that are not added yet through `added`. A folder that differs only in letter case from one
// already added is that folder; one that meets a file is renamed (logged at level 0).
std::string AddFolderPath(TTrunkParts data, std::uint32_t folderId, const TFolderAdded& added);

// The node of a file named `nodeName` (a check-out product's name) in the folder at `dirPath`.
struct TFileNodePlace {
  std::string Path;
  // False: the trunk holds the file already (in the spelling of Path), and the node changes it.
  bool Added = false;
  // Of a changed file: its position among the paths added; -1 for an added one.
  int Index = -1;
  // Of an added file whose path a folder holds: that path; the node goes to Path instead.
  std::string Renamed;
};

// Where that node would go now, deciding nothing: a continued dump asks it before it knows
// whether the node is kept.
TFileNodePlace FindFileNodePlace(TTrunkView data, const std::string& dirPath,
                                 const std::string& nodeName);

// Where that node goes, the path counted as added. A name that meets a folder is renamed, and
// a name made safe is said, at level 0.
TFileNodePlace PlaceFileNode(TTrunkParts data, const std::string& dirPath,
                             const std::string& nodeName);

// The folders added that hold no file, neither in them nor below them.
int CountFoldersWithoutFiles(const TTrunkState& trunk);
