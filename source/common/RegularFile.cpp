/*
 * Reads a whole file into memory under a size limit and reports a status for whatever stops it.
 * Windows goes through JUCE's streams; other systems open the file first and then examine the open
 * descriptor, so the check and the read concern the same file. Both builds ask for one byte more
 * than the limit. The status wording at the end is shared by both.
 */
#include "RegularFile.h"
#include "NativeName.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace RegularFile
{
using Status = Contents::Status;

#if JUCE_WINDOWS
Contents read (const juce::File& file, juce::int64 maxBytes)
{
    Contents result;

    // The status starts as missing, so returning the untouched result reports just that.
    if (! file.exists())
        return result;

    if (file.isDirectory())
        return { Status::folder, {} };

    if (file.getSize() > maxBytes)
        return { Status::tooLarge, {} };

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return { Status::unreadable, {} };

    in.readIntoMemoryBlock (result.bytes, static_cast<juce::pointer_sized_int> (maxBytes + 1));

    if (in.getStatus().failed())
        return { Status::unreadable, {} };

    // With a limit of 4096, up to 4097 bytes are requested; getting all 4097 means the file
    // outgrew the size check above.
    result.status = static_cast<juce::int64> (result.bytes.getSize()) > maxBytes ? Status::tooLarge : Status::ok;
    return result;
}

bool isRegular (const juce::File& file)
{
    return file.existsAsFile();
}
#else
namespace
{
Status statusOfMode (mode_t mode)
{
    if (S_ISDIR (mode))
        return Status::folder;

    return S_ISREG (mode) ? Status::ok : Status::notRegular;
}
} // namespace

Contents read (const juce::File& file, juce::int64 maxBytes)
{
    Contents result;
    const auto path = file.getFullPathName();

    // An empty path counts as missing and never reaches open.
    if (path.isEmpty())
        return result;

    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open (NativeName::toBytes (path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        // ENOTDIR means a parent in the path is not a folder, so nothing can exist there; it
        // counts as missing like ENOENT.
        if (errno == ENOENT || errno == ENOTDIR)
            result.status = Status::missing;
        else if (errno == EISDIR)
            result.status = Status::folder;
        else
            result.status = Status::unreadable;

        return result;
    }

    struct stat info {};
    // The second condition stores the mode's status as it tests it, so a folder or device keeps
    // its own status and the size is compared for regular files only.
    if (::fstat (fd, &info) != 0)
        result.status = Status::unreadable;
    else if ((result.status = statusOfMode (info.st_mode)) == Status::ok && info.st_size > maxBytes)
        result.status = Status::tooLarge;

    if (result.status == Status::ok)
    {
        // One byte past the limit catches a file that grew since the check.
        result.bytes.setSize (static_cast<size_t> (maxBytes + 1));
        auto* data = static_cast<char*> (result.bytes.getData());
        size_t done = 0;

        while (done < result.bytes.getSize())
        {
            // A read may deliver fewer bytes than asked, so the loop continues at the offset
            // reached until the buffer is full or 0 marks the end of the file. A signal's
            // interruption (EINTR) is retried, not reported.
            const auto n = ::read (fd, data + done, result.bytes.getSize() - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
            {
                result.status = Status::unreadable;
                break;
            }

            if (n == 0)
                break;

            done += static_cast<size_t> (n);
        }

        if (result.status == Status::ok && static_cast<juce::int64> (done) > maxBytes)
            result.status = Status::tooLarge;

        // The block was sized for the limit plus one; it shrinks to what was really read.
        result.bytes.setSize (done);
    }

    ::close (fd);

    // A partial or oversized read is dropped, so bytes come back only with ok.
    if (! result.ok())
        result.bytes.reset();

    return result;
}

bool isRegular (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (NativeName::pathBytes (file).c_str(), &info) == 0
           && S_ISREG (info.st_mode);
}
#endif

juce::String describe (Status status)
{
    switch (status)
    {
        case Status::ok:         return {};
        case Status::missing:    return "no such file";
        case Status::folder:     return "is a folder";
        case Status::notRegular: return "is not a regular file";
        case Status::tooLarge:   return "is too large";
        case Status::unreadable: break;
    }

    // Reached by unreadable, and by a value outside the enum.
    return "cannot be read";
}
} // namespace RegularFile
