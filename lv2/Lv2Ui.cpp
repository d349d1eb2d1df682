// The editor as an LV2 X11 UI: the same window as in the other formats,
// embedded in the host's parent window and driven by the host's idle calls.
// It reaches the processor through instance-access; what the editor changes
// goes to the host's control ports (write_function, with touch for
// automation), and the host's control changes move the editor's controls.
#include "Lv2Identity.h"
#include "Lv2Plugin.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>

namespace
{
// The feature list ends with a null pointer, and a null list counts as empty. A feature present
// with null data looks the same as a missing one, which suits callers that need the data itself.
const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

// A bare desktop window with the editor as its only child. It listens to the editor for size
// changes and to every parameter for values and gestures. Two flags stop echoes: takingHostValue
// while a host value is being set, resizingForHost while the host's size is being applied. The
// work belongs to the host's UI thread; parameterValueChanged alone is prepared to be called from
// another.
class Lv2Ui : private juce::Component,
              private juce::ComponentListener,
              private juce::AudioProcessorParameter::Listener
{
public:
    Lv2Ui (Lv2Plugin& instance, LV2UI_Write_Function write, LV2UI_Controller controllerIn,
           void* parentWindow, const LV2UI_Resize* resizeIn, const LV2UI_Touch* touchIn)
        : plugin (instance), writeFunction (write), controller (controllerIn), hostResize (resizeIn), touch (touchIn)
    {
        // Components may only be created on the message thread, so this thread takes that role
        // first. The destructor balances the call, even when no editor could be made.
        messageLoop->driveFromHost();

        auto& processor = plugin.getProcessor();
        for (auto* p : processor.getParameters())
            p->addListener (this);
        parameterCount = static_cast<size_t> (processor.getParameters().size());
        dirty = std::make_unique<std::atomic<bool>[]> (parameterCount);
        grabbed.resize (parameterCount);

        editor.reset (processor.createEditorIfNeeded());
        // The window then never reaches the desktop; hasEditor reports false and the descriptor
        // deletes the object again.
        if (editor == nullptr)
            return;

        setOpaque (true);
        // Sized before it goes on the desktop, so the native window is created at the editor's
        // size inside the host's parent.
        setSize (editor->getWidth(), editor->getHeight());
        addAndMakeVisible (*editor);
        addToDesktop (0, parentWindow);
        // Listening starts after the initial sizing, which is why the host is told the first size
        // explicitly below.
        editor->addComponentListener (this);
        setVisible (true);
        tellHostTheSize();

        // The host's ports start where the processor is (a restored state or a
        // preset chosen before the window opened).
        for (size_t i = 0; i < parameterCount; ++i)
            dirty[i] = true;
    }

    ~Lv2Ui() override
    {
        // The order matters: listeners go first so no callback reaches a half-destroyed object,
        // the processor is told before its editor is deleted, and the message thread is given up
        // last because removing components still needs it.
        auto& processor = plugin.getProcessor();
        for (auto* p : processor.getParameters())
            p->removeListener (this);
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
        removeFromDesktop();
        messageLoop->releaseHost();
    }

    void* getWidget() { return isOnDesktop() ? getWindowHandle() : nullptr; }
    bool hasEditor() const { return editor != nullptr; }

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        // Format 0 is LV2's plain float. The check for a control port also keeps the index within
        // the parameter list.
        if (format != 0 || size != sizeof (float) || ! plugin.getLayout().isControl (port))
            return;
        const auto index = static_cast<int> (port);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (plugin.getProcessor().getParameters()[index]);
        const float value = *static_cast<const float*> (buffer);
        // While a hand is on the control, the host only echoes older values.
        if (p == nullptr || ! std::isfinite (value) || grabbed[static_cast<size_t> (index)])
            return;
        // Clamped to the range, snapped to a step, then normalised. On a linear range of 0 to 10
        // in steps of 0.5, 3.3 becomes 3.5 and then 0.35, while 12 becomes 10 and then 1.
        const float normalised = p->convertTo0to1 (p->getNormalisableRange().snapToLegalValue (
            juce::jlimit (p->getNormalisableRange().start, p->getNormalisableRange().end, value)));
        // An unchanged value stops here, so a host repeating itself does not notify the listeners
        // again.
        if (std::equal_to<float>{} (normalised, p->getValue()))
            return;
        // While this is set, parameterValueChanged ignores the change, which would otherwise go
        // straight back to the host.
        const juce::ScopedValueSetter<bool> fromHost (takingHostValue, true);
        p->setValueNotifyingHost (normalised);
    }

    // Waiting messages are dispatched first, then the host's writes are completed, then marked
    // parameters are sent. Returning 0 tells the host that the UI is still open.
    int idle()
    {
        messageLoop->dispatchPending();
        {
            // These changes come from the host's own ports, so they are not reported back to it.
            const juce::ScopedValueSetter<bool> fromHost (takingHostValue, true);
            plugin.getControls().completeHostWrites();
        }
        // Each mark is cleared before the value is read: a change arriving during the send sets it
        // again and goes out with the next idle call, so none is lost.
        for (size_t i = 0; i < parameterCount; ++i)
            if (dirty[i].exchange (false))
                sendToHost (static_cast<int> (i));
        return 0;
    }

    int hostResized (int width, int height)
    {
        // The flag lets resized fit the editor to the new size and keeps the editor's own resize
        // from being sent to the host as a fresh request.
        const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
        setSize (width, height);
        return 0;
    }

private:
    juce::SharedResourcePointer<MessageLoop> messageLoop;
    // Held by reference, so the plug-in instance has to outlive its UI.
    Lv2Plugin& plugin;
    LV2UI_Write_Function writeFunction;
    LV2UI_Controller controller;
    const LV2UI_Resize* hostResize;
    const LV2UI_Touch* touch;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    size_t parameterCount = 0;
    // Atomic because any thread may set a mark; grabbed is used on the message thread only and can
    // be plain.
    std::unique_ptr<std::atomic<bool>[]> dirty;
    std::vector<bool> grabbed;
    bool takingHostValue = false;
    bool resizingForHost = false;

    void sendToHost (int index)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (plugin.getProcessor().getParameters()[index]);
        if (p == nullptr)
            return;
        // Ports carry values in the parameter's own units, not 0 to 1: a normalised 0.35 on a
        // linear range of 0 to 10 is sent as 3.5.
        const float plain = p->convertFrom0to1 (p->getValue());
        writeFunction (controller, plugin.getLayout().control (index), sizeof (float), 0, &plain);
    }

    // From the editor, a preset or a restored state; off the message thread
    // (a host restoring state) the next idle call sends it.
    void parameterValueChanged (int index, float) override
    {
        // The value passed in is unused, since sendToHost reads the parameter when it sends.
        // Several changes from another thread between two idle calls therefore reach the host as
        // one, the latest.
        if (index < 0 || static_cast<size_t> (index) >= parameterCount || takingHostValue)
            return;
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            sendToHost (index);
        else
            dirty[static_cast<size_t> (index)] = true;
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        if (index < 0 || static_cast<size_t> (index) >= grabbed.size()
            || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        // Recorded even if the host offers no touch feature, because portEvent relies on it to
        // hold back host values during a drag.
        grabbed[static_cast<size_t> (index)] = starting;
        if (touch != nullptr && touch->touch != nullptr)
            touch->touch (touch->handle, plugin.getLayout().control (index), starting);
    }

    void tellHostTheSize()
    {
        if (hostResize != nullptr && hostResize->ui_resize != nullptr)
            hostResize->ui_resize (hostResize->handle, getWidth(), getHeight());
    }

    // The editor scales itself when its corner is dragged; the host's window follows.
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Plain moves do not matter here, and a resize that the host began needs no answer.
        if (! wasResized || resizingForHost)
            return;
        // This calls resized in turn, which does nothing as resizingForHost is false, so the two
        // cannot chase each other.
        setSize (editor->getWidth(), editor->getHeight());
        tellHostTheSize();
    }

    // The host resized its window: the editor fits itself into it.
    void resized() override
    {
        // The editor's constrainer may choose a size other than the window's.
        if (editor != nullptr && resizingForHost)
            editor->setBoundsConstrained (getLocalBounds());
    }

    // Covers whatever the editor leaves free; an opaque component has to paint its whole area.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

Lv2Ui& ui (LV2UI_Handle h) { return *static_cast<Lv2Ui*> (h); }
} // namespace

// Only index 0 exists; null for any other ends the host's enumeration. The descriptor is static
// because the host keeps the pointer after the call.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor {
        Lv2Identity::uiUri,
        [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
            LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle
        {
            // Instance-access hands over the plug-in's own handle, which must be an Lv2Plugin in
            // this process. Without it, a parent window or a write function, no UI is made.
            auto* instance = static_cast<Lv2Plugin*> (const_cast<void*> (featureData (features, LV2_INSTANCE_ACCESS_URI)));
            auto* parent = const_cast<void*> (featureData (features, LV2_UI__parent));
            if (instance == nullptr || parent == nullptr || write == nullptr)
                return nullptr;
            auto* self = new Lv2Ui (*instance, write, controller, parent,
                                    static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize)),
                                    static_cast<const LV2UI_Touch*> (featureData (features, LV2_UI__touch)));
            if (! self->hasEditor())
            {
                // Deleting it runs the full clean-up, including the return of the message thread.
                delete self;
                return nullptr;
            }
            *widget = self->getWidget();
            return self;
        },
        [] (LV2UI_Handle h) { delete static_cast<Lv2Ui*> (h); },
        [] (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer) { ui (h).portEvent (port, size, format, buffer); },
        [] (const char* uri) -> const void*
        {
            static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle h) { return ui (h).idle(); } };
            // The handle field stays null: the host passes the UI's handle as the first argument
            // instead.
            static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle h, int width, int height) { return ui (h).hostResized (width, height); } };
            if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
                return &idle;
            if (std::strcmp (uri, LV2_UI__resize) == 0)
                return &resize;
            return nullptr;
        }
    };
    return index == 0 ? &descriptor : nullptr;
}
