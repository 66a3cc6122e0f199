// A small VST3 host for the tests: loads Grindl.so from the build tree's bundle as a host does
// (dlopen, ModuleEntry, GetPluginFactory), makes the effect's component and controller from the
// factory's class list, and gives them host objects of its own: memory streams, parameter
// changes with points at offsets, a component handler that records edits and restarts, and a
// plug frame with a run loop whose timers the test fires. Written from the interfaces alone.
//
// Host objects are owned by the test; their reference counts are not kept.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <travesty/audio_processor.h>
#include <travesty/base.h>
#include <travesty/bstream.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>
#include <travesty/view.h>

namespace vst3_test {

// Refuses all interface ids, even the object's own, and nulls the out pointer so the caller is not
// left with a stale one. Only Frame has a query of its own.
inline v3_result V3_API NoInterface(void*, const v3_tuid, void** obj) {
  *obj = nullptr;
  return V3_NO_INTERFACE;
}
// Stands in the tables for both ref and unref. The constant 1 means that a release by the plug-in
// destroys nothing, so a host object must outlive the plug-in's use of it.
inline uint32_t V3_API One(void*) {
  return 1;
}

// A stream over bytes in memory.
struct Stream {
  // The plug-in calls through this layout by position: the three v3_funknown entries first, then
  // those of the interface.
  struct Table {
    v3_funknown unknown;
    v3_bstream stream;
  };
  // A short read is not an error: the caller learns of it from `got`. With 10 bytes and pos 8,
  // asking for 4 copies 2 and leaves pos at 10; the next read gives 0 bytes and still V3_OK.
  static v3_result V3_API Read(void* self, void* buffer, int32_t n, int32_t* got) {
    auto& s = *static_cast<Stream*>(self);
    // With pos beyond the end the unsigned difference wraps and the cast makes it negative (10 -
    // 12 gives -2), which is why `take` is tested against 0 below.
    const auto left = static_cast<int32_t>(s.bytes.size() - s.pos);
    const int32_t take = n < left ? n : left;
    if (take > 0) std::memcpy(buffer, s.bytes.data() + s.pos, static_cast<size_t>(take));
    s.pos += static_cast<size_t>(take > 0 ? take : 0);
    if (got) *got = take > 0 ? take : 0;
    return V3_OK;
  }
  // Appends and leaves pos at the new end, so reading back what was written takes a Seek to the
  // start first.
  static v3_result V3_API Write(void* self, void* buffer, int32_t n, int32_t* written) {
    auto& s = *static_cast<Stream*>(self);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    s.bytes.insert(s.bytes.end(), bytes, bytes + n);
    s.pos = s.bytes.size();
    if (written) *written = n;
    return V3_OK;
  }
  // With 10 bytes held, V3_SEEK_END and -4 give position 6. A mode other than SET or CUR counts
  // from the end.
  static v3_result V3_API Seek(void* self, int64_t pos, int32_t mode, int64_t* result) {
    auto& s = *static_cast<Stream*>(self);
    const int64_t base = mode == V3_SEEK_SET ? 0
                         : mode == V3_SEEK_CUR ? static_cast<int64_t>(s.pos)
                                               : static_cast<int64_t>(s.bytes.size());
    s.pos = static_cast<size_t>(base + pos);
    if (result) *result = static_cast<int64_t>(s.pos);
    return V3_OK;
  }
  static v3_result V3_API Tell(void* self, int64_t* pos) {
    *pos = static_cast<int64_t>(static_cast<Stream*>(self)->pos);
    return V3_OK;
  }
  // Filled by position, so the order must follow the members of v3_funknown and v3_bstream. The
  // table is static and shared by all streams.
  static constexpr Table kTable{{NoInterface, One, One}, {Read, Write, Seek, Tell}};

  // Must stay the first member, with no virtual functions in the struct: Handle() passes the
  // object's own address as a pointer to this table pointer, and the callbacks cast that address
  // back to Stream. The other host objects rely on the same layout.
  const Table* table = &kTable;
  std::vector<uint8_t> bytes;
  size_t pos = 0;

  Stream() = default;
  // pos stays 0, so the plug-in reads from the first byte.
  explicit Stream(std::vector<uint8_t> data) : bytes(std::move(data)) {}
  v3_bstream** Handle() { return reinterpret_cast<v3_bstream**>(this); }
};

// One parameter's points in a block.
struct Queue {
  struct Table {
    v3_funknown unknown;
    v3_param_value_queue queue;
  };
  static Queue& Of(void* self) { return *static_cast<Queue*>(self); }
  static v3_param_id V3_API Id(void* self) { return Of(self).id; }
  static int32_t V3_API Count(void* self) { return static_cast<int32_t>(Of(self).points.size()); }
  // An index out of range returns before `offset` and `value` are written, so they keep what the
  // caller had in them.
  static v3_result V3_API Get(void* self, int32_t i, int32_t* offset, double* value) {
    const auto& points = Of(self).points;
    if (i < 0 || static_cast<size_t>(i) >= points.size()) return V3_INVALID_ARG;
    *offset = points[static_cast<size_t>(i)].first;
    *value = points[static_cast<size_t>(i)].second;
    return V3_OK;
  }
  static v3_result V3_API Add(void*, int32_t, double, int32_t*) { return V3_NOT_IMPLEMENTED; }
  static constexpr Table kTable{{NoInterface, One, One}, {Id, Count, Get, Add}};

  const Table* table = &kTable;
  v3_param_id id = 0;
  std::vector<std::pair<int32_t, double>> points;  // offset, normalised value
};

// A block's parameter changes. Fill `queues` before handing it out.
struct Changes {
  struct Table {
    v3_funknown unknown;
    v3_param_changes changes;
  };
  static Changes& Of(void* self) { return *static_cast<Changes*>(self); }
  static int32_t V3_API Count(void* self) { return static_cast<int32_t>(Of(self).queues.size()); }
  // The element's address doubles as its interface pointer, because Queue starts with its table.
  // It points into the vector, so adding a queue while the plug-in holds it could leave it
  // dangling.
  static v3_param_value_queue** V3_API Data(void* self, int32_t i) {
    auto& queues = Of(self).queues;
    if (i < 0 || static_cast<size_t>(i) >= queues.size()) return nullptr;
    return reinterpret_cast<v3_param_value_queue**>(&queues[static_cast<size_t>(i)]);
  }
  static v3_param_value_queue** V3_API AddData(void*, v3_param_id*, int32_t*) { return nullptr; }
  static constexpr Table kTable{{NoInterface, One, One}, {Count, Data, AddData}};

  const Table* table = &kTable;
  std::vector<Queue> queues;

  // Keeps one queue per parameter. Add(3, 0, 0.2), Add(5, 0, 0.1), Add(3, 64, 0.8) makes two
  // queues, the first with two points. Points stay in call order and are not sorted, so add them
  // by rising offset.
  void Add(v3_param_id id, int32_t offset, double value) {
    for (Queue& q : queues)
      if (q.id == id) {
        q.points.emplace_back(offset, value);
        return;
      }
    queues.push_back(Queue{});
    queues.back().id = id;
    queues.back().points.emplace_back(offset, value);
  }
  v3_param_changes** Handle() { return reinterpret_cast<v3_param_changes**>(this); }
};

// What the controller told the host: edits ('b'egin, 'p'erform, 'e'nd) and restart flags.
struct Handler {
  struct Table {
    v3_funknown unknown;
    v3_component_handler handler;
  };
  static Handler& Of(void* self) { return *static_cast<Handler*>(self); }
  static v3_result V3_API Begin(void* self, v3_param_id id) {
    // Begin, Perform and End share one list, so a test can check their order. The 0.0 here and in
    // End only fills the tuple's value.
    Of(self).edits.emplace_back('b', id, 0.0);
    return V3_OK;
  }
  static v3_result V3_API Perform(void* self, v3_param_id id, double value) {
    Of(self).edits.emplace_back('p', id, value);
    return V3_OK;
  }
  static v3_result V3_API End(void* self, v3_param_id id) {
    Of(self).edits.emplace_back('e', id, 0.0);
    return V3_OK;
  }
  static v3_result V3_API Restart(void* self, int32_t flags) {
    // The flags are only recorded; nothing is restarted in response.
    Of(self).restarts.push_back(flags);
    return V3_OK;
  }
  static constexpr Table kTable{{NoInterface, One, One}, {Begin, Perform, End, Restart}};

  const Table* table = &kTable;
  std::vector<std::tuple<char, v3_param_id, double>> edits;
  std::vector<int32_t> restarts;
  v3_component_handler** Handle() { return reinterpret_cast<v3_component_handler**>(this); }
};

// The host's run loop: timers registered by the view, fired by the test.
struct RunLoop {
  struct Table {
    v3_funknown unknown;
    v3_run_loop loop;
  };
  static RunLoop& Of(void* self) { return *static_cast<RunLoop*>(self); }
  static v3_result V3_API AddFd(void*, v3_event_handler**, int) { return V3_NOT_IMPLEMENTED; }
  static v3_result V3_API RemoveFd(void*, v3_event_handler**) { return V3_NOT_IMPLEMENTED; }
  // The interval is stored but does not drive anything: Fire() calls the handlers whatever it is.
  // No reference is taken on the handler.
  static v3_result V3_API AddTimer(void* self, v3_timer_handler** timer, uint64_t ms) {
    Of(self).timers.emplace_back(timer, ms);
    return V3_OK;
  }
  // Finds the timer by its pointer and drops the first match only, so a handler registered twice
  // needs two removals.
  static v3_result V3_API RemoveTimer(void* self, v3_timer_handler** timer) {
    auto& timers = Of(self).timers;
    for (size_t i = 0; i < timers.size(); ++i)
      if (timers[i].first == timer) {
        timers.erase(timers.begin() + static_cast<long>(i));
        return V3_OK;
      }
    return V3_INVALID_ARG;
  }
  static constexpr Table kTable{{NoInterface, One, One}, {AddFd, RemoveFd, AddTimer, RemoveTimer}};

  const Table* table = &kTable;
  std::vector<std::pair<v3_timer_handler**, uint64_t>> timers;
  void Fire() {
    // Iterates over a copy because a handler may add or remove timers while it runs, which would
    // invalidate iterators into `timers`. A timer added that way first fires on the next call.
    const auto now = timers;
    for (const auto& [timer, ms] : now) v3_cpp_obj(timer)->on_timer(timer);
  }
};

// The view's frame: sizes it asks for, and the run loop it offers.
struct Frame {
  struct Table {
    v3_funknown unknown;
    v3_plugin_frame frame;
  };
  static Frame& Of(void* self) { return *static_cast<Frame*>(self); }
  static v3_result V3_API Query(void* self, const v3_tuid iid, void** obj) {
    // The view reaches the run loop by querying its frame. With offerRunLoop false this id is
    // refused like the others, as by a host without a run loop.
    if (v3_tuid_match(iid, v3_run_loop_iid) && Of(self).offerRunLoop) {
      *obj = &Of(self).loop;
      return V3_OK;
    }
    *obj = nullptr;
    return V3_NO_INTERFACE;
  }
  static v3_result V3_API Resize(void* self, v3_plugin_view**, v3_view_rect* rect) {
    // Only width and height are kept, not the position. The view gets no size callback from here.
    Of(self).sizes.emplace_back(rect->right - rect->left, rect->bottom - rect->top);
    return V3_OK;
  }
  static constexpr Table kTable{{Query, One, One}, {Resize}};

  const Table* table = &kTable;
  // Part of the frame, so the frame must outlive the timers and the view that uses them.
  RunLoop loop;
  bool offerRunLoop = true;
  std::vector<std::pair<int, int>> sizes;
  v3_plugin_frame** Handle() { return reinterpret_cast<v3_plugin_frame**>(this); }
};

// The module: loaded, entered, its factory taken; left and unloaded at the end.
class Module {
 public:
  // Does not throw on a failed load: Factory() then stays null and Error() has the reason.
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  explicit Module(const std::string& path) {
    mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) {
      mError = dlerror();
      return;
    }
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry"));
    auto factory = reinterpret_cast<v3_plugin_factory** (*)()>(dlsym(mHandle, "GetPluginFactory"));
    // The order matters: the entry function runs only once both symbols are found, and the factory
    // is asked for only after it returns true.
    if (!entry || !factory || !entry(mHandle)) {
      mError = "no entry points";
      return;
    }
    mFactory = factory();
  }
  // The factory is released while its code is still mapped, and ModuleExit runs before dlclose.
  // Instances must be gone by then, so declare them after the Module.
  ~Module() {
    if (mFactory) v3_cpp_obj_unref(mFactory);
    if (mHandle) {
      if (auto exit = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit"))) exit();
      dlclose(mHandle);
    }
  }
  // A copy would release the factory and close the library twice.
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  v3_plugin_factory** Factory() const { return mFactory; }
  const std::string& Error() const { return mError; }

  // The id of the first class in `category` ("Audio Module Class"), or false.
  bool ClassId(const char* category, v3_tuid id) const {
    // Needs a factory that is not null; Instance checks this before calling.
    const int32_t n = v3_cpp_obj(mFactory)->num_classes(mFactory);
    for (int32_t i = 0; i < n; ++i) {
      v3_class_info info{};
      if (v3_cpp_obj(mFactory)->get_class_info(mFactory, i, &info) == V3_OK &&
          std::strcmp(info.category, category) == 0) {
        // `id` is an array parameter and so really a pointer; sizeof(v3_tuid) gives the full id's
        // size where sizeof(id) would not. When nothing matches, `id` is left untouched.
        std::memcpy(id, info.class_id, sizeof(v3_tuid));
        return true;
      }
    }
    return false;
  }

 private:
  void* mHandle = nullptr;
  v3_plugin_factory** mFactory = nullptr;
  std::string mError;
};

// One instance: component, its audio processor and its controller, as a host connects them.
class Instance {
 public:
  // Each failure leaves the pointers not yet obtained at null, so check Ok() before using the
  // others methods.
  explicit Instance(const Module& module) {
    v3_plugin_factory** f = module.Factory();
    v3_tuid effect{};
    if (!f || !module.ClassId("Audio Module Class", effect)) return;
    if (v3_cpp_obj(f)->create_instance(f, effect, v3_component_iid,
                                       reinterpret_cast<void**>(&component)) != V3_OK)
      return;
    // The component is initialised before its processor interface is used; nullptr means that it
    // gets no host context.
    v3_cpp_obj_initialize(component, nullptr);
    v3_cpp_obj_query_interface(component, v3_audio_processor_iid, &processor);
    v3_tuid controllerId{};
    // The controller is a separate object from the same factory; the component supplies its class
    // id.
    if (v3_cpp_obj(component)->get_controller_class_id(component, controllerId) == V3_OK &&
        v3_cpp_obj(f)->create_instance(f, controllerId, v3_edit_controller_iid,
                                       reinterpret_cast<void**>(&controller)) == V3_OK) {
      v3_cpp_obj_initialize(controller, nullptr);
      // The controller is given the address of this object's own member, one reason an Instance
      // must not be copied or moved.
      v3_cpp_obj(controller)->set_component_handler(controller, handler.Handle());
    }
  }
  // Takes things down in reverse: processing off, component inactive, then terminate before the
  // last unref. A processor exists only if there is a component, so the first branch needs no
  // check for it. A test may end without calling Stop().
  ~Instance() {
    if (processor) {
      v3_cpp_obj(processor)->set_processing(processor, false);
      v3_cpp_obj(component)->set_active(component, false);
      v3_cpp_obj_unref(processor);
    }
    if (controller) {
      v3_cpp_obj_terminate(controller);
      v3_cpp_obj_unref(controller);
    }
    if (component) {
      v3_cpp_obj_terminate(component);
      v3_cpp_obj_unref(component);
    }
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool Ok() const { return component && processor && controller; }

  // Buses of `channels`, the rate and longest block, then activation; the first failing result.
  v3_result Start(int channels, double rate, int maxBlock, int32_t sampleSize = V3_SAMPLE_32) {
    // A count other than 1 means stereo, and input and output get the same arrangement.
    v3_speaker_arrangement arrangement =
        channels == 1 ? V3_SPEAKER_M : (V3_SPEAKER_L | V3_SPEAKER_R);
    v3_speaker_arrangement out = arrangement;
    v3_result r = v3_cpp_obj(processor)->set_bus_arrangements(processor, &arrangement, 1, &out, 1);
    if (r != V3_OK) return r;
    // VST3 wants buses and setup settled while the component is inactive, so both come before
    // set_active; processing is switched on only after that.
    v3_process_setup setup{V3_REALTIME, sampleSize, maxBlock, rate};
    r = v3_cpp_obj(processor)->setup_processing(processor, &setup);
    if (r != V3_OK) return r;
    r = v3_cpp_obj(component)->set_active(component, true);
    if (r != V3_OK) return r;
    return v3_cpp_obj(processor)->set_processing(processor, true);
  }
  // The reverse of Start(). Call it before starting again with another rate or block size.
  void Stop() {
    v3_cpp_obj(processor)->set_processing(processor, false);
    v3_cpp_obj(component)->set_active(component, false);
  }

  // One block of 32-bit channels (in place when in == out), with changes (may be null).
  v3_result Process(std::vector<float*> in, std::vector<float*> out, int32_t frames,
                    Changes* changes = nullptr) {
    // `in` and `out` are taken by value, so their pointer arrays live until process returns. The
    // samples stay the caller's, and each buffer must hold at least `frames` of them.
    v3_audio_bus_buffers inBus{};
    inBus.num_channels = static_cast<int32_t>(in.size());
    inBus.channel_buffers_32 = in.data();
    v3_audio_bus_buffers outBus{};
    outBus.num_channels = static_cast<int32_t>(out.size());
    outBus.channel_buffers_32 = out.data();
    v3_param_changes** params = changes ? changes->Handle() : nullptr;
    // Zeroed first, so what is not set below, such as events, output parameters and the process
    // context, reaches the plug-in as null.
    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = frames;
    data.num_input_buses = 1;
    data.num_output_buses = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.input_params = params;
    return v3_cpp_obj(processor)->process(processor, &data);
  }

  // A failed get_state gives an empty vector, the same as a state with no bytes.
  std::vector<uint8_t> State() {
    Stream stream;
    if (v3_cpp_obj(component)->get_state(component, stream.Handle()) != V3_OK) return {};
    return stream.bytes;
  }
  v3_result SetState(const std::vector<uint8_t>& bytes) {
    // The stream holds a copy and ends with this call, so the component has to read it within
    // set_state.
    Stream stream(bytes);
    return v3_cpp_obj(component)->set_state(component, stream.Handle());
  }
  uint32_t Latency() { return v3_cpp_obj(processor)->get_latency_samples(processor); }

  v3_component** component = nullptr;
  v3_audio_processor** processor = nullptr;
  v3_edit_controller** controller = nullptr;
  Handler handler;
};

}  // namespace vst3_test
