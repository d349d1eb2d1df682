#pragma once

#include <cstdint>

// Counts heap and lock calls made by the current thread while a probe scope
// is open. The allocator (operator new/delete, malloc and friends) and the
// pthread lock calls are interposed for the whole executable, so this header
// only belongs to test executables of their own.
namespace probe
{
struct Counts
{
    std::uint64_t allocations = 0; // operator new, malloc, calloc, realloc, aligned forms
    std::uint64_t deallocations = 0; // operator delete, free
    std::uint64_t locks = 0; // pthread mutex, rwlock and spin lock acquisitions, sem_wait

    std::uint64_t total() const noexcept { return allocations + deallocations + locks; }
};

// Marks the calling thread as the audio thread until destruction.
class AudioThreadScope
{
public:
    AudioThreadScope() noexcept;
    ~AudioThreadScope();
    AudioThreadScope (const AudioThreadScope&) = delete;
    AudioThreadScope& operator= (const AudioThreadScope&) = delete;
};

// Sum of the calls made inside any AudioThreadScope, on any thread.
Counts counts() noexcept;
void resetCounts() noexcept;
} // namespace probe
