/*
 * Computes the compressor's expected output in double precision. setParams aims the ramps and sets
 * the tone gains; process then compresses, mixes and tilts each sample into scratch, saturates it
 * at four times the rate and applies the output ramp. Filters, envelopes and ramps carry over
 * between calls, so blocks have to arrive in order.
 */
#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Knee is in dB, the attack and release times are in seconds, and the weights scale the slow and
// peak envelopes before the largest is chosen.
struct CharacterRow
{
    double knee, ratio, fastAttack, fastRelease, slowAttack, slowRelease, detectorRelease, slowWeight, peakWeight;
};

// Any character other than 1 or 2, including an unknown one, gets the last row.
CharacterRow rowFor (int character)
{
    if (character == 1)
        return { 6, 4, 0.014, 0.050, 0.6, 0.9, 0.025, 0.4, 0.35 };
    if (character == 2)
        return { 3, 12, 0.0015, 0.060, 0.3, 1.2, 0.010, 0.5, 1.0 };
    return { 10, 3, 0.010, 0.080, 0.4, 1.8, 0.030, 0.6, 0.5 };
}

double fromDb (double db) { return std::pow (10.0, db / 20.0); }

// The first test is relative to the larger value. The second catches values next to zero, such as
// 0 and 1e-39, where a relative limit is too tight.
bool nearlySame (double a, double b)
{
    const double diff = std::abs (a - b);
    return diff <= 1.1920929e-7 * std::max (std::abs (a), std::abs (b)) || diff < 1.17549435e-38;
}
} // namespace

void ReferenceEngine::HighPass::design (double cutoff, double rate)
{
    // The cap keeps the tangent finite, since it grows without bound as the cutoff nears half the
    // rate.
    const double fc = std::min (cutoff, 0.45 * rate);
    g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * fc / rate));
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    ic1 = ic2 = 0;
}

// Takes the band and low parts out of the input and returns what remains. For a constant input ic2
// settles at x, so low equals x and the output is 0.
double ReferenceEngine::HighPass::run (double x)
{
    const double v3 = x - ic2;
    const double band = a1 * ic1 + a2 * v3;
    const double low = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * band - ic1;
    ic2 = 2 * low - ic2;
    return x - k * band - low;
}

void ReferenceEngine::LowPass::design (double cutoff, double rate)
{
    const double g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / rate));
    G = g / (1 + g);
    s = 0;
}

// With G = 0.1 and a step from 0 to 1, the first output is 0.1 and s becomes 0.2; the next output
// is 0.28. Once s reaches x the output stays there.
double ReferenceEngine::LowPass::run (double x)
{
    const double v = (x - s) * G;
    const double out = v + s;
    s = out + v;
    return out;
}

void ReferenceEngine::Ramp::jumpTo (double value)
{
    current = target = value;
    remaining = 0;
}

// Compares with the target, not the current value, so repeating the same setting before each block
// doesn't restart the ramp. A new target starts a full-length ramp from wherever the value is now.
void ReferenceEngine::Ramp::aim (double value)
{
    if (nearlySame (value, target))
        return;

    target = value;
    remaining = length;

    if (length <= 0)
        jumpTo (value);
    else
        step = geometric ? std::exp (std::log (target / current) / length) : (target - current) / length;
}

double ReferenceEngine::Ramp::next()
{
    if (remaining <= 0)
        return target;

    // The last step returns the target itself, so rounding can't leave the ramp slightly off. From
    // 0 to 1 in 4 steps it gives 0.25, 0.5, 0.75 and 1.
    --remaining;
    current = remaining > 0 ? (geometric ? current * step : current + step) : target;
    return current;
}

void ReferenceEngine::Ramp::advance (int samples)
{
    for (int i = 0; i < samples; ++i)
        next();
}

// The rate must be positive and finite. Ramps start at the initial settings without gliding, while
// the tone stays flat until setParams is called.
ReferenceEngine::ReferenceEngine (double rate, int channels, int blockSize, const EngineParams& initial)
    : sampleRate (rate),
      numChannels (std::clamp (channels, 1, 2)),
      maxBlockSize (std::max (blockSize, 16)),
      params (initial)
{
    for (int c = 0; c < 2; ++c)
    {
        vocalHighPass[(size_t) c].design (80, sampleRate);
        sideChain[(size_t) c].design (60, sampleRate);
        toneSplit[(size_t) c].design (1400, sampleRate);
        dcFilter[(size_t) c].design (8, sampleRate * 4);
    }

    // Gains are always above zero, which the logarithm in aim needs; mix and warmth can be 0 and
    // so stay linear.
    makeup.geometric = output.geometric = true;
    const int rampLength = static_cast<int> (std::floor (sampleRate * 0.03));
    for (auto* r : { &makeup, &output, &mix, &warmth })
        r->length = rampLength;

    makeup.jumpTo (fromDb (initial.makeupDb));
    output.jumpTo (fromDb (initial.outputDb));
    mix.jumpTo (initial.mix);
    warmth.jumpTo (initial.warmth);

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    oversampler->initProcessing (static_cast<size_t> (maxBlockSize));
    scratch.setSize (2, maxBlockSize);
}

double ReferenceEngine::latencySamples() const
{
    return oversampler->getLatencyInSamples();
}

void ReferenceEngine::setParams (const EngineParams& newParams)
{
    params = newParams;
    makeup.aim (static_cast<float> (fromDb (newParams.makeupDb)));
    output.aim (static_cast<float> (fromDb (newParams.outputDb)));
    mix.aim (newParams.mix);
    warmth.aim (newParams.warmth);

    // Tone 5 gives a tilt of 6 dB: 3 dB up for the highs (about 0.41 after subtracting 1) and 3 dB
    // down for the lows (about -0.29).
    const double tilt = std::clamp (static_cast<double> (newParams.tone), -5.0, 5.0) * 1.2;
    toneHigh = fromDb (tilt / 2) - 1;
    toneLow = fromDb (-tilt / 2) - 1;
}

void ReferenceEngine::process (float* const* data, int channels, int samples)
{
    const int C = std::min (channels, numChannels);
    const int N = std::min (samples, maxBlockSize);
    // Resized and zeroed before the early return, so a call without channels doesn't leave the
    // previous block's values behind.
    lastGainReduction.assign ((size_t) std::max (N, 0), 0.0);

    if (C < 1 || N < 1)
        return;

    const auto row = rowFor (params.character);
    const double fs = static_cast<float> (sampleRate);
    // The share of the remaining distance covered per sample: 10 ms at 48 kHz gives 1 -
    // exp(-1/480), about 0.0021.
    auto coefficient = [fs] (double seconds) { return 1 - std::exp (-1 / (fs * seconds)); };
    const double threshold = -42.0 * params.press;
    const double slope = 1 - 1 / row.ratio;

    for (int i = 0; i < N; ++i)
    {
        double pre[2] = {};
        double p = 0;

        for (int c = 0; c < C; ++c)
        {
            const float raw = data[c][i];
            double x = std::isfinite (raw) ? raw : 0.0;
            if (params.hpfOn)
                x = vocalHighPass[(size_t) c].run (x);
            pre[c] = x;
            p = std::max (p, std::abs (sideChain[(size_t) c].run (x)));
        }

        detector = p > detector ? p : detector + (p - detector) * coefficient (row.detectorRelease);
        // The logarithm of zero is avoided, and silence counts as -120 dB.
        const double level = detector > 0 ? std::max (20 * std::log10 (detector), -120.0) : -120.0;
        const double over = level - threshold;
        // The curve is quadratic inside the knee and meets the straight line at its edge. With a 6
        // dB knee and ratio 4, 3 dB over gives 0.75 * 36 / 12 = 2.25 dB, the same as 3 * 0.75.
        double target = 0;
        if (over >= row.knee / 2)
            target = over * slope;
        else if (over > -row.knee / 2)
            target = slope * (over + row.knee / 2) * (over + row.knee / 2) / (2 * row.knee);

        // Each envelope uses its attack while the target is above it and its release otherwise.
        // The peak envelope's attack is the same for every character.
        fast += (target - fast) * coefficient (target > fast ? row.fastAttack : row.fastRelease);
        slow += (target - slow) * coefficient (target > slow ? row.slowAttack : row.slowRelease);
        peak += (target - peak) * coefficient (target > peak ? 0.0008 : row.fastRelease);
        const double gr = std::max ({ fast, slow * row.slowWeight, peak * row.peakWeight });
        lastGainReduction[(size_t) i] = gr;

        const double gain = fromDb (-gr) * makeup.next();
        const double wetShare = mix.next();

        for (int c = 0; c < C; ++c)
        {
            const double y = pre[c] * (1 - wetShare) + pre[c] * gain * wetShare;
            const double low = toneSplit[(size_t) c].run (y);
            // Narrowed to float here because the oversampler works in float.
            scratch.setSample (c, i, static_cast<float> (low * (1 + toneLow) + (y - low) * (1 + toneHigh)));
        }
    }

    const double k0 = warmth.current;
    warmth.advance (N);
    const double k1 = warmth.current;

    juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), (size_t) C, (size_t) N);
    auto up = oversampler->processSamplesUp (block);
    const int M = 4 * N;

    for (int c = 0; c < C; ++c)
    {
        float* s = up.getChannelPointer ((size_t) c);
        for (int m = 0; m < M; ++m)
        {
            const double x = s[m];
            // Starts at k0 and stops one step short of k1, which is where the next block begins.
            const double K = k0 + (k1 - k0) * m / M;
            double d = 0;
            // Near zero drive the formula below would approach 0 / 0, so the distortion is taken
            // as 0.
            if (K > 0.0005)
            {
                const double bias = 0.25 * K;
                const double drive = 1.6 * K;
                // Subtracting tanh(bias) maps silence to silence, and dividing by the slope at the
                // bias gives small signals unit gain. Taking x away leaves only what the
                // saturation adds.
                d = (std::tanh (drive * x + bias) - std::tanh (bias)) / (drive * (1 - std::tanh (bias) * std::tanh (bias))) - x;
            }
            // Only the added part is low-passed and subtracted, so the offset caused by the bias
            // goes while the low end of x itself stays.
            s[m] = static_cast<float> (x + d - dcFilter[(size_t) c].run (d));
        }
    }

    oversampler->processSamplesDown (block);

    // The ramp is worked out once per sample and shared, so both channels get the same gain.
    std::vector<double> outputRamp ((size_t) N);
    for (auto& g : outputRamp)
        g = output.next();

    for (int c = 0; c < C; ++c)
        for (int i = 0; i < N; ++i)
            data[c][i] = static_cast<float> (outputRamp[(size_t) i] * scratch.getSample (c, i));
}
