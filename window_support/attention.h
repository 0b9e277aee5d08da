#pragma once

#include <functional>

class QWidget;

// Tells the user that `window` has news while they work elsewhere: the
// desktop marks the window (a blinking task-bar entry, an urgency hint)
// until it is activated. Nothing when the window is the active one. Tests
// install a hook that records the request instead.
void DrawAttention(QWidget* window);

using AttentionHook = std::function<void(QWidget* window)>;

// Replaces how attention is drawn; an empty hook restores the desktop's.
// Returns the previous hook.
AttentionHook SetAttentionHook(AttentionHook hook);
