// A host block cut at the times of its events, so that each event acts from its own frame: the
// stretch before an event is processed with the values before it. Audio thread; allocates
// nothing. Events out of order or beyond the block act at once (they cannot go back in time) or
// at its end.
#pragma once

#include <cstdint>

#include "clap/events.h"

// Calls run(start, frames) for each stretch of [0, nFrames) between event times (none of 0
// frames) and apply(header) for each event of `in`, in the list's order.
template <class Apply, class Run>
void SplitAtEvents(const clap_input_events_t* in, uint32_t nFrames, Apply&& apply, Run&& run) {
  const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
  uint32_t done = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const clap_event_header_t* header = in->get(in, i);
    if (!header) continue;
    const uint32_t at = header->time < nFrames ? header->time : nFrames;
    if (at > done) {
      run(done, at - done);
      done = at;
    }
    apply(*header);
  }
  if (done < nFrames) run(done, nFrames - done);
}
