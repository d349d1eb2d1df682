#pragma once

#include "EditorTestSupport.h"
#include "editor/Header.h"
#include "editor/SornContent.h"
#include "editor/SornEditor.h"
#include "kit/Knob.h"
#include "kit/Meter.h"
#include "kit/Segmented.h"
#include "kit/ThemeToggle.h"
#include "kit/Toggle.h"
#include "presets/PresetBox.h"
#include "processor/SornProcessor.h"

#include <map>
#include <vector>

namespace a11ytest
{
// The handler a component gives accessibility clients. JUCE asks for it only
// once the component sits in a desktop window; headless tests make it the
// same way, through the component's own factory. Null for a component that is
// none of the window's types.
inline std::unique_ptr<juce::AccessibilityHandler> handlerOf (juce::Component& c)
{
    if (auto* knob = dynamic_cast<zem::Knob*> (&c))
        return knob->createAccessibilityHandler();
    if (auto* toggle = dynamic_cast<zem::Toggle*> (&c))
        return toggle->createAccessibilityHandler();
    if (auto* segmented = dynamic_cast<zem::Segmented*> (&c))
        return segmented->createAccessibilityHandler();
    if (auto* button = dynamic_cast<zem::IconButton*> (&c))
        return button->createAccessibilityHandler();
    if (auto* theme = dynamic_cast<zem::ThemeToggle*> (&c))
        return theme->createAccessibilityHandler();
    if (auto* meter = dynamic_cast<zem::Meter*> (&c))
        return meter->createAccessibilityHandler();
    if (auto* box = dynamic_cast<zem::PresetBox*> (&c))
        return box->createAccessibilityHandler();
    if (auto* dial = dynamic_cast<SornDial*> (&c))
        return dial->createAccessibilityHandler();
    if (auto* header = dynamic_cast<zem::Header*> (&c))
        return header->createAccessibilityHandler();
    if (auto* content = dynamic_cast<SornContent*> (&c))
        return content->createAccessibilityHandler();
    return nullptr;
}

struct Element
{
    juce::Component* component;
    std::unique_ptr<juce::AccessibilityHandler> handler;

    juce::String value() const
    {
        auto* v = handler->getValueInterface();
        return v != nullptr ? v->getCurrentValueAsString() : juce::String();
    }
};

// The elements a screen reader meets in the editor, in its order: JUCE's focus
// order over every visible component (what AccessibilityHandler::getChildren
// walks), skipping those marked inaccessible and those whose handler is ignored.
// A component of an unknown type that is accessible is reported in `unknown`.
struct Tree
{
    std::vector<Element> elements;
    juce::StringArray unknown;
};

inline Tree walk (SornEditor& editor)
{
    Tree tree;
    for (auto* c : juce::FocusTraverser().getAllComponents (&editor))
    {
        if (! c->isAccessible())
            continue;

        auto handler = handlerOf (*c);
        if (handler == nullptr)
        {
            tree.unknown.add (typeid (*c).name());
            continue;
        }
        if (handler->getRole() != juce::AccessibilityRole::ignored)
            tree.elements.push_back ({ c, std::move (handler) });
    }
    return tree;
}

// Counts the host gestures and value changes of every parameter of a processor.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void reset()
    {
        begins = ends = changes = 0;
        openGestures = 0;
        changesOutsideGesture = 0;
    }

    int begins = 0, ends = 0, changes = 0, changesOutsideGesture = 0;

private:
    void parameterValueChanged (int, float) override
    {
        ++changes;
        if (openGestures == 0)
            ++changesOutsideGesture;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            ++begins;
            ++openGestures;
        }
        else
        {
            ++ends;
            --openGestures;
        }
    }

    juce::AudioProcessor& processor;
    int openGestures = 0;
};

inline float plain (SornProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

inline void setPlain (SornProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// The controls that take the keyboard, in the order Tab visits them.
inline std::vector<juce::Component*> tabOrder (SornContent& c)
{
    return { &c.header.presetBox, &c.header.prevButton, &c.header.nextButton, &c.header.themeToggle,
             &c.header.menuButton, &c.pressKnob,         &c.viewSelector,      &c.makeupKnob,
             &c.characterSelector, &c.hpfToggle,         &c.warmthKnob,        &c.toneKnob,
             &c.mixKnob,           &c.outputKnob };
}
} // namespace a11ytest
