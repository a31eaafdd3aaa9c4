// The Favorites watch.
#include "FavoritesWatch.h"

bool TFavoritesWatch::Start(const std::string& folder, HWND target, UINT message) {
    Stop();
    if (folder.empty()) return false;
    ChangeHandle change(FindFirstChangeNotificationA(folder.c_str(), TRUE,
                                                     FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME));
    if (change.get() == INVALID_HANDLE_VALUE) {
        change.release();
        return false;
    }
    stop_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!stop_) return false;
    folder_ = folder;
    reported_ = false;
    thread_ = std::thread([this, target, message, change = std::move(change)] { Run(change, target, message); });
    return true;
}

void TFavoritesWatch::Run(const ChangeHandle& change, HWND target, UINT message) {
    const HANDLE waits[] = {stop_.get(), change.get()};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        // Waiting again comes before the report: Wine forgets a change made while no wait is
        // pending, and the window may answer the report and see the next change at once.
        const bool again = FindNextChangeNotification(change.get()) != FALSE;
        if (!reported_.exchange(true)) PostMessageA(target, message, 0, 0);
        if (!again) break;
    }
}

void TFavoritesWatch::Stop() {
    if (thread_.joinable()) {
        SetEvent(stop_.get());
        thread_.join();
    }
    stop_.reset();
    folder_.clear();
}
