#include "fuzz/FuzzChecks.h"

#include <gtest/gtest.h>

// Every committed fuzz input, the seeds and the inputs that once failed
// (tests/fuzz/findings), run through the fuzz targets' checks once more.
TEST (FuzzFindings, EveryCommittedInputPassesItsCheck)
{
    const auto fuzzFolder = juce::File (ZEM_SOURCE_DIR).getChildFile ("tests/fuzz");
    if (! fuzzFolder.isDirectory())
        GTEST_SKIP() << "no source tree at " << fuzzFolder.getFullPathName();

    for (const auto& target : fuzzchecks::targets)
    {
        for (const char* kind : { "corpus", "findings" })
        {
            for (const auto& file : fuzzFolder.getChildFile (kind).getChildFile (target.name)
                                        .findChildFiles (juce::File::findFiles, false))
            {
                juce::MemoryBlock bytes;
                ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
                EXPECT_EQ (target.check (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), juce::String())
                    << target.name << ": " << file.getFileName();
            }
        }
    }
}
