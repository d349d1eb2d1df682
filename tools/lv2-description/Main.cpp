// zem-lv2-description DSP_TTL URI CLASS VERSION
// Mends the dsp.ttl that JUCE's LV2 helper has just written, in place; run
// by the build right after that helper.
#include "Lv2Description.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// Accepts exactly three numbers and nothing after them. The final %c exists only to catch
// leftovers: "1.2.3" converts three fields and passes, "1.2.3b" also fills `end` and gives 4,
// "1.2" stops at 2. The major number is read but not handed back.
bool parseVersion (const std::string& text, int& minor, int& micro)
{
    int major = 0;
    char end = 0;
    return std::sscanf (text.c_str(), "%d.%d.%d%c", &major, &minor, &micro, &end) == 3;
}
} // namespace

int main (int argc, char** argv)
{
    lv2description::Plugin plugin;
    if (argc != 5 || ! parseVersion (argv[4], plugin.minorVersion, plugin.microVersion))
    {
        std::fprintf (stderr, "usage: zem-lv2-description DSP_TTL URI CLASS MAJOR.MINOR.MICRO\n");
        return 2;
    }
    const std::string path = argv[1];
    plugin.uri = argv[2];
    plugin.pluginClass = argv[3];

    std::ifstream in (path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Copying through rdbuf() does not touch the state of `in`, so this catches a file that did
    // not open.
    if (! in.good() && ! in.eof())
    {
        std::fprintf (stderr, "zem-lv2-description: cannot read %s\n", path.c_str());
        return 1;
    }

    const auto mended = lv2description::mend (text.str(), plugin);
    if (! mended)
    {
        std::fprintf (stderr, "zem-lv2-description: %s holds no description of <%s>\n", path.c_str(), plugin.uri.c_str());
        return 1;
    }
    // A text that needed no mending is not written back, which leaves the file and its timestamp
    // alone.
    if (*mended == text.str())
        return 0;

    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << *mended;
    // Closing flushes what is still buffered, so a full disk shows in the state tested next.
    out.close();
    if (! out)
    {
        std::fprintf (stderr, "zem-lv2-description: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
