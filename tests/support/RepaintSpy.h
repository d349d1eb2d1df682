#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
// Stands in for a component's image cache to see the repaints it asks for
// without a window: JUCE hands every repaint request to the cache first.
// It paints straight through. The component owns it.
class RepaintSpy : public juce::CachedComponentImage
{
public:
    static RepaintSpy& attachTo (juce::Component& component)
    {
        auto* spy = new RepaintSpy (component);
        component.setCachedComponentImage (spy);
        spy->take(); // the exchange itself asks for a repaint
        spy->requests = 0;
        return *spy;
    }

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }

    bool invalidateAll() override
    {
        requested.add (owner.getLocalBounds());
        ++requests;
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        requested.add (area);
        ++requests;
        return true;
    }

    void releaseResources() override {}

    // The bounds of what was asked for since the last call, emptied.
    juce::Rectangle<int> take() { return takeRegion().getBounds(); }

    // What was asked for since the last call, as a window's repaint list holds it, emptied.
    juce::RectangleList<int> takeRegion()
    {
        auto region = std::move (requested);
        requested.clear();
        return region;
    }

    int requests = 0;

private:
    explicit RepaintSpy (juce::Component& c) : owner (c) {}

    juce::Component& owner;
    juce::RectangleList<int> requested;
};
} // namespace testsupport
