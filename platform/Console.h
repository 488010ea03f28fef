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

// Makes the standard streams safe to run with, first thing in the program. POSIX: a closed
// descriptor 0, 1 or 2 is opened on /dev/null, so that no file the program opens takes its
// number and receives the log or the error messages; SIGPIPE is ignored, so that a reader
// that goes away fails the writes to standard output instead of ending the program.
// Windows, whose files never take the place of a standard handle, only notes which are missing.
void PrepareStandardStreams();

// Whether standard stream `stream` (0 input, 1 output, 2 error) was closed (POSIX) or missing
// (Windows) when PrepareStandardStreams() ran: what is written to it then reaches nobody.
bool StandardStreamWasClosed(int stream);

// Whether standard stream `stream` (0 input, 1 output, 2 error) was closed (POSIX) or missing
// (Windows) when PrepareStandardStreams() ran: what is written to it then reaches nobody.
bool StandardStreamWasClosed(int stream);

// Calls `handler` instead of ending the program when it is asked to stop from outside:
// Ctrl+C, SIGTERM and SIGHUP on POSIX; Ctrl+C, Ctrl+Break, a closed console window, logoff
// and shutdown on Windows. It runs in a signal handler (POSIX) or on the console's own
// thread (Windows), so it may only set a lock-free atomic flag. Windows ends the program
// when the handler of a close, logoff or shutdown returns, so that thread then waits, and
// the program has until the system's time limit (a few seconds) to stop on its own.
void InstallInterruptHandler(void (*handler)());

}  // namespace platform
