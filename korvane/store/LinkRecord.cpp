// Link records and the owning, sortable LinkList.
#include "LinkRecord.h"
#include "Platform.h"
#include <algorithm>
#include <cstring>


namespace {

std::string_view ReadField(const uint8_t* field, size_t capacity) {
    size_t len = std::min<size_t>(field[0], capacity);
    return std::string_view(reinterpret_cast<const char*>(field + 1), len);
}

void WriteField(uint8_t* field, size_t capacity, std::string_view s) {
    size_t len = std::min(s.size(), capacity);
    field[0] = static_cast<uint8_t>(len);
    std::memcpy(field + 1, s.data(), len);
}

}  // namespace

std::string_view TLinkRecord::GetPath() const { return ReadField(Path, MaxPathLength); }
std::string_view TLinkRecord::GetUrl() const { return ReadField(Url, MaxUrlLength); }
std::string_view TLinkRecord::GetItemType() const { return ReadField(ItemType, MaxItemTypeLength); }
void TLinkRecord::SetPath(std::string_view s) { WriteField(Path, MaxPathLength, s); }
void TLinkRecord::SetUrl(std::string_view s) { WriteField(Url, MaxUrlLength, s); }
void TLinkRecord::SetItemType(std::string_view s) { WriteField(ItemType, MaxItemTypeLength, s); }

TLinkRecord MakeLinkRecord(std::string_view path, std::string_view url, uint32_t date,
                           std::string_view itemType) {
    TLinkRecord r;
    std::memset(&r, 0, sizeof r);
    r.SetPath(path);
    r.SetUrl(url);
    r.Date = date;
    r.SetItemType(itemType);
    return r;
}

int CompareRecordPaths(const TLinkRecord& a, const TLinkRecord& b) {
    return AnsiCompareText(a.GetPath(), b.GetPath());
}

TLinkRecord& TLinkList::Edit(int i) {
    KeyValid[i] = 0;
    return Records[i];
}

void TLinkList::Add(const TLinkRecord& r) {
    Records.push_back(r);
    Keys.emplace_back();
    KeyValid.push_back(0);
}

void TLinkList::Add(std::string_view path, std::string_view url, uint32_t date,
                    std::string_view itemType) {
    Add(MakeLinkRecord(path, url, date, itemType));
}

void TLinkList::Delete(int i) {
    Records.erase(Records.begin() + i);
    Keys.erase(Keys.begin() + i);
    KeyValid.erase(KeyValid.begin() + i);
}

void TLinkList::Clear() {
    // The memory goes with the records: a list of a million records holds half a gigabyte,
    // which the next file read needs.
    std::vector<TLinkRecord>().swap(Records);
    std::vector<std::string>().swap(Keys);
    std::vector<uint8_t>().swap(KeyValid);
}

void TLinkList::Reserve(int n) {
    Records.reserve(n);
    Keys.reserve(n);
    KeyValid.reserve(n);
}

void TLinkList::Compact(const std::vector<bool>& keep) {
    size_t out = 0;
    for (size_t i = 0; i < Records.size(); ++i) {
        if (!keep[i]) continue;
        if (out != i) {
            Records[out] = Records[i];
            Keys[out] = std::move(Keys[i]);
            KeyValid[out] = KeyValid[i];
        }
        ++out;
    }
    Truncate(static_cast<int>(out));
}

TLinkRecord* TLinkList::AppendRaw(int n) {
    size_t old = Records.size();
    // Room for a fifth more, so that a paste into the list read moves records in place, but
    // no more than 32 MB of it: a file of a million records would hold a hundred megabytes
    // that most sessions never use.
    const size_t room = std::min<size_t>((old + n) / 5, (32u << 20) / sizeof(TLinkRecord));
    if (Records.capacity() < old + n) Records.reserve(old + n + room);
    Records.resize(old + n);
    Keys.resize(old + n);
    KeyValid.resize(old + n, 0);
    return Records.data() + old;
}

void TLinkList::Truncate(int n) {
    Records.resize(n);
    Keys.resize(n);
    KeyValid.resize(n);
}

bool TLinkList::PrepareSortKeys(int budget) {
    if (SortKeysReady()) return true;
    PrepareFastSortKeys();
    for (int i = 0; i < Count() && budget > 0; ++i) {
        if (KeyValid[i]) continue;
        EnsureKey(i);
        --budget;
    }
    return SortKeysReady();
}

bool TLinkList::SortKeysReady() const {
    return KeyValid.empty() || !std::memchr(KeyValid.data(), 0, KeyValid.size());
}

void TLinkList::EnsureKey(int i) {
    if (KeyValid[i]) return;
    Keys[i] = AnsiSortKey(Records[i].GetPath());
    KeyValid[i] = 1;
}

namespace {

// Sorts order by the keys, ties by position, so that equal keys keep their order. Keys of paths
// share long prefixes (the folders), so they are sorted eight bytes at a time, each run of equal
// bytes on its own, instead of by whole-key comparisons that re-read the shared prefix.
struct SortItem {
    uint64_t Chunk;
    int Index;
};

uint64_t ChunkAt(const std::string& key, size_t depth) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = (v << 8) | (depth + i < key.size() ? static_cast<unsigned char>(key[depth + i]) : 0u);
    return v;
}

void SortByKeys(SortItem* items, size_t n, size_t depth, const std::vector<std::string>& keys) {
    for (;;) {
        bool longer = false, allEqual = true;
        for (size_t i = 0; i < n; ++i) {
            const std::string& key = keys[items[i].Index];
            items[i].Chunk = ChunkAt(key, depth);
            longer = longer || key.size() > depth + 8;
            allEqual = allEqual && items[i].Chunk == items[0].Chunk;
        }
        if (!longer) {
            // Every key ends here: whole keys decide (a shorter one, zeros after it, goes
            // first), then the position.
            std::sort(items, items + n, [&](const SortItem& a, const SortItem& b) {
                int c = keys[a.Index].compare(keys[b.Index]);
                return c < 0 || (c == 0 && a.Index < b.Index);
            });
            return;
        }
        if (!allEqual) break;
        // A shared prefix orders nothing: skip all of it in one pass over the keys.
        const std::string& first = keys[items[0].Index];
        size_t common = first.size() > depth ? first.size() - depth : 0;
        for (size_t i = 1; i < n && common >= 8; ++i) {
            const std::string& key = keys[items[i].Index];
            size_t k = 0, limit = std::min(common, key.size() > depth ? key.size() - depth : 0);
            while (k < limit && key[depth + k] == first[depth + k]) ++k;
            common = k;
        }
        depth += std::max<size_t>(common, 8);
    }
    std::sort(items, items + n, [](const SortItem& a, const SortItem& b) { return a.Chunk < b.Chunk; });
    for (size_t lo = 0; lo < n;) {
        size_t hi = lo + 1;
        while (hi < n && items[hi].Chunk == items[lo].Chunk) ++hi;
        if (hi - lo > 1) SortByKeys(items + lo, hi - lo, depth + 8, keys);
        lo = hi;
    }
}

}  // namespace

void TLinkList::Sort() {
    const int n = Count();
    std::vector<SortItem> changed;
    std::vector<int> unchanged;
    unchanged.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (KeyValid[i]) unchanged.push_back(i);
        else changed.push_back({0, i});
    }
    if (changed.size() >= 1000) PrepareFastSortKeys();
    for (const SortItem& c : changed) EnsureKey(c.Index);

    // After an edit most records keep their keys and are still in order: then only the changed
    // ones are sorted and merged in. Equal keys go by position either way, so the result is the
    // full sort's.
    bool inOrder = changed.size() * 4 < static_cast<size_t>(n);
    for (size_t k = 1; inOrder && k < unchanged.size(); ++k)
        inOrder = Keys[unchanged[k - 1]] <= Keys[unchanged[k]];
    std::vector<int> order;
    order.reserve(n);
    if (inOrder) {
        SortByKeys(changed.data(), changed.size(), 0, Keys);
        size_t a = 0, b = 0;
        while (a < unchanged.size() || b < changed.size()) {
            bool takeChanged = a == unchanged.size();
            if (!takeChanged && b < changed.size()) {
                int c = Keys[changed[b].Index].compare(Keys[unchanged[a]]);
                takeChanged = c < 0 || (c == 0 && changed[b].Index < unchanged[a]);
            }
            order.push_back(takeChanged ? changed[b++].Index : unchanged[a++]);
        }
    } else {
        std::vector<SortItem> items(n);
        for (int i = 0; i < n; ++i) items[i].Index = i;
        SortByKeys(items.data(), items.size(), 0, Keys);
        for (const SortItem& it : items) order.push_back(it.Index);
    }
    // The records move into their order in place, one cycle of the permutation at a time: a
    // second copy of the list would double the memory of a large file for the moment of the sort.
    for (int start = 0; start < n; ++start) {
        if (order[start] == start || order[start] < 0) continue;
        TLinkRecord held = Records[start];
        std::string heldKey = std::move(Keys[start]);
        int to = start;
        for (;;) {
            const int from = order[to];
            order[to] = -1;
            if (from == start) {
                Records[to] = held;
                Keys[to] = std::move(heldKey);
                break;
            }
            Records[to] = Records[from];
            Keys[to] = std::move(Keys[from]);
            to = from;
        }
    }
    // Every key is valid now; KeyValid is all ones already.
}

namespace {

// The sort keys of new records and their order by key, ties by position.
void KeysInOrder(const std::vector<TLinkRecord>& records, std::vector<std::string>& keys, std::vector<SortItem>& order) {
    const size_t m = records.size();
    if (m >= 1000) PrepareFastSortKeys();
    keys.resize(m);
    order.resize(m);
    for (size_t k = 0; k < m; ++k) {
        keys[k] = AnsiSortKey(records[k].GetPath());
        order[k].Index = static_cast<int>(k);
    }
    SortByKeys(order.data(), m, 0, keys);
}

}  // namespace

void TLinkList::AddSorted(const std::vector<TLinkRecord>& records) {
    const int n = Count();
    const size_t m = records.size();
    // The list's own keys are needed to know it is in order: made here when idle time has not
    // made them yet (a file just opened), which costs less than sorting the whole list again.
    if (!SortKeysReady()) {
        if (n >= 1000) PrepareFastSortKeys();
        for (int i = 0; i < n; ++i) EnsureKey(i);
    }
    bool inOrder = true;
    for (int i = 1; inOrder && i < n; ++i) inOrder = Keys[i - 1] <= Keys[i];
    if (!inOrder) {
        Records.insert(Records.end(), records.begin(), records.end());
        Keys.resize(n + m);
        KeyValid.resize(n + m, 0);
        Sort();
        return;
    }
    std::vector<std::string> added;
    std::vector<SortItem> order;
    KeysInOrder(records, added, order);
    if (m == 0) return;

    // A new record goes after the records of equal key, as after a stable sort of the list with
    // the new records at its end.
    const auto after = [&](const std::string& key) {
        return static_cast<size_t>(std::upper_bound(Keys.begin(), Keys.end(), key) - Keys.begin());
    };
    const size_t first = after(added[order.front().Index]);
    if (first == static_cast<size_t>(n) || added[order.back().Index] < Keys[first]) {
        // Every new record falls between the same two old ones (an import's folder, a pasted
        // folder): the tail moves up once and the new records go into the gap as one block.
        Records.resize(n + m);
        std::memmove(Records.data() + first + m, Records.data() + first, (n - first) * sizeof(TLinkRecord));
        Keys.resize(n + m);
        std::move_backward(Keys.begin() + first, Keys.begin() + n, Keys.end());
        for (size_t k = 0; k < m; ++k) {
            Records[first + k] = records[order[k].Index];
            Keys[first + k] = std::move(added[order[k].Index]);
        }
        KeyValid.assign(n + m, 1);
        return;
    }

    // Merged from the back in place: only the records after the first new one move.
    Records.resize(n + m);
    Keys.resize(n + m);
    KeyValid.assign(n + m, 1);
    int i = n - 1;
    for (size_t w = n + m, k = m; k > 0;) {
        const SortItem& item = order[k - 1];
        --w;
        if (i >= 0 && Keys[i] > added[item.Index]) {
            Records[w] = Records[i];
            Keys[w] = std::move(Keys[i]);
            --i;
        } else {
            Records[w] = records[item.Index];
            Keys[w] = std::move(added[item.Index]);
            --k;
        }
    }
}

void TLinkList::Merge(const std::vector<bool>& keep, const std::vector<TLinkRecord>& records) {
    const int n = Count();
    // The one pass needs the kept records' keys, in order; else the two steps do it.
    bool inOrder = true;
    for (int i = 0, last = -1; inOrder && i < n; ++i) {
        if (!keep[i]) continue;
        inOrder = KeyValid[i] && (last < 0 || Keys[last] <= Keys[i]);
        last = i;
    }
    if (!inOrder) {
        Compact(keep);
        AddSorted(records);
        return;
    }
    const size_t m = records.size();
    std::vector<std::string> added;
    std::vector<SortItem> order;
    KeysInOrder(records, added, order);

    // Every record's place in the result: a kept one after the new ones of smaller key, a new
    // one after the kept ones of equal key (as AddSorted places them).
    std::vector<int> place(n, -1), newPlace(m);
    int p = 0;
    size_t b = 0;
    for (int i = 0; i < n; ++i) {
        if (!keep[i]) continue;
        for (; b < m && Keys[i] > added[order[b].Index]; ++b) newPlace[order[b].Index] = p++;
        place[i] = p++;
    }
    for (; b < m; ++b) newPlace[order[b].Index] = p++;
    const int total = p;

    // Kept records moving towards the front go first, from the front: the slot each takes is
    // free (a removed record's, or one that moved on already), as their places rise with their
    // positions. Those moving towards the back go from the back, for the same reason. The new
    // records fill the slots left.
    if (total > n) {
        Records.resize(total);
        Keys.resize(total);
    }
    for (int i = 0; i < n; ++i)
        if (place[i] >= 0 && place[i] < i) {
            Records[place[i]] = Records[i];
            Keys[place[i]] = std::move(Keys[i]);
        }
    for (int i = n - 1; i >= 0; --i)
        if (place[i] > i) {
            Records[place[i]] = Records[i];
            Keys[place[i]] = std::move(Keys[i]);
        }
    for (size_t k = 0; k < m; ++k) {
        Records[newPlace[k]] = records[k];
        Keys[newPlace[k]] = std::move(added[k]);
    }
    Records.resize(total);
    Keys.resize(total);
    KeyValid.assign(total, 1);
}
