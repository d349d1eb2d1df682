#pragma once

#include "ExitCodes.h"

namespace render
{
// SIGINT (Ctrl-C) and SIGTERM (a job runner, `timeout`) only raise a flag.
// The render loop looks at it once per block and stops there, so the
// temporary output is removed and any existing file stays as it was.
void installInterruptHandlers();

// The first signal received: 0, SIGINT or SIGTERM.
int interruptSignal() noexcept;

bool interrupted() noexcept;

// The shell's convention for a process ended by a signal: 128 + its number,
// exitInterrupted for SIGINT and exitTerminated for SIGTERM.
int exitCodeForSignal (int signal) noexcept;

// The failure that stops the run after a signal: "NAME: interrupted by SIGINT, ...".
Outcome interruptedOutcome (const juce::String& name);

// Clears the flag; for tests that raise a signal in their own process.
void resetInterruption() noexcept;
} // namespace render
