-- Drives Ardour's headless Lua session tool for tests/daw/ardour-check.py.
-- One step per process, chosen by LUMIVELLE_DAW_STEP:
--   create  new session, a stereo track "Verb", Lumivelle inserted on it,
--           Fly and Mix set through the plug-in's own controls, or else
--           the preset LUMIVELLE_DAW_PRESET loaded from Ardour's list, saved
--   export  reopen the session, export the session range, save it again
-- Other settings come from the environment too, so every run states them.

local function env (name)
  local value = os.getenv (name)
  assert (value and value ~= "", "missing " .. name)
  return value
end

local step = env ("LUMIVELLE_DAW_STEP")
local folder = env ("LUMIVELLE_DAW_SESSION_DIR")
local name = env ("LUMIVELLE_DAW_SESSION_NAME")

-- LV2 parameters are properties set by message; VST3 parameters are ports.
local function find_control (proc, wanted)
  local automatable = proc:to_automatable ()
  for parameter in automatable:all_automatable_params ():iter () do
    local control = automatable:automation_control (parameter, false)
    if not control:isnil () then
      local label = control:name ()
      if label == wanted or label:match (":" .. wanted .. "$") then
        return control
      end
    end
  end
  error ("the plug-in has no control named " .. wanted)
end

local function set_parameter (proc, format, id, label, value, low, high)
  if format == "LV2" then
    find_control (proc, id):set_value (value, PBD.GroupControlDisposition.NoGroup)
  else
    -- Ardour shows a VST3 parameter by its name, normalised to 0..1.
    find_control (proc, label):set_value ((value - low) / (high - low), PBD.GroupControlDisposition.NoGroup)
  end
end

-- The engine runs the plug-in in its own thread: give it a few cycles to take
-- the new values before the state is saved.
local function let_engine_run (seconds)
  ARDOUR.LuaAPI.usleep (math.floor (seconds * 1e6))
end

if step == "create" then
  local format = env ("LUMIVELLE_DAW_FORMAT")
  local session = create_session (folder, name, 48000)
  assert (session, "could not create the session")
  local tracks = session:new_audio_track (2, 2, nil, 1, "Verb", ARDOUR.PresentationInfo.max_order,
                                          ARDOUR.TrackMode.Normal, true)
  local track = tracks:front ()
  local proc
  if format == "LV2" then
    proc = ARDOUR.LuaAPI.new_plugin (session, env ("LUMIVELLE_DAW_LV2_URI"), ARDOUR.PluginType.LV2, "")
  else
    proc = ARDOUR.LuaAPI.new_plugin (session, "Lumivelle", ARDOUR.PluginType.VST3, "")
  end
  assert (not proc:isnil (), "Ardour did not find Lumivelle as " .. format)
  assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "could not insert the plug-in")
  local preset = os.getenv ("LUMIVELLE_DAW_PRESET") or ""
  if preset ~= "" then
    local plugin = proc:to_insert ():plugin (0)
    assert (plugin:load_preset (plugin:preset_by_label (preset)), "Ardour could not load the preset " .. preset)
  else
    set_parameter (proc, format, "fly", "Fly", tonumber (env ("LUMIVELLE_DAW_FLY")), 0.3, 12.0)
    set_parameter (proc, format, "dry_wet", "Mix", tonumber (env ("LUMIVELLE_DAW_MIX")), 0.0, 100.0)
  end
  let_engine_run (0.5)
  print ("created: " .. proc:display_name () .. " on " .. track:name ())
  session:save_state ("", false, false, false, false, false)
  close_session ()
elseif step == "export" then
  local session = load_session (folder, name)
  assert (session, "could not open the session")
  local export = session:simple_export ()
  export:set_folder (env ("LUMIVELLE_DAW_EXPORT_DIR"))
  export:set_range (0, tonumber (env ("LUMIVELLE_DAW_EXPORT_SAMPLES")))
  assert (export:set_preset (env ("LUMIVELLE_DAW_EXPORT_PRESET")), "unknown export preset")
  assert (export:run_export (), "export failed")
  session:save_state ("", false, false, false, false, false)
  print ("exported")
  close_session ()
else
  error ("unknown step " .. step)
end
