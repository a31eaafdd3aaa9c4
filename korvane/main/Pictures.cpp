// The main window's drawn pictures (their looks are free; their positions in the lists are fixed).
#include "Pictures.h"

#include "Gdi.h"

using forms::SelectScope;
using forms::SolidBrush;

namespace {

const COLORREF kFolderBody = RGB(250, 210, 80);

void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, SolidBrush(c).Get());
}

// The pictures are laid out on a grid of 16 and drawn at whatever size the list has (20, 24 or
// 32 pixels at 125, 150 and 200 %), so that they are sharp rather than stretched.
struct Grid {
    int size;
    int operator()(int v) const { return (v * size + 8) / 16; }
};

void DrawPolygon(HDC dc, const POINT (&pts)[3], COLORREF c) {
    forms::Brush br = SolidBrush(c);
    SelectScope brush(dc, br.Get());
    SelectScope pen(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts, 3);
}

}  // namespace

void DrawFolder(HDC dc, int w, int, bool open) {
    Grid g{w};
    Fill(dc, g(1), g(3), g(7), g(5), RGB(200, 160, 40));
    Fill(dc, g(1), g(4), g(15), g(14), RGB(160, 120, 20));
    Fill(dc, g(2), g(5), g(14), g(13), kFolderBody);
    if (open) Fill(dc, g(3), g(8), g(15), g(13), RGB(255, 235, 150));
}

void DrawRootFolder(HDC dc, int w, int h) {
    DrawFolder(dc, w, h, false);
    DrawTriangle(dc, w, h, true, RGB(200, 40, 40));
}

void DrawLink(HDC dc, int w, int) {
    Grid g{w};
    Fill(dc, g(3), g(1), g(13), g(15), RGB(100, 100, 100));
    Fill(dc, g(4), g(2), g(12), g(14), RGB(255, 255, 255));
    {
        forms::Brush br = SolidBrush(RGB(30, 110, 210));
        SelectScope brush(dc, br.Get());
        SelectScope pen(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, g(5), g(5), g(12), g(12));
    }
    Fill(dc, g(8), g(5), g(9), g(12), RGB(140, 200, 255));
    Fill(dc, g(5), g(8), g(12), g(9), RGB(140, 200, 255));
}

void DrawTriangle(HDC dc, int w, int h, bool up, COLORREF c) {
    if (up) DrawPolygon(dc, {{w / 2, h / 4}, {w / 4, h * 3 / 4}, {w * 3 / 4, h * 3 / 4}}, c);
    else DrawPolygon(dc, {{w / 4, h / 4}, {w * 3 / 4, h / 4}, {w / 2, h * 3 / 4}}, c);
}

void DrawSideTriangle(HDC dc, int w, int h, bool left) {
    if (left) DrawPolygon(dc, {{w / 4, h / 2}, {w * 3 / 4, h / 4}, {w * 3 / 4, h * 3 / 4}}, RGB(60, 60, 60));
    else DrawPolygon(dc, {{w * 3 / 4, h / 2}, {w / 4, h / 4}, {w / 4, h * 3 / 4}}, RGB(60, 60, 60));
}
