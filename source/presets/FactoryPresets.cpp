/*
 * Builds the table of built-in presets in code. makePreset attaches the parameter keys to a row of
 * plain numbers, and createFactoryPresets returns a fresh vector on each call, in table order with
 * "Default" first.
 */
#include "FactoryPresets.h"

namespace
{
FactoryPreset makePreset (const char* name, float press, float makeup, float character,
                          float warmth, float tone, float mix)
{
    // Six floats in a row give the compiler no means of noticing a swap, so the argument order,
    // these keys and the table's columns have to change together.
    return { name,
             { { "press", press },
               { "makeup", makeup },
               { "character", character },
               { "warmth", warmth },
               { "tone", tone },
               { "mix", mix } } };
}
} // namespace

std::vector<FactoryPreset> createFactoryPresets()
{
    // Columns follow makePreset: "Parallel Crush" has press 85 and mix 45, the one row with a mix
    // below 100.
    return {
        makePreset ("Default",          45.0f, 6.0f,  0.0f, 30.0f, 0.0f,  100.0f),
        makePreset ("Smooth Pop Vocal", 55.0f, 9.0f,  0.0f, 25.0f, 2.0f,  100.0f),
        makePreset ("Rap Upfront",      58.0f, 8.5f,  1.0f, 35.0f, 1.0f,  100.0f),
        makePreset ("R&B Silk",         50.0f, 6.5f,  0.0f, 40.0f, -1.0f, 100.0f),
        makePreset ("Podcast Leveler",  60.0f, 9.5f,  0.0f, 15.0f, 0.0f,  100.0f),
        makePreset ("Gentle Glue",      30.0f, 2.5f,  0.0f, 20.0f, 0.0f,  100.0f),
        makePreset ("Punchy Trap",      62.0f, 9.5f,  1.0f, 45.0f, 2.0f,  100.0f),
        makePreset ("Brick Limit",      55.0f, 10.5f, 2.0f, 10.0f, 0.0f,  100.0f),
        makePreset ("Parallel Crush",   85.0f, 5.0f,  1.0f, 50.0f, 1.0f,  45.0f),
        makePreset ("Warm Vintage",     50.0f, 6.0f,  0.0f, 70.0f, -2.0f, 100.0f),
    };
}
