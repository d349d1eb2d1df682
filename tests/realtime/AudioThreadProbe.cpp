/*
 * Replaces the allocator and the pthread lock calls for the whole executable and counts those made
 * on a marked thread. AudioThreadScope sets a thread-local flag; each replacement checks it, adds
 * to a shared counter if it is set, then hands the call on. Allocator calls go to glibc's internal
 * entry points, lock calls to the next definition found by dlsym. The counters outlive the scopes,
 * so a test resets them, runs its scopes and then reads the sums.
 */
#include "AudioThreadProbe.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

// glibc's own allocator entry points, so the replacements below never recurse.
extern "C"
{
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* block, std::size_t size);
void* __libc_memalign (std::size_t alignment, std::size_t size);
void __libc_free (void* block);
}

namespace
{
// Plain TLS in the executable: reading it never allocates or locks.
thread_local bool onAudioThread = false;

// Shared by all threads. Relaxed increments are enough, as no other data is published through
// them.
std::atomic<std::uint64_t> allocationCount { 0 }, deallocationCount { 0 }, lockCount { 0 };

void countAllocation() noexcept
{
    if (onAudioThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void countDeallocation (const void* block) noexcept
{
    // free (nullptr) does nothing, on any thread.
    if (onAudioThread && block != nullptr)
        deallocationCount.fetch_add (1, std::memory_order_relaxed);
}

// Runs before the real call, so it counts attempts, whether or not the lock is obtained.
void countLock() noexcept
{
    if (onAudioThread)
        lockCount.fetch_add (1, std::memory_order_relaxed);
}

// The next definition of a symbol, looked up once. A plain atomic rather than
// a function-local static: the static's guard may itself take a mutex.
template <typename Function>
Function next (std::atomic<Function>& cache, const char* name) noexcept
{
    auto f = cache.load (std::memory_order_acquire);
    // Two threads may both find null and look the symbol up; they store the same address, so no
    // lock is needed here.
    if (f == nullptr)
    {
        // RTLD_NEXT searches only the libraries after this executable. A default lookup would find
        // the replacement itself and recurse without end.
        f = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (f, std::memory_order_release);
    }
    return f;
}

void* allocate (std::size_t size) noexcept
{
    countAllocation();
    // operator new must return a distinct block even for size 0, while malloc (0) may return null,
    // which would look like running out of memory.
    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    countAllocation();
    // glibc's free also takes memalign blocks, so release serves plain and aligned memory alike.
    return __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size);
}

void release (void* block) noexcept
{
    countDeallocation (block);
    __libc_free (block);
}
} // namespace

namespace probe
{
// A flag, not a depth: with nested scopes, the end of the inner one stops counting for the outer
// one too. Open and close a scope on the same thread, as the flag is thread-local.
AudioThreadScope::AudioThreadScope() noexcept { onAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { onAudioThread = false; }

Counts counts() noexcept
{
    // Three separate loads, so the values belong together only when no scope is running on another
    // thread.
    Counts c;
    c.allocations = allocationCount.load();
    c.deallocations = deallocationCount.load();
    c.locks = lockCount.load();
    return c;
}

void resetCounts() noexcept
{
    allocationCount = 0;
    deallocationCount = 0;
    lockCount = 0;
}
} // namespace probe

// C allocator.
extern "C" void* malloc (std::size_t size) noexcept
{
    countAllocation();
    // Unlike allocate, passes size 0 on unchanged, so C callers keep glibc's own result for it.
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* block, std::size_t size) noexcept
{
    // One allocation per call, even when the block is resized in place, and no deallocation when
    // it moves.
    countAllocation();
    return __libc_realloc (block, size);
}

extern "C" void free (void* block) noexcept
{
    release (block);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    // A power of two shares no bit with the number below it: 32 & 31 is 0 and passes, 24 & 16 + 7
    // leaves 16 and is refused. Alignment 0 already fails the size test. Refused calls have been
    // counted by now.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    void* block = __libc_memalign (alignment, size);
    // Failure is reported by the return value, and the caller's pointer stays as it was.
    if (block == nullptr)
        return ENOMEM;

    *result = block;
    return 0;
}

// C++ allocator. A failed allocation aborts: these tests never run out of memory.
void* operator new (std::size_t size)
{
    if (void* block = allocate (size))
        return block;
    std::abort();
}

void* operator new[] (std::size_t size)
{
    // Forwards instead of calling allocate as well, so an array counts once.
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (void* block = allocateAligned (size, alignment))
        return block;
    std::abort();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    // The nothrow forms hand a null result to the caller instead of aborting.
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

// Every delete form ends in release. The size and alignment arguments can be ignored because glibc
// works from the block pointer alone.
void operator delete (void* block) noexcept { release (block); }
void operator delete[] (void* block) noexcept { release (block); }
void operator delete (void* block, std::size_t) noexcept { release (block); }
void operator delete[] (void* block, std::size_t) noexcept { release (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept { release (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { release (block); }
void operator delete (void* block, std::align_val_t) noexcept { release (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { release (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept { release (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { release (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept { release (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { release (block); }

// Locks. JUCE's CriticalSection, std::mutex and friends all end up here.
namespace
{
using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);
using SpinFunction = int (*) (pthread_spinlock_t*);
using SemaphoreFunction = int (*) (sem_t*);

// One cache per symbol, as each holds a single address. They are constant-initialised, so a lock
// taken before this file's dynamic initialisation still finds a valid null and triggers the
// lookup.
std::atomic<MutexFunction> nextMutexLock { nullptr }, nextMutexTryLock { nullptr };
std::atomic<RwLockFunction> nextReadLock { nullptr }, nextWriteLock { nullptr };
std::atomic<SpinFunction> nextSpinLock { nullptr };
std::atomic<SemaphoreFunction> nextSemWait { nullptr };
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    countLock();
    return next (nextMutexLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    // A failed try counts too.
    countLock();
    return next (nextMutexTryLock, "pthread_mutex_trylock") (mutex);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
    countLock();
    return next (nextReadLock, "pthread_rwlock_rdlock") (lock);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
    countLock();
    return next (nextWriteLock, "pthread_rwlock_wrlock") (lock);
}

extern "C" int pthread_spin_lock (pthread_spinlock_t* lock) noexcept
{
    countLock();
    return next (nextSpinLock, "pthread_spin_lock") (lock);
}

extern "C" int sem_wait (sem_t* semaphore)
{
    // Counted even if the semaphore is free and the call returns at once.
    countLock();
    return next (nextSemWait, "sem_wait") (semaphore);
}
