// The main window's links in and out: File > Import of a bookmark file and of each browser
// profile found, File > Export and the tree's Export of one folder, Edit > Find duplicates,
// the daily backup before a save and File > Restore backup.
#include "Main.h"

#include "BookmarkHtml.h"
#include "Duplicates.h"
#include "LinkExchange.h"
#include "Paths.h"
#include "Platform.h"

#include <algorithm>

using namespace forms;

namespace {

const char kBookmarkFilter[] = "Bookmark files (*.html;*.htm)\0*.html;*.htm\0All Files(*.*)\0*.*\0";

std::string FileNameOf(const std::string& path) { return std::string(ExtractFileName(path)); }

// A file name made of a folder's name: the characters a file name cannot hold left out.
std::string ExportName(const std::string& folderName) {
    std::string name;
    for (char c : folderName)
        if (!strchr("\\/:*?\"<>|", c) && static_cast<unsigned char>(c) >= 0x20) name += c;
    name = Trim(name);
    return (name.empty() ? std::string("bookmarks") : name) + ".html";
}

// The backups of the open file with their dates and link counts; OK or a double-click takes
// the selected one.
class TFRestoreBackup : public Form {
public:
    explicit TFRestoreBackup(const std::vector<TBackup>& backups)
        : Form("TFRestoreBackup", "Restore backup", 420, 300, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME,
               WS_EX_DLGMODALFRAME),
          List(this), BOk(this, "OK", mrOk, true), BCancel(this, "Cancel", mrCancel) {
        SetClientSize(400, 250);
        SetPosition(FormPosition::MainFormCenter);
        List.SetBounds(8, 8, 384, 198);
        List.SetViewStyle(ViewStyle::Report);
        List.AddColumn("Date", 90);
        List.AddColumn("Links", 70, LVCFMT_RIGHT);
        List.AddColumn("File", 200);
        for (size_t i = 0; i < backups.size(); ++i)
            List.Add(ListItem{backups[i].Day, {FormatCount(backups[i].Links), FileNameOf(backups[i].File)}, 0, static_cast<int>(i)});
        List.OnItemText = [](const ListItem& item, int column) -> std::string_view {
            if (column == 0) return item.Caption;
            return column - 1 < static_cast<int>(item.SubItems.size()) ? std::string_view(item.SubItems[column - 1]) : std::string_view();
        };
        List.OnDblClick = [this] {
            if (List.SelectedIndex() >= 0) SetModalResult(mrOk);
        };
        List.SetSelected(0, true);
        BOk.SetBounds(236, 216, 75, 25);
        BCancel.SetBounds(317, 216, 75, 25);
    }
    int Chosen() const { return List.SelectedIndex(); }
    ListView List;
    Button BOk, BCancel;
};

}  // namespace

void TFMainKvKorvane::InitExchange() {
    if (AskBookmarkFileName) return;
    AskBookmarkFileName = [this] { return forms::AskOpenFileName({kBookmarkFilter, "html", FileDialogFolder()}); };
    AskExportFileName = [this](const std::string& suggested) {
        return forms::AskSaveFileName({kBookmarkFilter, "html", FileDialogFolder(), suggested});
    };
    FindProfiles = [] { return FindBrowserProfiles(); };
    Today = [] { return TodayText(); };
    ChooseBackup = [](const std::vector<TBackup>& backups) {
        TFRestoreBackup chooser(backups);
        return chooser.ShowModal() == mrOk ? chooser.Chosen() : -1;
    };
}

void TFMainKvKorvane::BuildExchangeMenus(MenuItem* import) {
    InitExchange();
    MImport = import;
    // The browsers' profiles are looked up as the File menu opens (RefreshImportMenu), not at start.
    RebuildImportMenu({});
    MExport = MFile->Add("&Export", {}, [this] { ExportClick(); });
    MRestoreBackup = MFile->Add("Restore &backup...", {}, [this] { RestoreBackupClick(); });
}

void TFMainKvKorvane::RebuildImportMenu(std::vector<TBrowserProfile> found) {
    Profiles = std::move(found);
    MImport->Clear();
    MImport->Add("Favorites Links from Internet Explorer", {}, [this] { ImportFavoritesClick(); });
    MImport->Add("Favorites Links from &Netscape", {}, [this] { ImportBookmarkFileClick(); });
    if (!Profiles.empty()) MImport->AddSeparator();
    for (size_t i = 0; i < Profiles.size(); ++i)
        // Numbered as the ReOpen list is, so that each has a key.
        MImport->Add("&" + std::to_string(i + 1) + " Bookmarks from " + Profiles[i].Caption, {}, [this, i] {
            // A copy: the import may rebuild the menu, and with it this list.
            const TBrowserProfile profile = Profiles[i];
            ImportBrowserClick(profile);
        });
}

void TFMainKvKorvane::RefreshImportMenu() {
    std::vector<TBrowserProfile> found = FindProfiles();
    const auto sameEntry = [](const TBrowserProfile& a, const TBrowserProfile& b) {
        return a.File == b.File && a.Caption == b.Caption;
    };
    if (!std::equal(found.begin(), found.end(), Profiles.begin(), Profiles.end(), sameEntry))
        RebuildImportMenu(std::move(found));
}

// ---- import

void TFMainKvKorvane::ShowImport(const TBookmarkTree& tree, const std::string& folderName) {
    // Nothing in the list is replaced: the import is one new folder below the current one, so
    // no save question comes first.
    TImportPlan plan = PlanImport(Store.LinkList, Store.CurrentFolder(), tree, folderName, UnixNow());
    ApplyImport(Store, plan);
    ShowChangedFolder(plan.Summary.FolderPath);
    Prompter->Ask("Imported into \"" + plan.Summary.FolderName + "\":\r\n" + DescribeImport(plan.Summary),
                  MsgDlgType::Information, mbOK, true);
}

void TFMainKvKorvane::ImportBookmarkFileClick() {
    const std::string file = AskBookmarkFileName();
    if (file.empty()) return;
    TBookmarkTree tree;
    try {
        tree = ReadBookmarkHtml(ReadBookmarkFile(file));
    } catch (const EBookmarkError& e) {
        Prompter->Ask(std::string("The bookmark file cannot be read:\r\n") + e.what(), MsgDlgType::Error, mbOK, true);
        return;
    }
    if (tree.Count() == 1) {
        Prompter->Ask("No bookmarks were found in\r\n" + file + (tree.Damage.empty() ? "" : "\r\n" + tree.Damage),
                      MsgDlgType::Warning, mbOK, true);
        return;
    }
    ShowImport(tree, "Imported " + FileNameOf(file));
}

void TFMainKvKorvane::ImportBrowserClick(const TBrowserProfile& profile) {
    TBookmarkTree tree;
    try {
        tree = ReadBrowserProfile(profile);
    } catch (const EBookmarkError& e) {
        Prompter->Ask("The bookmarks of " + profile.Caption + " cannot be read:\r\n" + e.what(), MsgDlgType::Error, mbOK, true);
        return;
    }
    if (tree.Count() == 1) {
        Prompter->Ask("No bookmarks were found in\r\n" + profile.File + (tree.Damage.empty() ? "" : "\r\n" + tree.Damage),
                      MsgDlgType::Warning, mbOK, true);
        return;
    }
    ShowImport(tree, profile.FolderName());
}

// ---- export

namespace {
void ExportTree(TFMainKvKorvane& main, const TBookmarkTree& tree, const std::string& suggested) {
    const std::string file = main.AskExportFileName(suggested);
    if (file.empty()) return;
    try {
        WriteBookmarkFile(file, WriteBookmarkHtml(tree));
    } catch (const EBookmarkError& e) {
        main.Prompter->Ask(std::string("The bookmark file cannot be written:\r\n") + e.what(), MsgDlgType::Error, mbOK, true);
        return;
    }
    const int links = tree.LinkCount(), folders = tree.FolderCount();
    main.Prompter->Ask(FormatCount(links) + (links == 1 ? " link in " : " links in ") + FormatCount(folders) +
                           (folders == 1 ? " folder" : " folders") + " exported to\r\n" + file,
                       MsgDlgType::Information, mbOK, true);
}
}

void TFMainKvKorvane::ExportClick() { ExportTree(*this, TreeFromRecords(Store.LinkList, RootFolder), "bookmarks.html"); }

void TFMainKvKorvane::ExportFolderClick() {
    TreeNode node = clickedNode_ ? clickedNode_ : TreeLinks.Selected();
    if (!node) return;
    const std::string folder = NodeFolder(node);
    ExportTree(*this, TreeFromRecords(Store.LinkList, folder), ExportName(node == TreeLinks.Root() ? "bookmarks" : node.Text()));
}

// ---- duplicates

void TFMainKvKorvane::FindDuplicatesClick() {
    // Every link of the file: from the root, shown as find results are.
    if (TreeNode root = TreeLinks.Root()) root.Select();
    Store.SetCurrentFolder(RootFolder);
    FillLinkList(FindDuplicates(Store.LinkList), true);
    if (ListLinks.Count() > 0) {
        ListLinks.SetFocus();
        ListLinks.SetSelected(0, true);
    } else {
        Prompter->Ask("No two links have the same address.", MsgDlgType::Information, mbOK, true);
    }
    UpdateCommandStates();
}

// ---- backups

bool TFMainKvKorvane::BackUpBeforeSaving(const std::string& fileName) {
    try {
        BackUpBeforeSave(fileName, Today());
        return true;
    } catch (const EInOutError& e) {
        const std::string folder = std::string(ExtractFilePath(fileName)) + "Backups";
        return Prompter->Ask("The daily backup of the link file could not be made in\r\n" + folder + "\r\n" + e.what() +
                                 "\r\nSave without a backup ?",
                             MsgDlgType::Warning, mbYesNo, true) == mrYes;
    }
}

void TFMainKvKorvane::RestoreBackupClick() {
    const std::string file = Store.CurrentFileName;
    std::vector<TBackup> backups = file.empty() ? std::vector<TBackup>() : ListBackups(file);
    if (backups.empty()) {
        Prompter->Ask(file.empty() ? std::string("The list has no file, so it has no backups.")
                                   : "There are no backups of\r\n" + file,
                      MsgDlgType::Information, mbOK, true);
        return;
    }
    const int chosen = ChooseBackup(backups);
    if (chosen < 0 || chosen >= static_cast<int>(backups.size())) return;
    if (!QuerySave()) return;
    // Read beside the open list, which stays when the backup cannot be read whole; opened as
    // an untitled list, so a Save asks for a name and the backup replaces no file without the
    // Save dialog's own question (and is never remembered as the file to open at the next start).
    LinkStore loaded(storePrompter_);
    try {
        ReadWholeLinkFile(loaded, backups[chosen].File);
    } catch (const std::exception& e) {
        Application::Instance().HandleException(e);
        return;
    }
    Store.LinkList = std::move(loaded.LinkList);
    Store.CurrentFileName.clear();
    Store.Modified = true;
    ShowListFromRoot();
}
