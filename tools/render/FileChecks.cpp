#include "FileChecks.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace render
{
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

   #if JUCE_WINDOWS
    return a.getLinkedTarget() == b.getLinkedTarget();
   #else
    struct stat sa {}, sb {};
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) != 0 || ::stat (b.getFullPathName().toRawUTF8(), &sb) != 0)
        return false;

    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
   #endif
}

bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat s {};
    return ::stat (file.getFullPathName().toRawUTF8(), &s) == 0 && S_ISREG (s.st_mode);
   #endif
}
} // namespace render
