// Benchmark of the real main window under Wine: a 100,000-record link file from load to the
// filled list, the Classic style refill, a find refill, Save against a plain write of the same
// bytes, a drag-move of a large folder, and a file of 100,000 folders. Prints a table; sets no limits.
#include "Main.h"

#include "AddItem.h"
#include "BookmarkHtml.h"
#include "Duplicates.h"
#include "LinkExchange.h"

#include "System.h"

#include <psapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

class NoQuestions : public forms::Prompter {
public:
    int Ask(const std::string&, forms::MsgDlgType, unsigned, bool) override { return forms::mrNo; }
    // The one text asked for, a new folder's name.
    bool Query(const std::string&, const std::string&, std::string& value) override {
        value = "New one";
        return true;
    }
};

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

// The quickest of a few runs, so that one slow disk moment does not decide the row.
double BestMs(const std::function<void()>& run) {
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        auto t = Clock::now();
        run();
        best = std::min(best, Ms(t));
    }
    return best;
}

// ---- editing commands

// The folder chooser is a modal window of the shell: a benchmark never shows it.
std::string NoFolder(const std::string&, const std::string&) { return std::string(); }

class YesToAll : public forms::Prompter {
public:
    int Ask(const std::string&, forms::MsgDlgType, unsigned, bool) override { return forms::mrYes; }
};

// 100,000 records: the folder Big with 15,000 links, an empty folder Target, and 850 folders of
// 99 links each, sorted by path.
void WriteEditingFile(const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    auto put = [&](const std::string& path, const std::string& url, const char* type) {
        TLinkRecord r = MakeLinkRecord(path, url, 0x30210000, type);
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    };
    char name[64];
    put("Favorites\\Big\\", "", FolderType);
    for (int l = 0; l < 15000; ++l) {
        std::snprintf(name, sizeof name, "Favorites\\Big\\Link %05d", l);
        put(name, "http://big.example/" + std::to_string(l), UrlType);
    }
    for (int f = 0; f < 850; ++f) {
        std::snprintf(name, sizeof name, "Favorites\\Folder %04d\\", f);
        put(name, "", FolderType);
        for (int l = 0; l < 99; ++l) {
            char link[16];
            std::snprintf(link, sizeof link, "Link %02d", l);
            put(name + std::string(link), "http://site.example/", UrlType);
        }
    }
    put("Favorites\\Target\\", "", FolderType);
}

// A main window over the file, showing the folder Big with its first 10,000 links selected.
struct EditingWindow {
    YesToAll yes;
    TFMainKvKorvane main;
    TFAddItem addItem;
    explicit EditingWindow(const std::string& dir) : main(dir) {
        main.Prompter = &yes;
        main.ChooseFolderFn = NoFolder;
        main.TrayIcon1.NotifyIcon = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };
        main.AddItem = &addItem;
        main.Show();
        ShowFolder("Favorites\\Big\\");
        // The user looks at the list for a moment before the command.
        forms::PumpMessages(10000, [this] { return main.Store.LinkList.SortKeysReady(); });
    }
    ~EditingWindow() { main.Store.Modified = false; }
    void ShowFolder(const std::string& folder) {
        main.Store.SetCurrentFolder(folder);
        main.FillLinkList();
    }
    void SelectLinks(int count) {
        main.ListLinks.SetFocus();
        for (int row = 1; row <= count; ++row) main.ListLinks.SetSelected(row, true);
        main.CurrentItemIndex = 1;
    }
};

// Runs a measurement three times, each in a window of its own, and keeps the best of each of
// its timings: other programs on the machine make single runs vary.
template <size_t N, class Run>
std::array<double, N> Best(Run run) {
    std::array<double, N> best;
    best.fill(1e9);
    for (int i = 0; i < 3; ++i) {
        std::array<double, N> t = run();
        for (size_t k = 0; k < N; ++k) best[k] = std::min(best[k], t[k]);
    }
    return best;
}

// The same bytes written in one go to a new file: what a save cannot beat.
void PlainWrite(const std::string& file, const void* data, DWORD size) {
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    DWORD put = 0;
    WriteFile(h, data, size, &put, nullptr);
    CloseHandle(h);
}

void WriteRecord(std::ofstream& out, const std::string& path, const std::string& url) {
    TLinkRecord r = MakeLinkRecord(path, url, 0x30210000, url.empty() ? FolderType : UrlType);
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
}

// Folders "Folder 00000" on of subfolders "Sub 0" on each, as the program keeps them.
void WriteFolders(std::ofstream& out, int folders, int subfolders) {
    char name[64];
    for (int f = 0; f < folders; ++f) {
        std::snprintf(name, sizeof name, "Favorites\\Folder %05d\\", f);
        WriteRecord(out, name, "");
        for (int g = 0; g < subfolders; ++g) WriteRecord(out, name + std::string("Sub ") + std::to_string(g) + "\\", "");
    }
}

// A main window over a file, answering no question.
struct Window {
    NoQuestions prompter;
    TFMainKvKorvane main;
    explicit Window(const std::string& dir) : main(dir) {
        main.Prompter = &prompter;
        main.TrayIcon1.NotifyIcon = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };
    }
    ~Window() { main.Store.Modified = false; }
};

void OpenNext(const std::string& file) {
    forms::Registry reg;
    reg.OpenKey("\\SOFTWARE\\KorvaneBench\\Settings", true);
    reg.WriteString("LastOpenFile", file);
}

// Writes a link file of the records fill writes and makes it the one the next window opens.
std::string PrepareFile(const std::string& dir, const std::string& name,
                        const std::function<void(std::ofstream& out)>& fill) {
    const std::string file = dir + "\\" + name;
    {
        std::ofstream out(file, std::ios::binary);
        fill(out);
    }
    OpenNext(file);
    return file;
}

// Shows a window and prints how long its first show took.
void TimeFirstShow(Window& w, const char* step) {
    auto t = Clock::now();
    w.main.Show();
    std::printf("%-44s %10.1f\n", step, Ms(t));
}

// The middle of a node, as a drop point.
POINT NodeMiddle(const forms::TreeView& tree, forms::TreeNode node) {
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = node.Handle();
    SendMessageA(tree.Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// 80 folders of 1,000 records and one of 20,000, to be dragged into another. Sorted by path as
// the program keeps its files, or with the links in number order ("Link 10" before "Link 2"),
// as a file from elsewhere may be: then the move sorts the whole list.
void WriteDragFile(std::ofstream& out, bool sorted) {
    char name[64], link[32];
    auto linkName = [&](int l) {
        std::snprintf(link, sizeof link, sorted ? "Link %05d" : "Link %d", l);
        return std::string(link);
    };
    WriteRecord(out, "Favorites\\Big\\", "");
    for (int l = 1; l < 20000; ++l) WriteRecord(out, "Favorites\\Big\\" + linkName(l), "http://big.example/" + std::to_string(l));
    for (int f = 0; f < 80; ++f) {
        std::snprintf(name, sizeof name, "Favorites\\Folder %04d\\", f);
        WriteRecord(out, name, "");
        for (int l = 1; l < 1000; ++l) WriteRecord(out, name + linkName(l), "http://site.example/" + std::to_string(l));
    }
}

// The drag of "Big" onto "Folder 0000": the whole command with the window's refill, and the
// records' move alone; each run in a window of its own, once the window has made its sort keys.
std::array<double, 2> TimeDragMove(const std::string& dir, std::string& now) {
    return Best<2>([&] {
        std::array<double, 2> ms{};
        for (int storeOnly = 0; storeOnly < 2; ++storeOnly) {
            Window w(dir);
            w.main.Show();
            forms::PumpMessages(10000, [&] { return w.main.Store.LinkList.SortKeysReady(); });
            w.main.ListLinks.SetSelected(0, true);  // "Big", the first folder of the root
            forms::TreeNode folder = w.main.TreeLinks.Root().FirstChild().NextSibling();
            POINT onto = NodeMiddle(w.main.TreeLinks, folder);
            TTreeAdapter tree(w.main.TreeLinks);
            auto t = Clock::now();
            w.main.ListLinksStartDrag();
            if (storeOnly) w.main.Store.MoveEntries(w.main.NodeFolder(folder), tree, folder.Handle());
            else w.main.TreeLinksDragDrop(&w.main.ListLinks, onto.x, onto.y);
            ms[storeOnly] = Ms(t);
            now = w.main.Store.CurrentFolder();
        }
        return ms;
    });
}

void DragBench(const std::string& dir) {
    for (bool sorted : {true, false}) {
        const std::string file = PrepareFile(dir, "drag.ldb", [&](std::ofstream& out) { WriteDragFile(out, sorted); });
        std::string now;
        std::array<double, 2> best = TimeDragMove(dir, now);
        std::printf("%-44s %10.1f\n", sorted ? "drag-move of a 20,000-record folder, refill" : "  the same, file out of order (sorted whole)", best[0]);
        std::printf("%-44s %10.1f\n", "    the records' move alone", best[1]);
        if (now != "Favorites\\Folder 0000\\") std::printf("%-44s %10s\n", "    (ended in another folder)", now.c_str());
        DeleteFileA(file.c_str());
    }
}

// The Add command on the window's file, with the current folder at node: the dialog opened with
// its tree, and a New Folder there.
void TimeAddDialog(Window& w, forms::TreeNode node) {
    TFAddItem addItem;
    w.main.AddItem = &addItem;
    w.main.Store.SetCurrentFolder(w.main.NodeFolder(node));
    // The user looks at the window for a moment first (its sort keys are made meanwhile).
    forms::PumpMessages(10000, [&] { return w.main.Store.LinkList.SortKeysReady(); });
    double shown = 0, newFolder = 0;
    auto t = Clock::now();
    auto show = addItem.OnShow;
    addItem.OnShow = [&] {
        show();
        shown = Ms(t);
        auto n = Clock::now();
        addItem.BNewFolderClick();
        newFolder = Ms(n);
        addItem.SetModalResult(forms::mrCancel);
    };
    w.main.AddClick();
    std::printf("%-44s %10.1f\n", "Add dialog opened over them, tree shown", shown);
    std::printf("%-44s %10d\n", "  its tree nodes made", addItem.TreeViewAdd.Count());
    std::printf("%-44s %10.1f\n", "  New Folder in the dialog", newFolder);
    w.main.AddItem = nullptr;
}

// 100 folders of 999 folders each: the tree is made as it is opened.
void FolderBench(const std::string& dir) {
    const std::string file = PrepareFile(dir, "folders.ldb", [](std::ofstream& out) { WriteFolders(out, 100, 999); });
    Window w(dir);
    TimeFirstShow(w, "first show of 100,000 folders");
    std::printf("%-44s %10d\n", "  tree nodes made", w.main.TreeLinks.Count());
    forms::TreeNode folder = w.main.TreeLinks.Root().FirstChild();
    for (int i = 0; i < 50; ++i) folder = folder.NextSibling();
    auto t = Clock::now();
    folder.Select();
    w.main.TreeLinks.SetFocus();
    w.main.TreeLinksEnter();
    std::printf("%-44s %10.1f\n", "select a folder of 999 folders, fill list", Ms(t));
    t = Clock::now();
    folder.Expand(false);
    std::printf("%-44s %10.1f\n", "open that folder in the tree", Ms(t));
    t = Clock::now();
    forms::TreeNode deep = w.main.FolderNode("Favorites\\Folder 00099\\Sub 998\\");
    std::printf("%-44s %10.1f\n", "find the node of an unopened folder", Ms(t));
    std::printf("%-44s %10s\n", "  found", deep ? deep.Text().c_str() : "(none)");
    TimeAddDialog(w, deep);
    DeleteFileA(file.c_str());
}

// 10,000 folders side by side below the root: all of them are shown at once.
void FlatBench(const std::string& dir) {
    const std::string file = PrepareFile(dir, "flat.ldb", [](std::ofstream& out) { WriteFolders(out, 10000, 0); });
    Window w(dir);
    TimeFirstShow(w, "first show of 10,000 folders side by side");
    DeleteFileA(file.c_str());
}

void BenchEditing(const std::string& dir) {
    std::printf("\n%-44s %10s\n", "editing, with refill (100,000 records)", "ms");
    std::printf("%-44s\n", "(best of 3; the commands' target is 150 ms)");
    {
        YesToAll yes;
        TFMainKvKorvane main(dir);
        main.Prompter = &yes;
        main.ChooseFolderFn = NoFolder;
        main.TrayIcon1.NotifyIcon = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };
        main.Show();
        auto t = Clock::now();
        forms::PumpMessages(10000, [&] { return main.Store.LinkList.SortKeysReady(); });
        std::printf("%-44s %10.1f\n", "sort keys made in idle time after the load", Ms(t));
    }
    auto del = Best<1>([&] {
        EditingWindow w(dir);
        w.SelectLinks(10000);
        auto t = Clock::now();
        w.main.DeleteClick();
        return std::array<double, 1>{Ms(t)};
    });
    std::printf("%-44s %10.1f\n", "Delete 10,000 selected links", del[0]);
    auto copyPaste = Best<2>([&] {
        EditingWindow w(dir);
        w.SelectLinks(10000);
        auto t = Clock::now();
        w.main.CopyClick();
        double copy = Ms(t);
        w.ShowFolder("Favorites\\Target\\");
        t = Clock::now();
        w.main.PasteClick();
        return std::array<double, 2>{copy, Ms(t)};
    });
    std::printf("%-44s %10.1f\n", "  (Copy of those 10,000)", copyPaste[0]);
    std::printf("%-44s %10.1f\n", "Paste 10,000 links into an empty folder", copyPaste[1]);
    auto add = Best<2>([&] {
        EditingWindow w(dir);
        double ok = 0;
        forms::Timer press;
        press.SetInterval(10);
        press.OnTimer = [&] {
            if (!w.addItem.Modal()) return;
            press.SetEnabled(false);
            w.addItem.EditDescription.SetText("One more");
            w.addItem.EditName.SetText("http://one.example/");
            auto t = Clock::now();
            w.addItem.BOkClick();
            ok = Ms(t);
        };
        press.SetEnabled(true);
        auto t = Clock::now();
        w.main.AddClick();
        return std::array<double, 2>{ok, Ms(t)};
    });
    std::printf("%-44s %10.1f\n", "Add one link into the folder of 15,000: OK", add[0]);
    std::printf("%-44s %10.1f\n", "  (the whole command, dialog and its tree)", add[1]);
}

// Links in and out: a bookmark file of 100,000 links in 5,000 folders (about 15 MB, as a
// browser writes it, icons included) imported into a window over the 100,000-record file,
// that file exported, and Find duplicates over it.
void BenchExchange(const std::string& dir, const std::string& bigFile) {
    std::printf("\n%-44s %10s\n", "links in and out", "ms");
    const std::string html = dir + "\\bookmarks.html";
    {
        std::string text = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                           "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
        const std::string icon(8, 'A');
        char line[512];
        for (int f = 0; f < 5000; ++f) {
            std::snprintf(line, sizeof line, "    <DT><H3 ADD_DATE=\"%d\" LAST_MODIFIED=\"%d\">Folder %04d &amp; more</H3>\n    <DL><p>\n",
                          1600000000 + f, 1600000000 + f, f);
            text += line;
            for (int l = 0; l < 20; ++l) {
                // One address in ten is another folder's too: Find duplicates has groups to show.
                const int site = l == 0 ? f / 2 : f * 20 + l;
                std::snprintf(line, sizeof line,
                              "        <DT><A HREF=\"https://site%d.example/articles/page-%d.html\" ADD_DATE=\"%d\" "
                              "ICON=\"data:image/png;base64,%s\">Article %d of folder %d: a title of some length</A>\n",
                              site, l, 1600000000 + f * 20 + l, icon.c_str(), l, f);
                text += line;
            }
            text += "    </DL><p>\n";
        }
        text += "</DL><p>\n";
        WriteBookmarkFile(html, text);
        std::printf("%-44s %10.1f\n", "  bookmark file (MB)", text.size() / 1048576.0);
    }
    {
        // The import's steps alone.
        auto t = Clock::now();
        const std::string bytes = ReadBookmarkFile(html);
        std::printf("%-44s %10.1f\n", "  read the file", Ms(t));
        t = Clock::now();
        TBookmarkTree tree = ReadBookmarkHtml(bytes);
        std::printf("%-44s %10.1f\n", "  parse it", Ms(t));
        TLinkList empty;
        t = Clock::now();
        TImportPlan plan = PlanImport(empty, RootFolder, tree, "Imported bookmarks.html", 1700000000);
        std::printf("%-44s %10.1f\n", "  plan the records", Ms(t));
        t = Clock::now();
        empty.AddSorted(plan.Records);
        std::printf("%-44s %10.1f\n", "  add them sorted to an empty list", Ms(t));
        OpenNext(bigFile);
        Window w(dir);
        w.main.Show();
        t = Clock::now();
        ApplyImport(w.main.Store, plan);
        std::printf("%-44s %10.1f\n", "  add them sorted to the 100,000 records", Ms(t));
        t = Clock::now();
        w.main.BuildFolderTree();
        std::printf("%-44s %10.1f\n", "  rebuild the folder tree", Ms(t));
        t = Clock::now();
        w.main.Store.SetCurrentFolder(plan.Summary.FolderPath);
        w.main.FillLinkList();
        std::printf("%-44s %10.1f\n", "  fill the list with the new folder", Ms(t));
    }
    OpenNext(bigFile);
    Window w(dir);
    w.main.Show();
    w.main.Today = [] { return std::string("2000-01-01"); };
    w.main.AskBookmarkFileName = [&] { return html; };
    auto t = Clock::now();
    w.main.ImportBookmarkFileClick();
    std::printf("%-44s %10.1f\n", "import of 100,000 links, refilled (1,500)", Ms(t));
    std::printf("%-44s %10d\n", "  records now", w.main.Store.LinkList.Count());
    const std::string out = dir + "\\export.html";
    w.main.AskExportFileName = [&](const std::string&) { return out; };
    t = Clock::now();
    w.main.ExportClick();
    std::printf("%-44s %10.1f\n", "export of all 200,000 records (1,000 per 100,000)", Ms(t));
    t = Clock::now();
    w.main.ExportFolderClick();
    std::printf("%-44s %10.1f\n", "export of the imported folder (1,000)", Ms(t));
    t = Clock::now();
    w.main.FindDuplicatesClick();
    std::printf("%-44s %10.1f\n", "Find duplicates over 200,000, refilled", Ms(t));
    std::printf("%-44s %10d\n", "  rows shown", w.main.ListLinks.Count());
    {
        OpenNext(bigFile);
        Window plain(dir);
        plain.main.Show();
        t = Clock::now();
        plain.main.FindDuplicatesClick();
        std::printf("%-44s %10.1f\n", "Find duplicates over 100,000, refilled (150)", Ms(t));
        // The best of ten: the machine's other work shows less in the smallest time.
        double fastest = 1e9;
        size_t found = 0;
        for (int run = 0; run < 10; ++run) {
            t = Clock::now();
            found = FindDuplicates(plain.main.Store.LinkList).size();
            fastest = std::min(fastest, Ms(t));
        }
        std::printf("%-44s %10.1f\n", "  the duplicates alone, not shown (best of 10)", fastest);
        std::printf("%-44s %10d\n", "  rows", static_cast<int>(found));
    }
    DeleteFileA(html.c_str());
    DeleteFileA(out.c_str());
}

// The most memory the process has held so far, in MB.
double PeakWorkingSetMb() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PeakWorkingSetSize / 1e6;
}

// A file of 1,000,000 records (528 MB, a size the format allows): 10,000 folders of 99 links,
// sorted by path. The first show, and the memory the process holds for it.
void MillionBench(const std::string& dir) {
    const std::string file = PrepareFile(dir, "million.ldb", [](std::ofstream& out) {
        std::vector<TLinkRecord> block;
        block.reserve(100);
        char name[64];
        for (int f = 0; f < 10000; ++f) {
            block.clear();
            std::snprintf(name, sizeof name, "Favorites\\Folder %05d\\", f);
            block.push_back(MakeLinkRecord(name, "", 0x30210000, FolderType));
            for (int l = 0; l < 99; ++l)
                block.push_back(MakeLinkRecord(std::string(name) + "Link " + std::to_string(l),
                                               "http://site" + std::to_string(f) + ".example/page" + std::to_string(l),
                                               0x30210000 + ((l % 28) << 16), UrlType));
            out.write(reinterpret_cast<const char*>(block.data()), block.size() * sizeof(TLinkRecord));
        }
    });
    std::printf("%-44s %10s\n", "step (1,000,000 records, 528 MB)", "ms / MB");
    std::printf("%-44s %10.1f\n", "peak working set before", PeakWorkingSetMb());
    {
        Window w(dir);
        TFMainKvKorvane& main = w.main;
        auto t = Clock::now();
        main.Show();
        std::printf("%-44s %10.1f\n", "first show: load, fill list, build tree", Ms(t));
        std::printf("%-44s %10d\n", "  records", main.Store.LinkList.Count());
        std::printf("%-44s %10d\n", "  rows shown", main.ListLinks.Count());
        std::printf("%-44s %10.1f\n", "  peak working set (MB)", PeakWorkingSetMb());
        t = Clock::now();
        forms::PumpMessages(600000, [&] { return main.Store.LinkList.SortKeysReady(); });
        std::printf("%-44s %10.1f\n", "sort keys made in idle time", Ms(t));
        std::printf("%-44s %10.1f\n", "  peak working set (MB)", PeakWorkingSetMb());
        t = Clock::now();
        main.ViewStyleClick(true);
        std::printf("%-44s %10.1f\n", "Classic style refill (all links)", Ms(t));
        std::printf("%-44s %10d\n", "  rows shown", main.ListLinks.Count());
        std::printf("%-44s %10.1f\n", "  peak working set (MB)", PeakWorkingSetMb());
        main.ViewStyleClick(false);
    }
    DeleteFileA(file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Parts named on the command line run alone: show, drag, folders, flat, editing, million, exchange.
    std::vector<std::string> parts(argv + 1, argv + argc);
    auto wanted = [&](const char* part) { return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end(); };
    forms::Application& app = forms::Application::Instance();
    app.SetTitle("KorvaneBench");
    app.Initialize();
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string dir = std::string(tmp) + "kvbench";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string file = dir + "\\big.ldb";
    if (wanted("show")) {
        {
            // 1,000 folders of 99 links each, sorted by path as the program keeps them.
            std::ofstream out(file, std::ios::binary);
            char name[64];
            for (int f = 0; f < 1000; ++f) {
                std::snprintf(name, sizeof name, "Favorites\\Folder %04d\\", f);
                TLinkRecord r = MakeLinkRecord(name, "", 0x30210000, FolderType);
                out.write(reinterpret_cast<const char*>(&r), sizeof r);
                for (int l = 0; l < 99; ++l) {
                    std::string path = std::string(name) + "Link " + std::to_string(l);
                    std::string url = "http://site" + std::to_string(f) + ".example/page" + std::to_string(l);
                    TLinkRecord link = MakeLinkRecord(path, url, 0x30210000 + ((l % 28) << 16), UrlType);
                    out.write(reinterpret_cast<const char*>(&link), sizeof link);
                }
            }
        }
        OpenNext(file);
        std::printf("%-44s %10s\n", "step (100,000 records)", "ms");
        {
            Window w(dir);
            TFMainKvKorvane& main = w.main;
            auto t = Clock::now();
            main.Show();
            std::printf("%-44s %10.1f\n", "first show: load, fill list, build tree", Ms(t));
            std::printf("%-44s %10d\n", "  rows shown / tree nodes", main.ListLinks.Count());
            std::printf("%-44s %10d\n", "", main.TreeLinks.Count());

            t = Clock::now();
            main.ViewStyleClick(true);
            std::printf("%-44s %10.1f\n", "Classic style refill (all links)", Ms(t));
            std::printf("%-44s %10d\n", "  rows shown", main.ListLinks.Count());
            for (int column : {1, 0, 2}) {
                t = Clock::now();
                main.ListLinksColumnClick(column);
                std::printf("%-44s %10.1f\n", column == 1 ? "sort all links by URL" : column == 0 ? "  by description" : "  by date", Ms(t));
            }

            main.EditFind.SetFocus();
            t = Clock::now();
            main.EditFind.SetText("k 7");
            std::printf("%-44s %10.1f\n", "find refill, 3 characters", Ms(t));
            std::printf("%-44s %10d\n", "  rows shown", main.ListLinks.Count());

            t = Clock::now();
            main.ListLinksColumnClick(1);
            std::printf("%-44s %10.1f\n", "sort the find result by URL", Ms(t));

            main.ViewStyleClick(false);
            t = Clock::now();
            main.Store.LoadLinkFile(file);
            std::printf("%-44s %10.1f\n", "load the file again", Ms(t));
            t = Clock::now();
            main.FillLinkList();
            std::printf("%-44s %10.1f\n", "Explorer style refill", Ms(t));
            t = Clock::now();
            main.BuildFolderTree();
            std::printf("%-44s %10.1f\n", "rebuild the folder tree", Ms(t));

            std::string plainFile = dir + "\\plain.ldb";
            const TLinkList& list = main.Store.LinkList;
            double plain = BestMs([&] { PlainWrite(plainFile, list.Data(), list.Count() * sizeof(TLinkRecord)); });
            double save = BestMs([&] {
                main.Store.Modified = true;
                main.FileSave();
            });
            std::printf("%-44s %10.1f\n", "plain write of the file's bytes", plain);
            std::printf("%-44s %10.1f\n", "Save (target: within 2x the plain write)", save);
            std::printf("%-44s %10.2f\n", "  ratio", save / plain);
            DeleteFileA(plainFile.c_str());
            main.Store.Modified = false;
        }
        {
            // The same again in a process whose window system is already warmed up.
            Window again(dir);
            auto t = Clock::now();
            again.main.Show();
            std::printf("%-44s %10.1f\n", "second window's first show", Ms(t));
        }
    }
    if (wanted("drag")) DragBench(dir);
    if (wanted("folders")) FolderBench(dir);
    if (wanted("flat")) FlatBench(dir);
    if (wanted("million")) MillionBench(dir);
    if (wanted("editing")) {
        WriteEditingFile(file);
        OpenNext(file);  // the parts before leave the name of a file they have removed
        BenchEditing(dir);
    }
    if (wanted("exchange")) {
        WriteEditingFile(file);
        BenchExchange(dir, file);
    }
    // The saves above keep a day's backup beside their file.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\Backups\\*.ldb").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do DeleteFileA((dir + "\\Backups\\" + fd.cFileName).c_str());
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA((dir + "\\Backups").c_str());

    forms::Registry reg;
    reg.DeleteKey("\\SOFTWARE\\KorvaneBench");
    DeleteFileA(file.c_str());
    RemoveDirectoryA(dir.c_str());
    return 0;
}
