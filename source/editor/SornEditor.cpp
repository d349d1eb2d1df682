#include "SornEditor.h"

#include "SornContent.h"
#include "common/ProductInfo.h"
#include "kit/Theme.h"
#include "processor/SornProcessor.h"

SornEditor::SornEditor (SornProcessor& sornProcessor)
    : zem::ScaledEditor (sornProcessor, ProductInfo::name)
{
    auto& pair = zem::accents();
    pair.accent1 = juce::Colour (0xffffa53a);
    pair.accent2 = juce::Colour (0xffff4f7a);
    zem::applyTheme (getKitLookAndFeel());

    content = std::make_unique<SornContent> (sornProcessor, [this] { themeChanged(); });
    setContent (content.get());

    // The window is named after the product; its corner resizer is for the mouse only.
    setTitle (ProductInfo::name);
    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            child->setAccessible (false);
}

SornEditor::~SornEditor()
{
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&tabIntoEditor);

    // The timer must be stopped and the content gone before the frame releases its look-and-feel.
    releaseContent();
    content.reset();
}

void SornEditor::tick()
{
    content->refreshMeters();

    // A state restored by the host while the window is open changes the preset name behind the box's back.
    content->showCurrentPreset();
}

void SornEditor::themeChanged()
{
    zem::applyTheme (getKitLookAndFeel());
    sendLookAndFeelChange();
    repaint();
    zem::repaintTree (*content);
}

void SornEditor::parentHierarchyChanged()
{
    zem::ScaledEditor::parentHierarchyChanged();
    listenToWindowKeys();
}

void SornEditor::listenToWindowKeys()
{
    auto* window = getTopLevelComponent();
    if (window == keyWindow.getComponent())
        return;

    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&tabIntoEditor);

    keyWindow = window != this ? window : nullptr;
    if (keyWindow != nullptr)
        keyWindow->addKeyListener (&tabIntoEditor);
}

bool SornEditor::TabIntoEditor::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Only for the window's own focus: from inside the editor JUCE's Tab already moves on.
    const auto mods = key.getModifiers().withoutMouseButtons();
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (! key.isKeyCode (juce::KeyPress::tabKey)
        || (mods != juce::ModifierKeys() && mods != juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        || origin != editor.getTopLevelComponent() || (focused != nullptr && focused != origin))
        return false;

    // As if Tab were pressed on the editor itself: focus moves on by the keyboard, with its ring.
    editor.moveKeyboardFocusToSibling (! mods.isShiftDown());
    return true;
}
