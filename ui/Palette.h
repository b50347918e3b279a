#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's named colours (ARGB). Colours written here with a full alpha
// but described as "alpha by state" get their alpha at drawing time.
namespace Palette
{
// Popup menus and combo boxes
inline const juce::Colour menuBackground { 0xff100c18 };
inline const juce::Colour menuText { 0xffb99641 };
inline const juce::Colour menuHighlight { 0xff2d2341 };
inline const juce::Colour menuHighlightText { 0xffe6be5a };
inline const juce::Colour comboFill { 0xff120e1a };
inline const juce::Colour comboOutlineFocused { 0xa68c6c28 };
inline const juce::Colour comboOutline { 0x618c6c28 };
inline const juce::Colour comboArrow { 0xcca58232 };

// Buttons
inline const juce::Colour buttonFillOn { 0xff2a203a };
inline const juce::Colour buttonFillHover { 0xff322e3b };
inline const juce::Colour buttonFill { 0xff140f1e };
inline const juce::Colour buttonGlow { 0xffb99132 }; // alpha by state
inline const juce::Colour buttonOutline { 0xffa5802d }; // alpha by state
inline const juce::Colour buttonTextOn { 0xfff0c85a };
inline const juce::Colour buttonTextOff { 0xd9b9943a };

// Knobs
inline const juce::Colour knobBodyTop { 0xff483e58 };
inline const juce::Colour knobBodyBottom { 0xff16111e };
inline const juce::Colour knobFaceTop { 0xff30283c };
inline const juce::Colour knobFaceBottom { 0xff0b0812 };
inline const juce::Colour knobSheen { 0x21fff8e1 };
inline const juce::Colour knobSheenEdge { 0x00fff8e1 };
inline const juce::Colour knobRing { 0x0afff0c8 };
inline const juce::Colour pointerCentre { 0xfffff5b4 };
inline const juce::Colour pointerEdge { 0xffdc9b28 };
inline const juce::Colour pointerCore { 0xd9ffffdc };
inline const juce::Colour hubFill { 0xff120e1a };
inline const juce::Colour hubRing { 0xa66e5523 };

// Text fields
inline const juce::Colour goldText { 0xffd7b248 };
inline const juce::Colour fieldBackground { 0xff16111e };
inline const juce::Colour fieldOutline { 0x808c6c28 };
inline const juce::Colour fieldHighlight { 0x4c8c6c28 };

// Editor window and main panel
inline const juce::Colour editorBackground { 0xff0a0a12 };
inline const juce::Colour valueEditorOutline { 0x998c6c28 };

// Title, captions, readouts and the hover tip
inline const juce::Colour titleGlowOuter { 0x1f6e5aa0 };
inline const juce::Colour titleGlowInner { 0x4c8269b9 };
inline const juce::Colour titleOutline { 0x8c16111e };
inline const juce::Colour titleText { 0xffebbe4b };
inline const juce::Colour labelGlow { 0x1febc35a };
inline const juce::Colour readoutShadow { 0x73000000 };
inline const juce::Colour readoutText { 0xe6d7b248 };
inline const juce::Colour tipShadow { 0x59000000 };
inline const juce::Colour tipFill { 0xf0120e1a };
inline const juce::Colour tipOutline { 0x738c6c28 };
inline const juce::Colour tipGlow { 0x24ebc35a };

// Keyboard focus and the window's resize grip
inline const juce::Colour focusRing { 0xffebc35a }; // opaque, so it stands out from mid tones
inline const juce::Colour focusHalo { 0xff0a0a12 }; // under the ring, so it shows on light clouds too

// Tooltips: the hover tip's box and the readouts' gold
inline const juce::Colour tooltipFill { 0xf0120e1a };
inline const juce::Colour tooltipOutline { 0x738c6c28 };
inline const juce::Colour tooltipText { 0xe6d7b248 };
inline const juce::Colour resizerGrip { 0x59d7b248 }; // gold at low alpha
inline const juce::Colour resizerGripHover { 0x99d7b248 }; // under the mouse or dragged
} // namespace Palette
