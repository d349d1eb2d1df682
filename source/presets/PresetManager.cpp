/*
 * Moves presets between factory data, files and the plug-in's parameters, and tells whether the
 * parameters have been changed since. Presets and files hold plain values; a parameter's
 * normalisable range converts them to and from the parameter's own 0 to 1 scale. Applying, loading
 * and saving each end alike: currentName gets the name, and remember() stores the parameter values
 * as a baseline under the generation that set() returned. isEdited() compares against that
 * baseline, or rebuilds it from the named preset when the generation shows that the name was set
 * without remember(). Positions count factory presets first, then user files.
 */
#include "PresetManager.h"

#include "PresetFile.h"
#include "common/NumberText.h"
#include "common/ProductInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Limited to 0 to 1 before the conversion, then snapped to a legal step. Saved files, the baseline
// and the edited check all read parameters through here, so they agree on the plain value of a
// given position.
float currentPlainValue (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

float plainDefault (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue())));
}

// The normalised value setPlainValue gives a parameter for a plain value.
float normalisedFor (const juce::RangedAudioParameter& parameter, float plain)
{
    // Comparing on the 0 to 1 scale lets one tolerance serve narrow and wide ranges alike: on a
    // linear range 20000 wide, 1.0e-5 stands for 0.2 plain units.
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (plain));
}

// Far below any step a control or a host makes; above the rounding of a value's round trip.
constexpr float editedTolerance = 1.0e-5f;
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, std::vector<FactoryPreset> factory)
    : parameters (tree), factoryPresets (std::move (factory))
{
}

// Snaps before normalising, so on a range from 0 in steps of 0.5 a value of 3.3 is sent as 3.5.
// The gesture calls must enclose the change and stay paired: they tell the host where one edit
// begins and ends.
void PresetManager::setPlainValue (juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    parameter.endChangeGesture();
}

bool PresetManager::isExcluded (const juce::String& id) const
{
    return excludedIds.contains (id);
}

// Resets the parameters that are not excluded to their defaults before setting the preset's own
// values, so a preset needs to list only what departs from the defaults and nothing lingers from
// the one before. An index out of range changes nothing.
void PresetManager::applyFactoryPreset (int index)
{
    if (index < 0 || index >= numFactoryPresets())
        return;

    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || isExcluded (ranged->getParameterID()))
            continue;

        setPlainValue (*ranged, plainDefault (*ranged));
    }

    const auto& preset = factoryPresets[static_cast<size_t> (index)];

    for (const auto& [id, value] : preset.values)
        if (auto* parameter = parameters.getParameter (id))
            setPlainValue (*parameter, value);

    // Must come last: remember() reads the values back from the parameters. The argument is
    // evaluated first, so the name is already set when the baseline is taken.
    remember (currentName.set (preset.name));
}

// Collects values without touching a parameter. An empty result has two meanings, told apart by
// isPreset: false when the file could not be read as a preset, true when it was read but held no
// usable value.
PresetManager::Values PresetManager::valuesInFile (const juce::File& file, bool& isPreset) const
{
    Values values;
    const auto document = PresetFile::read (file);
    isPreset = document != nullptr;
    if (document == nullptr)
        return values;

    for (const auto* element : document->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("P"))
            continue;

        const auto id = element->getStringAttribute ("id");
        auto* parameter = parameters.getParameter (id);

        // Unknown and excluded ids are skipped one by one, so the rest of the file still counts.
        if (parameter == nullptr || isExcluded (id))
            continue;

        // "nan", "inf" and overflowing numbers are not values: the parameter keeps its own.
        const double value = element->hasAttribute ("v") ? NumberText::leadingValue (element->getStringAttribute ("v")) : 0.0;
        if (! std::isfinite (value))
            continue;

        // Clamped while still double, so a huge finite number cannot become infinite as a float.
        const auto range = parameter->getNormalisableRange().getRange();
        // An entry without "v" arrives here as 0.0 and is clamped like any other: on a range of 20
        // to 20000 it becomes 20.
        values.emplace_back (parameter, static_cast<float> (juce::jlimit (static_cast<double> (range.getStart()),
                                                                          static_cast<double> (range.getEnd()),
                                                                          value)));
    }

    return values;
}

// The file is read in full before the first parameter changes, so a failed read leaves both
// parameters and name as they were. Unlike applyFactoryPreset there is no reset to defaults: a
// parameter the file does not list keeps its present value.
bool PresetManager::loadPresetFile (const juce::File& file)
{
    bool isPreset = false;
    const auto values = valuesInFile (file, isPreset);
    if (! isPreset)
        return false;

    for (const auto& [parameter, plain] : values)
        setPlainValue (*parameter, plain);

    remember (currentName.set (file.getFileNameWithoutExtension(), file));
    return true;
}

std::unique_ptr<juce::XmlElement> PresetManager::createPresetXml() const
{
    auto document = std::make_unique<juce::XmlElement> (PresetFile::rootTag);
    document->setAttribute ("product", ProductInfo::name);

    for (const auto* p : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || isExcluded (ranged->getParameterID()))
            continue;

        auto* element = document->createNewChildElement ("P");
        element->setAttribute ("id", ranged->getParameterID());
        // Written in plain units, the scale valuesInFile clamps against when the file is read
        // back.
        element->setAttribute ("v", static_cast<double> (currentPlainValue (*ranged)));
    }

    return document;
}

// Does not ask about an existing file; handleSaveDialogResult does that before calling. Any false
// return leaves the current name and the baseline unchanged.
bool PresetManager::savePreset (const juce::String& typedName)
{
    const auto name = PresetFile::cleanName (typedName);
    if (name.isEmpty() || isFactoryName (name))
        return false;

    const auto folder = getPresetsFolder();
    if (! folder.isDirectory())
        return false;

    const auto target = presetFileFor (folder, name);
    // Keeps the write directly inside the presets folder, and refuses a name already held by a
    // directory.
    if (target.getParentDirectory() != folder || target.isDirectory())
        return false;

    if (! PresetFile::write (*createPresetXml(), target))
        return false;

    // The values just written become the baseline, so the preset counts as unedited until a
    // parameter moves.
    remember (currentName.set (name, target));
    return true;
}

bool PresetManager::isFactoryName (const juce::String& name) const
{
    return std::any_of (factoryPresets.begin(), factoryPresets.end(),
                        [&name] (const FactoryPreset& preset) { return preset.name.equalsIgnoreCase (name); });
}

// Returns a position in the combined list, or -1 when nothing matches: with 3 factory presets, the
// second user file is 3 + 1 = 4. The file path decides first because names may repeat; by name
// alone, a factory preset wins over a user file.
int PresetManager::indexOfCurrentPreset (const juce::Array<juce::File>& userFiles) const
{
    const auto current = currentName.getCurrent();
    const auto& name = current.name;

    if (current.file != juce::File())
        for (int i = 0; i < userFiles.size(); ++i)
            if (userFiles.getReference (i).getFullPathName() == current.file.getFullPathName())
                return numFactoryPresets() + i;

    for (int i = 0; i < numFactoryPresets(); ++i)
        if (factoryPresets[static_cast<size_t> (i)].name == name)
            return i;

    for (int i = 0; i < userFiles.size(); ++i)
        if (userFiles.getReference (i).getFileNameWithoutExtension() == name)
            return numFactoryPresets() + i;

    return -1;
}

void PresetManager::stepPreset (int delta)
{
    const auto files = listUserPresets();
    const int total = numFactoryPresets() + files.size();

    if (total <= 0)
        return;

    const int current = indexOfCurrentPreset (files);
    // An unknown position starts at 0 whatever delta is. Otherwise the remainders wrap both ways:
    // with 5 presets, position 0 and delta -1 give (5 - 1) % 5 = 4. Adding total is needed because
    // % keeps a negative sign in C++.
    int target = current < 0 ? 0 : (total + (current + delta % total) % total) % total;

    // An unreadable user file is passed over; otherwise it would block the
    // way forever, as the current position could never move past it.
    const int onwards = delta < 0 ? -1 : 1;

    // Bounded by total, so the search ends even when there are no factory presets and no user file
    // loads.
    for (int attempt = 0; attempt < total; ++attempt)
    {
        if (target < numFactoryPresets())
        {
            applyFactoryPreset (target);
            return;
        }

        if (loadPresetFile (files[target - numFactoryPresets()]))
            return;

        target = (target + onwards + total) % total;
    }
}

// The values applyFactoryPreset would aim for, worked out without changing a parameter. The index
// is not checked here; valuesOfPreset passes one from its own loop.
PresetManager::Values PresetManager::factoryValues (int index) const
{
    Values values;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ! isExcluded (ranged->getParameterID()))
            values.emplace_back (ranged, plainDefault (*ranged));

    for (const auto& [id, value] : factoryPresets[static_cast<size_t> (index)].values)
        for (auto& entry : values)
            if (entry.first->getParameterID() == id)
                entry.second = value;

    return values;
}

PresetManager::Values PresetManager::currentValues() const
{
    Values values;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ! isExcluded (ranged->getParameterID()))
            values.emplace_back (ranged, currentPlainValue (*ranged));
    return values;
}

// What the named preset sets, found as a step would find it. A user preset
// holds only what its file lists; a name that names nothing sets nothing.
PresetManager::Values PresetManager::valuesOfPreset (const PresetName::Current& current) const
{
    // Needed only for the call: a file that is not a preset gives an empty list, which isEdited()
    // reports as unedited.
    bool isPreset = false;
    if (current.file != juce::File())
        return valuesInFile (current.file, isPreset);

    for (int i = 0; i < numFactoryPresets(); ++i)
        if (factoryPresets[static_cast<size_t> (i)].name == current.name)
            return factoryValues (i);

    for (const auto& file : listUserPresets())
        if (file.getFileNameWithoutExtension() == current.name)
            return valuesInFile (file, isPreset);

    return {};
}

// Reads the parameters before taking the lock, so the mutex covers only the two assignments.
// Generation and values must change together, as isEdited() trusts the values only when the
// generations match.
void PresetManager::remember (juce::uint64 generation) const
{
    auto values = currentValues();
    const std::scoped_lock lock (baselineMutex);
    baselineGeneration = generation;
    baseline = std::move (values);
}

bool PresetManager::isEdited() const
{
    // A copy taken under the name's own lock, which is released before baselineMutex is taken, so
    // the two are not held together here.
    const auto current = currentName.getCurrent();
    const std::scoped_lock lock (baselineMutex);

    // The name was set without its values being taken (a restored state): look them up.
    if (baselineGeneration != current.generation)
    {
        // Also the path for a fresh instance: the name starts at generation 1 and the baseline at
        // 0. The result is kept under the new generation, so the lookup, which may read files, is
        // not repeated on each call.
        baseline = valuesOfPreset (current);
        baselineGeneration = current.generation;
    }

    return std::any_of (baseline.begin(), baseline.end(), [] (const auto& entry)
    {
        const auto& [parameter, plain] = entry;
        // Snapped first: a host may leave a switch at 0.84, which is "on".
        return std::abs (normalisedFor (*parameter, currentPlainValue (*parameter)) - normalisedFor (*parameter, plain))
               > editedTolerance;
    });
}
