// Scale and the message font for setup's windows.
#include "Scale.h"

#include <cstring>

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

template <class F>
F User32Function(const char* name)
{
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandleA("user32.dll"), name));
}

int ScreenDpi()
{
    HDC dc = GetDC(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

// Reading a template: a zero-terminated text, and a text or ordinal field (menu, class).
size_t SkipText(const BYTE* data, size_t size, size_t at)
{
    for (; at + 2 <= size; at += 2) {
        WORD c;
        std::memcpy(&c, data + at, 2);
        if (c == 0)
            return at + 2;
    }
    return size + 1;
}

size_t SkipNameOrOrdinal(const BYTE* data, size_t size, size_t at)
{
    if (at + 2 > size)
        return size + 1;
    WORD first;
    std::memcpy(&first, data + at, 2);
    if (first == 0x0000)
        return at + 2;
    if (first == 0xFFFF)
        return at + 4;
    return SkipText(data, size, at);
}

size_t AlignedToDword(size_t at) { return (at + 3) & ~static_cast<size_t>(3); }

}  // namespace

int WindowDpi(HWND window)
{
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (window && getDpiForWindow)
        if (UINT dpi = getDpiForWindow(window))
            return static_cast<int>(dpi);
    return ScreenDpi();
}

int ScaleForDpi(int value, int dpi) { return dpi == 96 ? value : MulDiv(value, dpi, 96); }

MessageFontSpec SystemMessageFont(int dpi)
{
    MessageFontSpec spec;
    // The record as Vista and later know it (with the padded border): the ForDpi variant wants it.
    struct {
        NONCLIENTMETRICSW m;
        int paddedBorderWidth;
    } wide{};
    wide.m.cbSize = sizeof(wide);
    static const auto forDpi = User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    int reportedDpi = dpi;
    bool read = forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(wide), &wide, 0, static_cast<UINT>(dpi));
    if (!read) {
        // The record of the systems before Vista, at the system's DPI.
        NONCLIENTMETRICSW old{};
        old.cbSize = sizeof(old);
        read = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(old), &old, 0) != FALSE;
        wide.m = old;
        reportedDpi = ScreenDpi();
    }
    if (!read || !wide.m.lfMessageFont.lfFaceName[0]) {
        spec.face = L"MS Shell Dlg";
        return spec;
    }
    const LOGFONTW& lf = wide.m.lfMessageFont;
    spec.face = lf.lfFaceName;
    const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    spec.points = height ? MulDiv(height, 72, reportedDpi) : 8;
    spec.weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    spec.italic = lf.lfItalic != 0;
    spec.charset = lf.lfCharSet;
    return spec;
}

std::vector<BYTE> WithFont(const BYTE* data, size_t size, const MessageFontSpec& font)
{
    std::vector<BYTE> unchanged(data, data + size);
    if (size < 18)
        return unchanged;
    WORD version = 0, signature = 0;
    std::memcpy(&version, data, 2);
    std::memcpy(&signature, data + 2, 2);
    const bool extended = version == 1 && signature == 0xFFFF;
    DWORD style = 0;
    std::memcpy(&style, data + (extended ? 12 : 0), 4);
    if (!(style & DS_SETFONT))
        return unchanged;
    size_t at = extended ? 26 : 18;
    at = SkipNameOrOrdinal(data, size, at);  // menu
    at = SkipNameOrOrdinal(data, size, at);  // class
    at = SkipText(data, size, at);           // caption
    const size_t fontAt = at;
    at += extended ? 6 : 2;                  // point size (and weight, italic, character set)
    at = SkipText(data, size, at);           // face
    if (at > size)
        return unchanged;
    const size_t itemsAt = AlignedToDword(at);

    std::vector<BYTE> result(data, data + fontAt);
    auto put = [&result](const void* p, size_t n) {
        const BYTE* b = static_cast<const BYTE*>(p);
        result.insert(result.end(), b, b + n);
    };
    const WORD points = static_cast<WORD>(font.points);
    put(&points, 2);
    if (extended) {
        const WORD weight = static_cast<WORD>(font.weight);
        const BYTE italic = font.italic ? 1 : 0;
        put(&weight, 2);
        put(&italic, 1);
        put(&font.charset, 1);
    }
    put(font.face.c_str(), (font.face.size() + 1) * sizeof(wchar_t));
    // The controls start on a DWORD boundary, and keep their own alignment relative to it.
    result.resize(AlignedToDword(result.size()), 0);
    if (itemsAt < size)
        result.insert(result.end(), data + itemsAt, data + size);
    return result;
}

std::vector<BYTE> DialogInMessageFont(HINSTANCE instance, int templateId, HWND owner)
{
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(templateId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data) return {};
    return WithFont(data, SizeofResource(instance, found), SystemMessageFont(WindowDpi(owner)));
}

INT_PTR DialogBoxInMessageFont(HINSTANCE instance, int templateId, HWND owner, DLGPROC procedure, LPARAM param)
{
    const std::vector<BYTE> dialog = DialogInMessageFont(instance, templateId, owner);
    if (dialog.empty())
        return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, procedure, param);
    return DialogBoxIndirectParamA(instance, reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner, procedure,
                                   param);
}
