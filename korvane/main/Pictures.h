// The drawn pictures of the main window's image lists: folders, links, sort arrows and the panel
// buttons' triangles. Each paints a w x h cell of a device context.
#pragma once
#include <windows.h>

void DrawFolder(HDC dc, int w, int h, bool open);
void DrawRootFolder(HDC dc, int w, int h);
void DrawLink(HDC dc, int w, int h);
void DrawTriangle(HDC dc, int w, int h, bool up, COLORREF c);
void DrawSideTriangle(HDC dc, int w, int h, bool left);
