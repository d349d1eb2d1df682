/*
 * Brings spooled audio to a target loudness with one constant gain and words the result for the
 * user. Each pass rewinds the spool, scales it, measures it and writes it. If the measured
 * loudness misses the target, the output is restarted and written again with a corrected gain. The
 * figures reported belong to the last pass, the one that stays in the output.
 */
#include "LoudnessNormaliser.h"

#include "Interruption.h"
#include "common/Typography.h"

namespace render
{
namespace
{
// Well inside the ±0.1 LU the written file must meet.
constexpr double targetTolerance = 0.05;
// The first write and up to three corrections.
constexpr int maxWrites = 4;
constexpr int blockFrames = 8192;

// One full pass: a failure or a signal ends it early, and an empty read from the spool is its
// normal end.
Outcome writeWithGain (SpoolFile& spool, double gainDb, int channels, OutputFile& output,
                       LevelTrace* trace, const juce::String& inputName, LoudnessMeter& meter)
{
    if (auto outcome = spool.rewind(); ! outcome.ok())
        return outcome;

    // decibelsToGain returns zero at or below its floor. The floor of -1000 dB, far under the
    // default of -100, keeps a very large reduction from turning into silence.
    const auto gain = static_cast<float> (juce::Decibels::decibelsToGain (gainDb, -1000.0));
    juce::AudioBuffer<float> buffer (channels, blockFrames);
    juce::int64 position = 0;

    for (;;)
    {
        if (interrupted())
            return interruptedOutcome (inputName);

        int count = 0;

        if (auto outcome = spool.read (buffer, count); ! outcome.ok())
            return outcome;

        if (count == 0)
            return Outcome::success();

        // Scaled before it is measured, so the meter sees exactly the samples handed to the output
        // and needs no gain of its own.
        buffer.applyGain (0, count, gain);
        meter.add (buffer, 0, count);

        if (auto outcome = output.write (buffer, 0, count); ! outcome.ok())
            return outcome;

        if (trace != nullptr)
            trace->addOutput (buffer, 0, count, position);

        position += count;
    }
}

} // namespace

juce::String signedText (double value, bool plus)
{
    if (! std::isfinite (value))
        return value < 0.0 ? Typography::minusSign() + "inf" : "inf";

    // Rounded before the sign is chosen, so -0.04 reads as 0.0 and not as a negative zero.
    const auto text = juce::String (std::abs (value), 1);

    if (text == "0.0")
        return plus ? "+0.0" : "0.0";

    if (value < 0.0)
        return Typography::minusSign() + text;

    return plus ? "+" + text : text;
}

Outcome writeNormalised (SpoolFile& spool, const LoudnessFigures& before, const LoudnessTarget& target,
                         int channels, double sampleRate, OutputFile& output, LevelTrace* trace,
                         const juce::String& inputName, LoudnessResult& result)
{
    result.before = before;
    // From -20.3 LUFS to a target of -16 this is +4.3 dB. `before` has to be measurable: minus
    // infinity would make the gain infinite.
    result.gainDb = target.lufs - before.integratedLufs;

    for (int write = 1;; ++write)
    {
        // The oversampled peak of a signal scales with it exactly, so the true
        // peak after is the one before plus the gain, and is not paid for twice.
        LoudnessMeter meter (channels, sampleRate, false);

        if (write > 1)
        {
            // The earlier attempt is dropped from both the output and the trace; otherwise the
            // trace would keep the higher peaks of the two passes.
            if (auto outcome = output.restart(); ! outcome.ok())
                return outcome;

            if (trace != nullptr)
                trace->clearOutput();
        }

        if (auto outcome = writeWithGain (spool, result.gainDb, channels, output, trace, inputName, meter); ! outcome.ok())
            return outcome;

        result.after = meter.figures();
        result.after.truePeakDbtp = before.truePeakDbtp + result.gainDb;
        const double miss = result.after.integratedLufs - target.lufs;

        // Besides a hit, the loop ends when the loudness cannot be measured, the writes are used
        // up or the output cannot start over. What was written then stands, and `result.after`
        // shows how close it came.
        if (! std::isfinite (miss) || std::abs (miss) <= targetTolerance || write == maxWrites || ! output.canRestart())
            break;

        // Written at -16.2 for a target of -16, the miss is -0.2, so the gain rises by 0.2 dB.
        result.gainDb -= miss;
    }

    result.truePeakOverDb = std::max (0.0, result.after.truePeakDbtp - target.truePeakCeiling);
    return Outcome::success();
}

juce::String describeLoudness (const LoudnessResult& r)
{
    return "loudness " + signedText (r.before.integratedLufs) + " -> " + signedText (r.after.integratedLufs) + " LUFS, "
           + "range " + signedText (r.before.rangeLu) + " -> " + signedText (r.after.rangeLu) + " LU, "
           + "true peak " + signedText (r.before.truePeakDbtp) + " -> " + signedText (r.after.truePeakDbtp) + " dBTP, "
           + "gain " + signedText (r.gainDb, true) + " dB";
}

juce::String truePeakWarning (const LoudnessResult& r, const LoudnessTarget& target)
{
    if (r.truePeakOverDb <= 0.0)
        return {};

    // An excess that rounds to 0.0 must still not read as none.
    const auto over = r.truePeakOverDb < 0.05 ? juce::String ("less than 0.1") : juce::String (r.truePeakOverDb, 1);
    return "true peak " + over + " dB above the " + signedText (target.truePeakCeiling) + " dBTP ceiling";
}
} // namespace render
