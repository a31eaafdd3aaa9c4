// LinkStore: the program-wide state of Korvane (LinkList, Modified, CurrentFileName,
// CurrentFolder, the copy and drag buffers, the list style) and every operation on it.
// The main form owns the one instance; dialogs reach it through the main form.
#pragma once
#include "LinkRecord.h"
#include "Listing.h"
#include "Prompter.h"
#include "TextRules.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The characters a link's description or a folder name made in the Add dialog may not have, and
// the notice that lists them.
extern const char* const SpecialCharacterNotice;
bool HasSpecialCharacter(std::string_view text);

class LinkStore {
public:
    explicit LinkStore(TPrompter& prompter);
    void SetPrompter(TPrompter& prompter) { Prompter = &prompter; }

    // --- State the windows read and change directly ---
    TLinkList LinkList;
    bool Modified = false;
    std::string CurrentFileName;   // empty while the list is untitled
    bool ClassicStyle = false;     // list shows every link below CurrentFolder, no folders

    std::vector<TLinkRecord> CopyBuffer;  // paths relative to CopySource
    std::vector<std::string> CopyNames;   // Name + "=" + ItemType per copied entry
    std::string CopySource;
    std::vector<TLinkRecord> DragBuffer;
    std::vector<std::string> DragNames;   // key + "=" + ItemType per dragged entry
    std::string DragSource;
    // The dragged entries came from a listing of several folders (Classic style or find
    // results): each key is the link's full path.
    bool DragByPath = false;

    // Called whenever the enabled state of the commands may have changed (after a save,
    // a load, a copy and every change of LinkList).
    std::function<void()> OnUpdateCommandStates;

    // --- Browsing position ---
    const std::string& CurrentFolder() const { return Folder; }
    const std::string& SubPath() const { return Sub; }   // CurrentFolder after "Favorites\"
    void SetCurrentFolder(const std::string& folder);
    void EnterFolder(const std::string& name);  // appends name + "\"
    void GoUp();                                // ParentFolderPath(CurrentFolder)

    // --- Link file ---
    // Throws EInOutError. On failure to open, LinkList is unchanged; a read failing part-way
    // leaves the records read so far; records that do not fit in memory leave it empty and
    // throw ELinkFileTooLarge.
    void LoadLinkFile(const std::string& fileName);
    // Writes a new file beside fileName and replaces fileName only when every byte is written.
    // Throws EInOutError; on failure the old file is intact and Modified stays set.
    void SaveLinkFile(const std::string& fileName);
    // The New command's reset: empty list, root folder, no file, not modified, CopySource empty.
    void NewList();

    // --- Listings (over LinkList, or over given records) ---
    TListing ListFolder() const;
    TListing ListFolder(const TRecordRefs& records) const;
    TListing ListSubtree() const;
    TListing ListSubtree(const TRecordRefs& records) const;
    // The listing the window shows for the current style (ListSubtree or ListFolder).
    TListing CurrentListing() const;
    // The window applies the find only to texts of three characters or more.
    TRecordRefs FindMatches(const std::string& text) const;
    std::string FolderOutline() const;

    // --- Editing (each returns true when LinkList changed) ---
    TModalResult MessageDlgBeep(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons);
    bool NewFolder(const std::string& name);
    bool RenameFolder(const std::string& oldName, const std::string& newName);
    bool RenameCurrentFolder(const std::string& nodeName, const std::string& newName);
    // The link folder + oldName takes the description typed, by the Add/Edit dialog's rules
    // (DescriptionRefusal, then the question about characters left out); its address stays.
    bool RenameLink(const std::string& folder, const std::string& oldName, std::wstring_view typed);
    // Why a link's description typed for folder cannot be stored, as the notice that says so;
    // empty when it can. ownPath: the link being edited, which may keep its own path.
    std::string DescriptionRefusal(std::wstring_view typed, const TDescriptionText& converted,
                                   const std::string& folder, const std::string& ownPath = {}) const;
    // The question that names the characters a description leaves out; Yes stores it so.
    static std::string LeftOutQuestion(const TDescriptionText& converted);
    bool DeleteFolder(const std::string& folderPath, const std::string& nodeName);
    bool DeleteEntries(const TListing& entries);

    // --- Copy, paste and move ---
    bool CopyEntries(const TListing& selected);   // false when refused
    // Conflicts are looked up in the listing shown (CurrentListing() when none is given).
    bool PasteEntries();
    bool PasteEntries(const TListing& shown);
    // findResults: the list showed find results, whose entries live in several folders.
    void CaptureDragEntries(const TListing& selected, bool findResults = false);
    // Drop on the tree node targetNode of tree, whose folder path is target. A dragged entry
    // that meets one of the same name in the target asks Paste's questions, with its answers.
    // Every question is asked before anything changes.
    bool MoveEntries(const std::string& target, const TFolderTree& tree, TFolderTree::Node targetNode);

private:
    bool CheckFolderName(const std::string& name, bool emptyIsRefused);
    bool FolderTaken(const std::string& folderPath) const;
    // False, with a notice naming the entry, when a change would give the entry whose path is
    // shown a path of newLength characters, more than a record holds: nothing is ever cut.
    bool PathFits(const char* verb, std::string_view shown, size_t newLength);
    void ReplacePrefix(const std::string& oldPrefix, const std::string& newPrefix);
    // Marks false, in one pass, the records below any of the folder prefixes (exact) and the
    // records whose path is one of linkPaths; RemoveRecords removes them.
    std::vector<bool> KeepUnless(const std::vector<std::string>& folderPrefixes, const std::vector<std::string>& linkPaths) const;
    void RemoveRecords(const std::vector<std::string>& folderPrefixes, const std::vector<std::string>& linkPaths);
    // Re-creates the buffer's records below dest, replacing records of the same path, and sorts;
    // with keep, the records it marks false are removed first (in the same pass).
    void PasteRecords(const std::vector<TLinkRecord>& buffer, const std::string& dest, std::vector<bool> keep = {});
    void Changed();
    void UpdateCommandStates();

    TPrompter* Prompter;
    std::string Folder = RootFolder;
    std::string Sub;
    std::vector<size_t> DragEnds;  // where each dragged entry's records end in DragBuffer
};
