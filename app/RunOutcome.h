// How a conversion run ended, and the outcome lines that say so in the log.
#pragma once

#include "model/run/RunOutput.h"

enum class TRunOutcome {
  None,           // no run has ended yet
  Finished,       // "Conversion finished successfully"
  LoadingFailed,  // "Loading TC data failed"
  WritingFailed,  // "Writing SVN dump failed" ("Writing the Git stream failed")
  Aborted,        // "Conversion aborted", after the line of how the phases ended
  ErrorRaised,    // an error reached the run; no outcome line
};

// The outcome line of the phases' result, for a run that writes `format`; null for the outcomes
// that have none of their own.
inline const char* OutcomeText(TRunOutcome outcome, TOutputFormat format = TOutputFormat::SvnDump) {
  switch (outcome) {
    case TRunOutcome::Finished:
      return "Conversion finished successfully";
    case TRunOutcome::LoadingFailed:
      return "Loading TC data failed";
    case TRunOutcome::WritingFailed:
      return FormatNames(format).WritingFailed;
    case TRunOutcome::Aborted:
      return "Conversion aborted";
    case TRunOutcome::None:
    case TRunOutcome::ErrorRaised:
      break;
  }
  return nullptr;
}
