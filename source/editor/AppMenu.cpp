/*
 * Builds the one-item app menu and opens the website when that item's id comes back.
 */
#include "AppMenu.h"

juce::PopupMenu buildAppMenu()
{
    juce::PopupMenu menu;
    menu.addItem (AppMenuIds::visitWebsite, "Visit " + juce::String (makerWebsite));
    return menu;
}

void handleAppMenuResult (int result)
{
    if (result == AppMenuIds::visitWebsite)
        juce::URL (makerWebsite).launchInDefaultBrowser();
}
