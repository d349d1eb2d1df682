#pragma once

// The per-block parameter record the processor hands to the engine.
struct EngineParams
{
    float press = 0.45f;
    float makeupDb = 6.0f;
    int character = 0;
    float warmth = 0.3f;
    float tone = 0.0f;
    float mix = 1.0f;
    float outputDb = 0.0f;
    bool hpfOn = true;
};
