// Only regular files are presets, and saving over one keeps what the user
// set on it.

#include "PresetTestSupport.h"

#include "SpecialFiles.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

#if JUCE_LINUX
using namespace presets_test;

using PresetFileKinds = PresetFolderTest;

TEST_F (PresetFileKinds, AFifoOrADeviceIsNeitherListedNorRead)
{
    const auto lead = writeFile ("Lead.zemp", "<ZEMPRESET><P id=\"press\" v=\"12\"/></ZEMPRESET>");
    const auto fifo = folder.getChildFile ("Pipe.zemp");
    ASSERT_TRUE (special_files::makeFifo (fifo));
    // Reading from this device never reaches an end, so a reader that followed the link could not
    // finish by waiting for one.
    ASSERT_TRUE (special_files::linkTo (folder.getChildFile ("Zero.zemp"), "/dev/zero"));

    EXPECT_EQ (listedNames(), juce::StringArray ({ "Lead.zemp" }));

    // Starts as true so that the later check passes only if the load ran and returned false. No
    // process writes to the pipe, so a plain blocking open would wait forever.
    bool loaded = true;
    EXPECT_TRUE (special_files::returnsWithoutAWriter (fifo, [&] { loaded = manager.loadPresetFile (fifo); }));
    EXPECT_FALSE (loaded);
    EXPECT_EQ (PresetFile::read (folder.getChildFile ("Zero.zemp")), nullptr);

    // Stepping from the last factory preset reaches the one real preset, then wraps.
    manager.applyFactoryPreset (static_cast<int> (manager.factoryPresets.size()) - 1);
    // Stepping looks through the folder too, so it is run under the same guard against waiting on
    // the pipe.
    EXPECT_TRUE (special_files::returnsWithoutAWriter (fifo, [&] { manager.stepPreset (1); }));
    EXPECT_EQ (manager.currentName.get(), "Lead");
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName.get(), "Default");
}

TEST_F (PresetFileKinds, SavingOverAPrivatePresetKeepsItPrivate)
{
    ASSERT_TRUE (manager.savePreset ("Lead"));
    const auto file = folder.getChildFile ("Lead.zemp");
    // Read and write for the owner alone. Saving again must carry this mode over to the new
    // contents.
    ASSERT_TRUE (special_files::setMode (file, 0600));

    setPlain (processor, "press", 33.0f);
    ASSERT_TRUE (manager.savePreset ("Lead"));

    EXPECT_EQ (special_files::modeOf (file), 0600);
    EXPECT_TRUE (file.loadFileAsString().contains ("33.0"));
    // The count includes hidden entries, so a temporary file left by the save would make it two.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
#endif
