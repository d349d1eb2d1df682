#pragma once

#include <cmath>

// Level in decibels to a linear gain, in single precision as the audio path uses it.
inline float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }
