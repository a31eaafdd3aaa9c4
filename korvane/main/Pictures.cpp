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

int Unit(int w) { return w / 16 ? w / 16 : 1; }

void DrawPolygon(HDC dc, const POINT (&pts)[3], COLORREF c) {
    forms::Brush br = SolidBrush(c);
    SelectScope brush(dc, br.Get());
    SelectScope pen(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts, 3);
}

}  // namespace

void DrawFolder(HDC dc, int w, int, bool open) {
    int u = Unit(w);
    Fill(dc, 1 * u, 3 * u, 7 * u, 5 * u, RGB(200, 160, 40));
    Fill(dc, 1 * u, 4 * u, 15 * u, 14 * u, RGB(160, 120, 20));
    Fill(dc, 2 * u, 5 * u, 14 * u, 13 * u, kFolderBody);
    if (open) Fill(dc, 3 * u, 8 * u, 15 * u, 13 * u, RGB(255, 235, 150));
}

void DrawRootFolder(HDC dc, int w, int h) {
    DrawFolder(dc, w, h, false);
    DrawTriangle(dc, w, h, true, RGB(200, 40, 40));
}

void DrawLink(HDC dc, int w, int) {
    int u = Unit(w);
    Fill(dc, 3 * u, 1 * u, 13 * u, 15 * u, RGB(100, 100, 100));
    Fill(dc, 4 * u, 2 * u, 12 * u, 14 * u, RGB(255, 255, 255));
    {
        forms::Brush br = SolidBrush(RGB(30, 110, 210));
        SelectScope brush(dc, br.Get());
        SelectScope pen(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, 5 * u, 5 * u, 12 * u, 12 * u);
    }
    Fill(dc, 8 * u, 5 * u, 9 * u, 12 * u, RGB(140, 200, 255));
    Fill(dc, 5 * u, 8 * u, 12 * u, 9 * u, RGB(140, 200, 255));
}

void DrawTriangle(HDC dc, int w, int h, bool up, COLORREF c) {
    if (up) DrawPolygon(dc, {{w / 2, h / 4}, {w / 4, h * 3 / 4}, {w * 3 / 4, h * 3 / 4}}, c);
    else DrawPolygon(dc, {{w / 4, h / 4}, {w * 3 / 4, h / 4}, {w / 2, h * 3 / 4}}, c);
}

void DrawSideTriangle(HDC dc, int w, int h, bool left) {
    if (left) DrawPolygon(dc, {{w / 4, h / 2}, {w * 3 / 4, h / 4}, {w * 3 / 4, h * 3 / 4}}, RGB(60, 60, 60));
    else DrawPolygon(dc, {{w * 3 / 4, h / 2}, {w / 4, h / 4}, {w / 4, h * 3 / 4}}, RGB(60, 60, 60));
}
