// The main window's editing commands and the Add dialog opened by a second start.
#include "Main.h"

#include "AddItem.h"
#include "HandOver.h"

using namespace forms;

void TFMainKvKorvane::AddClick() {}

void TFMainKvKorvane::EditClick() {}

void TFMainKvKorvane::NewFolderClick() {}

void TFMainKvKorvane::DeleteClick() {}

void TFMainKvKorvane::TreeDeleteClick() {}

void TFMainKvKorvane::TreeEditClick() {}

void TFMainKvKorvane::CopyClick() {}

void TFMainKvKorvane::PasteClick() {}

void TFMainKvKorvane::SelectAllClick() { ListLinks.SelectAll(); }

void TFMainKvKorvane::CopyUrlClick() {}

void TFMainKvKorvane::BrowseNewClick() {}

void TFMainKvKorvane::BrowseActiveClick() {}

// ---- hand-over from a second start

bool TFMainKvKorvane::HandOverReceived(const COPYDATASTRUCT* data) {
    std::optional<std::vector<std::string>> lines = ParseHandOver(data);
    if (!lines) return false;
    if (lines->empty()) return true;
    handOver_ = std::move(*lines);
    // The dialog opens after the sender has been answered, so a second start never waits for
    // the user.
    PostMessageA(hwnd_, UM_HANDOVER, 0, 0);
    return true;
}

void TFMainKvKorvane::ShowHandOver() {
    if (!AddItem || handOver_.empty()) return;
    std::vector<std::string> lines = std::move(handOver_);
    handOver_.clear();
    if (AddItem->Visible()) {
        AddItem->EditUrl.SetText(lines[0]);
        AddItem->EditDescription.SetText(lines[1]);
        AddItem->SetStayOnTop(true);
        return;
    }
    AddItem->SetupAdd();
    AddItem->EditUrl.SetText(lines[0]);
    AddItem->EditDescription.SetText(lines[1]);
    AddItem->SetStayOnTop(true);
    AddItem->ShowModal();
}

