// The splash window.
#include "SplashWindow.h"

#include "Handles.h"
#include "Scale.h"

namespace {

// The picture's pixels are a 96-DPI display's: at a larger scale the splash grows with the
// rest of setup's windows.
SIZE ShownSize(const Picture& picture)
{
    const SIZE size = picture.SizeInPixels();
    const int dpi = WindowDpi(nullptr);
    return {ScaleForDpi(size.cx, dpi), ScaleForDpi(size.cy, dpi)};
}

}  // namespace

bool SplashWindow::Create(const char* className, HWND owner, HINSTANCE instance, const std::string& picturePath)
{
    loaded_ = picture_.LoadFromFile(picturePath) == S_OK;
    if (!loaded_)
        return false;
    const SIZE size = ShownSize(picture_);
    RECT rect{0, 0, size.cx, size.cy};
    AdjustWindowRectEx(&rect, WS_POPUP, FALSE, WS_EX_DLGMODALFRAME);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, className, "", WS_POPUP, rect.left, rect.top, width, height,
                                  owner, nullptr, instance, this);
    if (!window)
        return false;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void SplashWindow::OnPaint()
{
    ScopedPaint paint(handle_);
    const SIZE size = ShownSize(picture_);
    if (size.cx > 0 && size.cy > 0) {
        RECT rect{0, 0, size.cx, size.cy};
        picture_.Render(paint.Get(), rect);
    }
}
