// Benchmark of the real main window under Wine: a 100,000-record link file from load to the
// filled list, the Classic style refill and a find refill. Prints a table; sets no limits.
#include "Main.h"

#include "AddItem.h"

#include "System.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>

using Clock = std::chrono::steady_clock;

namespace {

class NoQuestions : public forms::Prompter {
public:
    int Ask(const std::string&, forms::MsgDlgType, unsigned, bool) override { return forms::mrNo; }
};

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

// ---- editing commands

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

void BenchEditing(const std::string& dir) {
    std::printf("\n%-44s %10s\n", "editing, with refill (100,000 records)", "ms");
    std::printf("%-44s\n", "(best of 3; the commands' target is 150 ms)");
    {
        YesToAll yes;
        TFMainKvKorvane main(dir);
        main.Prompter = &yes;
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

}  // namespace

int main() {
    forms::Application& app = forms::Application::Instance();
    app.SetTitle("KorvaneBench");
    app.Initialize();
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string dir = std::string(tmp) + "kvbench";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string file = dir + "\\big.ldb";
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
    {
        forms::Registry reg;
        reg.OpenKey("\\SOFTWARE\\KorvaneBench\\Settings", true);
        reg.WriteString("LastOpenFile", file);
    }
    NoQuestions prompter;
    std::printf("%-44s %10s\n", "step (100,000 records)", "ms");
    {
        TFMainKvKorvane main(dir);
        main.Prompter = &prompter;
        main.TrayIcon1.NotifyIcon = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };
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
        main.Store.Modified = false;
    }
    {
        // The same again in a process whose window system is already warmed up.
        TFMainKvKorvane again(dir);
        again.Prompter = &prompter;
        again.TrayIcon1.NotifyIcon = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };
        auto t = Clock::now();
        again.Show();
        std::printf("%-44s %10.1f\n", "second window's first show", Ms(t));
    }
    WriteEditingFile(file);
    BenchEditing(dir);

    forms::Registry reg;
    reg.DeleteKey("\\SOFTWARE\\KorvaneBench");
    DeleteFileA(file.c_str());
    RemoveDirectoryA(dir.c_str());
    return 0;
}
