#pragma once

#include "kit/ScaledEditor.h"

#include <memory>

class SornContent;
class SornProcessor;

// The product's window: the scaled frame around one SornContent.
class SornEditor : public zem::ScaledEditor
{
public:
    explicit SornEditor (SornProcessor& sornProcessor);
    ~SornEditor() override;

    void tick() override;

    SornContent& getContent() noexcept { return *content; }

private:
    void themeChanged();

    std::unique_ptr<SornContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SornEditor)
};
