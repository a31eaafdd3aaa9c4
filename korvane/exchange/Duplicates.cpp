// Duplicate links by address.
#include "Duplicates.h"
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}

std::string SameAddressKey(std::string_view url) {
    std::string key(url);
    size_t colon = key.find(':');
    if (colon == std::string::npos) return key;
    for (size_t i = 0; i < colon; ++i) key[i] = Lower(key[i]);
    if (key.compare(colon, 3, "://") != 0) return key;
    const std::string_view scheme(key.data(), colon);
    size_t hostStart = colon + 3;
    size_t hostEnd = key.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos) hostEnd = key.size();
    // The user part before "@" keeps its case; the host after it does not.
    size_t at = key.rfind('@', hostEnd);
    size_t h = (at != std::string::npos && at >= hostStart) ? at + 1 : hostStart;
    for (size_t i = h; i < hostEnd; ++i) key[i] = Lower(key[i]);
    const char* port = scheme == "http" ? ":80" : scheme == "https" ? ":443" : scheme == "ftp" ? ":21" : nullptr;
    if (port) {
        size_t n = std::char_traits<char>::length(port);
        if (hostEnd - h > n && key.compare(hostEnd - n, n, port) == 0) {
            key.erase(hostEnd - n, n);
            hostEnd -= n;
        }
    }
    if (hostEnd < key.size() && key[hostEnd] == '/' &&
        (hostEnd + 1 == key.size() || key[hostEnd + 1] == '?' || key[hostEnd + 1] == '#'))
        key.erase(hostEnd, 1);
    return key;
}

bool IsOwnAddressKey(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return true;
    for (size_t i = 0; i < colon; ++i)
        if (url[i] >= 'A' && url[i] <= 'Z') return false;
    if (url.compare(colon, 3, "://") != 0) return true;
    const std::string_view scheme = url.substr(0, colon);
    const size_t hostStart = colon + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = url.size();
    const size_t at = url.rfind('@', hostEnd);
    const size_t h = (at != std::string_view::npos && at >= hostStart) ? at + 1 : hostStart;
    for (size_t i = h; i < hostEnd; ++i)
        if (url[i] >= 'A' && url[i] <= 'Z') return false;
    const char* port = scheme == "http" ? ":80" : scheme == "https" ? ":443" : scheme == "ftp" ? ":21" : nullptr;
    if (port) {
        const size_t n = std::char_traits<char>::length(port);
        if (hostEnd - h > n && url.compare(hostEnd - n, n, port) == 0) return false;
    }
    return !(hostEnd < url.size() && url[hostEnd] == '/' &&
             (hostEnd + 1 == url.size() || url[hostEnd + 1] == '?' || url[hostEnd + 1] == '#'));
}

TRecordRefs FindDuplicates(const TLinkList& list) {
    // Most addresses are their own key: those are looked at in place, and only the others
    // are made (a deque, so the views of those made first stay valid).
    std::vector<std::string_view> keys(list.Count());
    std::deque<std::string> made;
    for (int i = 0; i < list.Count(); ++i) {
        const TLinkRecord& r = list[i];
        const std::string_view url = r.GetUrl();
        if (r.IsFolder() || url.empty()) continue;
        if (IsOwnAddressKey(url)) {
            keys[i] = url;
        } else {
            made.push_back(SameAddressKey(url));
            keys[i] = made.back();
        }
    }
    // Records of one key found through an open-addressing table of record numbers, with no
    // allocation per key as a map of 100,000 keys makes.
    const int n = list.Count();
    size_t capacity = 16;
    while (capacity < static_cast<size_t>(n) * 2) capacity *= 2;
    const size_t mask = capacity - 1;
    std::vector<int> slots(capacity, -1);   // the first record of each key
    std::vector<size_t> hashes(n);
    std::vector<int> first(n, -1), count(n, 0);
    const std::hash<std::string_view> hash;
    for (int i = 0; i < n; ++i) {
        if (keys[i].empty()) continue;
        const size_t h = hashes[i] = hash(keys[i]);
        size_t j = h & mask;
        while (slots[j] >= 0 && (hashes[slots[j]] != h || keys[slots[j]] != keys[i])) j = (j + 1) & mask;
        if (slots[j] < 0) slots[j] = i;
        first[i] = slots[j];
        ++count[slots[j]];
    }
    std::vector<int> chosen;
    for (int i = 0; i < n; ++i)
        if (first[i] >= 0 && count[first[i]] > 1) chosen.push_back(i);
    std::stable_sort(chosen.begin(), chosen.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    TRecordRefs refs;
    refs.reserve(chosen.size());
    for (int i : chosen) refs.push_back(&list[i]);
    return refs;
}
