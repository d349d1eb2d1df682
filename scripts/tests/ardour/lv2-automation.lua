-- An automation lane on a plug-in parameter, in a saved session, run by
-- ardour7-lua on the dummy backend (e2e-ardour-lv2.sh): the session opened;
-- the lane of ZEM_ARDOUR_LABEL holds ZEM_ARDOUR_VALUE over the whole range and
-- plays; an export "automated"; the lane off and the control set to the same
-- value; an export "controlled". Environment as for session.lua.
local function env (name)
	local v = os.getenv (name)
	assert (v and v ~= "", name .. " is not set")
	return v
end

local dir, name = env ("ZEM_ARDOUR_DIR"), env ("ZEM_ARDOUR_NAME")
local label, value = env ("ZEM_ARDOUR_LABEL"), tonumber (env ("ZEM_ARDOUR_VALUE"))
local exports, format = env ("ZEM_ARDOUR_EXPORTS"), env ("ZEM_ARDOUR_FORMAT")
local report = assert (io.open (env ("ZEM_ARDOUR_REPORT"), "a"))
local seconds = 3.5

local function fail (text)
	report:write ("error " .. text .. "\n")
	report:close ()
	print ("FAIL: " .. text)
	quit ()
end

local function settle ()
	for _ = 1, 8 do
		ARDOUR.LuaAPI.wait_for_process_callback (1, 2000000)
	end
	ARDOUR.LuaAPI.usleep (200000)
end

local function export (stage)
	local ex = Session:simple_export ()
	ex:set_folder (exports)
	ex:set_name (stage)
	ex:set_range (0, math.floor (seconds * Session:nominal_sample_rate ()))
	if not ex:set_preset (format) then fail ("no export preset " .. format) end
	if not ex:run_export () then fail ("the export " .. stage .. " failed") end
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (1024)
if not load_session (dir, name) then fail ("cannot open " .. dir) end
local proc = Session:route_by_name ("zem"):nth_plugin (1)
if proc:isnil () then fail ("no plug-in on the track") end
local plugin = proc:to_insert ():plugin (0)

-- The control index Ardour's calls take, counting control ports.
local index, port, n = nil, nil, 0
for j = 0, plugin:parameter_count () - 1 do
	if plugin:parameter_is_control (j) then
		if plugin:parameter_is_input (j) and plugin:parameter_label (j) == label then index, port = n, j end
		n = n + 1
	end
end
if not index then fail ("no parameter " .. label) end

local al = ARDOUR.LuaAPI.plugin_automation (proc, index)
if al:isnil () then fail ("no automation lane for " .. label) end
al:clear_list ()
local last = math.floor (seconds * Session:nominal_sample_rate ())
al:add (Temporal.timepos_t (0), value, false, false)
al:add (Temporal.timepos_t (last), value, false, false)
local control = proc:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port), false)
if control:isnil () then fail ("no automation control for " .. label) end
control:set_automation_state (ARDOUR.AutoState.Play)
settle ()
export ("automated")

control:set_automation_state (ARDOUR.AutoState.Off)
ARDOUR.LuaAPI.set_processor_param (proc, index, value)
settle ()
report:write (string.format ("controlled %s=%.6f\n", label, ARDOUR.LuaAPI.get_processor_param (proc, index, true)))
export ("controlled")
report:close ()
proc, plugin, al, control = nil, nil, nil, nil
collectgarbage ()
close_session ()
quit ()
