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

// The save-file dialog for a file that a run reads back and rewrites, such as the state
// file: picking an existing one asks nothing, since it is what the user means.
std::optional<std::string> AskRereadFileName(HWND owner, const std::string& fileName);

// The save-file dialog for the author list: `fileName` filled in, text files offered first
// and ".txt" added to a name without an extension. The chosen path, or nullopt on cancel.
std::optional<std::string> AskAuthorListFileName(HWND owner, const std::string& fileName);
