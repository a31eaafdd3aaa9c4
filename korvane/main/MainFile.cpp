// The main window's file commands and its caption.
#include "Main.h"

#include "Settings.h"

using namespace forms;

namespace {

std::string NameOfFile(const std::string& path) {
    size_t p = path.find_last_of("\\/:");
    return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

void TFMainKvKorvane::UpdateCaption() {
    SetCaption("Korvane - " + (Store.CurrentFileName.empty() ? std::string("untitled.ldb") : NameOfFile(Store.CurrentFileName)));
}

void TFMainKvKorvane::FileSave() {
    std::string name = Store.CurrentFileName;
    if (name.empty()) {
        name = AskSaveFileName();
        if (name.empty()) return;
    }
    Store.SaveLinkFile(name);
    if (Store.CurrentFileName != name) {
        Store.CurrentFileName = name;
        UpdateCaption();
        settings::Settings(settings::Settings::Open::IfProductExists).Set(settings::LastOpenFile, name);
    }
    UpdateCommandStates();
}


void TFMainKvKorvane::FileNewClick() {}

void TFMainKvKorvane::FileOpenClick() {}

void TFMainKvKorvane::FileSaveAsClick() {}

void TFMainKvKorvane::ImportFavoritesClick() {}
