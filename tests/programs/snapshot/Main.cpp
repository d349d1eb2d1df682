// zem-snapshot: paints the editor headless at 1.0 scale in the dark and the
// light theme and writes zem-sorn-dark.png and zem-sorn-light.png into a folder.

#include "EditorSnapshot.h"

#include "kit/ScaledEditor.h"
#include "processor/SornProcessor.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// The editor keeps its theme and window width below HOME; a scratch HOME keeps
// the user's own choices untouched whoever runs this.
class ScratchHome
{
public:
    ScratchHome()
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScratchHome() { folder.deleteRecursively(); }

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("zem-snapshot-home", {}, false) };
};

int fail (const juce::String& message)
{
    std::fprintf (stderr, "zem-snapshot: %s\n", message.toRawUTF8());
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
        return fail ("usage: zem-snapshot OUTPUT-FOLDER");

    const juce::ScopedJuceInitialiser_GUI juceGui;
    const ScratchHome home;

    const auto outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! outputFolder.createDirectory())
        return fail ("cannot create " + outputFolder.getFullPathName());

    juce::Image previous;
    for (const bool light : { false, true })
    {
        SornProcessor processor;
        const auto image = snapshot::renderEditor (processor, zem::ScaledEditor::designWidth, light);

        // A blank or unchanged picture means the editor or the theme switch broke.
        if (image.getWidth() != zem::ScaledEditor::designWidth
            || image.getHeight() != zem::ScaledEditor::designHeight)
            return fail ("unexpected snapshot size");
        if (previous.isValid() && previous.getPixelAt (10, 300) == image.getPixelAt (10, 300))
            return fail ("the dark and the light theme paint the same page");
        previous = image;

        const auto file = outputFolder.getChildFile (light ? "zem-sorn-light.png" : "zem-sorn-dark.png");
        if (! snapshot::writePng (image, file))
            return fail ("cannot write " + file.getFullPathName());

        std::printf ("%s\n", file.getFullPathName().toRawUTF8());
    }

    return 0;
}
