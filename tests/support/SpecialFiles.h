#pragma once

// Files that are not what their names promise, for the tests of every reader
// and writer of the product's own files: a FIFO, a link to a device, a small
// file system that fills up. Linux only.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <sys/mount.h>
 #include <sys/stat.h>
 #include <unistd.h>

namespace special_files
{
inline bool makeFifo (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

inline bool linkTo (const juce::File& link, const char* target)
{
    return ::symlink (target, link.getFullPathName().toRawUTF8()) == 0;
}

inline int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
}

inline bool setMode (const juce::File& file, int mode)
{
    return ::chmod (file.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode)) == 0;
}

// Runs `read` on a thread and says whether it came back within two seconds.
// If it did not, it is stuck opening the FIFO: a writer is opened and closed
// to set it free, so the test fails instead of hanging.
inline bool returnsWithoutAWriter (const juce::File& fifo, std::function<void()> read)
{
    std::atomic<bool> done { false };
    std::thread reader ([&] { read(); done = true; });

    for (int i = 0; i < 200 && ! done; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    const bool returned = done;

    while (! done)
    {
        const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    reader.join();
    return returned;
}

// A tmpfs of a few kilobytes, mounted for the test's lifetime (needs root, as
// CI runs). fill() takes every free byte, so the next write meets a full disk.
class SmallDisk
{
public:
    // Mounted on `at` (an existing folder, whose files it hides meanwhile) or
    // on a fresh temporary folder.
    explicit SmallDisk (const juce::File& at = {})
        : ownFolder (at == juce::File())
    {
        folder = ownFolder ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("zem-small-disk-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()))
                           : at;

        if (::geteuid() == 0 && folder.createDirectory().wasOk())
            mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") == 0;
    }

    ~SmallDisk()
    {
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);

        if (ownFolder)
            folder.deleteRecursively();
    }

    bool isMounted() const noexcept { return mounted; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    void fill() const
    {
        const int fd = ::open (file ("filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;

        char block[512] {};
        while (::write (fd, block, sizeof (block)) > 0) {}
        while (::write (fd, block, 1) > 0) {}
        ::close (fd);
    }

    juce::File folder;

private:
    bool ownFolder = true;
    bool mounted = false;
};
} // namespace special_files

// Skips a test where no small disk can be mounted (not root, or no tmpfs);
// `at` as for SmallDisk.
#define ZEM_SMALL_DISK_OR_SKIP(disk, at) \
    special_files::SmallDisk disk { at }; \
    if (! disk.isMounted()) GTEST_SKIP() << "a full disk needs a tmpfs mounted as root"
#endif
