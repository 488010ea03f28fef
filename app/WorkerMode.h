// The program as a check-out worker of another run (--jobs): a client session of its own that
// checks out what the run asks through its standard input and answers on its standard output.
#pragma once

#include <string>
#include <vector>

// The hidden argument that starts the mode; the help does not list it.
inline constexpr const char* kWorkerArgument = "--worker";

// How a run starts a worker of this program: the running executable with kWorkerArgument.
std::vector<std::string> WorkerCommand();

// Loads the client, starts its session and says whether it started, then checks out each
// request until the input ends. Returns the exit status: 0 after the input ended, 1 when the
// session did not start (the reason went to the run) or the run went away mid-answer.
int RunWorkerMode();
