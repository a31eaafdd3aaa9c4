// The recent-files list.
#include "RecentFiles.h"

#include "Paths.h"
#include "Platform.h"
#include "Settings.h"

#include <algorithm>

void TRecentFiles::SetMaxFiles(int n) {
    max_ = std::clamp(n, 1, settings::MaxFileHistory);
    if (Count() > max_) files_.resize(max_);
}

int TRecentFiles::IndexOf(const std::string& fileName) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(files_[i], fileName) == 0) return i;
    return -1;
}

void TRecentFiles::Add(const std::string& fileName) {
    int old = IndexOf(fileName);
    if (old >= 0) files_.erase(files_.begin() + old);
    files_.insert(files_.begin(), fileName);
    if (Count() > max_) files_.resize(max_);
}

void TRecentFiles::Remove(int index) {
    if (index >= 0 && index < Count()) files_.erase(files_.begin() + index);
}

void TRecentFiles::Assign(const std::vector<std::string>& files) {
    files_.clear();
    for (const std::string& f : files) {
        std::string name(Trim(f));
        if (Count() == max_) break;
        if (!name.empty() && IndexOf(name) < 0) files_.push_back(name);
    }
}

std::string TRecentFiles::Caption(int index) const {
    std::string caption = "&";
    caption += settings::FileHistoryValueName(index).back();
    caption += ' ';
    for (char c : files_[index]) {
        caption += c;
        if (c == '&') caption += '&';
    }
    return caption;
}
