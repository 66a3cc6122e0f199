// grindl plot WHAT OUT.png: pictures of what the pedal's stages do, drawn through the graphics
// layer's painter.
//   curves    the seven clip curves over the driven input -5..5
//   response  the output section's magnitude response for a few Bass/Treble settings, and the
//             pre-tone filter's for a few Tone settings
//   spectrum  a steady sine through the conditioning and one model's clip stage (at a chosen
//             oversampling factor), harmonics and aliases marked
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <complex>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/HelpFormat.h"
#include "cli/ParamOptions.h"
#include "cli/ParamText.h"
#include "cli/PlotCanvas.h"
#include "cli/PlotFft.h"
#include "cli/SettingsFile.h"
#include "cli/SineSpectrum.h"
#include "cli/UsageErrors.h"
#include "dsp/ClipCurves.h"
#include "dsp/DcBlocker.h"
#include "dsp/Oversampler.h"
#include "dsp/PreToneFilter.h"
#include "dsp/ToneStackModel.h"
#include "plugin/ClipModels.h"
#include "plugin/ClipModelsAntiderivative.h"
#include "plugin/GrindlParams.h"

namespace {

// The same rate in two types: the double feeds the filter maths, the whole number below counts
// samples and takes remainders. Both must change together, and with them the "48 kHz" and "24 kHz"
// written out in the spectrum's texts.
constexpr double kRate = 48000.0;
constexpr int kRateHz = 48000;

// What the command line fills in. The initial values are the defaults that the help texts in
// AddPlotCommand state in words, so the two have to be changed together. Knob values stay on their
// 0 to 10 scale here and are divided by 10 only where a filter wants 0 to 1.
struct PlotOptions {
  std::string what;
  std::string output;
  int width = plot_layout::kDefaultWidth;
  int height = plot_layout::kDefaultHeight;
  // Kept as text, because a name and a number are both accepted; ModelIndex turns it into an
  // index.
  std::string model = "KREVO";
  double gain = 5.0;
  double tone = 7.0;
  double levelDb = -12.0;
  int frequency = 997;
  int oversample = 1;
  bool quiet = false;
};

// The greatest common divisor of the sine's frequency and the rate: every alias lies on a multiple
// of it, and when it is above 1 some aliases fall on harmonics (all of them when it is the
// frequency itself), where they cannot be told apart.
int SharedFactor(int frequency) {
  // 997 Hz gives 1, so aliases keep clear of harmonics. 720 Hz gives 240: some aliases land on
  // multiples of 720, others between them. 1000 Hz divides the rate and gives 1000, so all of them
  // land on harmonics.
  return std::gcd(frequency, kRateHz);
}

// The format must hold exactly one conversion for a double, which is why whole numbers are passed
// through %g too. Text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Both ends are included, so count must be at least 2: the step divides by count - 1. Logarithmic
// spacing multiplies by a constant ratio and needs both ends above zero; 600 points from 20 to
// 20000 are each about 1.0116 times the one before.
std::vector<double> Spaced(double from, double to, int count, bool logarithmic) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / (count - 1);
    values.push_back(logarithmic ? from * std::pow(to / from, t) : from + t * (to - from));
  }
  return values;
}

// ---- curves ------------------------------------------------------------------------------

void PlotCurves(const PlotOptions& o) {
  using namespace plot_layout;
  // The canvas is used in a fixed order: title, axes, the lines, the legend, and WritePng last,
  // since nothing may be drawn after it.
  PlotCanvas canvas(o.width, o.height);
  PlotPanel panel = PanelArea(o.width, o.height, 0, 1);
  panel.x = LinearAxis(-kCurveInputRange, kCurveInputRange, 1.0,
                       "input to the curve (conditioned signal x Drive)");
  panel.y = LinearAxis(-kCurveOutputRange, kCurveOutputRange, 0.25, "output");
  canvas.Title("The seven clip curves");
  canvas.Axes(panel, "Each model sends the driven signal through its curve(s)");

  // A plain function pointer is enough because each curve is a function of the input alone, with
  // no state between points.
  struct Curve {
    const char* label;
    double (*shape)(double);
  };
  // The order has to match plot_layout::kCurveColors, which is indexed with the same number. The
  // factors in the labels are not applied to the plotted values; the note in the legend tells the
  // reader so.
  const Curve curves[7] = {
      {"TAVIK", TavikCurve},
      {"BORGUL (inverts)", BorgulCurve},
      {"HALVERDUN (inverts)", HalverdunCurve},
      {"MOSSEL, negative half", MosselNegativeCurve},
      {"MOSSEL, positive half (x0.5)", MosselPositiveCurve},
      {"KREVO, negative half", KrevoNegativeCurve},
      {"KREVO, positive half (x2)", KrevoPositiveCurve},
  };
  std::vector<std::pair<std::string, PlotColor>> legend;
  // Dense enough to show KREVO's step at zero (one table entry is 0.007 wide).
  const std::vector<double> inputs = Spaced(-kCurveInputRange, kCurveInputRange, 20001, false);
  // The inputs lie 10 / 20000 = 0.0005 apart, which puts about 14 points on each table entry, so a
  // step in a curve shows as a nearly vertical edge and not as a slope.
  for (int c = 0; c < 7; ++c) {
    PlotSeries series{curves[c].label, kCurveColors[c], inputs, {}, 2.5};
    for (const double x : inputs) series.y.push_back(curves[c].shape(x));
    canvas.Line(panel, series);
    legend.emplace_back(curves[c].label, kCurveColors[c]);
  }
  canvas.Legend(panel, legend, {"The factors in brackets are", "applied after the curve."});
  canvas.WritePng(o.output);
}

// ---- response ----------------------------------------------------------------------------

// |H| in dB of the pre-tone filter at tone t, straight from its coefficients.
double PreToneGainDb(const PreToneCoefficients& c, double hz) {
  // One sample of delay at this frequency: a point on the unit circle, turned back by the angle
  // the wave covers in one sample. At 12000 Hz that is a quarter turn, or -i.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
  std::complex<double> num = 0.0, den = 0.0, power = 1.0;
  // Sums b[j] and a[j] times the delay to the power j, raising the power by one multiplication per
  // pass. The two sums are the numerator and denominator of the transfer function.
  for (int j = 0; j < 6; ++j) {
    num += c.b[static_cast<std::size_t>(j)] * power;
    den += c.a[static_cast<std::size_t>(j)] * power;
    power *= z1;
  }
  return 20.0 * std::log10(std::abs(num / den));
}

// The output section's gain in dB every quarter hertz (index = 4 x Hz, up to 24 kHz), from four
// seconds of its impulse response (long enough for its lowest corners to ring out), after its
// position smoothers have come to rest on bass d and treble h (0..1).
std::vector<double> ToneStackGainDb(double d, double h) {
  // Runs the real model instead of using a formula, so the picture follows whatever the model
  // does. A fresh model for each call keeps one setting's state out of the next curve.
  ToneStackModelT<double> model;
  model.setup(kRate);
  model.clear();
  // One second of silence with the same settings as the impulse below. Without it the smoothers
  // would still be moving during the impulse response, and the curve would mix several knob
  // positions.
  for (int i = 0; i < kRateHz; ++i) model.step(0.0, 0.25, 0.25, d, 0.5, h);
  std::vector<plot_fft::Complex> impulse;
  // 192000 samples at 48 kHz make the bins 48000 / 192000 = 0.25 Hz apart, which is what the
  // factor of 4 in PlotResponse's index relies on. The impulse has height 1 and the transform is
  // unscaled, so each bin's magnitude is the gain itself.
  for (int i = 0; i < 4 * kRateHz; ++i)
    impulse.emplace_back(model.step(i == 0 ? 1.0 : 0.0, 0.25, 0.25, d, 0.5, h));
  const std::vector<plot_fft::Complex> spectrum = plot_fft::Forward(impulse);
  std::vector<double> gain;
  // The upper half of the spectrum mirrors the lower for a real signal, so bins 0 to 96000 are
  // enough. A bin of exactly zero would give minus infinity.
  for (std::size_t k = 0; k <= spectrum.size() / 2; ++k)
    gain.push_back(20.0 * std::log10(std::abs(spectrum[k])));
  return gain;
}

// Two stacked panels that share the frequency points, each with its own legend. The upper one
// measures the output section by its impulse response; the lower one evaluates the pre-tone
// filter's coefficients directly.
void PlotResponse(const PlotOptions& o) {
  using namespace plot_layout;
  PlotCanvas canvas(o.width, o.height);
  canvas.Title("Frequency response of the filters around the clip stage");
  // Logarithmic spacing puts the points at equal distances on the logarithmic axis, so the curves
  // are equally smooth at both ends.
  const std::vector<double> hz = Spaced(kResponseMinHz, kResponseMaxHz, 600, true);

  PlotPanel top = PanelArea(o.width, o.height, 0, 2);
  top.x = FrequencyAxis(kResponseMinHz, kResponseMaxHz);
  top.y = LinearAxis(kToneStackMinDb, kToneStackMaxDb, 10.0, "gain (dB)");
  canvas.Axes(top, "After the clip stage: output section with " + ParamTitle(kBass) + " and " +
                       ParamTitle(kTreble) + " (" + ParamTitle(kOut) + " at 10)");
  // Pairs of Bass and Treble on the knob scale. The first row must stay the default, because the
  // legend marks row 0 as such; the others set both to 5 and then move one knob at a time to its
  // ends. There may be no more rows than kSettingColors has entries.
  const double settings[6][2] = {{5, 7}, {5, 5}, {0, 5}, {10, 5}, {5, 0}, {5, 10}};
  std::vector<std::pair<std::string, PlotColor>> legend;
  for (int s = 0; s < 6; ++s) {
    const std::vector<double> gain = ToneStackGainDb(settings[s][0] / 10.0, settings[s][1] / 10.0);
    PlotSeries series{"", kSettingColors[s], hz, {}, 2.5};
    // Picks the nearest quarter-hertz bin: 1000 Hz reads index 4000. The range drawn, 20 to 20000
    // Hz, uses indices 80 to 80000, well inside the 96001 values and clear of the bin at 0 Hz.
    for (const double f : hz)
      series.y.push_back(gain[static_cast<std::size_t>(std::lround(4.0 * f))]);
    canvas.Line(top, series);
    legend.emplace_back(ParamTitle(kBass) + Format(" %g", settings[s][0]) + ", " +
                            ParamTitle(kTreble) + " " +
                            Format("%g", settings[s][1]) + (s == 0 ? " (default)" : ""),
                        kSettingColors[s]);
  }
  canvas.Legend(top, legend);

  PlotPanel bottom = PanelArea(o.width, o.height, 1, 2);
  bottom.x = FrequencyAxis(kResponseMinHz, kResponseMaxHz);
  bottom.y = LinearAxis(kPreToneMinDb, kPreToneMaxDb, 10.0, "gain (dB)");
  canvas.Axes(bottom, "Before the clip stage: pre-tone filter with " + ParamTitle(kTone));
  const double tones[4] = {7, 0, 3, 10};
  // The vector is used again for the lower panel; without this the upper panel's rows would be
  // listed there a second time.
  legend.clear();
  for (int s = 0; s < 4; ++s) {
    // Coefficients for the knob at rest, so no settling time is needed here.
    const PreToneCoefficients c = evaluatePreToneCoefficients(kRate, tones[s] / 10.0);
    PlotSeries series{"", kSettingColors[s], hz, {}, 2.5};
    for (const double f : hz) series.y.push_back(PreToneGainDb(c, f));
    canvas.Line(bottom, series);
    legend.emplace_back(ParamTitle(kTone) + Format(" %g", tones[s]) + (s == 0 ? " (default)" : ""),
                        kSettingColors[s]);
  }
  canvas.Legend(bottom, legend);
  canvas.WritePng(o.output);
}

// ---- spectrum ----------------------------------------------------------------------------

int ModelIndex(const std::string& text) {
  // Accepts what the parameter parser accepts, a number or a name, and throws CommandError for the
  // rest. The result is used as an index into kModelNames.
  if (const std::optional<double> value = ParseParamValue(kModel, text))
    return static_cast<int>(*value);
  throw CommandError("--model '" + text + "': expected " + ExpectedParamValues(kModel), 2);
}

// One second of the clip stage's output for a steady sine, as the chain computes it, after two
// seconds of settling. An integer frequency makes the second hold whole periods, so every
// harmonic falls on its own 1 Hz bin.
std::vector<double> ClipStageSecond(const PlotOptions& o, int model) {
  // Decibels to peak amplitude: -12 dB gives about 0.251, 0 dB gives 1.
  const double amplitude = std::pow(10.0, o.levelDb / 20.0);
  // Unlike the tone, the drive is passed on as the knob value, 0 to 10, without scaling.
  const double drive = o.gain;
  PreToneFilter preTone;
  DcBlocker dcBlocker;
  Oversampler oversampler;
  AntialiasedClip clip;
  oversampler.setFactor(o.oversample);
  std::vector<double> out;
  // One set of filters runs through all three seconds, so the second that is kept starts from the
  // state the first two left behind.
  for (long i = 0; i < 3L * kRateHz; ++i) {
    // Taking the remainder in whole numbers before dividing makes the sine repeat exactly every
    // 48000 samples: at 997 Hz, sample 48000 has 997 x 48000 mod 48000 = 0, the phase of sample 0.
    // A phase summed up in floating point would drift and smear the harmonics over neighbouring
    // bins.
    const double phase = static_cast<double>((o.frequency * i) % kRateHz) / kRateHz;
    preTone.setup(kRate, o.tone / 10.0);
    // The order matters, because the clip stage is not linear: tone filter and DC blocker have to
    // shape the signal before it is clipped.
    const double x = dcBlocker.step(preTone.step(amplitude * std::sin(2.0 * std::numbers::pi * phase)));
    const double y = OversampledClipSample(oversampler, clip, model, drive, x);
    // Drops the first 96000 samples and keeps the last 48000, exactly one second, which gives the
    // 1 Hz bins that PlotSpectrum counts on.
    if (i >= 2L * kRateHz) out.push_back(y);
  }
  return out;
}

// Computes one second of output, analyses it and draws each bin either as an alias or as part of a
// harmonic. Since bins are 1 Hz apart, a bin's index is used directly as its frequency on the
// axis.
void PlotSpectrum(const PlotOptions& o) {
  using namespace plot_layout;
  const int model = ModelIndex(o.model);
  const sine_spectrum::Spectrum spectrum =
      sine_spectrum::Analyse(ClipStageSecond(o, model), o.frequency);
  const std::vector<double>& power = spectrum.power;

  PlotCanvas canvas(o.width, o.height);
  PlotPanel panel = PanelArea(o.width, o.height, 0, 1);
  // The axis helper's tick texts are then replaced by short ones: 2000 becomes "2k", and the first
  // stays a plain "0".
  panel.x = LinearAxis(0.0, kRate / 2.0, 2000.0, "frequency (Hz)");
  for (std::size_t i = 0; i < panel.x.ticks.size(); ++i)
    panel.x.tickText[i] = i == 0 ? "0" : Format("%gk", panel.x.ticks[i] / 1000.0);
  panel.y = LinearAxis(kSpectrumMinDb, kSpectrumMaxDb, 20.0, "level (dB, full-scale sine = 0)");
  canvas.Title(std::string(kModelNames[model]) + ": spectrum after the clip stage, " +
               (o.oversample == 1 ? std::string("no oversampling")
                                  : std::to_string(o.oversample) + "x oversampling"));
  canvas.Axes(panel, Format("%g Hz sine at ", o.frequency) + Format("%g dBFS, ", o.levelDb) +
                         ParamTitle(kGain) + Format(" %g, ", o.gain) + ParamTitle(kTone) +
                         Format(" %g, 48 kHz", o.tone));

  // Aliases first, harmonics on top: both as stems from the floor to their level (a harmonic's
  // level is its window lobe's energy).
  const auto levelDb = [&](std::size_t k) { return 10.0 * std::log10(2.0 * power[k] + 1e-300); };
  // Starts at 1 to leave out the constant part at 0 Hz. Bins that belong to a harmonic are
  // skipped, since the next loop draws each harmonic as a single stem; bins at or below the floor
  // would have no height.
  for (std::size_t k = 1; k < power.size(); ++k) {
    if (spectrum.OnHarmonic(static_cast<int>(k)) || levelDb(k) <= kSpectrumMinDb) continue;
    canvas.Stem(panel, static_cast<double>(k), levelDb(k), kAliasColor, 1.0, 0.0);
  }
  // Ends at the last harmonic that has a bin. With bins up to 24 kHz, a sine of 997 Hz gets 24
  // stems, the last at 23928 Hz.
  for (int h = 1; h * o.frequency < static_cast<int>(power.size()); ++h) {
    if (spectrum.HarmonicDb(h) <= kSpectrumMinDb) continue;
    canvas.Stem(panel, static_cast<double>(h * o.frequency), spectrum.HarmonicDb(h), kHarmonicColor,
                2.0, 3.5);
  }
  // True when the frequency divides the rate, as 1000 does. No alias energy can then be told from
  // the harmonics, so the notes say "unknown" instead of giving a misleading figure.
  const bool aliasesHidden = SharedFactor(o.frequency) == o.frequency;
  std::vector<std::string> notes = {"Aliases are harmonics above 24 kHz",
                                    "folded back into the audio band.", "",
                                    "Alias energy (Kaiser window),",
                                    "below 20 kHz and up to 24 kHz:"};
  if (aliasesHidden)
    notes.insert(notes.end(), {"unknown: every alias lands", "on a harmonic"});
  else
    notes.push_back(Format("%.1f dB and ", spectrum.AliasDb(20000)) +
                    Format("%.1f dB of the total", spectrum.AliasDb()));
  notes.insert(notes.end(), {"", "Latency added by oversampling:",
                             Format("%g frames", Oversampler::latencyFrames(o.oversample))});
  canvas.Legend(panel, {{"harmonics", kHarmonicColor}, {"aliases", kAliasColor}}, notes);
  canvas.WritePng(o.output);
}

// Warns where needed, draws the one picture asked for and reports the file. The drawing functions
// throw on failure, so the closing message appears only once the picture has been written.
void RunPlot(const PlotOptions& o) {
  if (o.what == "spectrum") {
    // Called for its exception only; the index is looked up again in PlotSpectrum. This way a
    // wrong name is reported without the frequency warning in front of it.
    ModelIndex(o.model);  // a bad name fails before anything else
    const int shared = SharedFactor(o.frequency);
    // Goes to stderr and is printed even with --quiet. 720 Hz shares 240 with the rate and gets
    // "some"; 1000 Hz shares itself and gets "all".
    if (shared > 1)
      std::fprintf(stderr,
                   "grindl: warning: --freq %d shares the factor %d with the %d Hz rate, so %s "
                   "aliases land on harmonics and are counted with them; a frequency such as 997 "
                   "keeps them apart\n",
                   o.frequency, shared, kRateHz, shared == o.frequency ? "all" : "some");
  }
  // The last branch takes anything else as the spectrum. That holds because the check on WHAT
  // admits just the three kinds.
  if (o.what == "curves")
    PlotCurves(o);
  else if (o.what == "response")
    PlotResponse(o);
  else
    PlotSpectrum(o);
  if (!o.quiet)
    std::printf("wrote %s: %s, %d x %d pixels\n", o.output.c_str(), o.what.c_str(), o.width,
                o.height);
}

}  // namespace

void AddPlotCommand(CLI::App& app) {
  // Shared, because the parser keeps references to these fields and writes to them after this
  // function has returned. The callback's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<PlotOptions>();
  CLI::App* plot = app.add_subcommand(
      "plot", "Draw a picture of the clip curves, the filters' responses or a spectrum (PNG)");
  SetUsage(*plot, {"[OPTIONS] curves|response|spectrum OUTPUT"});
  SetExamples(*plot, {
      {"Draw the seven clip curves:",
       "grindl plot curves curves.png"},
      {"Draw what KREVO does to a sine with the clip stage oversampled four times:",
       "grindl plot spectrum --model KREVO --oversample 4 krevo.png"},
      {"The filters' responses, in a small picture:",
       "grindl plot response --width 800 --height 500 response.png"}
  });
  plot->add_option("WHAT", options->what,
                   "curves: the seven clip curves; response: the output section and the pre-tone "
                   "filter; spectrum: a sine through one model, harmonics and aliases marked")
      ->required()
      ->check(OneOf({"curves", "response", "spectrum"}, "a picture kind"));
  plot->add_option("OUTPUT", options->output, "PNG file to write")->required();
  // At 600 pixels the legend column takes its minimum of 236, which leaves 600 - 236 - 86 = 278
  // for the data area and gives the headings two lines.
  plot->add_option("--width", options->width, "Picture width in pixels, 600 to 4000 (default 1100)")
      ->transform(WholeNumberIn(600, 4000));
  // At 400 pixels the two panels of the response picture, with two-line headings, are still (400 -
  // 64 - 62 - 86 - 34) / 2 = 77 pixels high.
  plot->add_option("--height", options->height,
                   "Picture height in pixels, 400 to 4000 (default 640)")
      ->transform(WholeNumberIn(400, 4000));
  // Has no check of its own: the text is parsed by ModelIndex, and so only when a spectrum is
  // drawn.
  plot->add_option("--model", options->model,
                   "spectrum: clipping model, 0 to 4 or a name: TAVIK, BORGUL, HALVERDUN, MOSSEL, "
                   "KREVO (default KREVO)")
      ->type_name("MODEL");
  plot->add_option(ParamOptionNames(kGain), options->gain,
                   "spectrum: DRIVE knob, 0 to 10 (default 5)")
      ->check(NumberIn(0.0, 10.0));
  plot->add_option(ParamOptionNames(kTone), options->tone,
                   "spectrum: PRE-TONE knob, 0 to 10 (default 7)")
      ->check(NumberIn(0.0, 10.0));
  plot->add_option("--level", options->levelDb,
                   "spectrum: sine level in dB below full scale, -60 to 0 (default -12)")
      ->check(NumberIn(-60.0, 0.0));
  // Whole hertz only, because the analysed second must hold whole periods of the sine.
  plot->add_option("--freq", options->frequency,
                   "spectrum: sine frequency in whole Hz, 20 to 20000 (default 997); one that "
                   "shares no factor with 48000 (like 997) puts every alias between the harmonics")
      ->transform(WholeNumberIn(20, 20000));
  // Taken from the oversampler's own list, so a factor added there is accepted here without
  // another change.
  std::vector<std::string> factors;
  for (const int factor : Oversampler::kFactors) factors.push_back(std::to_string(factor));
  // The range alone would let through whole numbers that lie between two supported factors; the
  // second check turns those away. The range uses the list's first and last entries, so the list
  // has to be in ascending order.
  plot->add_option("--oversample", options->oversample,
                   "spectrum: oversampling factor of the clip stage, " + OversampleFactorList() +
                       " (default 1)")
      ->transform(WholeNumberIn(Oversampler::kFactors.front(), Oversampler::kFactors.back()))
      ->check(OneOf(factors, "an oversampling factor"));
  plot->add_flag("-q,--quiet", options->quiet, "Print nothing but warnings and errors");
  // Runs once the options are parsed, so RunPlot sees the final values.
  plot->callback([options] { RunPlot(*options); });
}
