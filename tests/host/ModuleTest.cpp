// The Grindl module as a host sees it: loaded with dlopen, described, instantiated, driven by
// host-parameter identifiers, rendered and saved/restored through its chunk operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/IPlugConfig.h"
#include "framework/aaxhost/AAX_CHostEffect.h"
#include "framework/aaxhost/AAX_CHostModule.h"
#include "tests/support/DirectRender.h"

namespace {

// Names the plug-in's one chunk, and appears again as the value of property 12 in the component
// test: 0x47524E31.
constexpr AAX_CTypeID kGRN1 = FourCharCode("GRN1");
constexpr float kRate = 48000.0f;
// Positions in the effect's component list, where the mono configuration comes first.
constexpr size_t kMono = 0;
constexpr size_t kStereo = 1;

// Offsets of the parameter values in a chunk.
constexpr size_t ValueOffset(int paramIdx) {
  // The 12-byte editor block comes first, then one 8-byte double per parameter. Tone, index 2,
  // starts at 28 and Bypass, index 6, at 60, which makes a full chunk 68 bytes.
  return 12 + 8 * static_cast<size_t>(paramIdx);
}

double ValueAt(const std::vector<uint8_t>& chunk, int paramIdx) {
  double value = 0.0;
  // Copied instead of read through a double pointer, because offsets such as 12 and 28 are not
  // multiples of 8.
  std::memcpy(&value, chunk.data() + ValueOffset(paramIdx), sizeof value);
  return value;
}

// Does not check the size: the chunk must still be long enough to hold this value, so tests store
// values before they shorten a chunk.
void PutValue(std::vector<uint8_t>& chunk, int paramIdx, double value) {
  std::memcpy(chunk.data() + ValueOffset(paramIdx), &value, sizeof value);
}

// What a fresh instance whose editor was never open writes.
const std::vector<uint8_t> kFreshChunk = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // editor block
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,                          // Gain 1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // Model 0.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x40,                          // Tone 7.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40,                          // Bass 5.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x40,                          // Treble 7.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40,                          // Out 5.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,                          // Bypass 1.0
};

// Loads and describes the module once for the whole suite. The tests share the module and its
// collection, but each creates its own effect instances, so parameter changes do not leak from one
// test into the next.
class GrindlModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // Ownership passes to the static pointer, which TearDownTestSuite deletes. A failed load stops
    // the setup here, leaving the collection null.
    sModule = AAX_CHostModule::Load(GRINDL_MODULE_PATH, &error).release();
    ASSERT_NE(sModule, nullptr) << error;
    sCollection = new AAX_CCollection();
    // Kept instead of checked here, so that a failed description shows up as a failure of the test
    // that examines it.
    sDescribeResult = sModule->Describe(*sCollection);
  }
  static void TearDownTestSuite() {
    // Reverse order of creation: the collection was filled in by the module and goes while the
    // module still exists.
    delete sCollection;
    delete sModule;
  }

  static const AAX_CEffectDescriptor& Effect() { return *sCollection->Effects().at(0).descriptor; }

  static std::unique_ptr<AAX_CHostEffect> Instantiate(size_t component = kStereo) {
    // Starts as an error, so a Create that never wrote its result could not pass for success.
    AAX_Result result = AAX_ERROR_NULL_OBJECT;
    auto effect = AAX_CHostEffect::Create(Effect(), component, kRate, &result);
    EXPECT_EQ(result, AAX_SUCCESS);
    // May be null after a failure, since the expectation above does not stop the test. Callers
    // assert on it before use.
    return effect;
  }

  static std::vector<uint8_t> Chunk(const AAX_CHostEffect& effect) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(effect.ReadChunk(kGRN1, &bytes), AAX_SUCCESS);
    return bytes;
  }

  static inline AAX_CHostModule* sModule = nullptr;
  static inline AAX_CCollection* sCollection = nullptr;
  static inline AAX_Result sDescribeResult = AAX_ERROR_NULL_OBJECT;
};

TEST_F(GrindlModule, DescribesOneEffectWithPackageNamesAndVersion) {
  EXPECT_EQ(sDescribeResult, AAX_SUCCESS);
  EXPECT_TRUE(sModule->HostServices().Assertions().empty());
  EXPECT_EQ(sModule->LayerVersion(), AAX_LAYER_VERSION);
  EXPECT_EQ(sCollection->ManufacturerName(), "Quarnel");
  EXPECT_EQ(sCollection->PackageNames(), std::vector<std::string>{"Grindl"});
  EXPECT_EQ(sCollection->PackageVersion(), 0x00020200u);
  ASSERT_EQ(sCollection->Effects().size(), 1u);
  EXPECT_EQ(sCollection->Effects()[0].id, "com.Quarnel.aax.Grindl");
  EXPECT_EQ(Effect().Names(), std::vector<std::string>{"Grindl"});
  EXPECT_EQ(Effect().Categories(), std::vector<uint32_t>{0x40});
  EXPECT_EQ(Effect().ProcPtrSelectors(),
            (std::vector<AAX_EProcPtrID>{AAX_eProcPtrID_Create_EffectParameters,
                                         AAX_eProcPtrID_Create_EffectGUI}));
}

TEST_F(GrindlModule, ComponentsCarryTheirPropertiesInOrder) {
  struct Expected {
    int32_t stem;
    uint32_t type;
    uint32_t second;
  };
  const Expected expected[] = {{0x00000001, 0x49454631, 0x49454131},   // mono, IEF1, IEA1
                               {0x00010002, 0x49454632, 0x49454132}};  // stereo, IEF2, IEA2
  ASSERT_EQ(Effect().Components().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const AAX_CComponentDescriptor& c = *Effect().Components()[i];
    std::vector<std::pair<int32_t, int64_t>> properties;
    // Going through uint32_t keeps a value with its top bit set positive after widening to 64
    // bits, so it can be compared with a hexadecimal constant.
    for (const AAX_SProperty& p : c.Properties().Properties())
      properties.emplace_back(p.property, static_cast<uint32_t>(p.value));
    // Compared as a whole vector, so an extra, missing or reordered property fails as well as a
    // wrong value.
    const std::vector<std::pair<int32_t, int64_t>> want = {{56, 0},
                                                           {51, expected[i].stem},
                                                           {52, expected[i].stem},
                                                           {60, 1},
                                                           {300, 1},
                                                           {306, 1},
                                                           {11, 0x51726E6C},
                                                           {12, 0x47524E31},
                                                           {13, expected[i].type},
                                                           {14, expected[i].second}};
    EXPECT_EQ(properties, want);
    EXPECT_NE(c.ProcessProc(), nullptr);

    // Both MIDI nodes are off in this configuration, so neither kind may appear, and exactly one
    // transport node must.
    int transports = 0;
    for (const AAX_SContextField& f : c.Fields()) {
      EXPECT_NE(f.kind, AAX_EFieldKind::MIDIInputNode);
      EXPECT_NE(f.kind, AAX_EFieldKind::MIDIOutputNode);
      if (f.kind == AAX_EFieldKind::TransportNode) {
        ++transports;
        EXPECT_EQ(f.name, "Transport");
        EXPECT_EQ(f.mask, 0xffffu);
      }
    }
    EXPECT_EQ(transports, 1);
  }
}

TEST_F(GrindlModule, OtherEntryPointsAndUnloading) {
  // Points at itself merely to be non-null, so the checks can see that a refused call clears the
  // output.
  void* out = &out;
  EXPECT_EQ(sModule->RegisterComponent(0, &out), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(out, nullptr);
  out = &out;
  EXPECT_EQ(sModule->GetClassFactory(0, &out), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(out, nullptr);

  EXPECT_EQ(sModule->CanUnloadNow(), AAX_SUCCESS);
  {
    // The inner scope matters: leaving it destroys the effect and its editor, after which the
    // module must report that it can be unloaded again.
    auto effect = Instantiate();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->OpenEditor(), AAX_SUCCESS);
    EXPECT_EQ(sModule->CanUnloadNow(), AAX_ERROR_OBJECTS_ALIVE);
  }
  EXPECT_EQ(sModule->CanUnloadNow(), AAX_SUCCESS);

  std::string error;
  EXPECT_EQ(AAX_CHostModule::Load("/nonexistent/Grindl.so", &error), nullptr);
  EXPECT_NE(error.find("cannot load"), std::string::npos);
}

TEST_F(GrindlModule, RegistersEightHostParametersInOrder) {
  auto effect = Instantiate();
  ASSERT_TRUE(effect);
  using VT = AAX_EParameterValueType;
  struct Row {
    const char* id;
    const char* name;
    VT type;
    double defaultValue;
    const char* shown;
    const char* taper;
    int32_t steps;
    AAX_EParameterType kind;
  };
  const auto C = AAX_EParameterType::Continuous;
  // Row 0 is the host's master bypass, whose identifier is empty. The plug-in's parameters follow
  // with identifiers one above their index, so "3" is Tone, index 2. The whole-number parameters,
  // Model and Bypass, differ from the rest in value type, taper and number of decimals shown.
  const Row rows[] = {
      {"", "Master Bypass", VT::TwoState, 0.0, "bypass", "AAX_CBinaryTaperDelegate", 2,
       AAX_EParameterType::Discrete},
      {"1", "Gain", VT::Float64, 1.0, "1.00", "AAX_CIPlugTaperDelegate", 128, C},
      {"2", "Model", VT::Int32, 0.0, "0", "AAX_CLinearTaperDelegate", 128, C},
      {"3", "Tone", VT::Float64, 7.0, "7.00", "AAX_CIPlugTaperDelegate", 128, C},
      {"4", "Bass", VT::Float64, 5.0, "5.00", "AAX_CIPlugTaperDelegate", 128, C},
      {"5", "Treble", VT::Float64, 7.0, "7.00", "AAX_CIPlugTaperDelegate", 128, C},
      {"6", "Out", VT::Float64, 5.0, "5.00", "AAX_CIPlugTaperDelegate", 128, C},
      {"7", "Bypass", VT::Int32, 1.0, "1", "AAX_CLinearTaperDelegate", 128, C},
  };
  const AAX_IEffectParameters& params = effect->Parameters();
  ASSERT_EQ(params.GetNumberOfParameters(), 8);
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Row& row = rows[i];
    const AAX_IParameter& p = *params.GetParameter(i);
    EXPECT_EQ(p.Identifier(), row.id);
    EXPECT_EQ(p.Name(), row.name);
    EXPECT_EQ(p.ValueType(), row.type);
    EXPECT_DOUBLE_EQ(p.GetDefaultValueAsDouble(), row.defaultValue);
    EXPECT_EQ(p.GetValueString(), row.shown);
    EXPECT_EQ(p.TaperName(), row.taper);
    EXPECT_EQ(p.NumberOfSteps(), row.steps);
    EXPECT_EQ(p.Type(), row.kind);
    EXPECT_TRUE(p.Automatable());
  }
  EXPECT_EQ(params.GetParameter(0)->DisplayName(),
            "AAX_CBinaryDisplayDelegate(\"bypass\", \"on\")");
  EXPECT_EQ(params.GetParameter(1)->DisplayName(),
            "AAX_CUnitDisplayDelegateDecorator(\"\", AAX_CNumberDisplayDelegate(2 decimals))");
  EXPECT_EQ(params.GetParameter(2)->DisplayName(),
            "AAX_CUnitDisplayDelegateDecorator(\"\", AAX_CNumberDisplayDelegate(0 decimals))");
  // Filled with something else first, because the expected identifier is the empty string and an
  // untouched one would pass.
  std::string bypassID = "x";
  EXPECT_EQ(params.GetMasterBypassParameter(&bypassID), AAX_SUCCESS);
  EXPECT_EQ(bypassID, "");
}

TEST_F(GrindlModule, HostPositionsValuesAndTexts) {
  auto effect = Instantiate();
  ASSERT_TRUE(effect);
  // Gain follows a squared curve over 0 to 10, so the middle position gives 10 * 0.5^2 = 2.5, and
  // the chunk must store that value, not the position.
  ASSERT_EQ(effect->SetParameter("1", 0.5), AAX_SUCCESS);
  EXPECT_EQ(effect->ValueString("1"), "2.50");
  EXPECT_DOUBLE_EQ(ValueAt(Chunk(*effect), 0), 2.5);

  // Model is a whole number 0..4 on the host side.
  const std::pair<double, const char*> models[] = {{0.0, "0"}, {0.3, "1"}, {0.6, "2"}, {1.0, "4"}};
  // A position is scaled by 4 and rounded: 0.3 gives 1.2 and so 1, and 0.6 gives 2.4 and so 2. The
  // chunk must hold the rounded number as well.
  for (const auto& [position, shown] : models) {
    ASSERT_EQ(effect->SetParameter("2", position), AAX_SUCCESS);
    EXPECT_EQ(effect->ValueString("2"), shown);
    EXPECT_EQ(ValueAt(Chunk(*effect), 1), std::stod(shown));
  }
  // 0.2 on the range 0 to 1 rounds down to 0.
  ASSERT_EQ(effect->SetParameter("7", 0.2), AAX_SUCCESS);
  EXPECT_EQ(effect->ValueString("7"), "0");
  EXPECT_EQ(ValueAt(Chunk(*effect), 6), 0.0);
}

TEST_F(GrindlModule, IdentifiersSelectParameters) {
  auto effect = Instantiate();
  ASSERT_TRUE(effect);
  const std::vector<uint8_t> before = Chunk(*effect);

  ASSERT_EQ(effect->SetParameter("3", 0.25), AAX_SUCCESS);
  std::vector<uint8_t> after = Chunk(*effect);
  EXPECT_DOUBLE_EQ(ValueAt(after, 2), 2.5);  // Tone, index 2
  // Putting the default back into the copy makes it equal to the earlier chunk if Tone was the one
  // value that changed.
  PutValue(after, 2, 7.0);
  EXPECT_EQ(after, before);  // nothing else moved

  // "0" and "8" lie just outside the valid 1 to 7, "x" is no number, and "03x" begins like one but
  // has a trailing letter. Each must be refused without changing a value.
  for (const char* id : {"0", "8", "x", "03x"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(effect->SetParameter(id, 1.0), AAX_ERROR_INVALID_PARAMETER_ID);
  }
  // The copy had Tone reset to 7.0 for the comparison above, so the live value 2.5 goes back in
  // before it is used again.
  PutValue(after, 2, 2.5);
  EXPECT_EQ(Chunk(*effect), after);

  // The empty identifier is the master bypass: only the host-side value changes.
  ASSERT_EQ(effect->SetParameter("", 1.0), AAX_SUCCESS);
  EXPECT_EQ(effect->ValueString(""), "on");
  EXPECT_EQ(Chunk(*effect), after);
}

TEST_F(GrindlModule, NotANumberFromTheHostGivesEachParameterItsDefault) {
  auto effect = Instantiate();
  ASSERT_TRUE(effect);
  const double nan = std::nan("");
  for (const char* id : {"1", "2", "3", "4", "5", "6", "7"}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(effect->SetParameter(id, 0.0), AAX_SUCCESS);  // away from every default but Model's
    ASSERT_EQ(effect->SetParameter(id, 1.0), AAX_SUCCESS);
    ASSERT_EQ(effect->SetParameter(id, nan), AAX_SUCCESS);
  }
  const std::vector<uint8_t> now = Chunk(*effect);
  for (int idx = 0; idx < 7; ++idx) EXPECT_DOUBLE_EQ(ValueAt(now, idx), ValueAt(kFreshChunk, idx));
  EXPECT_EQ(effect->ValueString("7"), "1");  // the footswitch stays in circuit

  // The master bypass defaults to 0, whose text is "bypass"; switched on it reads "on". NaN must
  // take it back to the first.
  ASSERT_EQ(effect->SetParameter("", 1.0), AAX_SUCCESS);
  ASSERT_EQ(effect->SetParameter("", nan), AAX_SUCCESS);
  EXPECT_EQ(effect->ValueString(""), "bypass");
}

// Renders `blocks` blocks of a test signal; returns every output sample, channel after channel.
std::vector<float> RenderSignal(AAX_CHostEffect& effect, int blocks, std::vector<float>* input) {
  constexpr int kFrames = 256;
  const int nIn = effect.InputChannels();
  const int nOut = effect.OutputChannels();
  std::vector<std::vector<float>> in(static_cast<size_t>(nIn), std::vector<float>(kFrames));
  std::vector<std::vector<float>> out(static_cast<size_t>(nOut), std::vector<float>(kFrames));
  // The pointers stay valid because the channel vectors are not resized after this.
  std::vector<float*> inPtrs, outPtrs;
  for (auto& c : in) inPtrs.push_back(c.data());
  for (auto& c : out) outPtrs.push_back(c.data());
  std::vector<float> all;
  for (int b = 0; b < blocks; ++b) {
    // The phase runs on across blocks, so there is no jump at their edges, and it starts from zero
    // on every call, so two calls produce the same signal. Channel c runs at c + 1 times the base
    // frequency, about 76 Hz at 48000 Hz for the first and twice that for the second, so swapped
    // channels would show.
    for (int c = 0; c < nIn; ++c)
      for (int n = 0; n < kFrames; ++n)
        in[static_cast<size_t>(c)][static_cast<size_t>(n)] =
            0.5f *
            std::sin(0.01f * static_cast<float>(b * kFrames + n) * static_cast<float>(c + 1));
    effect.Render(inPtrs.data(), outPtrs.data(), kFrames);
    // Each block is appended one channel after another: stereo gives 256 left samples, 256 right,
    // then the next 256 left. The input is recorded in the same order, indexed by output channel,
    // so this needs at least as many inputs as outputs.
    for (int c = 0; c < nOut; ++c) {
      all.insert(all.end(), out[static_cast<size_t>(c)].begin(), out[static_cast<size_t>(c)].end());
      if (input)
        input->insert(input->end(), in[static_cast<size_t>(c)].begin(),
                      in[static_cast<size_t>(c)].end());
    }
  }
  return all;
}

TEST_F(GrindlModule, MasterBypassPassesAudioAndFreezesTheFilters) {
  for (size_t component : {kMono, kStereo}) {
    SCOPED_TRACE(component);
    auto bypassed = Instantiate(component);
    auto fresh = Instantiate(component);
    ASSERT_TRUE(bypassed && fresh);
    ASSERT_EQ(bypassed->SetParameter("", 1.0), AAX_SUCCESS);
    std::vector<float> input;
    // The second argument is bound by reference and compared only after the call has filled it, so
    // this checks the output against the very samples that went in.
    EXPECT_EQ(RenderSignal(*bypassed, 3, &input), input);

    // Back in circuit it sounds exactly like an instance that never ran: nothing advanced.
    ASSERT_EQ(bypassed->SetParameter("", 0.0), AAX_SUCCESS);
    EXPECT_EQ(RenderSignal(*bypassed, 2, nullptr), RenderSignal(*fresh, 2, nullptr));
  }
}

// Driven through the module host, each component sounds exactly like the plug-in class at the
// host's rate with the same settings, in the same blocks: the host's rate reaches the processing.
TEST_F(GrindlModule, RendersLikeThePluginClassAtTheHostsRate) {
  for (size_t component : {kMono, kStereo}) {
    SCOPED_TRACE(component);
    auto effect = Instantiate(component);
    ASSERT_TRUE(effect);
    // Drive and model only: they reach the chain unsmoothed, so it makes no difference that the
    // host reset the instance before they were set.
    ASSERT_EQ(effect->SetParameter("1", 0.5), AAX_SUCCESS);   // Gain 2.5
    // 0.75 of the range 0 to 4 is Model 3, the value the direct render below receives as kMossel.
    ASSERT_EQ(effect->SetParameter("2", 0.75), AAX_SUCCESS);  // MOSSEL
    std::vector<float> input;
    // 12 blocks of 256 give 3072 frames for each channel.
    const std::vector<float> hosted = RenderSignal(*effect, 12, &input);

    const size_t channels = component == kMono ? 1 : 2;
    // The recorded input holds all channels, so its length is divided by their number to get the
    // frames of one.
    const size_t frames = input.size() / channels;
    direct_render::Channels in(channels);
    // Undoes that order to get one continuous signal per channel. For stereo, the second block of
    // channel 1 starts at 256 * 2 + 1 * 256 = 768.
    for (size_t c = 0; c < channels; ++c) {
      // RenderSignal keeps each block channel after channel.
      for (size_t start = 0; start < frames; start += 256)
        in[c].insert(in[c].end(), input.begin() + static_cast<long>(start * channels + c * 256),
                     input.begin() + static_cast<long>(start * channels + (c + 1) * 256));
    }
    const direct_render::Channels direct = direct_render::Render(
        in, kRate, direct_render::With({{kGain, 2.5}, {kModel, kMossel}}), {},
        {256});
    // Puts the direct result back into the block order of RenderSignal, so the two can be compared
    // element by element.
    std::vector<float> expected;
    for (size_t start = 0; start < frames; start += 256)
      for (size_t c = 0; c < channels; ++c)
        expected.insert(expected.end(), direct[c].begin() + static_cast<long>(start),
                        direct[c].begin() + static_cast<long>(start + 256));
    // Without this, two renders that both merely passed the input through would agree and prove
    // nothing.
    ASSERT_NE(expected, input) << "the settings must change the sound";
    // A plain comparison inside EXPECT_TRUE, so a mismatch prints the message instead of thousands
    // of samples.
    EXPECT_TRUE(hosted == expected) << "the module host's render differs from the plug-in class";
  }
}

TEST_F(GrindlModule, ChunkIdentifiersAndSizes) {
  auto effect = Instantiate();
  ASSERT_TRUE(effect);
  const AAX_IEffectParameters& params = effect->Parameters();
  int32_t count = 0;
  EXPECT_EQ(params.GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);
  // Preset to a value that is neither answer: a valid index must write the identifier, and an
  // invalid one must reset it to 0.
  AAX_CTypeID id = 1;
  EXPECT_EQ(params.GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, kGRN1);
  EXPECT_EQ(params.GetChunkIDFromIndex(1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
  EXPECT_EQ(id, 0u);

  uint32_t size = 0;
  EXPECT_EQ(params.GetChunkSize(kGRN1, &size), AAX_SUCCESS);
  // 12 bytes of editor block plus seven doubles: 12 + 7 * 8 = 68.
  EXPECT_EQ(size, 68u);
  EXPECT_EQ(Chunk(*effect), kFreshChunk);

  const AAX_CTypeID other = FourCharCode("GRN2");
  size = 5;
  EXPECT_EQ(params.GetChunkSize(other, &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(size, 0u);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(effect->ReadChunk(other, &bytes), AAX_ERROR_INVALID_CHUNK_ID);
  // Differs from the current state in Tone, so a write that was refused but applied anyway would
  // be seen in the chunk afterwards.
  std::vector<uint8_t> changed = kFreshChunk;
  PutValue(changed, 2, 1.0);
  EXPECT_EQ(effect->WriteChunk(other, changed), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(Chunk(*effect), kFreshChunk);
}

TEST_F(GrindlModule, RestoredStateReachesParametersHostAndChangeCount) {
  auto source = Instantiate();
  // Mono on purpose, while the source is stereo: saved state must not depend on the channel
  // layout.
  auto target = Instantiate(kMono);
  ASSERT_TRUE(source && target);
  // Tone runs straight from 0 to 10, so 0.725 gives 7.25, and 0.5 gives Model 2. Both differ from
  // their defaults, so the target has something to take over.
  ASSERT_EQ(source->SetParameter("3", 0.725), AAX_SUCCESS);
  ASSERT_EQ(source->SetParameter("2", 0.5), AAX_SUCCESS);
  const std::vector<uint8_t> saved = Chunk(*source);
  ASSERT_EQ(saved.size(), 68u);

  int32_t changes = -1;
  ASSERT_EQ(target->Parameters().GetNumberOfChanges(&changes), AAX_SUCCESS);
  EXPECT_EQ(changes, 0);
  ASSERT_EQ(target->WriteChunk(kGRN1, saved), AAX_SUCCESS);
  EXPECT_EQ(Chunk(*target), saved);
  EXPECT_EQ(target->ValueString("3"), "7.25");
  EXPECT_EQ(target->ValueString("2"), "2");
  ASSERT_EQ(target->Parameters().GetNumberOfChanges(&changes), AAX_SUCCESS);
  // Restoring a whole chunk counts as one change, however many values it carries.
  EXPECT_EQ(changes, 1);
}

TEST_F(GrindlModule, RestoringCorrectsAndShortChunksReadAsFarAsTheyGo) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<std::pair<int, double>> stored;    // values written before the cut
    std::vector<std::pair<int, double>> expected;  // values read back afterwards
  };
  // In the first case 12.0 is clamped to 10, 2.6 is rounded to 3 and 7.25 stays, since Tone is
  // continuous. 60 bytes end exactly where Bypass begins, so its read fails and stores 0. The
  // empty chunk differs from that: even the first value keeps its default instead of becoming 0.
  const Case cases[] = {
      {"corrected values", 68, {{0, 12.0}, {1, 2.6}, {2, 7.25}}, {{0, 10.0}, {1, 3.0}, {2, 7.25}}},
      {"60 bytes: Bypass missing", 60, {{0, 2.0}, {5, 3.0}}, {{0, 2.0}, {5, 3.0}, {6, 0.0}}},
      {"empty", 0, {{2, 1.0}}, {{0, 1.0}, {2, 7.0}, {6, 1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto effect = Instantiate();
    ASSERT_TRUE(effect);
    std::vector<uint8_t> chunk = kFreshChunk;
    // Values go in while the chunk has its full 68 bytes; the resize then cuts off what the case
    // leaves out.
    for (const auto& [idx, value] : c.stored) PutValue(chunk, idx, value);
    chunk.resize(c.size);
    ASSERT_EQ(effect->WriteChunk(kGRN1, chunk), AAX_SUCCESS);
    const std::vector<uint8_t> now = Chunk(*effect);
    for (const auto& [idx, value] : c.expected) EXPECT_EQ(ValueAt(now, idx), value) << idx;
    int32_t changes = 0;
    effect->Parameters().GetNumberOfChanges(&changes);
    // Holds for the empty chunk too: a write that altered no value still counts.
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(GrindlModule, EditorBlockComesFromTheRememberedState) {
  auto effect = Instantiate();
  ASSERT_TRUE(effect);
  // The state an editor remembers after opening and closing unresized: 409 x 431 at 1.1.
  std::vector<uint8_t> chunk = kFreshChunk;
  const int32_t width = 409, height = 431;
  const float scale = 1.1f;
  // Width, height and scale fill the 12 bytes in this order. 431 is 0x1AF, hence AF 01 00 00 in
  // the expected bytes.
  std::memcpy(chunk.data(), &width, 4);
  std::memcpy(chunk.data() + 4, &height, 4);
  std::memcpy(chunk.data() + 8, &scale, 4);
  ASSERT_EQ(effect->WriteChunk(kGRN1, chunk), AAX_SUCCESS);
  // The editor is opened after the write, so it has the restored size to start from, and closing
  // it must leave the same 12 bytes behind.
  ASSERT_EQ(effect->OpenEditor(), AAX_SUCCESS);
  ASSERT_EQ(effect->CloseEditor(), AAX_SUCCESS);

  const std::vector<uint8_t> expected = {0x99, 0x01, 0x00, 0x00, 0xAF, 0x01,
                                         0x00, 0x00, 0xCD, 0xCC, 0x8C, 0x3F};
  const std::vector<uint8_t> now = Chunk(*effect);
  EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.begin() + 12), expected);

  // An empty chunk leaves a closed editor remembering nothing.
  ASSERT_EQ(effect->WriteChunk(kGRN1, {}), AAX_SUCCESS);
  EXPECT_EQ(Chunk(*effect), kFreshChunk);
}

TEST_F(GrindlModule, ComparesParameterValuesOnly) {
  auto effect = Instantiate();
  ASSERT_TRUE(effect);
  // Moves Tone from its default to 3.0, so the comparisons run against the live state and not
  // against a fresh one.
  ASSERT_EQ(effect->SetParameter("3", 0.3), AAX_SUCCESS);
  const std::vector<uint8_t> current = Chunk(*effect);

  struct Case {
    const char* what;
    AAX_CTypeID id;
    std::vector<uint8_t> bytes;
    bool equal;
  };
  std::vector<uint8_t> editorDiffers = current;
  editorDiffers[0] = 0x10;
  std::vector<uint8_t> toneNudged = current;
  // Together with the Out case this brackets the tolerance: a difference of 0.000001 counts as
  // equal and one of 0.001 does not.
  PutValue(toneNudged, 2, ValueAt(current, 2) + 0.000001);
  std::vector<uint8_t> modelDiffers = current;
  PutValue(modelDiffers, 1, 1.0);
  std::vector<uint8_t> outDiffers = current;
  PutValue(outDiffers, 5, ValueAt(current, 5) + 0.001);
  // One byte short of 68, so the last value is incomplete. That alone makes the record unequal,
  // although the bytes it has all match.
  const std::vector<uint8_t> shortRecord(current.begin(), current.begin() + 67);
  // The last case uses a record whose Model differs, yet it must read as equal: a chunk under
  // another identifier is not compared, and the call still succeeds.
  const Case cases[] = {
      {"just read", kGRN1, current, true},
      {"editor block differs", kGRN1, editorDiffers, true},
      {"Tone differs by 0.000001", kGRN1, toneNudged, true},
      {"Model differs", kGRN1, modelDiffers, false},
      {"Out differs by 0.001", kGRN1, outDiffers, false},
      {"67 bytes", kGRN1, shortRecord, false},
      {"empty", kGRN1, {}, false},
      {"other identifier", FourCharCode("GRN2"), modelDiffers, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as the opposite of the expected answer, so a call that never writes its result fails.
    bool equal = !c.equal;
    EXPECT_EQ(effect->CompareChunk(c.id, c.bytes, &equal), AAX_SUCCESS);
    EXPECT_EQ(equal, c.equal);
  }
}

}  // namespace
