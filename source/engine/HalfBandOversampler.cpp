/*
 * Raises a signal to four times its rate in two half-band stages and brings it back, keeping all
 * samples in one block of storage split into planes per channel. prepare() designs the filters,
 * works out where each tap lies and turns that into branches of pointers. Per block, up() reads
 * the input plane, the 4x target planes are filled, and down() reads those and writes the output.
 * Both share `position`, which only down() moves on, so they must run as a pair with the same
 * sample count.
 */
#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int padding = 32; // the widest kernel chunk: reads and writes past the block stay inside
constexpr int travel = 1024; // blocks start within this many samples of a plane's front; longer ones move the history every time

// Steps are powers of two (the kernels' chunks, the paddings), so no division on the audio thread.
int roundUp (int value, int step) noexcept { return (value + step - 1) & -step; }
// Division that rounds towards minus infinity, as taps reach back before index 0: floorDiv (-1, 4)
// is -1 and floorMod (-1, 4) is 3, the last phase of the previous sample.
int floorDiv (int a, int b) noexcept { return (a >= 0 ? a : a - b + 1) / b; }
int floorMod (int a, int b) noexcept { return a - floorDiv (a, b) * b; }

// The order matters: planes with history come first, and the four targets are consecutive because
// target4x adds the phase to target0.
enum PlaneId { inputPlane, evenUp2Plane, target0, target1, target2, target3, evenDown2Plane, oddDown2Plane,
               outputPlane, upFir0Plane, upFir2Plane, numPlanes };
constexpr int numKeptPlanes = 8; // the first eight carry history across blocks

// A sample's place: a plane and an offset from the current index, zero or negative for samples
// already there.
struct Location
{
    int plane;
    int shift;
};

// Designs one stage the way juce::dsp::Oversampling does for its standard quality.
juce::dsp::FIR::Coefficients<float> designStage (int stage, bool upward)
{
    // Stage 0 has the narrower transition, as its band edge lies closest to the signal: going up,
    // 0.06 and -70 dB, against 0.12 and -62 dB for stage 1.
    const float width = (upward ? 0.12f : 0.15f) * (stage == 0 ? 0.5f : 1.0f);
    const float stopBand = (upward ? -70.0f : -60.0f) + 8.0f * (float) stage;
    return *juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (width, stopBand);
}

// A half-band filter's odd taps are zero except the centre one, so only the even taps, in
// symmetric pairs, and the centre cost work. With 7 taps: order 6, centre 3, two pairs (taps 0 and
// 2) and an oddDelay of 1.
struct StageShape
{
    std::vector<float> fir;
    int order = 0;       // taps - 1
    int half = 0;        // taps / 2: index of the centre tap
    int pairs = 0;       // even taps below the centre
    int oddDelay = 0;    // up stages: delay of the centre-tap branch in input samples
};

StageShape shapeOf (const juce::dsp::FIR::Coefficients<float>& c)
{
    StageShape s;
    const auto taps = (int) c.getFilterOrder() + 1;
    s.fir.assign (c.getRawCoefficients(), c.getRawCoefficients() + taps);
    s.order = taps - 1;
    s.half = taps / 2;
    s.pairs = (s.half + 1) / 2;
    s.oddDelay = (s.order - (s.half + 1)) / 2;
    jassert (s.pairs <= HalfBandBranch::maxTaps && s.fir[(size_t) s.half] == 0.5f);
    return s;
}

// Whether the branch's taps lie where the fixed-shape kernel reads them.
bool hasShape (const HalfBandBranch& b, const FixedBranchShape& s) noexcept
{
    // Where the fixed-shape kernel would look for signal offset o, starting from the branch's own
    // base pointers.
    auto at = [&b, &s] (int o) { return b.base[s.planeOf (o)] + s.shiftOf (o); };
    if (b.taps != s.pairs || (b.centre != nullptr) != s.centre || (s.centre && b.centre != at (s.middle())))
        return false;
    // Reached only when the tap counts agree, so j stays within the branch's filled entries.
    for (int j = 0; j < s.pairs; ++j)
        if (b.older[j] != at (s.older (j)) || b.newer[j] != at (s.newer (j)))
            return false;
    return true;
}

bool hasShapes (const BranchPass& pass, const FixedBranchShape (&shapes)[3]) noexcept
{
    return pass.branches == 3 && hasShape (*pass.branch[0], shapes[0]) && hasShape (*pass.branch[1], shapes[1])
           && hasShape (*pass.branch[2], shapes[2]);
}
} // namespace

// Allocates and designs filters, so it belongs outside the audio callback. Blocks passed to up()
// and down() later must not exceed maxBlockSize.
void HalfBandOversampler::prepare (int maxBlockSize)
{
    maxBlock = std::max (maxBlockSize, 1);

    const StageShape up1 = shapeOf (designStage (0, true)), down1 = shapeOf (designStage (0, false));
    const StageShape up2 = shapeOf (designStage (1, true)), down2 = shapeOf (designStage (1, false));
    // A symmetric FIR delays by half its order at its own rate; dividing by 2 and 4 gives
    // base-rate samples. Orders of 6 and 6 in stage 1 would add 3.
    latency = (float) (up1.order + down1.order) * 0.5f / 2.0f + (float) (up2.order + down2.order) * 0.5f / 4.0f;

    // Where each signal's sample lives, relative to index i of its plane.
    auto base = [] (int o) { return Location { inputPlane, o }; };
    // Odd 2x samples need no filtering: the centre tap of 0.5 times the upsampling gain of 2 is 1,
    // so they are input samples read oddDelay late.
    auto up2x = [&] (int o) { return (o & 1) == 0 ? Location { evenUp2Plane, o / 2 }
                                                  : Location { inputPlane, floorDiv (o - 1, 2) - up1.oddDelay }; };
    auto target4x = [] (int o) { return Location { target0 + floorMod (o, 4), floorDiv (o, 4) }; };
    auto down2x = [] (int o) { return (o & 1) == 0 ? Location { evenDown2Plane, o / 2 }
                                                   : Location { oddDown2Plane, floorDiv (o - 1, 2) }; };

    struct Tap { float coefficient; Location older, newer; };
    struct BranchPlan { std::vector<Tap> taps; bool hasCentre = false; Location centre {}; };

    // Up stage: out[n] = sum 2 h[2j] (x[n - D + j] + x[n - j]) for input offset `at` of n.
    auto upPlan = [] (const StageShape& s, auto locate, int at)
    {
        BranchPlan p;
        const int d = s.order / 2;
        for (int j = 0; j < s.pairs; ++j)
            p.taps.push_back ({ 2.0f * s.fir[(size_t) (2 * j)], locate (at - d + j), locate (at - j) });
        return p;
    };

    // Down stage: out[n] = sum h[2j] (u[2n - order + 2j] + u[2n - 2j]) + h[half] u[2n - half].
    auto downPlan = [] (const StageShape& s, auto locate, int at)
    {
        BranchPlan p;
        for (int j = 0; j < s.pairs; ++j)
            p.taps.push_back ({ s.fir[(size_t) (2 * j)], locate (at - s.order + 2 * j), locate (at - 2 * j) });
        p.hasCentre = true;
        p.centre = locate (at - s.half);
        return p;
    };

    // Each plan's last argument is the offset within one base sample, which spans two samples at
    // 2x and four at 4x.
    const BranchPlan plans[6] = {
        upPlan (up1, base, 0),         // stage 1 up, even 2x samples
        upPlan (up2, up2x, 0),         // stage 2 up, 4x phase 0
        upPlan (up2, up2x, 1),         // stage 2 up, 4x phase 2
        downPlan (down2, target4x, 0), // stage 2 down, even 2x samples
        downPlan (down2, target4x, 2), // stage 2 down, odd 2x samples
        downPlan (down1, down2x, 0),   // stage 1 down, output
    };
    // The odd 4x phases are likewise plain delayed 2x samples, so they are read in place and get
    // no branch.
    const Location phase1 = up2x (-up2.oddDelay), phase3 = up2x (1 - up2.oddDelay);

    int history[numPlanes] {};
    // The furthest any reader looks back into a plane decides how many samples must survive in
    // front of it.
    auto need = [&history] (Location l) { history[l.plane] = std::max (history[l.plane], -l.shift); };
    for (const auto& plan : plans)
    {
        for (const auto& tap : plan.taps)
        {
            need (tap.older);
            need (tap.newer);
        }
        if (plan.hasCentre)
            need (plan.centre);
    }
    need (phase1);
    need (phase3);

    // A block starts at index 1024 at most, so this leaves room for the largest block rounded up
    // to whole chunks, plus one chunk of overrun.
    const int length = travel + roundUp (maxBlock, padding) + padding;
    size_t total = 0;
    for (int id = 0; id < numPlanes; ++id)
        total += (size_t) (roundUp (history[id], 16) + length);
    total *= (size_t) maxChannels;

    // The 16 extra floats let the first plane start on a 64-byte boundary. The branches and
    // channels hold pointers into this storage, so it must not be reallocated without rebuilding
    // them.
    storage.assign (total + 16, 0.0f);
    const auto misalignment = (reinterpret_cast<std::uintptr_t> (storage.data()) / sizeof (float)) % 16;
    size_t offset = misalignment == 0 ? 0 : 16 - misalignment;

    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& ch = channels[c];
        float* plane[numPlanes] {};
        for (int id = 0; id < numPlanes; ++id)
        {
            // Rounding the history up to 16 floats keeps index 0 of each plane aligned, since
            // `length` is a multiple of 16 too.
            const int front = roundUp (history[id], 16);
            plane[id] = storage.data() + offset + (size_t) front;
            if (id < numKeptPlanes)
                ch.planes[(size_t) id] = { offset + (size_t) front, history[id] };
            offset += (size_t) (front + length);
        }

        auto at = [&plane] (Location l) -> const float* { return plane[l.plane] + l.shift; };
        using Bases = std::array<const float*, HalfBandBranch::maxPlanes>;
        auto build = [&at] (const BranchPlan& p, const Bases& bases, HalfBandBranch& b)
        {
            std::copy (bases.begin(), bases.end(), b.base);
            b.taps = (int) p.taps.size();
            for (int t = 0; t < b.taps; ++t)
            {
                b.coefficient[t] = p.taps[(size_t) t].coefficient;
                b.older[t] = at (p.taps[(size_t) t].older);
                b.newer[t] = at (p.taps[(size_t) t].newer);
            }
            b.centre = p.hasCentre ? at (p.centre) : nullptr;
            b.centreCoefficient = 0.5f;
        };

        ch.input = plane[inputPlane];
        ch.evenUp2 = plane[evenUp2Plane];
        ch.upFir = { plane[upFir0Plane], plane[upFir2Plane] };
        ch.upPhase = { plane[upFir0Plane], at (phase1), plane[upFir2Plane], at (phase3) };
        ch.target = { plane[target0], plane[target1], plane[target2], plane[target3] };
        ch.evenDown2 = plane[evenDown2Plane];
        ch.oddDown2 = plane[oddDown2Plane];
        ch.output = plane[outputPlane];

        // The branches point into the first channel only. Both channels have the same plane
        // layout, so one stride leads from any plane to its twin.
        if (c == 0)
        {
            const Bases baseRate { plane[inputPlane] };
            // The second base includes the delay that up2x applies to odd samples, so the fixed
            // shape need not know it.
            const Bases twiceRate { plane[evenUp2Plane], plane[inputPlane] - up1.oddDelay };
            const Bases fourTimesRate { plane[target0], plane[target1], plane[target2], plane[target3] };
            const Bases twiceRateDown { plane[evenDown2Plane], plane[oddDown2Plane] };
            build (plans[0], baseRate, stage1Up);
            build (plans[1], twiceRate, stage2UpEven);
            build (plans[2], twiceRate, stage2UpOdd);
            build (plans[3], fourTimesRate, stage2DownEven);
            build (plans[4], fourTimesRate, stage2DownOdd);
            build (plans[5], twiceRateDown, stage1Down);
        }
    }

    const auto channelStride = channels[1].input - channels[0].input;
    jassert (channels[1].output - channels[0].output == channelStride);
    // Branches are listed in order of dependence: stage 2 up reads what stage 1 up writes, and
    // stage 1 down reads both stage 2 results. The empty output list is filled for each block.
    upPass = { { &stage1Up, &stage2UpEven, &stage2UpOdd }, {}, 3, 1, channelStride };
    downPass = { { &stage2DownEven, &stage2DownOdd, &stage1Down }, {}, 3, 1, channelStride };
    // A filter whose taps lie elsewhere falls back to the general shape, so a changed design does
    // not make the fixed kernel read wrong samples.
    upPass.shape = hasShapes (upPass, standardUpShapes) ? PassShape::standardUp : PassShape::any;
    downPass.shape = hasShapes (downPass, standardDownShapes) ? PassShape::standardDown : PassShape::any;
    jassert (upPass.shape != PassShape::any && downPass.shape != PassShape::any);

    reset();
}

void HalfBandOversampler::reset() noexcept
{
    // Clears the history along with everything else, so no tail of the earlier signal reaches the
    // next block.
    std::fill (storage.begin(), storage.end(), 0.0f);
    position = 0;
}

void HalfBandOversampler::setBranchRunner (BranchRunner runner, int newChunk) noexcept
{
    // roundUp() masks with the chunk, which works only for powers of two; a chunk must also fit
    // within `padding`.
    jassert (newChunk > 0 && (newChunk & (newChunk - 1)) == 0);
    runBranches = runner;
    chunk = newChunk;
}

// The block's input must already lie at `position` in the input plane. Nothing advances here, so
// the 4x phases can be read at the same position afterwards.
void HalfBandOversampler::up (int numChannels, int samples) noexcept
{
    const auto& ch = channels[0];
    upPass.out[0] = ch.evenUp2 + position;
    upPass.out[1] = ch.upFir[0] + position;
    upPass.out[2] = ch.upFir[1] + position;
    upPass.channels = numChannels;
    // With a chunk of 32, 100 samples are computed as 128. The 28 surplus results do no harm: the
    // next block starts at sample 100 and overwrites them.
    runBranches (upPass, position, roundUp (samples, chunk));
}

// Expects the target planes filled from `position` on; the output, in contrast, starts at index 0
// of its plane.
void HalfBandOversampler::down (int numChannels, int samples) noexcept
{
    const auto& ch = channels[0];
    downPass.out[0] = ch.evenDown2 + position;
    downPass.out[1] = ch.oddDown2 + position;
    downPass.out[2] = ch.output;
    downPass.channels = numChannels;
    runBranches (downPass, position, roundUp (samples, chunk));

    // Must come last, as it may move the history and set `position` back to 0.
    advance (samples);
}

// The output plane stays put: it is read after down() and keeps no history.
void HalfBandOversampler::advance (int samples) noexcept
{
    position += samples;
    if (position <= travel)
        return;

    // From 1000, a block of 100 ends at 1100, past the limit of 1024: the samples just before 1100
    // move to just before index 0, where the next block's taps look. All channels move, used or
    // not, because they share one position.
    for (auto& ch : channels)
        for (const auto& plane : ch.planes)
        {
            float* data = storage.data() + plane.offset;
            if (plane.history > 0)
                std::memmove (data - plane.history, data + position - plane.history, sizeof (float) * (size_t) plane.history);
        }

    position = 0;
}

// The runner and its chunk are set together, since the chunk decides how far each block is rounded
// up for that kernel.
void useVectorPath (HalfBandOversampler& oversampler, VectorPath path) noexcept
{
    const auto& k = kernelsFor (path);
    oversampler.setBranchRunner (k.branch, k.chunk);
}
