#pragma once

// The product's name, maker and version. JUCE defines them from the plug-in
// target's PRODUCT_NAME, COMPANY_NAME and the project's VERSION in
// CMakeLists.txt, for the product and everything built on zem_shared_usage.
// Saved files and folders carry them: they change only with the product.
namespace ProductInfo
{
inline constexpr const char* name = JucePlugin_Name;
inline constexpr const char* company = JucePlugin_Manufacturer;
inline constexpr const char* version = JucePlugin_VersionString;
} // namespace ProductInfo
