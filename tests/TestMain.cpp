#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
// Keeps JUCE's message-thread checks quiet in a headless test run.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

// Every run gets its own HOME so nothing touches the real user's folders.
// Windows asks the shell for the user's folders instead of HOME: there the
// tests run under Wine in a throw-away prefix (scripts/windows/build-and-test.sh).
void useTemporaryHome()
{
#if ! defined (_WIN32)
    char pattern[] = "/tmp/zem-test-home-XXXXXX";
    if (const char* dir = ::mkdtemp (pattern))
    {
        ::setenv ("HOME", dir, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }
#endif
}

// Unit tests paint into images and need no X server. With DISPLAY unset JUCE
// tries ":0.0", where an end-to-end check's virtual display may sit for a
// while; a name without a display number makes Xlib give up at once. Only the
// window check, which runs the tests of real windows on its own server, keeps
// the display it names (ZEM_REQUIRE_DISPLAY).
void useNoDisplay()
{
#if ! defined (_WIN32)
    if (std::getenv ("ZEM_REQUIRE_DISPLAY") == nullptr)
        ::setenv ("DISPLAY", "none", 1);
#endif
}
} // namespace

int main (int argc, char** argv)
{
    useTemporaryHome();
    useNoDisplay();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
