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
// tests run under Wine in a throw-away prefix (scripts/windows-build-and-test.sh).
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
} // namespace

int main (int argc, char** argv)
{
    useTemporaryHome();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
