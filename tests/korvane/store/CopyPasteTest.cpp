// Copy, paste and move: buffers, conflict questions with their exact texts, and every answer.
#include "StoreTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

const TModalResult Yes = TModalResult::Yes, No = TModalResult::No, NoToAll = TModalResult::NoToAll,
                   YesToAll = TModalResult::YesToAll;

std::string FolderClash(const std::string& name, const char* verb) {
    return "The Folder already contains a folder named '" + name + "'.\n\r\n\r"
           "If the links in the existing folder have the same URL as links in the\n\r"
           "the folder you are copying, they will be replaced.\n\r"
           "Do you still want to " + verb + " the folder ?";
}
std::string LinkClash(const std::string& name) {
    return "This folder already contains a link with URL :\n\r" + name +
           "\n\r\n\rWould you like to replace the existing link ?";
}

class CopyPaste : public ::testing::Test {
protected:
    ScriptedPrompter Prompter;
    LinkStore Store{Prompter};
    void SetUp() override {
        Fill(Store, {
            {"F:Favorites\\News\\", "", "Folder", 0x21210000}, {"Favorites\\News\\Daily", "http://new-daily/", "Url", 0x21220000},
            {"F:Favorites\\News\\Sport\\"}, {"Favorites\\News\\Sport\\Scores", "http://scores/"},
            {"F:Favorites\\Tech\\"}, {"Favorites\\Tech\\Gadgets", "http://gadgets/"},
            {"F:Favorites\\Archive\\"}, {"Favorites\\Archive\\Daily", "http://old-daily/"},
            {"Favorites\\Archive\\Kept", "http://kept/"},
            {"F:Favorites\\Archive\\News\\"}, {"Favorites\\Archive\\News\\Older", "http://older/"},
            {"F:Favorites\\Archive\\Tech\\"},
            {"F:Favorites\\Other\\"},
        });
        Store.LinkList.Sort();
    }
    TListing Pick(const std::vector<std::string>& names) {
        TListing all = Store.CurrentListing(), picked;
        for (const std::string& n : names) picked.push_back(EntryNamed(all, n));
        return picked;
    }
    std::vector<std::string> Asked() {
        std::vector<std::string> texts;
        for (const AskedQuestion& q : Prompter.Asked) {
            const bool refusal = q.Text.compare(0, 7, "Cannot ") == 0;
            EXPECT_EQ(q.Kind, refusal ? TMsgDlgType::Error : TMsgDlgType::Warning);
            EXPECT_EQ(q.Buttons, refusal ? TMsgDlgButtons::OK : TMsgDlgButtons::YesNoNoToAllYesToAll);
            texts.push_back(q.Text);
        }
        Prompter.Asked.clear();
        return texts;
    }
    std::vector<std::string> Below(const std::string& folder) {
        std::vector<std::string> v;
        for (const std::string& p : Paths(Store.LinkList))
            if (p.compare(0, folder.size(), folder) == 0) v.push_back(p.substr(folder.size()));
        return v;
    }
    const TLinkRecord* Find(const std::string& path) {
        for (const TLinkRecord& r : Store.LinkList)
            if (r.GetPath() == path) return &r;
        return nullptr;
    }
};

}  // namespace

TEST_F(CopyPaste, CopyCapturesRelativePathsAndNames) {
    EXPECT_FALSE(Store.CopyEntries({}));
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Text, "Incorect selection !");
    EXPECT_EQ(Prompter.Asked[0].Kind, TMsgDlgType::Information);
    Store.SetCurrentFolder("Favorites\\News\\");
    ASSERT_TRUE(Store.CopyEntries(Pick({"..", "Daily", "Sport"})));
    EXPECT_EQ(Store.CopyNames, (std::vector<std::string>{"Daily=Url", "Sport=Folder"}));
    EXPECT_EQ(Store.CopySource, "Favorites\\News\\");
    std::vector<std::string> buffer;
    for (const TLinkRecord& r : Store.CopyBuffer) buffer.emplace_back(r.GetPath());
    EXPECT_EQ(buffer, (std::vector<std::string>{"Daily", "Sport\\", "Sport\\Scores"}));
    EXPECT_FALSE(Store.Modified);
}

TEST_F(CopyPaste, PasteIntoTheSourceFolderIsRefused) {
    ASSERT_TRUE(Store.CopyEntries(Pick({"Tech"})));
    EXPECT_FALSE(Store.PasteEntries());
    EXPECT_EQ(Asked(), std::vector<std::string>{"Cannot move: the destination folder is the same as the source folder !"});
    EXPECT_EQ(Store.LinkList.Count(), 13);
    EXPECT_FALSE(Store.Modified);
}

TEST_F(CopyPaste, PasteAFolderWithoutClashCopiesEverythingWithDates) {
    Store.SetCurrentFolder("Favorites\\");
    ASSERT_TRUE(Store.CopyEntries(Pick({"News"})));
    Store.SetCurrentFolder("Favorites\\Other\\");
    ASSERT_TRUE(Store.PasteEntries());
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(Below("Favorites\\Other\\"),
              (std::vector<std::string>{"", "News\\", "News\\Daily", "News\\Sport\\", "News\\Sport\\Scores"}));
    EXPECT_EQ(Find("Favorites\\Other\\News\\")->Date, 0x21210000u);
    EXPECT_EQ(Find("Favorites\\Other\\News\\Daily")->Date, 0x21220000u);
    EXPECT_EQ(Find("Favorites\\Other\\News\\Daily")->GetUrl(), "http://new-daily/");
    EXPECT_TRUE(Store.Modified);
    EXPECT_EQ(Store.LinkList.Count(), 17);
}

TEST_F(CopyPaste, LinkClashAnswers) {
    struct Case { TModalResult Answer; const char* DailyUrl; int Count; } cases[] = {
        {Yes, "http://new-daily/", 8}, {No, "http://old-daily/", 8}, {NoToAll, "http://old-daily/", 6},
    };
    for (const Case& c : cases) {
        Store.LinkList.Clear();
        Fill(Store, {{"F:Favorites\\News\\"}, {"Favorites\\News\\Daily", "http://new-daily/"},
                     {"F:Favorites\\News\\Sport\\"}, {"Favorites\\News\\Sport\\Scores", "http://scores/"},
                     {"F:Favorites\\Archive\\"}, {"Favorites\\Archive\\Daily", "http://old-daily/"}});
        Store.LinkList.Sort();
        Store.Modified = false;
        Store.SetCurrentFolder("Favorites\\News\\");
        ASSERT_TRUE(Store.CopyEntries(Pick({"Daily", "Sport"})));
        Store.SetCurrentFolder("Favorites\\Archive\\");
        Prompter.Answers = {c.Answer};
        EXPECT_EQ(Store.PasteEntries(), c.Answer != NoToAll);
        EXPECT_EQ(Asked(), std::vector<std::string>{LinkClash("Daily")});
        EXPECT_EQ(Find("Favorites\\Archive\\Daily")->GetUrl(), c.DailyUrl);
        EXPECT_EQ(Store.Modified, c.Answer != NoToAll);
        EXPECT_EQ(Store.LinkList.Count(), c.Count);
        EXPECT_EQ(Find("Favorites\\Archive\\Sport\\Scores") != nullptr, c.Answer != NoToAll);
    }
}

TEST_F(CopyPaste, YesToAllMergesLaterFoldersAndNoDropsAFolderForGood) {
    Store.SetCurrentFolder("Favorites\\");
    ASSERT_TRUE(Store.CopyEntries(Pick({"News", "Tech"})));
    Store.SetCurrentFolder("Favorites\\Archive\\");
    Prompter.Answers = {YesToAll};
    ASSERT_TRUE(Store.PasteEntries());
    EXPECT_EQ(Asked(), std::vector<std::string>{FolderClash("News", "copy")});
    EXPECT_EQ(Below("Favorites\\Archive\\"),
              (std::vector<std::string>{"", "Daily", "Kept", "News\\", "News\\Daily", "News\\Older", "News\\Sport\\",
                                        "News\\Sport\\Scores", "Tech\\", "Tech\\Gadgets"}));

    // No to the first folder: it is gone from the copy, also for the next paste.
    Store.SetCurrentFolder("Favorites\\Archive\\");
    Prompter.Answers = {No, Yes};
    ASSERT_TRUE(Store.PasteEntries());
    EXPECT_EQ(Asked(), (std::vector<std::string>{FolderClash("News", "copy"), FolderClash("Tech", "copy")}));
    Store.SetCurrentFolder("Favorites\\Other\\");
    ASSERT_TRUE(Store.PasteEntries());
    EXPECT_EQ(Below("Favorites\\Other\\"), (std::vector<std::string>{"", "Tech\\", "Tech\\Gadgets"}));
}

TEST_F(CopyPaste, NoToAllPastesNothingAndAllNoChangesNothing) {
    Store.SetCurrentFolder("Favorites\\");
    ASSERT_TRUE(Store.CopyEntries(Pick({"News", "Tech"})));
    const std::vector<std::string> before = Paths(Store.LinkList);
    Store.SetCurrentFolder("Favorites\\Archive\\");
    Prompter.Answers = {Yes, NoToAll};
    EXPECT_FALSE(Store.PasteEntries());
    Prompter.Answers = {No, No};
    EXPECT_FALSE(Store.PasteEntries());
    EXPECT_EQ(Paths(Store.LinkList), before);
    EXPECT_FALSE(Store.Modified);
    EXPECT_TRUE(Store.CopyBuffer.empty());
}

TEST_F(CopyPaste, ANameWithAnEqualsSignStillFindsItsClash) {
    Store.LinkList.Add("Favorites\\News\\a=b", "http://new/", 0, "Url");
    Store.LinkList.Add("Favorites\\Archive\\A=B", "http://old/", 0, "Url");
    Store.LinkList.Sort();
    Store.SetCurrentFolder("Favorites\\News\\");
    ASSERT_TRUE(Store.CopyEntries(Pick({"a=b"})));
    Store.SetCurrentFolder("Favorites\\Archive\\");
    Prompter.Answers = {No};
    EXPECT_FALSE(Store.PasteEntries());
    EXPECT_EQ(Asked(), std::vector<std::string>{LinkClash("a=b")});
    EXPECT_EQ(Find("Favorites\\Archive\\a=b"), nullptr);
}

TEST_F(CopyPaste, MoveRefusesTheSourceAndItsInside) {
    Store.SetCurrentFolder("Favorites\\");
    Store.CaptureDragEntries(Pick({"News"}));
    EXPECT_EQ(Store.DragNames, std::vector<std::string>{"News=Folder"});
    const std::vector<std::string> before = Paths(Store.LinkList);
    for (const char* target : {"Favorites\\", "Favorites\\News\\Sport\\", "Favorites\\News\\"}) {
        OutlineTree tree(Store.FolderOutline());
        EXPECT_FALSE(Store.MoveEntries(target, tree, tree.Find(target)));
        EXPECT_EQ(Asked(), std::vector<std::string>{"Cannot move: the destination folder is the same as are the source folder !"});
    }
    EXPECT_EQ(Paths(Store.LinkList), before);
    EXPECT_FALSE(Store.Modified);
}

TEST_F(CopyPaste, MoveAFolderMergesOnYesAndFollowsTheTarget) {
    Store.SetCurrentFolder("Favorites\\");
    Store.CaptureDragEntries(Pick({"News", "Tech"}));
    OutlineTree tree(Store.FolderOutline());
    const std::string target = "Favorites\\Archive\\";
    Prompter.Answers = {No, No};
    EXPECT_FALSE(Store.MoveEntries(target, tree, tree.Find(target)));
    EXPECT_FALSE(Store.Modified);

    Store.CaptureDragEntries(Pick({"News", "Tech"}));
    Prompter.Answers = {YesToAll};
    ASSERT_TRUE(Store.MoveEntries(target, tree, tree.Find(target)));
    EXPECT_EQ(Asked(), (std::vector<std::string>{FolderClash("News", "move"), FolderClash("Tech", "move"),
                                                 FolderClash("News", "move")}));
    EXPECT_EQ(Below("Favorites\\News"), std::vector<std::string>{});
    EXPECT_EQ(Below("Favorites\\Tech"), std::vector<std::string>{});
    EXPECT_EQ(Below(target), (std::vector<std::string>{"", "Daily", "Kept", "News\\", "News\\Daily", "News\\Older",
                                                       "News\\Sport\\", "News\\Sport\\Scores", "Tech\\", "Tech\\Gadgets"}));
    EXPECT_EQ(Store.CurrentFolder(), target);
    EXPECT_TRUE(Store.Modified);
}

TEST_F(CopyPaste, ClassicMoveTakesLinksOfSeveralFoldersIntoTheTarget) {
    Store.ClassicStyle = true;
    Store.SetCurrentFolder("Favorites\\");
    Store.CaptureDragEntries(Pick({"Scores", "Gadgets", "Kept"}));
    EXPECT_EQ(Store.DragNames, (std::vector<std::string>{"Favorites\\News\\Sport\\Scores=Url",
                                                         "Favorites\\Tech\\Gadgets=Url", "Favorites\\Archive\\Kept=Url"}));
    OutlineTree tree(Store.FolderOutline());
    ASSERT_TRUE(Store.MoveEntries("Favorites\\Archive\\", tree, tree.Find("Favorites\\Archive\\")));
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(Below("Favorites\\Archive\\"),
              (std::vector<std::string>{"", "Daily", "Gadgets", "Kept", "News\\", "News\\Older", "Scores", "Tech\\"}));
    EXPECT_EQ(Find("Favorites\\News\\Sport\\Scores"), nullptr);
    EXPECT_EQ(Find("Favorites\\Tech\\Gadgets"), nullptr);
    EXPECT_EQ(Store.LinkList.Count(), 13);
}

TEST_F(CopyPaste, ADroppedLinkAsksBeforeItReplacesALinkOfTheSameName) {
    struct Case {
        TModalResult Answer;
        bool Moves;          // anything moved
        const char* ArchiveDaily;  // the address of Archive's Daily afterwards
    } cases[] = {{Yes, true, "http://new-daily/"}, {YesToAll, true, "http://new-daily/"},
                 {No, true, "http://old-daily/"}, {NoToAll, false, "http://old-daily/"}};
    for (const Case& c : cases) {
        Store.LinkList.Clear();
        SetUp();
        Store.Modified = false;
        Store.SetCurrentFolder("Favorites\\News\\");
        Store.CaptureDragEntries(Pick({"Daily", "Sport"}));
        const std::vector<std::string> before = Paths(Store.LinkList);
        const std::string target = "Favorites\\Archive\\";
        OutlineTree tree(Store.FolderOutline());
        Prompter.Answers = {c.Answer};
        EXPECT_EQ(Store.MoveEntries(target, tree, tree.Find(target)), c.Moves);
        EXPECT_EQ(Asked(), std::vector<std::string>{LinkClash("Daily")});
        ASSERT_NE(Find("Favorites\\Archive\\Daily"), nullptr);
        EXPECT_EQ(Find("Favorites\\Archive\\Daily")->GetUrl(), c.ArchiveDaily);
        // A link answered No stays where it was, with its address.
        const bool dailyMoved = c.Answer == Yes || c.Answer == YesToAll;
        EXPECT_EQ(Find("Favorites\\News\\Daily") != nullptr, !dailyMoved);
        EXPECT_EQ(Find("Favorites\\Archive\\Sport\\Scores") != nullptr, c.Moves);
        EXPECT_EQ(Store.Modified, c.Moves);
        if (!c.Moves) {
            EXPECT_EQ(Paths(Store.LinkList), before);
        }
    }
}

TEST_F(CopyPaste, DraggedFindResultsMoveThemselvesNeverALinkOfTheCurrentFolder) {
    Store.LinkList.Add("Favorites\\Daily", "http://root-daily/", 0, "Url");
    Store.LinkList.Sort();
    Store.SetCurrentFolder("Favorites\\");
    const TListing found = Store.ListSubtree(Store.FindMatches("dai"));
    TListing picked;
    for (const TListEntry& e : found)
        if (e.Path == "Favorites\\News\\") picked.push_back(e);
    ASSERT_EQ(picked.size(), 1u);
    Store.CaptureDragEntries(picked, true);
    OutlineTree tree(Store.FolderOutline());
    ASSERT_TRUE(Store.MoveEntries("Favorites\\Tech\\", tree, tree.Find("Favorites\\Tech\\")));
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(Find("Favorites\\Tech\\Daily")->GetUrl(), "http://new-daily/");
    EXPECT_EQ(Find("Favorites\\News\\Daily"), nullptr);
    ASSERT_NE(Find("Favorites\\Daily"), nullptr);
    EXPECT_EQ(Find("Favorites\\Daily")->GetUrl(), "http://root-daily/");
    EXPECT_EQ(Store.LinkList.Count(), 14);

    // Two found links of one name: the second meets the first in the target and asks.
    for (TModalResult answer : {No, Yes}) {
        Store.LinkList.Clear();
        SetUp();
        Store.SetCurrentFolder("Favorites\\");
        Store.Modified = false;
        Store.CaptureDragEntries(Store.ListSubtree(Store.FindMatches("daily")), true);
        OutlineTree now(Store.FolderOutline());
        Prompter.Answers = {answer};
        ASSERT_TRUE(Store.MoveEntries("Favorites\\Other\\", now, now.Find("Favorites\\Other\\")));
        EXPECT_EQ(Asked(), std::vector<std::string>{LinkClash("Daily")});
        EXPECT_EQ(Below("Favorites\\Other\\"), (std::vector<std::string>{"", "Daily"}));
        // No keeps the second where it was; Yes is the user's choice to replace the first.
        EXPECT_EQ(Find("Favorites\\Archive\\Daily"), nullptr);
        EXPECT_EQ(Find("Favorites\\News\\Daily") != nullptr, answer == No);
        EXPECT_EQ(Find("Favorites\\Other\\Daily")->GetUrl(), answer == No ? "http://old-daily/" : "http://new-daily/");
    }
}

TEST_F(CopyPaste, PasteAndMoveRefuseWhatAPathCannotHold) {
    // A folder whose path leaves 20 characters, and a link of 30 to go there.
    const std::string deep = "Favorites\\" + std::string(225, 'd') + "\\";
    Store.LinkList.Add(deep, "", 0, "Folder");
    Store.LinkList.Add("Favorites\\Tech\\" + std::string(30, 'n'), "http://long-name/", 0, "Url");
    Store.LinkList.Sort();
    Store.Modified = false;
    const std::vector<std::string> before = Paths(Store.LinkList);
    const std::string longName(30, 'n');
    Store.SetCurrentFolder("Favorites\\Tech\\");
    ASSERT_TRUE(Store.CopyEntries(Pick({longName, "Gadgets"})));
    Store.SetCurrentFolder(deep);
    EXPECT_FALSE(Store.PasteEntries());
    EXPECT_EQ(Asked(), std::vector<std::string>{"Cannot paste: the path of '" + longName + "' would be longer than 255 characters !"});

    Store.SetCurrentFolder("Favorites\\Tech\\");
    Store.CaptureDragEntries(Pick({"Gadgets", longName}));
    OutlineTree tree(Store.FolderOutline());
    EXPECT_FALSE(Store.MoveEntries(deep, tree, tree.Find(deep)));
    EXPECT_EQ(Asked(), std::vector<std::string>{"Cannot move: the path of '" + longName + "' would be longer than 255 characters !"});
    EXPECT_EQ(Paths(Store.LinkList), before);
    EXPECT_FALSE(Store.Modified);
}
