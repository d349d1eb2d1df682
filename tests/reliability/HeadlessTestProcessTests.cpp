#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#if JUCE_LINUX
// Unit tests paint into images and need no X server. A test process that
// reaches one dies at exit when that server has gone away in the meantime,
// and the server found with DISPLAY unset (":0") may be one an end-to-end
// check runs beside the unit tests.
TEST (HeadlessTestProcess, ReachesNoXServer)
{
    EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        << "this test process is connected to the X server at \"" << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})
        << "\"";
}
#endif
