ardour {
	["type"]    = "dsp",
	name        = "ZEM Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "KARNWORKS",
	description = [[A fixed test signal on every channel, a function of the
transport position alone, so that every export of a range holds the same
input: silence, then a tone and noise-like partials in loud and quiet
passages, then silence again.]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

local rate = 48000

function dsp_init (sample_rate)
	rate = sample_rate
end

-- The level of the passage holding position t (seconds): quiet and loud in
-- turn, so that the gain cell attacks and releases.
local function level (t)
	if t < 0.5 or t >= 3.0 then return 0 end
	local passage = math.floor ((t - 0.5) / 0.25) % 4
	if passage == 0 then return 0.03 end
	if passage == 1 then return 0.5 end
	if passage == 2 then return 0.1 end
	return 0.8
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()
	for c = 1, #outs do
		local o = outs[c]:array ()
		for i = 1, n_samples do
			local v = 0
			if rolling then
				local t = (start + i - 1) / rate
				v = level (t) * (0.6 * math.sin (2 * math.pi * 220 * t)
				                 + 0.25 * math.sin (2 * math.pi * 3150 * t + c)
				                 + 0.15 * math.sin (2 * math.pi * 61 * t * c))
			end
			o[i] = v
		end
	end
end
