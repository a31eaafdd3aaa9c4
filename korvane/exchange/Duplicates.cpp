// Duplicate links by address.
#include "Duplicates.h"
#include <algorithm>
#include <unordered_map>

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

TRecordRefs FindDuplicates(const TLinkList& list) {
    struct Group {
        int First = -1;
        int Count = 0;
    };
    std::vector<std::string> keys(list.Count());
    std::unordered_map<std::string_view, Group> groups;
    groups.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        const TLinkRecord& r = list[i];
        if (r.IsFolder() || r.GetUrl().empty()) continue;
        keys[i] = SameAddressKey(r.GetUrl());
        Group& g = groups[keys[i]];
        if (g.Count++ == 0) g.First = i;
    }
    std::vector<int> chosen;
    for (int i = 0; i < list.Count(); ++i)
        if (!keys[i].empty() && groups[keys[i]].Count > 1) chosen.push_back(i);
    std::stable_sort(chosen.begin(), chosen.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    TRecordRefs refs;
    refs.reserve(chosen.size());
    for (int i : chosen) refs.push_back(&list[i]);
    return refs;
}
