/*
 * Passes the dispatching of JUCE's messages between a background thread and the host's UI thread.
 * hostDrivers counts the open editors: the first stops the background thread, the last to leave
 * starts it again. Each side claims the message thread role before it dispatches.
 */
#include "MessageLoop.h"

namespace juce
{
// JUCE's Linux message queue (juce_events); JUCE's own plug-in wrappers drive it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

void MessageLoop::Dispatcher::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    running.signal();

    while (! threadShouldExit())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

MessageLoop::MessageLoop()
    : formerMessageThread (juce::MessageManager::getInstance()->getCurrentMessageThread())
{
    startDispatcher();
}

MessageLoop::~MessageLoop()
{
    stopDispatcher();
    if (formerMessageThread == juce::Thread::getCurrentThreadId())
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void MessageLoop::startDispatcher()
{
    dispatcher.running.reset();
    dispatcher.startThread();
    // Waits, for ten seconds at most, until the new thread has taken the message thread role.
    dispatcher.running.wait (10000);
}

void MessageLoop::stopDispatcher()
{
    dispatcher.signalThreadShouldExit();
    // -1 waits without limit, so the old dispatcher has ended before another thread takes over.
    dispatcher.stopThread (-1);
}

void MessageLoop::driveFromHost()
{
    if (hostDrivers++ == 0)
        stopDispatcher();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void MessageLoop::releaseHost()
{
    if (--hostDrivers == 0)
        startDispatcher();
}

void MessageLoop::dispatchPending()
{
    // Claimed on each call, in case the host's idle calls come from a different thread than
    // before.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
