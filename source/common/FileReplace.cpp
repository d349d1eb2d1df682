#include "FileReplace.h"
#include "NativeName.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace FileReplace
{
bool replaceWithText (const juce::File& target, const juce::String& text)
{
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

#if JUCE_WINDOWS
bool replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // A short write is not always reported by the stream.
    return temp.getFile().getSize() == static_cast<juce::int64> (numBytes) && temp.overwriteTargetFileWithTemporary();
}

bool moveOver (const juce::File& temporary, const juce::File& target)
{
    return temporary.moveFileTo (target);
}

bool takePermissions (const juce::File&, const juce::File&)
{
    return true;
}
#else
namespace
{
// Permissions and owner of the file being replaced; owner only where the
// process may give it (as root), and before the mode, as chown clears set-id bits.
bool takeOver (int fd, const struct stat& old)
{
    if (::geteuid() == 0 && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void) ::fchown (fd, old.st_uid, old.st_gid);

    return ::fchmod (fd, old.st_mode & 07777) == 0;
}

bool writeAll (int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto n = ::write (fd, data, numBytes);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        data += n;
        numBytes -= static_cast<size_t> (n);
    }

    return true;
}

bool statRegular (const juce::String& path, struct stat& info)
{
    return ::stat (NativeName::toBytes (path).c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

// Short and hidden, so a long target name still fits and a file left by a
// crash is never listed as a preset or taken for an output.
juce::String temporaryPathBeside (const juce::File& target)
{
    return target.getParentDirectory().getFullPathName() + "/.zem-"
           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp";
}
} // namespace

bool replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    const auto path = target.getFullPathName();

    if (path.isEmpty())
        return false;

    struct stat old {};
    const bool replacing = statRegular (path, old);
    juce::String temp;
    int fd = -1;

    // A new file is created as any other (umask applies); a replacement starts
    // private and then takes the old file's permissions.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temp = temporaryPathBeside (target);
        fd = ::open (NativeName::toBytes (temp).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);

        if (fd < 0 && errno != EEXIST)
            return false;
    }

    if (fd < 0)
        return false;

    bool ok = writeAll (fd, static_cast<const char*> (data), numBytes)
              && (! replacing || takeOver (fd, old))
              && ::fsync (fd) == 0;

    // Some file systems report a failed write only at close.
    ok = ::close (fd) == 0 && ok;
    ok = ok && ::rename (NativeName::toBytes (temp).c_str(), NativeName::toBytes (path).c_str()) == 0;

    if (! ok)
        ::unlink (NativeName::toBytes (temp).c_str());

    return ok;
}

bool takePermissions (const juce::File& temporary, const juce::File& target)
{
    struct stat old {};

    if (! statRegular (target.getFullPathName(), old))
        return true;

    const int fd = ::open (NativeName::pathBytes (temporary).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    const bool taken = takeOver (fd, old);
    ::close (fd);
    return taken;
}

bool moveOver (const juce::File& temporary, const juce::File& target)
{
    if (! takePermissions (temporary, target))
        return false;

    return ::rename (NativeName::pathBytes (temporary).c_str(), NativeName::pathBytes (target).c_str()) == 0;
}
#endif
} // namespace FileReplace
