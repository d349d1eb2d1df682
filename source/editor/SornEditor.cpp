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
}

SornEditor::~SornEditor()
{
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
