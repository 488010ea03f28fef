// Binding and call wrappers of GPVMain.Dll. Texts in and out are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes sure GPVMain.Dll is loaded and bound. Throws EGpvCannotLocateClient, or
// std::runtime_error "Error Loading TC Interface: <path>".
void LoadTCInterface();
// Calls TCVcsRelease when bound, clears every slot and unloads the library.
void ReleaseTCInterface();
// Forgets the installation folder too, as at program end (tests start from scratch with it).
void ResetTCInterface();

std::int32_t TCVcsInitialize(std::int32_t value);
bool TCVcsBrowseFolder(const std::string& caption, const std::string& prompt,
                       const std::string& third, std::uint16_t value, std::uint32_t* id,
                       std::string& name, bool flag);
void TCVcsCurrentUserName(std::string& name);
void TCVcsCurrentConnection(std::string& connection);
void TCVcsGetViews(std::vector<std::string>& views, std::int32_t* index);
void TCVcsErrorString(std::int32_t code, std::string& text);
