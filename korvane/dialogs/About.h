// The about box: the program's icon, name and version, and an address to write to.
#pragma once
#include "Controls.h"

#include <functional>

class TFAbout : public forms::Form {
public:
    TFAbout();
    ~TFAbout() override;

    // Closes the box; every click on it but the address's does this.
    void CloseClick();
    // Opens a new message to the address with the shell, then closes the box.
    void MailClick();
    // The shell's open of "mailto:" texts, replaceable by tests.
    std::function<void(const std::string& target)> ShellOpen;

    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

    class Label : public forms::Control {
    public:
        Label(forms::Control* parent, const std::string& caption, DWORD kind = SS_LEFT);
        bool HandleCommand(WORD code, WORD id) override;
    };
    Label Image{this, "", SS_ICON};
    Label ProductName{this, "Korvane"};
    Label Version;
    Label Comment{this, "Internet Links Organizer"};
    forms::Button BMail;
    forms::Button BOk{this, "&Ok", forms::mrOk, true};

private:
    // The title's font and the icon, at the form's scale.
    void MakeTitleFont();
    forms::Font titleFont_;
    HICON icon_ = nullptr;
};
