// Renders a fixed signal through the plug-in's processor and writes the raw
// floats, or compares two such renders, so that the Windows build can be
// checked against the Linux build.
//
//   zem_render_check render <out.raw>
//   zem_render_check compare <a.raw> <b.raw> <tolerance>

#include "RenderCases.h" // juce_audio_processors declares createPluginFilter

#include <cmath>
#include <iostream>

namespace
{
int renderToFile (const juce::File& file)
{
    const auto out = renderCheck::renderAllCases ([] { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); });

    if (out.empty() || ! renderCheck::writeFloats (file, out))
    {
        std::cerr << "render failed: " << file.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "rendered " << out.size() << " samples to " << file.getFullPathName() << "\n";
    return 0;
}

int compareFiles (const juce::File& a, const juce::File& b, double tolerance)
{
    const auto x = renderCheck::readFloats (a);
    const auto y = renderCheck::readFloats (b);

    if (x.empty() || x.size() != y.size())
    {
        std::cerr << "render sizes differ: " << x.size() << " and " << y.size() << "\n";
        return 1;
    }

    double maxDiff = 0.0, peak = 0.0;
    size_t worst = 0, differing = 0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        if (! std::isfinite (x[i]) || ! std::isfinite (y[i]))
        {
            std::cerr << "non-finite sample at " << i << "\n";
            return 1;
        }

        const double d = std::abs (static_cast<double> (x[i]) - static_cast<double> (y[i]));
        peak = std::max (peak, std::abs (static_cast<double> (x[i])));
        differing += d > 0.0 ? 1 : 0;
        if (d > maxDiff)
        {
            maxDiff = d;
            worst = i;
        }
    }

    std::cout << "compared " << x.size() << " samples (peak " << peak << "): "
              << differing << " differ, largest difference " << maxDiff
              << " at sample " << worst << ", tolerance " << tolerance << "\n";

    // A silent render would compare equal to anything silent.
    if (peak < 0.01)
    {
        std::cerr << "render is silent\n";
        return 1;
    }

    return maxDiff <= tolerance ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (args.size() == 2 && args[0] == "render")
        return renderToFile (cwd.getChildFile (args[1]));

    if (args.size() == 4 && args[0] == "compare")
        return compareFiles (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), args[3].getDoubleValue());

    std::cerr << "usage: zem_render_check render <out.raw> | compare <a.raw> <b.raw> <tolerance>\n";
    return 2;
}
