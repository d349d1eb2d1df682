/*
 * Resolves typed paths and compares and classifies files before they are read or written. The stat
 * lookups use the name's native bytes and follow links; a path they cannot find counts as missing,
 * as no folder and as no regular file.
 */
#include "FileChecks.h"

#include "common/NativeName.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace render
{
juce::File childFile (const juce::File& folder, const juce::String& name)
{
    const auto base = folder.getFullPathName();
    // The root already ends in a separator: "/" and "a.wav" give "/a.wav", not "//a.wav".
    return juce::File (base.endsWithChar (juce::File::getSeparatorChar()) ? base + name
                                                                          : base + juce::File::getSeparatorString() + name);
}

juce::File fileFromArgument (const juce::String& path)
{
    // JUCE counts a leading "~" as absolute and would expand it, so such names take the relative
    // route below.
    if (juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~'))
        return juce::File (path);

    // Component by component: getChildFile would take "~take.wav" for a home folder.
    auto file = juce::File::getCurrentWorkingDirectory();

    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
    {
        if (part.isEmpty() || part == ".")
            continue;

        // From /data/in, "../x/./a.wav" goes through /data and /data/x to /data/x/a.wav. The
        // parent is found in the path's text, without following links.
        file = part == ".." ? file.getParentDirectory() : childFile (file, part);
    }

    return file;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

   #if JUCE_WINDOWS
    return a.getLinkedTarget() == b.getLinkedTarget();
   #else
    struct stat sa {}, sb {};
    if (::stat (NativeName::pathBytes (a).c_str(), &sa) != 0 || ::stat (NativeName::pathBytes (b).c_str(), &sb) != 0)
        return false;

    // Inode numbers are unique only within one device, so both values must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
   #endif
}

bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat s {};
    return ::stat (NativeName::pathBytes (file).c_str(), &s) == 0 && S_ISREG (s.st_mode);
   #endif
}

bool pathExists (const juce::File& file)
{
    struct stat s {};
    return ::stat (NativeName::pathBytes (file).c_str(), &s) == 0;
}

bool isFolder (const juce::File& file)
{
    struct stat s {};
    return ::stat (NativeName::pathBytes (file).c_str(), &s) == 0 && S_ISDIR (s.st_mode);
}

juce::File temporaryBeside (const juce::File& target)
{
    if (! NativeName::hasEscapes (target.getFullPathName()))
        return target;

    // An escaped name ending in .wav becomes output.wav in the openable form of its folder.
    return childFile (NativeName::openable (target.getParentDirectory()), "output" + target.getFileExtension());
}
} // namespace render
