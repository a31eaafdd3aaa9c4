// A status bar that holds other controls.
#include "KvStatusBar.h"

void TKvStatusBar::PlaceOver(forms::Control& child, int panel) {
    RECT r = PanelRect(panel);  // pixels
    InflateRect(&r, -1, -1);
    child.SetBounds(Unscale(r.left), Unscale(r.top), Unscale(r.right - r.left), Unscale(r.bottom - r.top));
}
