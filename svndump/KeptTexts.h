// Continuing a dump: whether a kept text is the file revision that the plan puts there,
// proven by the client's CRC-32 instead of a check-out, once a check-out has shown that the
// client's CRC and size are those of the content it delivers.
#pragma once

#include <string>

#include "model/run/TCallbackData.h"
#include "platform/Files.h"
#include "svndump/KeptComparison.h"

// True when the kept records at the comparison's position are the node of `revision`'s file
// alone, a file at `nodePath` whose text has the revision's OriginalSize and CRC as its size
// and CRC-32. False, and the revision is to be checked out, when anything says otherwise:
// the proof not confirmed, another node, another text, or beside it a node named like the
// file that its check-out may have left too.
bool KeptTextIsRevision(TKeptComparison& kept, const TTCFileRevisionRecord& revision,
                        const TTCFileRecord& file, const std::string& nodePath);

// After a check-out of `revision` that left `content`, the file itself (open, and read from its
// start to its end and back: on Windows a second handle to it would be refused), while the
// proof is unconfirmed: takes the CRC proof when its size and CRC-32 are the client's figures,
// and checks every later kept file revision out when they are not; says which at level 1. An
// empty product confirms nothing.
void ConfirmTextProof(TKeptComparison& kept, TCallbackData& data,
                      const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
                      platform::InputFile& content);
