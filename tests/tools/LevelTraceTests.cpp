/*
 * Checks how a trace of fixed width folds a signal of known length into columns, here 1000 samples
 * into 10 columns of 100. Peaks must not depend on how the signal is cut into blocks, and gain
 * reduction must reach each column its block touches.
 */
#if defined(ZEM_RENDER_EXE)

#include "render/LevelTrace.h"

#include <gtest/gtest.h>

using render::LevelTrace;

TEST (LevelTrace, FoldsPeaksIntoColumnsWhateverTheBlockSize)
{
    constexpr int total = 1000;
    juce::AudioBuffer<float> signal (2, total);
    signal.clear();

    // One spike per column, on alternating channels, at the columns' edges.
    for (int column = 0; column < 10; ++column)
        signal.setSample (column % 2, column % 3 == 0 ? column * 100 : column * 100 + 99, -0.05f * static_cast<float> (column + 1));

    // 333 is no divisor of 100 or 1000, so its blocks straddle column edges and the last one holds
    // a single sample.
    for (int block : { 1, 7, 64, 333, 1000 })
    {
        LevelTrace trace (10, total, 48000.0);
        juce::AudioBuffer<float> piece (2, block);

        for (int start = 0; start < total; start += block)
        {
            const int n = std::min (block, total - start);
            // The last block may be shorter than the buffer; clearing removes what the previous
            // block left behind n.
            piece.clear();
            for (int c = 0; c < 2; ++c)
                piece.copyFrom (c, 0, signal, c, start, n);

            trace.addInput (piece, n, start);
            trace.addOutput (piece, 0, n, start);
        }

        for (int column = 0; column < 10; ++column)
        {
            // The spikes are negative, so the peak is a magnitude: column 4 has -0.25 at sample
            // 499 and must read 0.25.
            EXPECT_FLOAT_EQ (trace.getInputPeaks()[(size_t) column], 0.05f * static_cast<float> (column + 1)) << block;
            EXPECT_FLOAT_EQ (trace.getOutputPeaks()[(size_t) column], 0.05f * static_cast<float> (column + 1)) << block;
        }
    }
}

TEST (LevelTrace, GainReductionCoversTheColumnsOfItsBlock)
{
    LevelTrace trace (10, 1000, 48000.0);

    trace.addGainReduction (150, 200, 3.0f);   // samples 150..349: columns 1 to 3
    trace.addGainReduction (300, 10, 5.0f);    // column 3 only, deeper
    trace.addGainReduction (990, 512, 1.0f);   // runs past the end: column 9 only
    trace.addGainReduction (1000, 512, 9.0f);  // entirely past the end: ignored

    // Column 3 is touched by both 3 dB and 5 dB and shows the deeper; untouched columns stay at 0.
    const std::vector<float> expected { 0.0f, 3.0f, 3.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
    EXPECT_EQ (trace.getGainReduction(), expected);
    EXPECT_DOUBLE_EQ (trace.getDurationSeconds(), 1000.0 / 48000.0);
}

#endif
