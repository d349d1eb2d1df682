#pragma once

#include "snapshot/EditorSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
// Review pictures go below the build folder, never beside the sources.
inline juce::File outputFolder()
{
    juce::File folder (ZEM_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}

// Writes the image as NAME.png into the review folder.
inline void savePng (const juce::Image& image, const juce::String& name)
{
    snapshot::writePng (image, outputFolder().getChildFile (name + ".png"));
}

// Paints the component and its children at the given scale into a fresh ARGB image.
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}
} // namespace testsupport
