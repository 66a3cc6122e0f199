-- Ardour 7 headless (ardour7-lua, Dummy backend whose inputs play a sine): one second recorded on
-- a stereo track, its inputs then cut and the region's fades off (so that the export is the
-- plug-in's output of the take alone),
-- Grindl's VST3 added with Drive 5.625, Model 3 and Pre-tone 2.5, the session saved for
-- ardour7-export. Writes Ardour's export pre-roll in seconds ("preroll 2.0"), then "saved" at
-- the end.
-- Arguments (globals set by the test before this file): dir, result.
local out = assert(io.open(result, "w"))
local function say(text)
  out:write(text .. "\n")
  out:flush()
end
-- Polls the engine until `samples` more have been processed.
local function wait_samples(samples)
  local start = AudioEngine:processed_samples()
  for _ = 1, 2000 do
    if AudioEngine:processed_samples() - start > samples then return end
    ARDOUR.LuaAPI.usleep(10000)
  end
end

AudioEngine:set_backend("None (Dummy)", "", ""):set_device_name("Sine Wave")
assert(create_session(dir, "grindl", 48000), "no session")
local track = Session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
wait_samples(48000)
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
for _ = 1, 500 do
  if not Session:transport_rolling() then break end
  ARDOUR.LuaAPI.usleep(10000)
end
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
-- From now on the track plays the take only: the sine at its inputs would otherwise reach the
-- plug-in through input monitoring (also during the export's pre-roll).
track:input():disconnect_all(nil)
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)
for region in track:playlist():region_list():iter() do
  local audio = region:to_audioregion()
  audio:set_fade_in_active(false)
  audio:set_fade_out_active(false)
end
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Grindl", ARDOUR.PluginType.VST3, "")
if proc:isnil() then
  say("not found")
  return
end
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "not added")
ARDOUR.LuaAPI.set_processor_param(proc, 0, 5.625)
ARDOUR.LuaAPI.set_processor_param(proc, 1, 3)
ARDOUR.LuaAPI.set_processor_param(proc, 2, 2.5)
wait_samples(8192)
Session:save_state("", false, false, false, false, false)
-- ardour7-export runs the session this long on silence before the export's first frame,
-- without deactivating the plug-in.
say("preroll " .. ARDOUR.config():get_export_preroll())
say("saved")
