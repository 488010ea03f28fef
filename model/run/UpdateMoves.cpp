#include "model/run/UpdateMoves.h"

#include <unordered_map>
#include <unordered_set>

#include "model/base/RunLog.h"
#include "model/plan/TrunkPaths.h"
#include "model/records/Ordering.h"
#include "model/run/ConversionState.h"
#include "platform/Text.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::vector<TPlannedMove> FindMoves(TCallbackData& data, const TConversionState& state) {
  std::unordered_set<std::uint32_t> checkedIn;
  for (const auto& revision : data.FileRevisions) checkedIn.insert(revision->ParentID);
  // How many converted files stand at each path (files that met there share it).
  std::unordered_map<std::string, int> holders;
  for (const TStateFile& file : state.Files) {
    if (!file.Paths.empty()) ++holders[platform::UpperCase(file.Paths.back())];
  }
  std::vector<TPlannedMove> moves;
  for (const TStateFile& file : state.Files) {
    // A file whose check-outs left nothing of its name was written nowhere.
    if (file.Paths.empty()) continue;
    const std::string& from = file.Paths.back();
    const TTCFileRecord* record = FindFileByID(data.Files, file.ID);
    if (record == nullptr || data.AddedPaths.IndexOf(from) < 0) continue;
    const TFileNodePlace place =
        FindFileNodePlace(data, WrittenFolderPath(data, record->ParentID), record->Name);
    // Letter case alone is no move: the trunk folds it onto the spelling converted.
    if (!place.Added && platform::UpperCase(place.Path) == platform::UpperCase(from)) continue;
    const std::string said = "File ID " + std::to_string(file.ID) + " moved from " + Quoted(from) +
                             " to " + Quoted(place.Path) + " since the last conversion, ";
    if (!place.Added) {
      LogLine(data, 0,
              said + "where the trunk holds another file; it is not moved there, and " +
                  Quoted(from) + " stays");
      continue;
    }
    if (holders[platform::UpperCase(from)] > 1) {
      LogLine(data, 0,
              said + "but other files meet at " + Quoted(from) +
                  ", which stays; its new revisions are added at " + Quoted(place.Path));
      continue;
    }
    TPlannedMove& move = moves.emplace_back();
    move.FileID = file.ID;
    move.From = from;
    move.To = place.Path;
    // Another file or folder of this history at the old path needs it free before it comes.
    move.Alone = checkedIn.count(file.ID) == 0 || data.AddedPaths.IsReserved(from) ||
                 data.AddedPaths.IsReserved(from + "/");
  }
  return moves;
}

std::string MovesLogText(const std::vector<TMadeMove>& moves) {
  std::string text;
  for (const TMadeMove& move : moves) {
    if (!text.empty()) text += '\n';
    text += "Moved in Team Coherence: ";
    text += TrunkRelative(move.From);
    text += " -> ";
    text += TrunkRelative(move.To);
  }
  return text;
}
