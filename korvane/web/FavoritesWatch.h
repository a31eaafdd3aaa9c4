// The watch on the Favorites folder: a thread of its own waits for changes of file and folder
// names anywhere below the folder and tells a window about them with a posted message.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class TFavoritesWatch {
public:
    TFavoritesWatch() = default;
    ~TFavoritesWatch() { Stop(); }
    TFavoritesWatch(const TFavoritesWatch&) = delete;
    TFavoritesWatch& operator=(const TFavoritesWatch&) = delete;

    // Watches folder and everything below it (ending an earlier watch first). Each change posts
    // message to target, unless a report is still waiting for Acknowledge: a burst of changes
    // (a browser writes a favorite in several steps) is one report. A folder that does not
    // exist is no error: false, and nothing is watched.
    bool Start(const std::string& folder, HWND target, UINT message);
    // Ends the watch and waits for its thread.
    void Stop();
    bool Watching() const { return thread_.joinable(); }
    const std::string& Folder() const { return folder_; }
    // Called by the window once it has handled a report: the next change is reported again.
    void Acknowledge() { reported_ = false; }

private:
    struct CloseEvent {
        void operator()(HANDLE h) const { CloseHandle(h); }
    };
    struct CloseChange {
        void operator()(HANDLE h) const { FindCloseChangeNotification(h); }
    };
    using ChangeHandle = std::unique_ptr<void, CloseChange>;
    void Run(const ChangeHandle& change, HWND target, UINT message);
    std::unique_ptr<void, CloseEvent> stop_;
    std::thread thread_;
    std::string folder_;
    std::atomic<bool> reported_{false};
};
