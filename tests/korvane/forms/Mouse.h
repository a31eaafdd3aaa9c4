// Test helpers shared by the window tests: mouse presses and drags sent as the controls
// receive them, and the places of list rows and tree nodes.
#pragma once
#include "Views.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

// Holds a mouse button (or a key) down in the keyboard state, as the controls read it.
class HeldKey {
public:
    explicit HeldKey(int vk) : vk_(vk) { Set(0x80); }
    ~HeldKey() { Set(0); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    void Set(BYTE v) {
        BYTE state[256];
        GetKeyboardState(state);
        state[vk_] = v;
        SetKeyboardState(state);
    }
    int vk_;
};

inline LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

// The middle of a list row's text, in the list's client coordinates.
inline POINT RowPoint(const forms::ListView& list, int row) {
    RECT r{LVIR_LABEL};
    SendMessageA(list.Handle(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    return {r.left + 5, (r.top + r.bottom) / 2};
}

// The middle of a node's text, in the tree's client coordinates.
inline POINT NodePoint(const forms::TreeNode& node, const forms::TreeView& tree) {
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = node.Handle();
    SendMessageA(tree.Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A point of one control in another's client coordinates.
inline POINT Between(const forms::Control& from, POINT p, const forms::Control& to) {
    MapWindowPoints(from.Handle(), to.Handle(), &p, 1);
    return p;
}

// A click on a list row, with the modifier keys of keys (MK_SHIFT, MK_CONTROL) held.
inline void ClickRow(forms::ListView& list, int row, WPARAM keys = 0) {
    std::optional<HeldKey> shift, ctrl;
    if (keys & MK_SHIFT) shift.emplace(VK_SHIFT);
    if (keys & MK_CONTROL) ctrl.emplace(VK_CONTROL);
    SendMessageA(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | keys, At(RowPoint(list, row)));
    SendMessageA(list.Handle(), WM_LBUTTONUP, keys, At(RowPoint(list, row)));
}

// Presses the left button on a row and moves the pointer out of the square within which the
// platform does not take a move for a drag. The caller holds the button down (HeldKey).
inline void StartDrag(forms::ListView& list, int row) {
    POINT from = RowPoint(list, row);
    SendMessageA(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(from));
    SendMessageA(list.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 20, from.y + 20));
    EXPECT_TRUE(forms::Control::Dragging());
}

// Drags from a row to a point given in the list's client coordinates and lets go there.
inline void DragRow(forms::ListView& list, int row, POINT to) {
    HeldKey button(VK_LBUTTON);
    StartDrag(list, row);
    SendMessageA(list.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(to));
    SendMessageA(list.Handle(), WM_LBUTTONUP, 0, At(to));
    EXPECT_FALSE(forms::Control::Dragging());
}
