#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

// A desktop window without a display. Its peer only pretends to be on
// screen and focused, which is all JUCE needs for keyboard focus, key
// presses routed through the peer as typing is, and accessibility handlers
// (which exist only for components in a window).
class HeadlessPeer final : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& owner, int flags) : juce::ComponentPeer (owner, flags) {}

    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;

    void* getNativeHandle() const override { return const_cast<HeadlessPeer*> (this); }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    // Kept, so tests can see what the window was asked to repaint.
    void repaint (const juce::Rectangle<int>& area) override { repaints.push_back (area); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    std::vector<juce::Rectangle<int>> repaints;

private:
    juce::Rectangle<int> bounds;
};

// Puts a component in a headless window for as long as this lives.
class HeadlessWindow final : public juce::Component
{
public:
    explicit HeadlessWindow (juce::Component& content)
    {
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        setVisible (true);
        addToDesktop (0);
    }

    ~HeadlessWindow() override
    {
        removeAllChildren(); // the content belongs to the caller
        removeFromDesktop();
    }

    // The window keeps its content's size, as a plug-in window does.
    void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }

    // The areas repainted since the last call, in window coordinates.
    std::vector<juce::Rectangle<int>> takeRepaints()
    {
        auto& log = static_cast<HeadlessPeer*> (getPeer())->repaints;
        return std::exchange (log, {});
    }

    // Typing a key on the keyboard: the peer hands it to the focused component.
    bool pressKey (const juce::KeyPress& key) { return getPeer()->handleKeyPress (key); }

    // A click at a point of the given component, as the mouse makes it.
    void clickOn (juce::Component& target, juce::Point<float> localPosition) { clickOn (target, localPosition, 1); }

    // clicks presses and releases of the left button in quick succession at
    // one point, with modifier keys held: 2 is a double-click. Each call
    // starts well after the last one ended, so separate calls never join into
    // one multiple click.
    void clickOn (juce::Component& target, juce::Point<float> localPosition, int clicks, juce::ModifierKeys held = {})
    {
        const auto position = getLocalPoint (&target, localPosition);
        clock += 10000;
        for (int i = 0; i < clicks; ++i)
        {
            send (position, held.withFlags (juce::ModifierKeys::leftButtonModifier));
            send (position, held);
        }
        juce::ModifierKeys::currentModifiers = {}; // the keys are let go
    }

    // A press and release of the right button: the popup-menu click.
    void rightClickOn (juce::Component& target, juce::Point<float> localPosition)
    {
        const auto position = getLocalPoint (&target, localPosition);
        clock += 10000;
        send (position, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        send (position, {});
        juce::ModifierKeys::currentModifiers = {};
    }

    // Pointer movement with or without buttons held (a drag when they are).
    void moveTo (juce::Component& target, juce::Point<float> localPosition, juce::ModifierKeys held = {})
    {
        send (getLocalPoint (&target, localPosition), held);
    }

private:
    // The keys held come from the global state, as a real peer keeps it.
    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        clock += 20;
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, clock);
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    }

    juce::int64 clock = juce::Time::currentTimeMillis();

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags); }
};
