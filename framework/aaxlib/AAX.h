// Basic types of our plug-in component library: result codes, type codes, property numbers, stem
// formats, plug-in categories and the kinds of algorithm-context fields. Plain constants; nothing
// here runs code.
#pragma once

#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;  // a four-character code, first character most significant
using AAX_CPropertyValue = int32_t;
using AAX_CParamID = const char*;  // host parameter identifier, a NUL-terminated text

// Result codes. 0 and the five codes the plug-ins and hosts agree on are fixed; the rest are this
// layer's own (from -20100 down, away from the agreed ones).
enum AAX_EError : AAX_Result {
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_NULL_OBJECT = -20004,  // e.g. the collection gave no effect descriptor
  AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_INVALID_ARGUMENT = -20101,      // a null out-pointer or a malformed record
  AAX_ERROR_UNIMPLEMENTED = -20102,         // an entry point or path this layer does not offer
  AAX_ERROR_NO_MEMORY = -20103,             // a buffer could not be obtained
  AAX_ERROR_INCOMPATIBLE_VERSION = -20104,  // module and host were built from different layers
  AAX_ERROR_PLUGIN_EXCEPTION = -20105,      // an exception ended the plug-in's description
  AAX_ERROR_MODULE_LOAD = -20106,           // host side: dlopen or an entry point failed
  AAX_ERROR_OBJECTS_ALIVE = -20107,         // the module still has live objects
};

// Numbered properties of an algorithm component.
enum AAX_EProperty : int32_t {
  AAX_eProperty_ManufacturerID = 11,
  AAX_eProperty_ProductID = 12,
  AAX_eProperty_PlugInID_Native = 13,
  AAX_eProperty_PlugInID_Second = 14,
  AAX_eProperty_InputStemFormat = 51,
  AAX_eProperty_OutputStemFormat = 52,
  AAX_eProperty_LatencyContribution = 56,
  AAX_eProperty_CanBypass = 60,
  AAX_eProperty_Property300 = 300,  // added as 1 for every configuration
  AAX_eProperty_UsesTransport = 306,
};

// Channel layouts of a stem.
enum AAX_EStemFormat : int32_t {
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_None = -1,
};

inline constexpr uint32_t AAX_ePlugInCategory_Harmonic = 0x40;
inline constexpr AAX_CTypeID AAX_cTypeID_None = 0x6E6F6E65;  // 'none'

// Creation procedures an effect descriptor carries, by selector.
enum AAX_EProcPtrID : int32_t {
  AAX_eProcPtrID_Create_EffectParameters = 0,
  AAX_eProcPtrID_Create_EffectGUI = 1,
};
// A creation procedure returns a new AAX_IEffectParameters* or AAX_IEffectGUI* (by selector) as
// void*, or nullptr when the object cannot be made. The caller owns the object.
using AAX_CCreateObjectProc = void* (*)();

// What the host puts into each slot of an algorithm context before calling the process procedure.
enum class AAX_EFieldKind : int32_t {
  AudioInput,          // const float* const*: one buffer per input channel
  AudioOutput,         // float* const*: one buffer per output channel
  BufferLength,        // const int32_t*: frames in this call
  InputChannelCount,   // const int32_t*: channels of the component's input stem
  OutputChannelCount,  // const int32_t*: channels of the component's output stem
  PrivateData,    // the effect's own pointer, from AAX_IEffectParameters::GetAlgorithmPrivateData
  TransportNode,  // const AAX_STransport*
  MIDIInputNode,  // reserved for MIDI; no host buffer in this layer yet
  MIDIOutputNode,
};

// The process procedure: `fields` holds one pointer per context field, indexed by field number.
// Runs on the host's audio thread.
using AAX_CProcessProc = void (*)(void* const* fields);

// What a transport node shows the plug-in.
struct AAX_STransport {
  double tempoBPM = 120.0;
  int64_t samplePosition = 0;
  bool isPlaying = false;
};

// The saved-state record exchanged with the host: this header followed directly by the data bytes
// in the same allocation. The host allocates room for the size GetChunkSize answered.
struct AAX_SPlugInChunk {
  AAX_CTypeID fChunkID = 0;
  int32_t fSize = 0;  // number of data bytes after the header
};
inline uint8_t* AAX_ChunkData(AAX_SPlugInChunk* chunk) {
  return reinterpret_cast<uint8_t*>(chunk) + sizeof(AAX_SPlugInChunk);
}
inline const uint8_t* AAX_ChunkData(const AAX_SPlugInChunk* chunk) {
  return reinterpret_cast<const uint8_t*>(chunk) + sizeof(AAX_SPlugInChunk);
}

// The stem format of a bus of `channels` channels (1 or 2), else AAX_eStemFormat_None.
constexpr AAX_CPropertyValue AAX_StemFormatForChannels(int channels) {
  return channels == 1   ? AAX_eStemFormat_Mono
         : channels == 2 ? AAX_eStemFormat_Stereo
                         : AAX_eStemFormat_None;
}
constexpr int AAX_ChannelsOfStemFormat(AAX_CPropertyValue stem) {
  return stem == AAX_eStemFormat_None ? 0 : (stem & 0xFFFF);
}
