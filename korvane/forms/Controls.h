// Standard controls of the form layer: panels, splitters, texts, buttons, edits, progress and
// status bars, tool bars in a control bar, and image lists.
#pragma once
#include "Forms.h"
#include "Gdi.h"
#include "Menus.h"

#include <memory>

namespace forms {

class ImageList {
public:
    // width and height in 96-DPI units, made at dpi.
    ImageList(int width, int height, int dpi = SystemDpi());
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
    HIMAGELIST Handle() const { return handle_; }
    // The pictures' size in pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const;
    int AddIcon(HICON icon);
    // Draws a picture on a magenta background that becomes transparent; drawn again at every
    // new size.
    int AddDrawn(const std::function<void(HDC dc, int width, int height)>& paint);
    // The pictures at the size of dpi, in the same list. Controls that show the list are told
    // by their DpiChanged.
    void SetDpi(int dpi);

private:
    struct Picture {
        HICON icon;
        std::function<void(HDC, int, int)> paint;
    };
    int Draw(const std::function<void(HDC, int, int)>& paint);
    HIMAGELIST handle_ = nullptr;
    int designWidth_, designHeight_;
    int width_, height_;
    std::vector<Picture> pictures_;
};

enum class Bevel { None, Raised, Lowered };

class Panel : public WinControl {
public:
    explicit Panel(Control* parent, const std::string& caption = "");
    Bevel BevelOuter = Bevel::Raised;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// Drags the edge of the control it follows in its parent's layout. The control keeps at least
// MinSize (and its own minimum), and the control that fills the rest of the parent keeps at
// least MinSize and its own minimum too.
class Splitter : public WinControl {
public:
    Splitter(Control* parent, Align align, int thickness = 3);
    int MinSize = 30;
    std::function<void()> OnMoved;
    Control* Target() const;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Moves the edge by delta (96-DPI units), as a drag does.
    void MoveBy(int delta);

private:
    bool Horizontal() const;
    void SizeLimits(const Control* target, int& low, int& high) const;
    void Resize(Control* target, int size, int low, int high);
    bool dragging_ = false;
    POINT start_{};
    int startSize_ = 0;
    int low_ = 0, high_ = 0;
};

class StaticText : public Control {
public:
    enum class Alignment { Left, Center, Right };
    StaticText(Control* parent, const std::string& caption, Alignment a = Alignment::Left);
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class Button : public Control {
public:
    Button(Control* parent, const std::string& caption, int modalResult = mrNone, bool isDefault = false);
    int ModalResult;
    bool HandleCommand(WORD code, WORD id) override;
};

class Edit : public Control {
public:
    explicit Edit(Control* parent, DWORD style = ES_AUTOHSCROLL, DWORD exStyle = WS_EX_CLIENTEDGE);
    ~Edit() override;
    std::string Text() const { return Caption(); }
    // Cut to MaxLength when one is set.
    void SetText(const std::string& t);
    // The most characters the field takes, typed, pasted or set; 0 for the platform's limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    COLORREF Color() const { return color_; }
    void SetColor(COLORREF c);
    std::function<void()> OnChange;
    bool HandleCommand(WORD code, WORD id) override;
    bool HandleCtlColor(HDC dc, LRESULT& result) override;

private:
    COLORREF color_;
    Brush brush_;
    int maxLength_ = 0;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(Control* parent);
    void SetRange(int min, int max);
    int Min() const;
    int Max() const;
    void SetStep(int step);
    void StepIt();
    int Position() const;
    void SetPosition(int p);
};

class StatusBar : public Control {
public:
    explicit StatusBar(Control* parent);
    // Widths of the panels; the last one takes the rest.
    void SetPanels(const std::vector<int>& widths);
    int PanelCount() const { return static_cast<int>(widths_.size()); }
    void SetPanelText(int i, const std::string& text);
    std::string PanelText(int i) const;
    RECT PanelRect(int i) const;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void ApplyParts();
    std::vector<int> widths_;
};

class ToolBar;

enum class ButtonStyle { Button, Check, DropDown, Separator };

class ToolButton : public ActionClient {
public:
    ToolButton(ToolBar* bar, int id, ButtonStyle style, const std::string& caption, int image);
    ~ToolButton() override;
    int Id() const { return id_; }
    ButtonStyle Style() const { return style_; }
    const std::string& Caption() const { return caption_; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    int ImageIndex() const { return image_; }
    void SetImageIndex(int i);
    bool Down() const;
    void SetDown(bool d);
    bool Enabled() const;
    void SetEnabled(bool e);
    bool Visible() const;
    void SetVisible(bool v);
    // Check buttons next to each other with Grouped set release each other.
    bool Grouped = false;
    PopupMenu* DropdownMenu = nullptr;
    void SetAction(Action* a);
    // What a user's click does: toggles a check button, then runs the command.
    void Click();
    RECT Rect() const;
    std::function<void()> OnClick;
    void ActionChanged() override;

private:
    friend class ToolBar;
    void Clicked();
    ToolBar* bar_;
    int id_;
    ButtonStyle style_;
    std::string caption_, hint_;
    int image_;
    Action* action_ = nullptr;
};

class ToolBar : public Control {
public:
    explicit ToolBar(Control* parent, bool flat = true, bool showCaptions = false);
    ~ToolBar() override;
    void SetImages(ImageList* images);
    // Loads the system's standard pictures (IDB_STD_SMALL_COLOR, ...); returns the first index.
    int LoadStandardImages(int bitmapId);
    ToolButton* AddButton(const std::string& caption, int image = -1, ButtonStyle style = ButtonStyle::Button,
                          std::function<void()> onClick = nullptr);
    ToolButton* AddSeparator() { return AddButton("", 0, ButtonStyle::Separator); }
    // Places another control (an edit, say) over a separator of its width.
    void AddControl(Control* c, int width);
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    ToolButton* Button(int i) const { return buttons_[i].get(); }
    ToolButton* ButtonById(int id) const;
    int IndexOf(const ToolButton* b) const;
    SIZE IdealSize() const;  // pixels
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    bool HandleCommand(WORD code, WORD id) override;
    bool HandleNotify(NMHDR* hdr, LRESULT& result) override;
    void DpiChanged(int oldDpi, int newDpi) override;

private:
    struct Embedded {
        Control* control;
        ToolButton* separator;
        int width;
    };
    void PlaceEmbedded(const Embedded& e);
    void SetPadding();
    void FitButtonHeight();
    int bitmapHeight_ = 0;  // pixels
    ImageList* images_ = nullptr;
    std::vector<Embedded> embedded_;
    std::vector<std::unique_ptr<ToolButton>> buttons_;
    int nextId_ = 1;
    bool showCaptions_;
};

// The band container at the top of a form: its tool bars in one row, its height their height.
class ControlBar : public WinControl {
public:
    explicit ControlBar(Control* parent);
    void Arrange();
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void DpiChanged(int oldDpi, int newDpi) override;
};

}  // namespace forms
