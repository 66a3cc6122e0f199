// Operating limits of the plug-in that more than one front end needs to know.
#pragma once

// The lowest sample rate at which the processing is known to stay bounded. Below it the plug-in
// passes its input through unprocessed, and `grindl render` refuses the file.
inline constexpr double kMinSafeSampleRateHz = 1000.0;
