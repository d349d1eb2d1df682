/*
 * Finds the user preset folder, lists and opens it, and builds file paths inside it.
 * presetsFolderPath only computes a path, while getPresetsFolder also tries to create it. Creation
 * can fail, so listing and opening check for a real directory before going on. presetFileFor does
 * not touch the disk and relies on a name already cleaned, as PresetFile::cleanName does.
 */
#include "PresetLibrary.h"

#include "PresetFile.h"
#include "common/FolderOpener.h"
#include "common/ProductInfo.h"
#include "common/RegularFile.h"

#include <algorithm>

juce::File presetsFolderPath()
{
    auto base = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (base.getFullPathName().isEmpty())
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // With neither a documents nor a home folder the result is an empty File, which callers have
    // to test for.
    if (base.getFullPathName().isEmpty())
        return {};

    return base.getChildFile (ProductInfo::company).getChildFile (ProductInfo::name).getChildFile ("Presets");
}

juce::File getPresetsFolder()
{
    const auto folder = presetsFolderPath();

    if (folder.getFullPathName().isNotEmpty())
        folder.createDirectory();

    return folder;
}

juce::Array<juce::File> listUserPresets()
{
    juce::Array<juce::File> presets;
    const auto folder = getPresetsFolder();

    if (! folder.isDirectory())
        return presets;

    // Matched here rather than by wildcard, which is case-sensitive on Linux.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileName().endsWithIgnoreCase (PresetFile::extension) && RegularFile::isRegular (file))
            presets.add (file);

    std::sort (presets.begin(), presets.end(), [] (const juce::File& a, const juce::File& b)
    {
        // All the files share one folder, so comparing full paths orders them by name. "a.zemp"
        // and "A.zemp" tie here, and the case-sensitive comparison then puts "A.zemp" first.
        const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        // Names equal but for case: keep a fixed order regardless of the directory's.
        return order != 0 ? order < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
    });

    return presets;
}

void openPresetsFolder()
{
    const auto folder = getPresetsFolder();

    if (folder.isDirectory())
        showFolderInFileBrowser (folder);
}

// The folder must not be empty, or the path would begin at the separator. An empty name has to be
// ruled out beforehand too, as it would give a file called just ".zemp".
juce::File presetFileFor (const juce::File& folder, const juce::String& cleanedName)
{
    // Not getChildFile: it reads a leading "~" or ".." as a path of its own.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString()
                       + cleanedName + PresetFile::extension);
}
