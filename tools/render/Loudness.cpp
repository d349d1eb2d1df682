/*
 * Feeds audio to libebur128 and reads its loudness figures back. The constructor chooses what is
 * measured, `add` may be called for any number of blocks, and `figures` reports on everything
 * added so far. If the library cannot be set up, `add` does nothing and `figures` returns the
 * defaults.
 */
#include "Loudness.h"

#include <ebur128.h>

namespace render
{
struct LoudnessMeter::Library
{
    explicit Library (ebur128_state* s) noexcept : state (s) {}
    // ebur128_destroy takes the pointer's address, as it also sets the pointer to null.
    ~Library() { ebur128_destroy (&state); }

    ebur128_state* state;

    JUCE_DECLARE_NON_COPYABLE (Library)
};

LoudnessMeter::LoudnessMeter (int channels, double sampleRate, bool measureTruePeak)
    : numChannels (channels), truePeak (measureTruePeak)
{
    // The library answers true peak queries only if the mode was requested here, so `figures`
    // checks the same flag.
    const int modes = EBUR128_MODE_I | EBUR128_MODE_LRA | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);

    if (auto* state = ebur128_init (static_cast<unsigned int> (channels),
                                    static_cast<unsigned long> (juce::roundToInt (sampleRate)), modes))
        library = std::make_unique<Library> (state);
}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::isReady() const noexcept { return library != nullptr; }

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int start, int count, float gain)
{
    if (library == nullptr || count <= 0)
        return;

    interleaved.resize (static_cast<size_t> (count * numChannels));

    for (int c = 0; c < numChannels; ++c)
    {
        const float* source = buffer.getReadPointer (c, start);

        // Frames are interleaved: in stereo, sample 3 of channel 1 goes to index 3 * 2 + 1 = 7.
        // The gain is applied to this copy, and the caller's buffer stays as it was.
        for (int i = 0; i < count; ++i)
            interleaved[static_cast<size_t> (i * numChannels + c)] = source[i] * gain;
    }

    ebur128_add_frames_float (library->state, interleaved.data(), static_cast<size_t> (count));
}

LoudnessFigures LoudnessMeter::figures() const
{
    LoudnessFigures result;

    if (library == nullptr)
        return result;

    double value = 0.0;

    // A figure is taken only on success, so a failed query leaves its default in place.
    if (ebur128_loudness_global (library->state, &value) == EBUR128_SUCCESS)
        result.integratedLufs = value;

    if (ebur128_loudness_range (library->state, &value) == EBUR128_SUCCESS)
        result.rangeLu = value;

    if (! truePeak)
        return result;

    double peak = 0.0;

    for (int c = 0; c < numChannels; ++c)
        if (ebur128_true_peak (library->state, static_cast<unsigned int> (c), &value) == EBUR128_SUCCESS)
            peak = std::max (peak, value);

    // The loudest channel counts. A linear peak of 0.5 gives about -6.0 dBTP; silence is set to
    // minus infinity directly.
    result.truePeakDbtp = peak > 0.0 ? 20.0 * std::log10 (peak) : -HUGE_VAL;
    return result;
}
} // namespace render
