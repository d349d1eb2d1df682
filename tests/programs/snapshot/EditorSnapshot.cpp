/*
 * Renders the plugin editor off screen into an image and saves images as PNG files.
 */
#include "EditorSnapshot.h"

#include "editor/SornContent.h"
#include "editor/SornEditor.h"
#include "kit/ScaledEditor.h"
#include "kit/Theme.h"
#include "processor/SornProcessor.h"

namespace snapshot
{
juce::Image renderEditor (SornProcessor& processor, int width, bool light)
{
    zem::lightTheme = light;
    zem::writeThemeFile();

    SornEditor editor (processor);
    editor.setSize (width, zem::heightForWidth (width));

    // Publish first: the refresh then shows these levels in the picture without waiting for a
    // timer.
    processor.getMeters().publish (0.0f, 0.0f, 6.0f);
    editor.getContent().refreshMeters();

    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so an old picture must go first.
    if (! file.deleteFile())
        return false;

    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace snapshot
