// PipeWire's JACK library (Debian's pipewire-jack), which serves JACK clients from a PipeWire
// server where no JACK server runs. It lives beside the ordinary libjack, in
// pipewire-0.3/jack/, and a program uses it when its folder comes first in LD_LIBRARY_PATH (what
// pw-jack does).
#pragma once

// True when the libjack this program runs with is PipeWire's.
bool UsingPipeWireJack();
// True when PipeWire's JACK library is installed beside the libjack this program runs with (or is
// that libjack).
bool PipeWireJackInstalled();
// Runs this program again, with the same arguments, through PipeWire's JACK library. Returns
// (false) only when it cannot: already using it, not installed, this start is already the new
// one (whatever library it got), or the new start failed.
bool RerunThroughPipeWireJack();
