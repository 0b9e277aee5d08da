/*
 * Marks an inactive window for attention, through the installed hook when one is set, otherwise
 * through Qt's alert.
 */
#include "attention.h"

#include <QApplication>
#include <QWidget>
#include <utility>

namespace {

AttentionHook& Hook() {
    static AttentionHook hook;
    return hook;
}

}  // namespace

void DrawAttention(QWidget* window) {
    if (window == nullptr || window->isActiveWindow()) return;
    if (const AttentionHook& hook = Hook()) {
        hook(window);
        return;
    }
    // 0: until the user activates the window.
    QApplication::alert(window, 0);
}

// Hands back the old hook so a test can restore it.
AttentionHook SetAttentionHook(AttentionHook hook) {
    return std::exchange(Hook(), std::move(hook));
}
