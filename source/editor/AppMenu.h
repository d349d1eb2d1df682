#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's website, offered in the header's app menu.
inline constexpr const char* makerWebsite = "https://karnworks.example";

namespace AppMenuIds
{
inline constexpr int visitWebsite = 1;
} // namespace AppMenuIds

juce::PopupMenu buildAppMenu();

// Opens the website for the visit item; a dismissed menu (0) does nothing.
void handleAppMenuResult (int result);
