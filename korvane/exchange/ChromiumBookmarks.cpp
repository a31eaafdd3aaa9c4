// The Chromium bookmarks reader over the JSON library's event interface.
#include "ChromiumBookmarks.h"
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using json = nlohmann::json;

// Microseconds since 1601 as seconds since 1970; 0 for none.
int64_t ChromiumTime(const std::string& text) {
    int64_t v = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (v < 100000000000000000LL) v = v * 10 + (c - '0');
        ++digits;
    }
    const int64_t seconds = digits == 0 ? 0 : v / 1000000 - 11644473600LL;
    return seconds > 0 ? seconds : 0;
}

// One JSON object as it is read: what it turns out to be is known only at its end, since
// Chromium writes "children" before "name" and "type".
struct RawNode {
    int Parent = -1;
    enum Kind { Unknown, Folder, Link } Is = Unknown;
    std::string Name, Url, Type, Added;
    bool HasChildren = false;
};

class Reader : public nlohmann::json_sax<json> {
public:
    std::vector<RawNode> Nodes;
    int LeftOut = 0;
    size_t FailedAt = std::string::npos;

    bool null() override { return Value(std::string(), false); }
    bool boolean(bool) override { return Value(std::string(), false); }
    bool number_integer(number_integer_t v) override { return Value(std::to_string(v), true); }
    bool number_unsigned(number_unsigned_t v) override { return Value(std::to_string(v), true); }
    bool number_float(number_float_t, const string_t&) override { return Value(std::string(), false); }
    bool string(string_t& v) override { return Value(v, false); }
    bool binary(binary_t&) override { return Value(std::string(), false); }

    bool start_object(std::size_t) override {
        int parent = ObjectAbove();
        int node = -1;
        // Nodes beyond the limits are not kept; a link among them is counted at its end.
        if (static_cast<int>(Nodes.size()) < 2 * MaxBookmarkNodes && Frames.size() < 4 * MaxBookmarkDepth + 16 &&
            (parent >= 0 || Frames.empty())) {
            Nodes.push_back(RawNode{});
            Nodes.back().Parent = parent;
            node = static_cast<int>(Nodes.size()) - 1;
        }
        Frames.push_back({true, node, {}, false, false});
        return true;
    }
    bool key(string_t& k) override {
        Frames.back().Key = k.size() <= 16 ? k : std::string();
        if (k == "url") Frames.back().SawUrl = true;
        return true;
    }
    bool end_object() override {
        Finish(Frames.back());
        Frames.pop_back();
        AfterValue();
        return true;
    }
    bool start_array(std::size_t) override {
        bool children = !Frames.empty() && Frames.back().IsObject && Frames.back().Key == "children";
        if (children && Frames.back().Node >= 0) Nodes[Frames.back().Node].HasChildren = true;
        Frames.push_back({false, -1, {}, children, false});
        return true;
    }
    bool end_array() override {
        Frames.pop_back();
        AfterValue();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        FailedAt = position;
        return false;
    }
    // Objects still open when the text ended in damage are taken for what they showed so far.
    void FinishOpen() {
        while (!Frames.empty()) {
            if (Frames.back().IsObject) Finish(Frames.back());
            Frames.pop_back();
        }
    }

private:
    struct Frame {
        bool IsObject;
        int Node;
        std::string Key;
        bool Children;   // an array that is a node's "children"
        bool SawUrl;     // the object has an address: a link, if it is kept or not
    };
    std::vector<Frame> Frames;

    // The node a new object belongs to: the object around its array, or the object whose value
    // it is (a folder of "roots", say).
    int ObjectAbove() const {
        for (auto it = Frames.rbegin(); it != Frames.rend(); ++it)
            if (it->IsObject) return it->Node;
        return -1;
    }
    // A text (or a number's digits) as the value of the current key; only texts name things,
    // a date may be either.
    bool Value(const std::string& v, bool number) {
        if (!Frames.empty() && Frames.back().IsObject && Frames.back().Node >= 0) {
            RawNode& n = Nodes[Frames.back().Node];
            const std::string& k = Frames.back().Key;
            if (k == "date_added") n.Added = v.substr(0, 24);
            else if (number) {}
            else if (k == "name") n.Name = BoundedText(v);
            else if (k == "url") n.Url = BoundedText(v);
            else if (k == "type") n.Type = v.size() <= 16 ? v : std::string();
        }
        AfterValue();
        return true;
    }
    void AfterValue() {
        if (!Frames.empty() && Frames.back().IsObject) Frames.back().Key.clear();
    }
    void Finish(const Frame& f) {
        if (f.Node < 0) {
            if (f.SawUrl) ++LeftOut;
            return;
        }
        RawNode& n = Nodes[f.Node];
        if (n.Type == "url" && n.Url.empty()) ++LeftOut;   // a link with no address to read
        else if (n.Type == "url" || (n.Type.empty() && !n.Url.empty())) n.Is = RawNode::Link;
        else if (n.Type == "folder" || (n.Type.empty() && n.HasChildren && !n.Name.empty())) n.Is = RawNode::Folder;
    }
};

}  // namespace

TBookmarkTree ReadChromiumBookmarks(std::string_view text) {
    Reader reader;
    json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, true, true);
    if (reader.FailedAt != std::string::npos) reader.FinishOpen();
    const std::vector<RawNode>& raw = reader.Nodes;

    // Which folders hold anything: the browser's own empty roots ("Mobile bookmarks" on a
    // machine that never synced) are not imported.
    std::vector<char> holds(raw.size(), 0);
    for (size_t i = raw.size(); i-- > 0;)
        if (raw[i].Is != RawNode::Unknown && raw[i].Parent >= 0 && (raw[i].Is == RawNode::Link || holds[i]))
            holds[raw[i].Parent] = 1;

    TBookmarkTree tree;
    tree.LeftOut = reader.LeftOut;
    // Where each raw node's children go in the tree: a folder's own node, or for anything else
    // (the file's top object, "roots", meta data) the place its own parent's children go.
    std::vector<int> target(raw.size(), -1);
    for (size_t i = 0; i < raw.size(); ++i) {
        const RawNode& n = raw[i];
        const int parentTarget = n.Parent >= 0 ? target[n.Parent] : 0;
        if (n.Is == RawNode::Unknown || parentTarget < 0) {
            target[i] = parentTarget;
            continue;
        }
        if (n.Is == RawNode::Link) {
            tree.AddLink(parentTarget, n.Name, n.Url, ChromiumTime(n.Added));
            continue;
        }
        bool browserRoot = parentTarget == 0 && (n.Parent < 0 || raw[n.Parent].Is == RawNode::Unknown);
        if (browserRoot && !holds[i]) continue;
        target[i] = tree.AddFolder(parentTarget, n.Name, ChromiumTime(n.Added));
    }
    // Links below a folder the tree could not keep.
    for (size_t i = 0; i < raw.size(); ++i)
        if (raw[i].Is == RawNode::Link && raw[i].Parent >= 0 && target[raw[i].Parent] < 0 &&
            raw[raw[i].Parent].Is != RawNode::Unknown)
            ++tree.LeftOut;
    if (reader.FailedAt != std::string::npos) {
        const size_t at = std::min(reader.FailedAt, text.size());
        const int percent = text.empty() ? 100 : static_cast<int>(100 - (100.0 * at / text.size()));
        tree.Damage = "The file is damaged at byte " + std::to_string(at) + " of " + std::to_string(text.size()) +
                      ": what came before was read, " + std::to_string(percent) + "% of it could not be read.";
    }
    return tree;
}
