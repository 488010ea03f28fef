// A conversion's state (--state, --update): its records (StateRecords.h), its text and file
// (StateText.h), and what an update does with it (UpdatePolicy.h).
#pragma once

#include "model/run/UpdatePolicy.h"
#include "model/state/StateRecords.h"
#include "model/state/StateText.h"
