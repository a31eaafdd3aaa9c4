// New, rename and delete of folders and links: rules, notices and the records they touch.
#include "StoreTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <functional>

namespace {

const std::string Taken = "The Folder name you have entered already exist !";
std::string Invalid(const std::string& name) {
    return name + "\r\nThe above folder name is invalid.\r\nPlease do not include special characters :\r\n"
                  "/ \\ * \" < > ? | .";
}

class Editing : public ::testing::Test {
protected:
    ScriptedPrompter Prompter;
    LinkStore Store{Prompter};
    int Updates = 0;
    void SetUp() override {
        Store.OnUpdateCommandStates = [this] { ++Updates; };
        Fill(Store, {
            {"F:Favorites\\A\\"}, {"Favorites\\A\\one"}, {"F:Favorites\\A\\Deep\\"}, {"Favorites\\A\\Deep\\two"},
            {"F:Favorites\\AB\\"}, {"Favorites\\AB\\three"},
            {"F:Favorites\\News\\"}, {"Favorites\\News\\Daily"}, {"Favorites\\News\\Daily paper"},
            {"F:Favorites\\News\\Sport\\"}, {"F:Favorites\\News archive\\"}, {"Favorites\\News archive\\old"},
        });
        Store.LinkList.Sort();
    }
    // Runs op and checks that a refusal left everything as it was.
    void ExpectUnchanged(const std::function<bool()>& op) {
        const std::vector<std::string> before = Paths(Store.LinkList);
        const std::string folder = Store.CurrentFolder();
        EXPECT_FALSE(op());
        EXPECT_EQ(Paths(Store.LinkList), before);
        EXPECT_FALSE(Store.Modified);
        EXPECT_EQ(Store.CurrentFolder(), folder);
    }
    std::vector<std::string> Asked() {
        std::vector<std::string> texts;
        for (const AskedQuestion& q : Prompter.Asked) texts.push_back(q.Text);
        Prompter.Asked.clear();
        return texts;
    }
};

}  // namespace

TEST_F(Editing, FolderNameRules) {
    struct Case { const char* Name; bool Notice; } refused[] = {
        {"", false}, {".hidden", true}, {" lead", true}, {"a:b", true}, {"a|b", true}, {"a/b", true},
        {"a\\b", true}, {"a*b", true}, {"a\"b", true}, {"a>b", true}, {"a<b", true}, {"a?b", true},
    };
    for (const Case& c : refused) {
        ExpectUnchanged([&] { return Store.NewFolder(c.Name); });
        ExpectUnchanged([&] { return Store.RenameFolder("A", c.Name); });
        std::vector<std::string> expected;
        if (c.Notice) expected = {Invalid(c.Name), Invalid(c.Name)};
        EXPECT_EQ(Asked(), expected) << c.Name;
    }
    ASSERT_TRUE(Store.NewFolder("trail "));
    EXPECT_EQ(Store.LinkList[Store.LinkList.Count() - 1].GetPath(), "Favorites\\trail \\");
    EXPECT_TRUE(Store.LinkList[Store.LinkList.Count() - 1].IsFolder());
    EXPECT_TRUE(Store.Modified);
    EXPECT_EQ(Updates, 1);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(Editing, NewFolderGoesIntoTheCurrentFolderSortedUnlessTaken) {
    Store.SetCurrentFolder("Favorites\\News\\");
    ExpectUnchanged([&] { return Store.NewFolder("sport"); });
    EXPECT_EQ(Asked(), std::vector<std::string>{Taken});
    EXPECT_EQ(Prompter.Asked.size(), 0u);
    ASSERT_TRUE(Store.NewFolder("Cinema"));
    std::vector<std::string> paths = Paths(Store.LinkList);
    auto at = std::find(paths.begin(), paths.end(), "Favorites\\News\\Cinema\\");
    ASSERT_NE(at, paths.end());
    EXPECT_EQ(*(at + 1), "Favorites\\News\\Daily");
}

TEST_F(Editing, RenameFolderRewritesTheFolderAndEverythingBelowIt) {
    ExpectUnchanged([&] { return Store.RenameFolder("News", " NEWS "); });
    ExpectUnchanged([&] { return Store.RenameFolder("A", "news"); });
    EXPECT_EQ(Asked(), std::vector<std::string>{Taken});
    ASSERT_TRUE(Store.RenameFolder("A", "B"));
    EXPECT_EQ(Paths(Store.LinkList),
              (std::vector<std::string>{"Favorites\\AB\\", "Favorites\\AB\\three", "Favorites\\B\\",
                                        "Favorites\\B\\Deep\\", "Favorites\\B\\Deep\\two", "Favorites\\B\\one",
                                        "Favorites\\News archive\\", "Favorites\\News archive\\old",
                                        "Favorites\\News\\", "Favorites\\News\\Daily", "Favorites\\News\\Daily paper",
                                        "Favorites\\News\\Sport\\"}));
    EXPECT_TRUE(Store.Modified);
    // A path that would grow beyond 255 characters is never cut: the rename is refused.
    Store.Modified = false;
    ExpectUnchanged([&] { return Store.RenameFolder("B", std::string(250, 'L')); });
    EXPECT_EQ(Asked(), std::vector<std::string>{"Cannot rename: the path of 'Favorites\\B\\Deep\\two' would be "
                                                "longer than 255 characters !"});
}

TEST_F(Editing, RenameCurrentFolderTrimsAndFollowsTheNewName) {
    Store.SetCurrentFolder("Favorites\\A\\");
    ExpectUnchanged([&] { return Store.RenameCurrentFolder("A", "A"); });
    ExpectUnchanged([&] { return Store.RenameCurrentFolder("A", "  "); });
    ExpectUnchanged([&] { return Store.RenameCurrentFolder("A", "ab"); });
    EXPECT_EQ(Asked(), (std::vector<std::string>{Taken, Invalid(""), Taken}));
    ASSERT_TRUE(Store.RenameCurrentFolder("A", "  Zed "));
    EXPECT_EQ(Store.CurrentFolder(), "Favorites\\Zed\\");
    EXPECT_EQ(Store.SubPath(), "Zed\\");
    std::vector<std::string> paths = Paths(Store.LinkList);
    EXPECT_EQ(std::vector<std::string>(paths.end() - 4, paths.end()),
              (std::vector<std::string>{"Favorites\\Zed\\", "Favorites\\Zed\\Deep\\", "Favorites\\Zed\\Deep\\two",
                                        "Favorites\\Zed\\one"}));
    Store.SetCurrentFolder("Favorites\\");
    Store.Modified = false;
    ExpectUnchanged([&] { return Store.RenameCurrentFolder("Favorites", "Other"); });
}

TEST_F(Editing, DeleteFolderAsksAndRemovesOnlyThatFolder) {
    Prompter.Answers = {TModalResult::No, TModalResult::Yes};
    ExpectUnchanged([&] { return Store.DeleteFolder("Favorites\\News\\", "News"); });
    ASSERT_TRUE(Store.DeleteFolder("Favorites\\News\\", "News"));
    EXPECT_EQ(Asked(), std::vector<std::string>(2, "Are you sure you want to delete the folder 'News' and all its contents ?"));
    EXPECT_EQ(Paths(Store.LinkList),
              (std::vector<std::string>{"Favorites\\A\\", "Favorites\\A\\Deep\\", "Favorites\\A\\Deep\\two",
                                        "Favorites\\A\\one", "Favorites\\AB\\", "Favorites\\AB\\three",
                                        "Favorites\\News archive\\", "Favorites\\News archive\\old"}));
    EXPECT_TRUE(Store.Modified);
}

TEST_F(Editing, DeleteEntriesQuestionsAndWhatGoes) {
    Store.SetCurrentFolder("Favorites\\News\\");
    const TListing listing = Store.ListFolder();  // "..", Sport, Daily, Daily paper
    const TListEntry up = listing[0], sport = EntryNamed(listing, "Sport"), daily = EntryNamed(listing, "Daily");
    ExpectUnchanged([&] { return Store.DeleteEntries({}); });
    ExpectUnchanged([&] { return Store.DeleteEntries({up}); });
    EXPECT_EQ(Prompter.Asked[0].Text, "Incorrect selection !");
    EXPECT_EQ(Prompter.Asked[0].Kind, TMsgDlgType::Error);
    EXPECT_EQ(Prompter.Asked[0].Buttons, TMsgDlgButtons::OK);
    Asked();
    Prompter.Answers = {TModalResult::No, TModalResult::No, TModalResult::No};
    ExpectUnchanged([&] { return Store.DeleteEntries({daily}); });
    ExpectUnchanged([&] { return Store.DeleteEntries({sport}); });
    ExpectUnchanged([&] { return Store.DeleteEntries({up, sport, daily}); });
    EXPECT_EQ(Prompter.Asked[2].Kind, TMsgDlgType::Warning);
    EXPECT_EQ(Prompter.Asked[2].Buttons, TMsgDlgButtons::YesNo);
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Are you sure you want to delete the item 'Daily' ?",
                                                 "Are you sure you want to delete the folder 'Sport' and all its contents ?",
                                                 "Are you sure you want to delete the selected items ?"}));
    Prompter.Answers = {TModalResult::Yes};
    ASSERT_TRUE(Store.DeleteEntries({up, sport, daily}));
    EXPECT_EQ(Asked(), std::vector<std::string>{"Are you sure you want to delete the selected items ?"});
    EXPECT_EQ(Store.ListFolder().size(), 2u);
    EXPECT_EQ(Names(Store.ListFolder()), (std::vector<std::string>{"..", "Daily paper"}));
    EXPECT_EQ(Store.LinkList.Count(), 10);
    EXPECT_TRUE(Store.Modified);
}

TEST_F(Editing, RenameThatWouldPassWhatARecordHoldsIsRefusedNamingTheLongestEntry) {
    // Below A, "Deep\" then a link whose path is exactly 255 characters: any longer name for A
    // would cut it.
    const std::string deepest = "Favorites\\A\\Deep\\" + std::string(255 - 17, 'x');
    const std::string shorter = "Favorites\\A\\Deep\\" + std::string(200, 'y');
    Store.LinkList.Add(deepest, "http://deepest/", 0, "Url");
    Store.LinkList.Add(shorter, "http://shorter/", 0, "Url");
    Store.LinkList.Sort();
    const std::string refusal = "Cannot rename: the path of '" + deepest + "' would be longer than 255 characters !";
    ExpectUnchanged([&] { return Store.RenameFolder("A", "AA"); });
    EXPECT_EQ(Asked(), std::vector<std::string>{refusal});
    EXPECT_EQ(Prompter.Asked.size(), 0u);
    Store.SetCurrentFolder("Favorites\\A\\");
    ExpectUnchanged([&] { return Store.RenameCurrentFolder("A", "Longer"); });
    EXPECT_EQ(Asked(), std::vector<std::string>{refusal});

    // A name of the same length fits to the last character.
    ASSERT_TRUE(Store.RenameCurrentFolder("A", "Z"));
    EXPECT_TRUE(Asked().empty());
    const std::vector<std::string> paths = Paths(Store.LinkList);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Favorites\\Z\\Deep\\" + std::string(255 - 17, 'x')), paths.end());
    Store.SetCurrentFolder("Favorites\\");
    ASSERT_TRUE(Store.RenameFolder("Z", "B"));
}

// A link renamed in place takes the Add/Edit dialog's rules; a refusal or a No changes nothing,
// and a rename touches exactly the one link, keeping its address.
TEST_F(Editing, RenameLinkKeepsTheAddressAndRefusesWhatTheEditDialogRefuses) {
    const std::string folder = "Favorites\\News\\";
    struct Refused {
        std::wstring typed;
        std::deque<TModalResult> answers;
        std::vector<std::string> asked;
    };
    const Refused refused[] = {
        {L"Daily paper", {}, {}},  // unchanged
        {L"Daily", {}, {"The Description name you have entered already exist !"}},
        {L"", {}, {"Enter description for this URL !"}},
        {L"a*b", {}, {"a*b\r\nThe above description name is invalid.\r\nPlease do not include special characters : / \\ * \" \" < > ?"}},
        {std::wstring(241, L'x'), {}, {"The description is too long for this folder !"}},
        {L"\u5317\u4eac", {}, {"None of the characters of this description can be kept in a link file (U+5317, U+4EAC).\r\n"
                               "Please enter a description in other characters."}},
        {L"Paper\u5317", {TModalResult::No},
         {"These characters of the description cannot be kept in a link file and will be left out:\r\nU+5317\r\n\r\n"
          "The description will be:\r\nPaper\r\n\r\nStore the link with this description ?"}},
    };
    for (const Refused& r : refused) {
        Prompter.Answers = r.answers;
        ExpectUnchanged([&] { return Store.RenameLink(folder, "Daily paper", r.typed); });
        EXPECT_EQ(Asked(), r.asked);
    }

    auto indexOf = [&](const std::string& path) {
        for (int i = 0; i < Store.LinkList.Count(); ++i)
            if (Store.LinkList[i].GetPath() == path) return i;
        return -1;
    };
    ASSERT_GE(indexOf(folder + "Daily"), 0);
    Store.LinkList.Edit(indexOf(folder + "Daily")).SetUrl("http://daily.example/");
    // A name another folder holds is free here; the link of a longer name beside it stays.
    ASSERT_TRUE(Store.RenameLink(folder, "Daily", L"old"));
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(Store.Modified);
    EXPECT_EQ(indexOf(folder + "Daily"), -1);
    ASSERT_GE(indexOf(folder + "old"), 0);
    EXPECT_EQ(Store.LinkList[indexOf(folder + "old")].GetUrl(), "http://daily.example/");
    EXPECT_GE(indexOf(folder + "Daily paper"), 0);
    EXPECT_GE(indexOf("Favorites\\News archive\\old"), 0);
    EXPECT_EQ(Paths(Store.LinkList).size(), 12u);
}
