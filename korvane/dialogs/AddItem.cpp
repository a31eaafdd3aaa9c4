// The Add/Edit URL dialog.
#include "AddItem.h"

#include "Gdi.h"
#include "Paths.h"
#include "Platform.h"
#include "TextRules.h"

using namespace forms;

namespace {

const int kDesignWidth = 448, kDesignHeight = 459;
const int kAddHeight = 432, kEditHeight = 158, kAddTreeHeight = 248;
// The capture buttons' picture: a page with an arrow pointing into it.
void DrawCapture(HDC dc, int w, int h) {
    Pen outline(CreatePen(PS_SOLID, 1, RGB(60, 60, 60)));
    Brush paper(CreateSolidBrush(RGB(255, 255, 255)));
    SelectScope pen(dc, outline.Get());
    SelectScope brush(dc, paper.Get());
    Rectangle(dc, w / 4, 1, w - 1, h - 1);
    Pen arrowPen(CreatePen(PS_SOLID, 2, RGB(0, 100, 0)));
    SelectScope arrow(dc, arrowPen.Get());
    MoveToEx(dc, 1, h / 2, nullptr);
    LineTo(dc, w / 2 + 2, h / 2);
    MoveToEx(dc, w / 2 - 2, h / 2 - 4, nullptr);
    LineTo(dc, w / 2 + 2, h / 2);
    LineTo(dc, w / 2 - 2, h / 2 + 4);
}

// While a notice or a prompt of the dialog shows, the dialog stops staying on top of it.
class StayOnTopGivenUp {
public:
    explicit StayOnTopGivenUp(Form& form) : form_(form) { form_.SetStayOnTop(false); }
    ~StayOnTopGivenUp() { form_.SetStayOnTop(true); }

private:
    Form& form_;
};

void SetId(Control& control, int id) { SetWindowLongPtrA(control.Handle(), GWLP_ID, id); }

// The fields are Unicode windows (the form layer keeps them so), so text typed or pasted in any
// script stays whole until OK converts it.
std::wstring FieldText(const Edit& field) {
    std::wstring text(GetWindowTextLengthW(field.Handle()) + 1, L'\0');
    text.resize(GetWindowTextW(field.Handle(), &text[0], static_cast<int>(text.size())));
    return text;
}

void SetFieldText(Edit& field, const std::wstring& text) {
    const std::wstring held = field.MaxLength() > 0 ? CutUtf16(text, field.MaxLength()) : text;
    SetWindowTextW(field.Handle(), held.c_str());
}

}  // namespace

TFAddItem::TFAddItem() : Form("TFAddItem", "Add Url", kDesignWidth, kDesignHeight, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME) {
    SetPosition(FormPosition::DesktopCenter);
    CaptureImages.AddDrawn(DrawCapture);
    BuildLayout();
    SetHeightLimits(0, 0);
    SetMinMax([this](MINMAXINFO& mm) {
        mm.ptMinTrackSize.x = Scale(kDesignWidth);
        if (minHeight_) mm.ptMinTrackSize.y = Scale(minHeight_);
        if (maxHeight_) mm.ptMaxTrackSize.y = Scale(maxHeight_);
    });
    OnDpiChanging = [this](int, int dpi) { CaptureImages.SetDpi(dpi); };
    OnResize = [this] { anchors_.Apply(); };
    OnShow = [this] { FormShow(); };
    TreeViewAdd.OnChanging = [this](TreeNode n, bool& allow) { TreeViewAddChanging(n, allow); };
    TreeViewAdd.OnChange = [this](TreeNode n) { TreeViewAddChange(n); };
    BOk.OnClick = [this] { BOkClick(); };
    BNewFolder.OnClick = [this] { BNewFolderClick(); };
    BCaptureURL.OnClick = [this] { BCaptureURLClick(); };
    BCaptureTitle.OnClick = [this] { BCaptureTitleClick(); };
    SetStayOnTop(true);
}

TFAddItem::~TFAddItem() = default;

void TFAddItem::BuildLayout() {
    // The client area of the design size (the frame's own size is the system's).
    const RECT client = ClientRect();
    const int cw = client.right, ch = client.bottom;
    const int buttonTop = ch - 33, editWidth = cw - 8 - 35;

    LabelDescription.SetBounds(8, 6, 200, 13);
    EditDescription.SetBounds(8, 21, editWidth, 21);
    BCaptureTitle.SetBounds(cw - 31, 20, 23, 23);
    LabelURL.SetBounds(8, 48, 200, 13);
    EditName.SetBounds(8, 63, editWidth, 21);
    BCaptureURL.SetBounds(cw - 31, 62, 23, 23);
    // Fixed size and word-wrapped: a deep folder path takes the second line.
    LabelPath.SetBounds(8, 90, cw - 16, 26);
    SetWindowLongA(LabelPath.Handle(), GWL_STYLE, GetWindowLongA(LabelPath.Handle(), GWL_STYLE) | SS_NOPREFIX);
    TreeViewAdd.SetBounds(8, 118, cw - 16, buttonTop - 8 - 118);
    BOk.SetBounds(8, buttonTop, 75, 25);
    BCancel.SetBounds(89, buttonTop, 75, 25);
    BNewFolder.SetBounds(cw - 83, buttonTop, 75, 25);

    BCaptureTitle.SetImage(CaptureImages, 0);
    BCaptureURL.SetImage(CaptureImages, 0);
    BCaptureTitle.SetHint("Capture url title from active browser window");
    BCaptureURL.SetHint("Capture url from active browser window");
    // What a link record holds; the description goes into the path after its folder.
    EditDescription.SetMaxLength(static_cast<int>(MaxDescriptionLength));
    EditName.SetMaxLength(static_cast<int>(MaxUrlLength));
    TreeViewAdd.SetIndent(19);
    TreeViewAdd.ChangeDelay = 50;
    // The main window's order; the nodes are made as the folders are opened, like the main tree's.
    TreeViewAdd.SortByText = true;

    anchors_.Add(EditDescription, akLeft | akTop | akRight);
    anchors_.Add(BCaptureTitle, akTop | akRight);
    anchors_.Add(EditName, akLeft | akTop | akRight);
    anchors_.Add(BCaptureURL, akTop | akRight);
    anchors_.Add(TreeViewAdd, akLeft | akTop | akRight | akBottom);
    anchors_.Add(BOk, akLeft | akBottom);
    anchors_.Add(BCancel, akLeft | akBottom);
    anchors_.Add(BNewFolder, akRight | akBottom);

    // Ids of their own: a button with the id of OK or Cancel would take Enter or Escape, and
    // neither closes this dialog.
    SetId(EditDescription, IDC_ADDITEM_DESCRIPTION);
    SetId(BCaptureTitle, IDC_ADDITEM_CAPTURE_TITLE);
    SetId(EditName, IDC_ADDITEM_URL);
    SetId(BCaptureURL, IDC_ADDITEM_CAPTURE_URL);
    SetId(LabelPath, IDC_ADDITEM_PATH);
    SetId(TreeViewAdd, IDC_ADDITEM_TREE);
    SetId(BOk, IDC_ADDITEM_OK);
    SetId(BCancel, IDC_ADDITEM_CANCEL);
    SetId(BNewFolder, IDC_ADDITEM_NEW_FOLDER);

    // Tab follows the window order: the two fields first, as they are filled in, so that a Tab
    // after the description does not land on the capture button beside it.
    for (Control* c : std::initializer_list<Control*>{&EditDescription, &EditName, &BCaptureTitle, &BCaptureURL,
                                                      &TreeViewAdd, &BOk, &BCancel, &BNewFolder})
        SetWindowPos(c->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- mode setups

void TFAddItem::SetHeightLimits(int minHeight, int maxHeight) {
    minHeight_ = minHeight;
    maxHeight_ = maxHeight;
}

void TFAddItem::SetupAdd() {
    EditMode = false;
    SetCaption("Add Url");
    SetHeightLimits(kAddHeight, 0);
    SetHeight(kAddHeight);
    for (Control* c : {static_cast<Control*>(&LabelPath), static_cast<Control*>(&TreeViewAdd),
                       static_cast<Control*>(&BNewFolder)})
        c->SetVisible(true);
    TreeViewAdd.SetHeight(kAddTreeHeight);
    anchors_.Update(TreeViewAdd);
    EditDescription.SetText("");
    EditName.SetText("");
}

void TFAddItem::SetupEdit(const std::string& folderPath, const std::string& description, const std::string& url) {
    EditMode = true;
    SetCaption("Edit Url");
    for (Control* c : {static_cast<Control*>(&LabelPath), static_cast<Control*>(&TreeViewAdd),
                       static_cast<Control*>(&BNewFolder)})
        c->SetVisible(false);
    SetHeightLimits(kEditHeight, kEditHeight);
    SetHeight(kEditHeight);
    editedFolder_ = folderPath;
    editedName_ = description;
    EditDescription.SetText(description);
    EditName.SetText(url);
}

void TFAddItem::Prefill(const std::string& url, const std::string& description) {
    SetFieldText(EditName, Utf8ToUtf16(url));
    SetFieldText(EditDescription, Utf8ToUtf16(description));
}

std::string TFAddItem::DescriptionText() const { return Utf16ToUtf8(FieldText(EditDescription)); }
std::string TFAddItem::UrlText() const { return Utf16ToUtf8(FieldText(EditName)); }

// ---- the folder tree

void TFAddItem::FormShow() {
    // Centred at every opening: the two modes differ in height.
    CenterOn(nullptr);
    if (!EditMode) FillTree();
    EditDescription.SetFocus();
    // Selected whole, as a field reached by the keyboard is: typing replaces the old description.
    SendMessageA(EditDescription.Handle(), EM_SETSEL, 0, -1);
}

void TFAddItem::FillTree() {
    TreeViewAdd.BeginUpdate();
    LoadFolderTree(TreeViewAdd, Context.Store->FolderOutline());
    TreeViewAdd.EndUpdate();
    SetFolderPath(Context.Store->CurrentFolder());
    if (TreeViewAdd.TotalCount() > 1)
        if (TreeNode node = FolderNodeOf(TreeViewAdd, Context.Store->CurrentFolder())) node.Select();
}

void TFAddItem::SetFolderPath(const std::string& path) {
    folderPath_ = path;
    LabelPath.SetCaption(path);
}

void TFAddItem::TreeViewAddChanging(TreeNode node, bool&) {
    if (node && node != TreeViewAdd.Root()) node.SetSelectedIndex(5);
}

void TFAddItem::TreeViewAddChange(TreeNode node) {
    if (node) SetFolderPath(NodeFolderPath(node));
}

// ---- OK

void TFAddItem::Warn(const std::string& text) { Context.Prompter->Ask(text, MsgDlgType::Warning, mbOK, true); }

void TFAddItem::BOkClick() {
    StayOnTopGivenUp notices(*this);
    const std::wstring typed = FieldText(EditDescription);
    // What the record will hold: the description in the code page, the address in its ASCII
    // form (which loses nothing).
    const TDescriptionText converted = DescriptionToAnsi(std::wstring_view(typed));
    const std::string& description = converted.Text;
    const std::string url = AddressToAscii(std::wstring_view(FieldText(EditName)));
    const std::string& folder = EditMode ? editedFolder_ : folderPath_;
    // A rejected input leaves the result unset, so the dialog stays open with everything as typed.
    const std::string refusal =
        Context.Store->DescriptionRefusal(typed, converted, folder, EditMode ? editedFolder_ + editedName_ : "");
    if (!refusal.empty()) {
        Warn(refusal);
        return;
    }
    if (url.size() > MaxUrlLength) {
        Warn("The address is too long for a link: in the form a link stores it, it has " + std::to_string(url.size()) +
             " characters, and a link holds " + std::to_string(MaxUrlLength) + ".");
        return;
    }
    // The user sees what will be lost before anything changes, and may go back to the text.
    if (!converted.LeftOut.empty() &&
        Context.Prompter->Ask(LinkStore::LeftOutQuestion(converted), MsgDlgType::Warning, mbYesNo, true) != mrYes)
        return;
    const std::string path = folder + description;
    if (EditMode) RewriteLink(path, url);
    else AddLink(path, url);
    storedDescription_ = description;
    SetModalResult(mrOk);
}

void TFAddItem::AddLink(const std::string& path, const std::string& url) {
    LinkStore& store = *Context.Store;
    // Appended unsorted: the new link shows at the end of its folder until the list is sorted.
    store.LinkList.Add(path, url, NowFileDate(), UrlType);
    store.Modified = true;
    if (Context.Refill) Context.Refill();
}

void TFAddItem::RewriteLink(const std::string& newPath, const std::string& url) {
    LinkStore& store = *Context.Store;
    const std::string oldPath = editedFolder_ + editedName_;
    const uint32_t now = NowFileDate();
    for (int i = 0; i < store.LinkList.Count(); ++i) {
        if (store.LinkList[i].GetPath() != oldPath) continue;
        TLinkRecord& r = store.LinkList.Edit(i);
        r.SetPath(newPath);
        r.SetUrl(url);
        r.Date = now;
    }
}

// ---- New Folder

void TFAddItem::BNewFolderClick() {
    StayOnTopGivenUp prompts(*this);
    LinkStore& store = *Context.Store;
    TreeNode current = folders_.ToNode(FindFolderNode(folders_, store.CurrentFolder()));
    if (current) {
        current.Select();
        SetFolderPath(NodeFolderPath(current));
        LastFolderNodeIndex = TreeViewAdd.AbsoluteIndex(current);
    } else {
        LastFolderNodeIndex = 0;
    }
    std::string name;
    if (!Context.Prompter->Query("New Folder", "Folder Name", name)) name.clear();
    if (HasSpecialCharacter(name)) {
        Warn(name + "\r\nThe Folder name you have entered is invalid.\r\n" + SpecialCharacterNotice);
        return;
    }
    if (name.empty()) return;
    const std::string parent = folderPath_;
    const std::string taken = parent + name + "\\";
    for (const TLinkRecord& r : store.LinkList)
        if (StartsWithAscii(r.GetPath(), taken)) {
            Warn("The Folder name you have entered already exist !");
            return;
        }
    store.LinkList.Add(parent + name + "\\", "", NowFileDate(), FolderType);
    // Folder trees are read from the list in its order, where a folder must follow its parent.
    store.LinkList.Sort();
    if (Context.InsertFolder) Context.InsertFolder(parent, name);

    // Placed among its siblings by text (SortByText), which is all the sort there is to do.
    if (TreeNode node = FolderNodeOf(TreeViewAdd, parent)) TreeViewAdd.Add(node, name);
    if (TreeNode again = TreeViewAdd.NodeAtAbsoluteIndex(LastFolderNodeIndex)) again.Select();
    if (TreeViewAdd.TotalCount() <= 2) TreeViewAdd.Root().Expand(true);
    if (Context.Refill) Context.Refill();
    store.Modified = true;
}

// ---- capture

void TFAddItem::BCaptureURLClick() {
    if (!Context.CaptureBrowserPage) return;
    std::vector<std::string> items = Context.CaptureBrowserPage();
    if (!items.empty()) SetFieldText(EditName, Utf8ToUtf16(items[0]));  // cut to the field's limit
}

void TFAddItem::BCaptureTitleClick() {
    if (!Context.CaptureBrowserPage) return;
    std::vector<std::string> items = Context.CaptureBrowserPage();
    if (items.size() >= 2) SetFieldText(EditDescription, Utf8ToUtf16(items[1]));
}
