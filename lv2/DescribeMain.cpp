// zem-lv2-describe BUNDLE_DIR BINARY VERSION [--no-editor]
// Writes the bundle's description files, run by the build after linking.
#include "Description.h"
#include "processor/SornProcessor.h"

#include <cstdio>

// Exits with 2 on a wrong argument count, 1 when the folder or a file could not be written and 0
// otherwise. Once ok is false, the && chain neither builds nor writes the remaining files.
int main (int argc, char** argv)
{
    if (argc < 4 || argc > 5)
    {
        std::fprintf (stderr, "usage: zem-lv2-describe BUNDLE_DIR BINARY VERSION [--no-editor]\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // getChildFile resolves a relative BUNDLE_DIR against the working directory and takes an
    // absolute one as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // argv[4] is read only when argc is 5, thanks to the short-circuit.
    Description::Bundle bundle { argv[2], argv[3], argc < 5 || juce::String (argv[4]) != "--no-editor" };

    auto write = [&folder] (const char* name, const juce::String& text)
    {
        if (folder.getChildFile (name).replaceWithText (text, false, false, "\n"))
            return true;
        std::fprintf (stderr, "zem-lv2-describe: cannot write %s\n", folder.getChildFile (name).getFullPathName().toRawUTF8());
        return false;
    };

    // A fresh processor for each file: presets() applies every preset in turn.
    bool ok = folder.createDirectory().wasOk();
    {
        SornProcessor processor;
        ok = ok && write ("manifest.ttl", Description::manifest (processor, bundle));
        ok = ok && write ("plugins.ttl", Description::plugins (processor, bundle));
    }
    {
        SornProcessor processor;
        ok = ok && write ("presets.ttl", Description::presets (processor));
    }
    if (bundle.withEditor)
    {
        ok = ok && write ("ui.ttl", Description::editor());
    }
    // Removes a ui.ttl left by an earlier run with the editor, since the manifest no longer points
    // to it.
    if (! bundle.withEditor)
        folder.getChildFile ("ui.ttl").deleteFile();
    return ok ? 0 : 1;
}
