/*
 * Shared helpers for preset tests: they read and write parameters in plain units, take a snapshot
 * of all nine for comparing before and after, and give each test an empty presets folder. The
 * folder fixture runs only under a temporary HOME and stops before deleting anything when that is
 * not in place.
 */
#pragma once

#include "presets/PresetManager.h"
#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace presets_test
{
inline const char* const allIds[] = { "press", "makeup", "character", "warmth", "tone",
                                      "mix", "output", "hpf", "view" };

// The id must be a registered parameter, since the pointer JUCE returns is dereferenced at once.
inline float plainValue (SornProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline void setPlain (SornProcessor& processor, const juce::String& id, float value)
{
    PresetManager::setPlainValue (*processor.parameters.getParameter (id), value);
}

inline std::map<juce::String, float> snapshot (SornProcessor& processor)
{
    std::map<juce::String, float> values;
    for (const char* id : allIds)
        values[id] = plainValue (processor, id);
    return values;
}

// Moves every parameter off its default, so that "unchanged" means something.
inline void setNonDefaults (SornProcessor& processor)
{
    // The values lie on each parameter's own steps, such as 0.1 for press and whole numbers for
    // tone, so snapping does not move them.
    setPlain (processor, "press", 71.3f);
    setPlain (processor, "makeup", 3.7f);
    setPlain (processor, "character", 2.0f);
    setPlain (processor, "warmth", 12.5f);
    setPlain (processor, "tone", -3.0f);
    setPlain (processor, "mix", 64.2f);
    setPlain (processor, "output", -4.4f);
    setPlain (processor, "hpf", 0.0f);
    setPlain (processor, "view", 2.0f);
}

// A processor with an empty presets folder inside the test run's own HOME.
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = getPresetsFolder();
        // Never clear anything outside the temporary HOME set up by the test runner.
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // A failed ASSERT returns from SetUp at once, so the recursive delete below is not
        // reached, and GoogleTest then skips the test body.
        ASSERT_TRUE (home.getFullPathName().startsWith ("/tmp/zem-test-home-"));
        ASSERT_TRUE (folder.isAChildOf (home));
        folder.deleteRecursively();
        folder = getPresetsFolder();
        ASSERT_TRUE (folder.isDirectory());
    }

    juce::File writeFile (const juce::String& name, const juce::String& text) const
    {
        const auto file = folder.getChildFile (name);
        // Without a line-ending argument JUCE would turn line breaks into CR LF; nullptr keeps the
        // text as given, written as UTF-8 without a byte order mark.
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    juce::File writeBytes (const juce::String& name, const void* data, size_t size) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (data, size);
        return file;
    }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;
        for (const auto& f : listUserPresets())
            names.add (f.getFileName());
        return names;
    }

    SornProcessor processor;
    // Refers into the processor above, so the order of these two members matters.
    PresetManager& manager = processor.presetManager;
    juce::File folder;
};
} // namespace presets_test
