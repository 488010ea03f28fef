#include "model/RunLog.h"
#include "platform/Files.h"
#include "svndump/Revisions.h"

bool CheckDumpOutput(TCallbackData& data, const std::string& fileName) {
  if (data.Settings.StandardOutput) return true;
  try {
    const platform::PathKind kind = platform::KindOfPath(fileName);
    if (data.Settings.Resume && kind != platform::PathKind::None) {
      // The open that continuing makes refuses what cannot be continued, and a file that
      // another run holds; it is closed again at once, untouched.
      platform::OutputFile(fileName, platform::OutputFile::Continue{}).Close();
    } else if (kind == platform::PathKind::Folder) {
      throw platform::FileError("cannot write file '" + fileName + "': it is a folder");
    }
  } catch (const platform::FileError& e) {
    LogLine(data, 0, e.what());
    return false;
  }
  return true;
}
