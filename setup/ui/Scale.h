// setup's pages, backdrop and splash at the display's scale: the DPI, sizes given for a 96-DPI
// display scaled to it, and page templates rewritten to the system's message font.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The DPI of a window: GetDpiForWindow where the system has it, else the screen's (window
// nullptr: the screen's).
int WindowDpi(HWND window);
// value * dpi / 96, rounded to the nearest pixel.
int ScaleForDpi(int value, int dpi);

// The system's message font at dpi: its face and its size in points.
struct MessageFontSpec {
    std::wstring face;
    int points = 8;
    int weight = FW_NORMAL;
    bool italic = false;
    BYTE charset = DEFAULT_CHARSET;
};
MessageFontSpec SystemMessageFont(int dpi);

// A copy of a dialog template (DIALOG or DIALOGEX) with its font replaced by font; the
// template unchanged when it names no font or cannot be read.
std::vector<BYTE> WithFont(const BYTE* dialogTemplate, size_t size, const MessageFontSpec& font);

// The dialog template templateId of instance in the system's message font at owner's scale,
// so its dialog units, and with them every control, grow with the font; empty when the
// program has no such template.
std::vector<BYTE> DialogInMessageFont(HINSTANCE instance, int templateId, HWND owner);
// DialogBoxParam with the template in the system's message font (the template as it is
// when it cannot be rewritten).
INT_PTR DialogBoxInMessageFont(HINSTANCE instance, int templateId, HWND owner, DLGPROC procedure, LPARAM param);
