#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace render
{
// One signal's loudness after ITU-R BS.1770 and EBU R128.
struct LoudnessFigures
{
    double integratedLufs = -HUGE_VAL; // minus infinity when no block passes the gates
    double rangeLu = 0.0;
    double truePeakDbtp = -HUGE_VAL;

    bool measurable() const noexcept { return std::isfinite (integratedLufs); }
};

// libebur128 fed block by block: integrated loudness, loudness range and true
// peak. A mono signal is one channel weighted once, as BS.1770 counts it.
class LoudnessMeter
{
public:
    // The true peak, by far the dearest figure, can be left out.
    LoudnessMeter (int channels, double sampleRate, bool measureTruePeak = true);
    ~LoudnessMeter();

    // False when the library could not be set up for this format.
    bool isReady() const noexcept;

    // Measures the samples as they will be after `gain`.
    void add (const juce::AudioBuffer<float>& buffer, int start, int count, float gain = 1.0f);

    LoudnessFigures figures() const;

private:
    struct Library;
    std::unique_ptr<Library> library;
    std::vector<float> interleaved;
    int numChannels;
    bool truePeak;

    JUCE_DECLARE_NON_COPYABLE (LoudnessMeter)
};
} // namespace render
