// Pictures from files through a stream over a global memory block.
#include "Picture.h"

#include "Handles.h"

#include <ole2.h>

namespace {

HRESULT LastErrorStatus()
{
    DWORD error = GetLastError();
    return error == 0 ? S_OK : static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

}  // namespace

HRESULT Picture::LoadFromFile(const std::string& path)
{
    Release();
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid())
        return LastErrorStatus();
    DWORD size = GetFileSize(file.Get(), nullptr);
    if (size == INVALID_FILE_SIZE)
        return LastErrorStatus();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return E_OUTOFMEMORY;
    void* data = GlobalLock(block);
    DWORD got = 0;
    BOOL read = data && ReadFile(file.Get(), data, size, &got, nullptr);
    if (data)
        GlobalUnlock(block);
    if (!read || got < size) {
        GlobalFree(block);
        return E_FAIL;
    }
    ComPtr<IStream> stream;
    HRESULT status = CreateStreamOnHGlobal(block, TRUE, stream.Receive());
    if (FAILED(status)) {
        GlobalFree(block);
        return status;
    }
    status = OleLoadPicture(stream.Get(), static_cast<LONG>(size), FALSE, IID_IPicture,
                            picture_.Out());
    if (FAILED(status))
        picture_.Reset();
    return status;
}

SIZE Picture::SizeInPixels() const
{
    SIZE size{0, 0};
    if (!picture_)
        return size;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture_->get_Width(&width);
    picture_->get_Height(&height);
    ScopedMemoryDC screen(nullptr);
    size.cx = MulDiv(width, GetDeviceCaps(screen.Get(), LOGPIXELSX), 2540);
    size.cy = MulDiv(height, GetDeviceCaps(screen.Get(), LOGPIXELSY), 2540);
    return size;
}

void Picture::Render(HDC dc, const RECT& rect) const
{
    if (!picture_)
        return;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture_->get_Width(&width);
    picture_->get_Height(&height);
    picture_->Render(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, height, width,
                     -height, nullptr);
}

void Picture::Release()
{
    picture_.Reset();
}
