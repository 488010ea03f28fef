// The two platform dialogs of the main window.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The shell's folder browser, rooted at the desktop and centred on the owner's monitor;
// `initialFolder` is preselected when it exists. The chosen folder, or nullopt on cancel.
std::optional<std::string> BrowseForTemporaryDirectory(HWND owner,
                                                       const std::string& initialFolder);

// The save-file dialog with `fileName` filled in. The chosen path, or nullopt on cancel.
std::optional<std::string> AskOutputFileName(HWND owner, const std::string& fileName);
