#include "model/ConversionState.h"

#include "model/CheckOut.h"
#include "model/Plan.h"

bool ConcludeConversion(TCallbackData& data, bool walked, const std::optional<TCheckOutArea>& area,
                        const TConversionPlan& plan, TConversionState* state,
                        const std::map<std::int32_t, std::string>& writtenNames) {
  const bool finished = walked && CheckOutsLeftTheirFiles(data, area);
  // A run whose check-outs disagreed with the client is no finished one to continue from.
  const bool checked = data.Check.Finish(data);
  if (finished && checked && !data.Aborted && state != nullptr) {
    const bool anew = !data.Settings.Update;
    if (anew) *state = TConversionState();
    data.StateChanged = RecordConversion(*state, data, plan, writtenNames) || anew;
  }
  return finished && checked;
}
