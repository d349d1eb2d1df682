/*
 * Rebuilds the mapping from a component's own coordinates to device pixels without painting
 * anything. deviceTransform walks up the parents to collect the chain, works out the display
 * scale, then replays the chain from the outside in through RendererTransform, which stays an
 * integer offset until a step needs a full matrix.
 */
#include "kit/DeviceTransform.h"

#include <cmath>
#include <vector>

namespace zem
{
namespace
{
// The renderer's translation-or-transform state, step for step: the float
// rounding of each step is part of where an edge falls.
class RendererTransform
{
public:
    void setOrigin (juce::Point<int> delta) noexcept
    {
        if (onlyTranslated)
            offset += delta;
        else
            complex = juce::AffineTransform::translation (delta).followedBy (complex);
    }

    void addTransform (const juce::AffineTransform& t) noexcept
    {
        if (onlyTranslated && t.isOnlyTranslation())
        {
            // In 256ths of a pixel: 3.0 gives 0x300 and joins the integer offset; 3.5 gives 0x380,
            // whose 0x80 fails the mask, so the matrix takes over.
            const auto tx = static_cast<int> (t.getTranslationX() * 256.0f);
            const auto ty = static_cast<int> (t.getTranslationY() * 256.0f);
            if (((tx | ty) & 0xf8) == 0)
            {
                offset += juce::Point<int> (tx >> 8, ty >> 8);
                return;
            }
        }

        // t acts on coordinates before the steps already recorded; the switch to a matrix is
        // one-way.
        complex = onlyTranslated ? t.translated (offset) : t.followedBy (complex);
        onlyTranslated = false;
    }

    juce::AffineTransform get() const noexcept
    {
        return onlyTranslated ? juce::AffineTransform::translation (offset) : complex;
    }

private:
    bool onlyTranslated = true;
    juce::Point<int> offset;
    juce::AffineTransform complex;
};
} // namespace

juce::AffineTransform deviceTransform (const juce::Component& component, float pixelScale)
{
    std::vector<const juce::Component*> chain;
    juce::AffineTransform placed;
    for (const auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        chain.push_back (c);
        placed = placed.followedBy (c->getTransform());
    }

    // Display scales are whole thousandths; the context's scale comes back
    // from a square root a rounding step off.
    const float placedScale = std::sqrt (std::abs (placed.getDeterminant()));
    // A pixel scale of 3 under a parent scaled by 2 leaves 1.5 for the display.
    const float display = std::round (pixelScale / placedScale * 1000.0f) / 1000.0f;

    RendererTransform transform;
    if (display != 1.0f)
        transform.addTransform (juce::AffineTransform::scale (display));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if ((*it)->isTransformed())
            transform.addTransform ((*it)->getTransform());
        // The position comes after the component's own transform, which works in the parent's
        // coordinates.
        transform.setOrigin ((*it)->getPosition());
    }
    return transform.get();
}
} // namespace zem
