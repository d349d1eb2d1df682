#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a host sees of a processor, one fact per line, so that the processor
// run directly and the same processor loaded through a plug-in format can be
// compared line by line:
//   name <name>        latency <samples>       programs <count>
//   program <index> <name>
//   param <index> <name> <default> <text at 0> <at 0.25> <at 0.5> <at 0.75> <at 1>
//   preset <program name> <parameter name>=<value> ...   (values after choosing it)
// Fields are separated by tabs. Choosing the programs is undone afterwards.
inline const float describedValues[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

inline juce::String describeParameter (int index, juce::AudioProcessorParameter& p)
{
    juce::StringArray fields { "param", juce::String (index), p.getName (256), juce::String (p.getDefaultValue(), 4) };
    for (float v : describedValues)
        fields.add (p.getText (v, 256));
    return fields.joinIntoString ("\t");
}

// Lets a host wrapper deliver what a program change or a state did.
inline void settle (juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> silence (std::max (2, processor.getTotalNumOutputChannels()), 64);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
   #endif
}

inline juce::String describeValues (juce::AudioProcessor& processor)
{
    juce::StringArray fields;
    for (auto* p : processor.getParameters())
        if (p != processor.getBypassParameter() && ! p->getName (64).containsIgnoreCase ("program"))
            fields.add (p->getName (256) + "=" + juce::String (p->getValue(), 4));
    return fields.joinIntoString ("\t");
}

inline juce::String describe (juce::AudioProcessor& processor)
{
    juce::StringArray lines;
    lines.add ("name\t" + processor.getName());
    lines.add ("latency\t" + juce::String (processor.getLatencySamples()));
    lines.add ("programs\t" + juce::String (processor.getNumPrograms()));

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        lines.add ("program\t" + juce::String (i) + "\t" + processor.getProgramName (i));

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        lines.add (describeParameter (i, *parameters[i]));

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        processor.setCurrentProgram (i);
        settle (processor);
        lines.add ("preset\t" + processor.getProgramName (i) + "\t" + describeValues (processor));
    }
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    settle (processor);

    return lines.joinIntoString ("\n") + "\n";
}
