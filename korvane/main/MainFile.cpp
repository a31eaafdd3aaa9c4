// The main window's file commands: New, Open, the recent files, Save, Save as, the favorites
// import and the save question before the open list is left; the caption; the Favorites watch
// and the window it opens.
#include "Main.h"

#include "Favorites.h"
#include "Paths.h"
#include "Platform.h"
#include "Settings.h"
#include "System.h"

#include <algorithm>

using namespace forms;

namespace {

const char kLinkFileFilter[] = "Link files (*.ldb)\0*.ldb\0All Files(*.*)\0*.*\0";

std::string NameOfFile(const std::string& path) {
    size_t p = path.find_last_of("\\/:");
    return p == std::string::npos ? path : path.substr(p + 1);
}

// The notice the Favorites watch opens: an empty, small window on top of the others. It goes
// away when it is closed.
class TFInformation : public Form {
public:
    TFInformation()
        : Form("TFInformation", "Information", 200, 123, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME,
               WS_EX_DLGMODALFRAME | WS_EX_TOPMOST) {
        CenterOn(nullptr);
        // Shown without taking the keyboard from whatever the user is typing into.
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    }
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_CLOSE) {
            DestroyWindow(hwnd_);
            return 0;
        }
        return Form::WndProc(msg, wp, lp);
    }
};

}  // namespace

void TFMainKvKorvane::InitFileCommands() {
    AskOpenFileName = [](const std::string& folder) { return forms::AskOpenFileName({kLinkFileFilter, "ldb", folder}); };
    // An untitled list is offered a link file of its own in the user's Documents (at first):
    // Save takes it as it stands.
    AskSaveFileName = [this] {
        return forms::AskSaveFileName({kLinkFileFilter, "ldb", FileDialogFolder(),
                                       Store.CurrentFileName.empty() ? "Links.ldb" : NameOfFile(Store.CurrentFileName)});
    };
    FavoritesWatchFolder = GetFavoritesFolderPath();
}

void TFMainKvKorvane::UpdateCaption() {
    SetCaption("Korvane - " + (Store.CurrentFileName.empty() ? std::string("untitled.ldb") : NameOfFile(Store.CurrentFileName)));
}

// ---- reading and writing

void TFMainKvKorvane::ReadWholeLinkFile(LinkStore& store, const std::string& fileName) {
    auto fail = [&](unsigned long code, const std::string& reason) {
        throw EInOutError(code, "The link file \"" + fileName + "\" could not be read: " + reason);
    };
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    if (!GetFileAttributesExA(fileName.c_str(), GetFileExInfoStandard, &fa)) {
        DWORD code = GetLastError();
        fail(code, SystemErrorText(code));
    }
    try {
        store.LoadLinkFile(fileName);
    } catch (const ELinkFileTooLarge&) {
        throw;  // says what is wrong in its own words
    } catch (const EInOutError& e) {
        fail(e.ErrorCode, e.what());
    }
    unsigned long long size = (static_cast<unsigned long long>(fa.nFileSizeHigh) << 32) | fa.nFileSizeLow;
    if (size % sizeof(TLinkRecord) != 0)
        fail(ERROR_HANDLE_EOF, "its size is not a multiple of " + std::to_string(sizeof(TLinkRecord)) +
                                   " bytes, so its last record is incomplete.");
    if (static_cast<unsigned long long>(store.LinkList.Count()) * sizeof(TLinkRecord) != size)
        fail(ERROR_HANDLE_EOF, "it changed while it was read.");
}

bool TFMainKvKorvane::OpenLinkFile(const std::string& fileName) {
    // Read beside the open list, which stays as it is when the file cannot be read whole: a
    // later Save must never write part of a file over the whole of it.
    LinkStore loaded(storePrompter_);
    try {
        ReadWholeLinkFile(loaded, fileName);
    } catch (const std::exception& e) {
        Application::Instance().HandleException(e);
        return false;
    }
    Store.LinkList = std::move(loaded.LinkList);
    Store.CurrentFileName = fileName;
    Store.Modified = false;
    ShowListFromRoot();
    settings::Settings(settings::Settings::Open::IfProductExists).Set(settings::LastOpenFile, fileName);
    return true;
}

void TFMainKvKorvane::ShowListFromRoot() {
    Store.SetCurrentFolder(RootFolder);
    FillLinkList();
    BuildFolderTree();
    UpdateCaption();
    UpdateCommandStates();
}

bool TFMainKvKorvane::WriteLinkFile(const std::string& fileName) {
    if (!BackUpBeforeSaving(fileName)) return false;
    try {
        Store.SaveLinkFile(fileName);
    } catch (const EInOutError& e) {
        // The old file is intact and the list still counts as modified.
        Application::Instance().HandleException(
            EInOutError(e.ErrorCode, "The link file \"" + fileName + "\" could not be saved: " + e.what()));
        UpdateCommandStates();
        return false;
    }
    UpdateCommandStates();
    return true;
}

bool TFMainKvKorvane::SaveUnderName(const std::string& fileName) {
    if (!WriteLinkFile(fileName)) return false;
    Store.CurrentFileName = fileName;
    UpdateCaption();
    settings::Settings(settings::Settings::Open::IfProductExists).Set(settings::LastOpenFile, fileName);
    return true;
}

bool TFMainKvKorvane::SaveCommand() {
    if (!Store.CurrentFileName.empty()) return WriteLinkFile(Store.CurrentFileName);
    // A cancelled name counts as a save that did not happen: the command that asked for it stops.
    std::string name = AskSaveFileName();
    return !name.empty() && SaveUnderName(name);
}

bool TFMainKvKorvane::QuerySave() {
    if (!Store.Modified) return true;
    int answer = Prompter->Ask("Save the new modification ?", MsgDlgType::Information, mbYesNoCancel, true);
    if (answer == mrYes) return SaveCommand();
    return answer == mrNo;
}

// ---- commands

void TFMainKvKorvane::FileNewClick() {
    if (!QuerySave()) return;
    Store.NewList();
    ShowListFromRoot();
}

std::string TFMainKvKorvane::FileDialogFolder() {
    std::string folder = ReadRememberedFolder(KorvanesIni, OldKorvanesIni);
    return !folder.empty() && DirectoryExists(folder) ? folder : DocumentsFolder();
}

void TFMainKvKorvane::FileOpenClick() {
    if (!QuerySave()) return;
    std::string name = AskOpenFileName(FileDialogFolder());
    if (name.empty() || !OpenLinkFile(name)) return;
    RecentFiles.Add(name);
    RebuildRecentMenu();
    WriteRememberedFolder(KorvanesIni, std::string(ExtractFilePath(name)));
}

void TFMainKvKorvane::FileSave() { SaveCommand(); }

void TFMainKvKorvane::FileSaveAsClick() {
    std::string name = AskSaveFileName();
    if (!name.empty()) SaveUnderName(name);
}

void TFMainKvKorvane::ImportFavoritesClick() {
    if (!QuerySave()) return;
    std::string chosen = ChooseFolderFn("Choose favorites folder:", FavoritesFolder);
    if (chosen.empty()) return;
    TLinkList imported;
    ScanFavoritesFolder(imported, chosen);
    imported.Sort();
    FavoritesFolder = chosen;
    Store.LinkList = std::move(imported);
    Store.Modified = true;
    // The favorites are a new list, not the open file: Save asks for a name, so the old file is
    // only ever replaced through Save as and its overwrite question.
    Store.CurrentFileName.clear();
    ShowListFromRoot();
}

// ---- recent files

void TFMainKvKorvane::LoadRecentFiles() {
    settings::Settings stored(settings::Settings::Open::IfProductExists);
    RecentFiles.SetMaxFiles(stored.Get(settings::MaxFiles));
    if (stored.Get(settings::SaveEntryList)) RecentFiles.Assign(settings::ReadFileHistory());
    RebuildRecentMenu();
}

void TFMainKvKorvane::SaveRecentFiles() { settings::WriteFileHistory(RecentFiles.Files()); }

void TFMainKvKorvane::RebuildRecentMenu() {
    PopFile.Items().Clear();
    MReOpen->Clear();
    for (int i = 0; i < RecentFiles.Count(); ++i) {
        // The menus are rebuilt by the opening itself, so it runs once the menu has gone.
        auto open = [this, i] { PostMessageA(hwnd_, UM_OPENRECENT, i, 0); };
        PopFile.Add(RecentFiles.Caption(i), {}, open);
        MReOpen->Add(RecentFiles.Caption(i), {}, open);
    }
    MReOpen->SetEnabled(RecentFiles.Count() > 0);
}

void TFMainKvKorvane::OpenRecentFile(int index) {
    if (index < 0 || index >= RecentFiles.Count()) return;
    if (!QuerySave()) return;
    std::string name = Trim(RecentFiles.File(index));
    if (!FileExists(name)) {
        RecentFiles.Remove(index);
        RebuildRecentMenu();
        Prompter->Ask("File does not exist !\r\n" + name, MsgDlgType::Error, mbOK, true);
        return;
    }
    if (!OpenLinkFile(name)) return;
    if (RecentFiles.DeleteEntryOnClick) {
        RecentFiles.Remove(index);
        RebuildRecentMenu();
    }
}

// ---- Favorites watch

void TFMainKvKorvane::StartFavoritesWatch() {
    FavoritesWatch.Start(FavoritesWatchFolder, hwnd_, UM_FAVORITESCHANGED);
}

void TFMainKvKorvane::FavoritesChanged() {
    FavoritesWatch.Acknowledge();
    std::vector<std::unique_ptr<Form>>& open = InformationWindows;
    open.erase(std::remove_if(open.begin(), open.end(), [](const auto& w) { return !w->Handle(); }), open.end());
    // One notice says all there is to say: further changes while it shows add nothing to it.
    if (open.empty()) open.push_back(std::make_unique<TFInformation>());
}
