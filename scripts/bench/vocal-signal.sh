# shellcheck shell=bash
# Sourced by the renderer benchmarks: the test signal they render.
#
# Usage: write_vocal_signal WAV_FILE SECONDS RATE
# A vocal-like take, stereo 16-bit: a gliding tone with noise, loud and quiet
# phrases. The same seed gives the same file on every run.
write_vocal_signal() {
    local path=$1 seconds=$2 rate=$3
    if command -v python3 >/dev/null; then
        python3 - "$path" "$seconds" "$rate" <<'PYTHON'
import array, math, random, sys, wave
path, seconds, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
frames = array.array('h')
phase = 0.0
for i in range(seconds * rate):
    t = i / rate
    phase += 2.0 * math.pi * (180.0 + 120.0 * math.sin(t * 0.7)) / rate
    level = 0.7 if int(t * 2) % 3 else 0.1
    s = int(level * (0.8 * math.sin(phase) + 0.2 * (random.random() * 2 - 1)) * 32767)
    frames.append(s)
    frames.append(int(s * 0.9))
with wave.open(path, 'wb') as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(frames.tobytes())
PYTHON
    else
        # Without Python, a plain glide: enough to time the renderer, not the same figures.
        if ! command -v sox >/dev/null; then
            apt-get install -y sox >/dev/null
        fi
        sox -n -r "$rate" -c 2 -b 16 "$path" synth "$seconds" sine 180-300 vol 0.5
    fi
}
