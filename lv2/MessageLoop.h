#pragma once

#include <juce_events/juce_events.h>

// JUCE's timers and async updates need a message loop, which a plug-in host
// does not run for us. Shared by every instance in the process: a thread of
// its own dispatches JUCE's messages until an editor opens; while editors are
// open, the host's UI thread dispatches them in its idle calls.
class MessageLoop
{
public:
    MessageLoop();
    ~MessageLoop();

    // The calling (host UI) thread becomes the message thread; balanced by release.
    void driveFromHost();
    void releaseHost();

    // Host UI thread: dispatches what is waiting.
    void dispatchPending();

private:
    class Dispatcher : public juce::Thread
    {
    public:
        Dispatcher() : juce::Thread ("ZEM-SORN messages") {}
        void run() override;
        juce::WaitableEvent running;
    };

    Dispatcher dispatcher;
    int hostDrivers = 0;
    // The thread that was JUCE's message thread before, given the role back at the end.
    juce::Thread::ThreadID formerMessageThread = nullptr;

    void startDispatcher();
    void stopDispatcher();
};
