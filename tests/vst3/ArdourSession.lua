-- Ardour 7 headless (ardour7-lua, Dummy backend): Grindl's VST3 on a stereo track, Drive, Model
-- and Pre-tone set, the session saved, closed and reopened. Writes what it set and what the
-- reopened session holds to the result file, one line each.
-- Arguments (globals set by the test before this file): dir, result.
local out = assert(io.open(result, "w"))
local function say(text)
  out:write(text .. "\n")
  out:flush()
end
local function values(proc)
  local v = {}
  for i = 0, 2 do v[#v + 1] = tostring(ARDOUR.LuaAPI.get_processor_param(proc, i, true)) end
  return table.concat(v, " ")
end

AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(dir, "grindl", 48000), "no session")
local track = Session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Grindl", ARDOUR.PluginType.VST3, "")
if proc:isnil() then
  say("not found")
  return
end
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "not added")
-- Plain values, as Ardour shows them: Drive 5.625, Model 3 (MOSSEL), Pre-tone 2.5.
ARDOUR.LuaAPI.set_processor_param(proc, 0, 5.625)
ARDOUR.LuaAPI.set_processor_param(proc, 1, 3)
ARDOUR.LuaAPI.set_processor_param(proc, 2, 2.5)
say("set " .. values(proc))
-- The values reach the processor with the engine's next cycles: wait for some to pass.
local start = AudioEngine:processed_samples()
for _ = 1, 1000 do
  if AudioEngine:processed_samples() - start > 8192 then break end
  ARDOUR.LuaAPI.usleep(10000)
end
Session:save_state("", false, false, false, false, false)
close_session()
assert(load_session(dir, "grindl"), "not reopened")
local again = Session:route_by_name("Guitar"):nth_plugin(0)
say("reopened " .. values(again))
