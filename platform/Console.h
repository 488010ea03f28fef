// The console of the command-line front end: its arguments, its terminal and Ctrl+C.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's arguments as UTF-8, the program name first. POSIX hands them over as
// they are; on Windows they are read again from the wide command line, since `argv`
// holds them in the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// True when standard error is a terminal (a console window on Windows).
bool StandardErrorIsTerminal();

// Lets a Windows console show the UTF-8 written to it; nothing elsewhere.
void UseUtf8Console();

// Calls `handler` on Ctrl+C (and Ctrl+Break) instead of ending the program. It runs in a
// signal handler (POSIX) or on the console's own thread (Windows), so it may only set a
// lock-free atomic flag.
void InstallInterruptHandler(void (*handler)());

}  // namespace platform
