// A thin striped title bar that replaces the system caption of the form that owns it: a centred
// caption, a close button at the left end, and minimise, maximise and roll-up buttons at the
// right end. Dragging the bar moves the form; rolling up shrinks the form to the bar.
#pragma once
#include "Controls.h"

#include <memory>

enum TBorderBtn : unsigned { btnMinimize = 1, btnMaximize = 2, btnRollUp = 4, btnClose = 8 };
using TBorderBtns = unsigned;  // a set of TBorderBtn
constexpr TBorderBtns kAllBorderBtns = btnMinimize | btnMaximize | btnRollUp | btnClose;

// The pictures of the bar's buttons, drawn at run time.
enum class TTitlePicture { Maximize, Restore, Minimize, RollUp, Close };

// A small button that shows a picture, raised or flat.
class TKvTitleButton : public forms::WinControl {
public:
    explicit TKvTitleButton(forms::Control* parent);
    ~TKvTitleButton() override;
    void SetPicture(TTitlePicture picture);
    TTitlePicture Picture() const { return picture_; }
    HBITMAP Bitmap() const { return bitmap_; }
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void DpiChanged(int oldDpi, int newDpi) override {
        WinControl::DpiChanged(oldDpi, newDpi);
        SetPicture(picture_);
    }

private:
    HBITMAP bitmap_ = nullptr;
    TTitlePicture picture_ = TTitlePicture::Close;
    bool flat_ = false;
    bool pressed_ = false;
};

class TKvTitleBar;

// A stripe or the caption of the bar: a press moves the form.
class TKvTitlePart : public forms::Panel {
public:
    TKvTitlePart(TKvTitleBar* bar, bool caption);
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    TKvTitleBar* bar_;
    bool caption_;
};

class TKvTitleBar : public forms::WinControl {
public:
    static constexpr int kBarHeight = 14;
    static constexpr int kRollStep = 35;

    // The owner must be a form; the bar takes the top of it and, with Activate, its caption.
    explicit TKvTitleBar(forms::Form& owner);
    ~TKvTitleBar() override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    bool Activate() const { return activate_; }
    void SetActivate(bool value);
    TBorderBtns BorderButtons() const { return buttons_; }
    void SetBorderButtons(TBorderBtns buttons);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    COLORREF ColorCaption() const { return colorCaption_; }
    void SetColorCaption(COLORREF color);
    HFONT Font() const { return font_ ? font_ : WinControl::Font(); }
    void SetFont(HFONT font);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);

    bool RolledUp() const { return maxHeight_ != 0; }
    int RememberedHeight() const { return rememberedHeight_; }

    // ---- parts
    std::unique_ptr<TKvTitlePart> Stripes[6];
    TKvTitlePart CaptionPanel{this, true};
    forms::Panel ClosePanel{this};
    TKvTitleButton CloseButton{&ClosePanel};
    forms::Panel ButtonsPanel{this};
    TKvTitleButton RollUpButton{&ButtonsPanel};
    TKvTitleButton MaximizeButton{&ButtonsPanel};
    TKvTitleButton MinimizeButton{&ButtonsPanel};

    // ---- handlers
    void CloseButtonClick();
    void MinimizeButtonClick();
    void MaximizeButtonClick();
    void RollUpButtonClick();
    // A press on a stripe or the caption: the system moves the form with the mouse.
    void StartMove();
    // The mouse moves over the caption with these key and button flags.
    void CaptionMouseMove(WPARAM flags);

    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

void DpiChanged(int oldDpi, int newDpi) override;

private:
    void Layout();
    void FitCaption();
    void RemoveSystemCaption();
    void RestoreSystemCaption();
    void SetButtonHint(TKvTitleButton& button, const std::string& hint);
    static LRESULT CALLBACK OwnerProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    forms::Form& owner_;
    std::string caption_;
    bool activate_ = true;
    TBorderBtns buttons_ = kAllBorderBtns;
    bool showHint_ = false;
    COLORREF colorCaption_;
    HFONT font_ = nullptr;
    bool flat_ = false;
    int maxHeight_ = 0;  // the owner's height limits while rolled up, 0 otherwise
    int minHeight_ = 0;
    int rememberedHeight_ = 0;
    bool hadVerticalScrollBar_ = false;
    HWND tooltip_ = nullptr;
};
