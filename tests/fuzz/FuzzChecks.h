#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// One check per untrusted input the product reads. Each takes any bytes, feeds
// them to the reader and returns what went wrong, empty when all is well. The
// fuzz targets (FuzzTarget.cpp) abort on a message; FuzzFindingsTests.cpp replays
// the committed corpus and findings through the same checks.
namespace fuzzchecks
{
using Check = juce::String (*) (const std::uint8_t* data, std::size_t size);

// setStateInformation: every parameter finite, in range and on its step; the
// next save holds each parameter once; saving and restoring again is stable.
juce::String restoreState (const std::uint8_t* data, std::size_t size);

// PresetManager::loadPresetFile on a file holding the bytes: parameters stay
// finite and in range, the excluded ones are never touched.
juce::String loadPresetFile (const std::uint8_t* data, std::size_t size);

// zem::readThemeFile on a theme file holding the bytes.
juce::String readThemeFile (const std::uint8_t* data, std::size_t size);

// zem::parseWindowWidth on the text of a window-size file holding the bytes.
juce::String readWindowWidth (const std::uint8_t* data, std::size_t size);

#if ZEM_FUZZ_RENDER_ARGUMENTS
// render::loadStateFile (zem-sorn-render --state) on a file holding the bytes,
// a binary block or the same XML as text: it succeeds or refuses with exit
// code 2 and a message; a refused file changes nothing; parameters stay
// finite, in range and on their steps.
juce::String loadStateFile (const std::uint8_t* data, std::size_t size);

// render::parseArguments on the bytes split at zero bytes into arguments; its
// numbers checked against the C library's reading of the same text.
juce::String parseRenderArguments (const std::uint8_t* data, std::size_t size);

// render::InputFormats::open on a file holding the bytes, then every block
// read as the renderer reads it: the file is refused with an input error, or
// the reader ends within the most frames its format can hold in that many
// bytes (PCM: exactly what is there).
juce::String openAudioFile (const std::uint8_t* data, std::size_t size);
#endif

#if ZEM_FUZZ_LV2
// The LV2 plug-in: control ports set to the bytes' floats (NaN, infinities,
// far out of range) and a state string a host hands back; the block's output
// stays finite and every parameter the processor reads stays in its range.
juce::String lv2Instance (const std::uint8_t* data, std::size_t size);
#endif

struct Target
{
    const char* name; // folder under tests/fuzz/corpus and tests/fuzz/findings
    Check check;
};

inline constexpr Target targets[] = {
    { "state", restoreState },
    { "preset_file", loadPresetFile },
    { "theme_file", readThemeFile },
    { "window_size", readWindowWidth },
#if ZEM_FUZZ_RENDER_ARGUMENTS
    { "render_arguments", parseRenderArguments },
    { "state_file", loadStateFile },
    { "audio_file", openAudioFile },
#endif
#if ZEM_FUZZ_LV2
    { "lv2_instance", lv2Instance },
#endif
};
} // namespace fuzzchecks
