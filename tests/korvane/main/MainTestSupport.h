// What the main window's tests share: a prompter that answers the window's questions from a
// script, the application set up for a test's windows, and a fresh folder for its files.
#pragma once
#include "Dialogs.h"
#include "Views.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Question {
    std::string text;
    forms::MsgDlgType type;
    unsigned buttons;
    bool beep;
};

class ScriptedPrompter : public forms::Prompter {
public:
    std::deque<int> answers;
    std::vector<Question> asked;
    std::function<void()> OnAsk;  // runs while the question shows
    int Ask(const std::string& text, forms::MsgDlgType type, unsigned buttons, bool beep) override {
        asked.push_back({text, type, buttons, beep});
        if (OnAsk) OnAsk();
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return forms::mrCancel;
        }
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    // The text prompt: each answer is the text typed, or nullopt for Cancel.
    std::deque<std::optional<std::string>> inputs;
    std::vector<std::string> queried;  // "caption|prompt|value shown"
    bool Query(const std::string& caption, const std::string& prompt, std::string& value) override {
        queried.push_back(caption + "|" + prompt + "|" + value);
        if (inputs.empty()) {
            ADD_FAILURE() << "unexpected prompt: " << caption;
            return false;
        }
        std::optional<std::string> a = inputs.front();
        inputs.pop_front();
        if (a) value = *a;
        return a.has_value();
    }
};

// The application under the test's own title (so its registry key is the test's), ready for a
// new window, with the errors its windows report collected instead of shown.
inline void PrepareTestApplication(const std::string& title, std::vector<std::string>& errors) {
    forms::Application& app = forms::Application::Instance();
    app.SetTitle(title);
    app.Initialize();
    app.ClearTerminated();
    app.OnException = [&errors](const std::string& e) { errors.push_back(e); };
}

// A new folder in the temporary folder, named after the test program and the moment.
inline std::string MakeTestFolder(const std::string& prefix) {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string dir = tmp + prefix + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// Removes a folder with everything in it, read-only files included.
inline void RemoveTestFolder(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName, full = folder + "\\" + name;
            if (name == "." || name == "..") continue;
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTestFolder(full);
            else DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

// Waits until a window just shown has handled what its show left to the message loop: the
// posted messages and the folder tree's delayed selection change.
inline void WaitForShown(const forms::TreeView& tree) {
    forms::Application::Instance().ProcessMessages();
    forms::PumpMessages(5000, [&] { return !tree.ChangePending(); });
    forms::Application::Instance().ProcessMessages();
}
