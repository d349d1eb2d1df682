/*
 * Writes to an existing character device through a POSIX descriptor. The constructor opens it,
 * write() sends whole blocks and counts the position itself, and the first failed write stays in
 * `status`, so later writes are refused.
 */
#include "DeviceOutput.h"

#include "common/NativeName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace render
{
namespace
{
// Must be called right after the failing call, before something else changes errno.
juce::Result errorResult() { return juce::Result::fail (std::strerror (errno)); }
} // namespace

DeviceOutputStream::DeviceOutputStream (const juce::File& device)
{
    // Never creates a file: only an existing device is opened.
    fd = ::open (NativeName::pathBytes (device).c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        status = errorResult();
}

DeviceOutputStream::~DeviceOutputStream()
{
    if (fd >= 0)
        ::close (fd);
}

bool DeviceOutputStream::write (const void* data, size_t numBytes)
{
    if (fd < 0 || status.failed())
        return false;

    auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        // One call may take only part of the block: if 1000 of 4096 bytes go out, the next round
        // sends the other 3096.
        const auto n = ::write (fd, bytes, numBytes);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            // A count of zero sets no errno, hence its own text; carrying on would loop forever.
            status = n < 0 ? errorResult() : juce::Result::fail ("nothing was written");
            return false;
        }

        bytes += n;
        numBytes -= static_cast<size_t> (n);
        position += n;
    }

    return true;
}

bool DeviceOutputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition == position)
        return true;

    // A device that cannot seek keeps the header as first written.
    if (fd < 0 || ::lseek (fd, static_cast<off_t> (newPosition), SEEK_SET) < 0)
        return false;

    position = newPosition;
    return true;
}

bool isCharacterDevice (const juce::File& file)
{
    struct stat info {};
    return ::stat (NativeName::pathBytes (file).c_str(), &info) == 0 && S_ISCHR (info.st_mode);
}
} // namespace render
