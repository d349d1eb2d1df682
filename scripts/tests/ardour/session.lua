-- One step of a session round trip in Ardour, run by ardour7-lua on the
-- dummy backend (scripts/tests/ardour-round-trip.sh drives it). Everything it
-- needs comes from the environment:
--   ZEM_ARDOUR_STEP     "prepare": a new session with a stereo track that
--                       plays the test signal, and a range marker over it
--                       (round-trip.sh turns it into the session range, which
--                       Ardour 7.3's export needs and Lua cannot set).
--                       "create": that session opened; the plug-in added; the
--                       factory preset through Ardour's preset API; an
--                       export; the parameters set; save; an export. "reopen": the saved session loaded;
--                       an export; save; the values of ZEM_ARDOUR_SET_AGAIN
--                       set (an edit in the reopened session); the preset
--                       chosen again; an export.
--   ZEM_ARDOUR_DIR, ZEM_ARDOUR_NAME        the session folder and name
--   ZEM_ARDOUR_TYPE     VST3 or LV2; ZEM_ARDOUR_PLUGIN its unique id or URI
--   ZEM_ARDOUR_PRESET   the factory preset's name
--   ZEM_ARDOUR_SET      "Label=value;..." in the units Ardour shows
--   ZEM_ARDOUR_SET_AGAIN  the same, for the edit after reopening
--   ZEM_ARDOUR_EXPORTS  the folder for the exports (float WAV)
--   ZEM_ARDOUR_FORMAT   the export preset's id
--   ZEM_ARDOUR_REPORT   the file the read-backs go to, as "stage label=value"
--                       lines and "stage preset=name" (Ardour's last preset)

local function env (name)
	local v = os.getenv (name)
	assert (v and v ~= "", name .. " is not set")
	return v
end

local step = env ("ZEM_ARDOUR_STEP")
local dir, name = env ("ZEM_ARDOUR_DIR"), env ("ZEM_ARDOUR_NAME")
local kind = env ("ZEM_ARDOUR_TYPE")
local plugin_id = env ("ZEM_ARDOUR_PLUGIN")
local preset_name = env ("ZEM_ARDOUR_PRESET")
local exports = env ("ZEM_ARDOUR_EXPORTS")
local format = env ("ZEM_ARDOUR_FORMAT")
local report = assert (io.open (env ("ZEM_ARDOUR_REPORT"), "a"))
local seconds = 3.5

local plugin_type = ({ VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 })[kind]
assert (plugin_type, "unknown plug-in type " .. kind)

local function fail (text)
	report:write ("error " .. text .. "\n")
	report:close ()
	print ("FAIL: " .. text)
	quit ()
end

-- Lets the engine run some cycles: parameter changes reach the plug-in and
-- what it reports reaches Ardour.
local function settle ()
	for _ = 1, 8 do
		ARDOUR.LuaAPI.wait_for_process_callback (1, 2000000)
	end
	ARDOUR.LuaAPI.usleep (200000)
end

-- The plug-in's input parameters as Ardour shows them: label -> the index
-- that Ardour's processor-parameter calls take, which counts control ports.
local function parameters (proc)
	local plugin = proc:to_insert ():plugin (0)
	local found, n = {}, 0
	for j = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (j) then
			if plugin:parameter_is_input (j) then
				found[plugin:parameter_label (j)] = n
			end
			n = n + 1
		end
	end
	return found
end

local function read_back (stage, proc)
	local plugin = proc:to_insert ():plugin (0)
	local labels = {}
	for label in pairs (parameters (proc)) do labels[#labels + 1] = label end
	table.sort (labels)
	for _, label in ipairs (labels) do
		local index = parameters (proc)[label]
		local value = ARDOUR.LuaAPI.get_processor_param (proc, index, true)
		report:write (string.format ("%s %s=%.6f\n", stage, label:gsub (" ", "_"), value))
	end
	local last = plugin:last_preset ()
	report:write (string.format ("%s preset=%s\n", stage, last.valid and last.label:gsub (" ", "_") or "-"))
	report:flush ()
end

local function export (label)
	local ex = Session:simple_export ()
	ex:set_folder (exports)
	ex:set_name (label)
	ex:set_range (0, math.floor (seconds * Session:nominal_sample_rate ()))
	if not ex:set_preset (format) then fail ("no export preset " .. format) end
	if not ex:run_export () then fail ("the export " .. label .. " failed") end
end

local function choose_preset (proc)
	local plugin = proc:to_insert ():plugin (0)
	local preset = plugin:preset_by_label (preset_name)
	if not preset then fail ("no preset \"" .. preset_name .. "\"") end
	if not plugin:load_preset (preset) then fail ("Ardour could not load \"" .. preset_name .. "\"") end
	settle ()
end

local function set_values (proc, variable)
	local known = parameters (proc)
	for assignment in env (variable):gmatch ("[^;]+") do
		local label, value = assignment:match ("^(.-)=(.*)$")
		local index = known[label]
		if not index then fail ("no parameter \"" .. label .. "\"") end
		ARDOUR.LuaAPI.set_processor_param (proc, index, tonumber (value))
	end
	settle ()
end

-- A fixed period: Ardour 7.3's export writes past its channel buffers when
-- the dummy backend runs at the size it picks by itself.
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (1024)

if step == "prepare" then
	if not create_session (dir, name, 48000) then fail ("no new session in " .. dir) end
	local tracks = Session:new_audio_track (2, 2, nil, 1, "zem", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local signal = ARDOUR.LuaAPI.new_luaproc (Session, "ZEM Test Signal")
	if signal:isnil () then fail ("no test signal generator") end
	tracks:front ():add_processor_by_index (signal, 0, nil, true)
	signal:activate ()
	Session:locations ():add_range (Temporal.timepos_t (0), Temporal.timepos_t (math.floor (seconds * Session:nominal_sample_rate ())))
	Session:save_state ("")
	tracks, signal = nil, nil
	collectgarbage ()
	close_session ()
elseif step == "create" then
	if not load_session (dir, name) then fail ("cannot open " .. dir) end
	local track = Session:route_by_name ("zem")
	if track:isnil () then fail ("no track zem") end
	local proc = ARDOUR.LuaAPI.new_plugin (Session, plugin_id, plugin_type, "")
	if proc:isnil () then fail ("Ardour cannot load " .. kind .. " " .. plugin_id) end
	track:add_processor_by_index (proc, 1, nil, true)
	settle ()
	read_back ("new", proc)

	choose_preset (proc)
	read_back ("preset", proc)
	export ("preset")

	set_values (proc, "ZEM_ARDOUR_SET")
	read_back ("edited", proc)
	Session:save_state ("")
	export ("edited")
	track, proc = nil, nil
	collectgarbage ()
	close_session ()
elseif step == "reopen" then
	if not load_session (dir, name) then fail ("cannot open " .. dir) end
	local track = Session:route_by_name ("zem")
	if track:isnil () then fail ("no track zem") end
	local proc = track:nth_plugin (1)
	if proc:isnil () then fail ("no plug-in on the track") end
	settle ()
	read_back ("reopened", proc)
	export ("reopened")
	Session:save_state ("")

	-- An edit, then the preset chosen again from Ardour's preset list.
	set_values (proc, "ZEM_ARDOUR_SET_AGAIN")
	read_back ("edited-again", proc)
	choose_preset (proc)
	read_back ("chosen-again", proc)
	export ("chosen-again")
	track, proc = nil, nil
	collectgarbage ()
	close_session ()
else
	fail ("unknown step " .. step)
end

report:close ()
quit ()
