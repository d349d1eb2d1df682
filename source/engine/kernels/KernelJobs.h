#pragma once

// What each block kernel is handed: one job struct per stage, and the settings they carry.

#include "engine/FilterSections.h"

#include <cstddef>

// Below this warmth amount the saturation is skipped entirely.
inline constexpr float warmthThreshold = 0.0005f;

// The detector's level in dB never goes below this, silence included.
inline constexpr float levelFloorDb = -120.0f;

// The warmth stage's 8 Hz one-pole: its G, b = 2G, 1 - G, e4 = 1 - (1 - b)^4,
// and the weights b (1 - b)^(3 - p) that fold its four oversampled steps at
// phases p into one (see the warmth kernel). They change only with the
// filter's design.
struct WarmthFold
{
    float G, b, keep, e4;
    float phase[4];
};

WarmthFold makeWarmthFold (float G) noexcept;

// The warmth stage on one channel's four phases of the 4x signal.
struct WarmthJob
{
    const float* in[4];
    float* out[4];
    int samples;          // base-rate samples: 4 x samples oversampled ones
    float k0, k1;         // warmth at the start and end of the block
    WarmthFold fold;      // of the 8 Hz one-pole low-pass
    float* dcState;
    float* scratch;       // room for warmthScratchLength (samples)
    std::ptrdiff_t offset = 0; // added to every in and out pointer: where the block starts along them
};

// Scratch for one channel, any block length: the widest vector's folds and
// starting states. Each job of a call needs its own.
inline int warmthScratchLength (int) noexcept { return 2 * 8; }

// The two side-chain sections and the channels' two high-pass sections as
// four vector lanes: coefficient rows for a block's first step, the steps
// between and its last step (see the side-chain kernel). They change only
// with the filters' design, the high-pass switch and the channel count.
struct SideChainLanes
{
    static constexpr int rowCount = 6;
    float rows[3][rowCount][4];
};

SideChainLanes makeSideChainLanes (const SvfHighPass* highPass, const SvfHighPass* sideChain, bool hpfOn, bool stereo) noexcept;

// Input clean-up, high-pass, side-chain filter and peak detector over one block.
struct SideChainJob
{
    const float* in[2];     // the host's samples (channel 1 only read in stereo)
    float* pre[2];          // out: the input after the optional high-pass
    float* detector;        // out: the detector envelope per sample
    int channels;           // 1 or 2
    int samples;
    SvfHighPass* highPass;  // two sections
    SvfHighPass* sideChain; // two sections
    bool hpfOn;
    const SideChainLanes* lanes; // for hpfOn and the channel count; the vector paths need them
    float release;          // detector release coefficient
    float* detectorState;
    float* inputMax;        // running largest input magnitude
};

// Gain-cell static curve settings for one block.
struct CurveSettings
{
    float threshold, slope, knee;
};

// The three envelopes' coefficients, in the order fast, slow, peak.
struct EnvelopeSettings
{
    float attack[3];
    float release[3];
    float slowWeight, peakWeight;
};

struct EnvelopeJob
{
    const float* target;    // target reduction in dB per sample
    float* reduction;       // out: the reduction in dB
    int samples;
    EnvelopeSettings settings;
    float* state;           // fast, slow, peak
    float* largest;         // running largest reduction
};

// The gain cell over one block: the static curve from the detector, the
// envelopes, and their reduction as linear gain, in one call.
struct GainCellJob
{
    const float* detector;
    float* target;          // scratch: the target reduction in dB
    float* reduction;       // out: the reduction in dB
    float* gain;            // out: the linear gain
    int samples;
    CurveSettings curve;
    EnvelopeSettings envelopes;
    float* state;           // fast, slow, peak
    float* largest;         // running largest reduction
};

// The vector tone stage steps its filter in groups of four samples counted
// from the last reset, so a group can span two blocks: the filter state then
// stays at the group's start and the group's first samples wait here.
struct ToneCarry
{
    float y[3] {};
    int filled = 0;
};

// The tone one-pole's weights for four steps at once (see the tone kernel);
// they change only with the filter's design.
struct ToneLanes
{
    float powers[4], from0[4], from1[4], from2[4];
    float b, c;
};

ToneLanes makeToneLanes (const OnePoleLowPass& filter) noexcept;

// The dry/wet mix, then the tone tilt, into the oversampler's input. Each
// sample is x (weight scale + offset): the gain cell's gain with a settled
// make-up m and mix a as scale m a and offset 1 - a, or, while they glide,
// the whole weight per sample with scale 1 and offset 0.
struct ToneJob
{
    const float* pre[2];
    float* out[2];
    int channels, samples;
    const float* weight;
    float scale, offset;
    float low, high;        // band gains minus one
    OnePoleLowPass* filter; // two
    const ToneLanes* lanes; // two, for the filters' design; the vector paths need them
    ToneCarry* carry;       // two
};

// Output gain ramp onto the host's channels.
struct OutputJob
{
    const float* src[2];
    float* dst[2];
    int channels, samples;
    const float* ramp;      // per sample, or nullptr for the constant below
    float gain;
    float* outputMax;       // running largest output magnitude
};
