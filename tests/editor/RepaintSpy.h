#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace editortest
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
        requested = requested.getUnion (owner.getLocalBounds());
        ++requests;
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        requested = requested.getUnion (area);
        ++requests;
        return true;
    }

    void releaseResources() override {}

    // The area asked for since the last call, emptied.
    juce::Rectangle<int> take()
    {
        const auto area = requested;
        requested = {};
        return area;
    }

    int requests = 0;

private:
    explicit RepaintSpy (juce::Component& c) : owner (c) {}

    juce::Component& owner;
    juce::Rectangle<int> requested;
};
} // namespace editortest
