#include "kf/draftora/layout.h"

#include <optional>
#include <vector>

#include "kf/support/utf16.h"

namespace kf::draftora {

const std::string_view kDefaultLayout = R"xml(<Layout>
  <Popup Caption="&amp;File">
    <Command Caption="&amp;New..." HelpString="Creates a model" StaticID="57600:FileNew" DynamicID="FileNew" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Open... Ctrl+O" StaticID="57601:FileOpen" DynamicID="FileOpen" Enabled="1" Checked="0"/>
    <Command Caption="Open from Kestrelforge" StaticID="30000:KFOpenModel" DynamicID="KFOpenModel" Enabled="1" Checked="0"/>
    <Separator/>
    <Popup Caption="Recent &amp;Files">
      <Command Caption="(none)" StaticID="57616:FileMRU" DynamicID="FileMRU" Enabled="0" Checked="0"/>
    </Popup>
    <Separator/>
    <Command Caption="E&amp;xit" StaticID="57665:AppExit" DynamicID="AppExit" Enabled="1" Checked="0"/>
  </Popup>
  <Popup Caption="&amp;Repository">
    <Command Caption="&amp;Connect..." StaticID="60050:RepositoryConnect" DynamicID="RepositoryConnect" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Disconnect" StaticID="60051:RepositoryDisconnect" DynamicID="RepositoryDisconnect" Enabled="0" Checked="0"/>
    <Command Caption="Chec&amp;k Model... F4" StaticID="2601" DynamicID="CheckModel" Enabled="1" Checked="0"/>
  </Popup>
  <ToolBar Caption="View">
    <Command Caption="Browser" StaticID="2517:ViewBrowser" DynamicID="ViewBrowser" Enabled="1" Checked="1"/>
    <Command Caption="Output" StaticID="2518:ViewOutput" DynamicID="ViewOutput" Enabled="1" Checked="0"/>
    <Separator/>
    <Command Caption="Result List" StaticID="2514:ViewResultList" DynamicID="ViewResultList" Enabled="0" Checked="1"/>
  </ToolBar>
</Layout>
)xml";

namespace {

// A small reader of the description's shape: the document element and, per child, its
// name, Caption and text. Anything else (declarations of types, unfinished tags) stops it.
class Scanner {
public:
    explicit Scanner(std::string_view text) : t_(text) {}

    struct Child {
        std::string name;
        std::string caption;
        std::string_view text;
    };

    std::optional<std::vector<Child>> Children() {
        if (!SkipMisc() || !At("<"))
            return std::nullopt;
        std::string root;
        bool empty = false;
        if (!StartTag(root, nullptr, empty))
            return std::nullopt;
        std::vector<Child> children;
        while (!empty) {
            if (!SkipMisc())
                return std::nullopt;
            if (At("</"))
                return EndTag(root) && SkipMisc() && p_ == t_.size() ? std::optional(children)
                                                                     : std::nullopt;
            if (!At("<"))
                return std::nullopt; // text beside the children
            std::size_t start = p_;
            Child c;
            bool childEmpty = false;
            if (!StartTag(c.name, &c.caption, childEmpty) || (!childEmpty && !Content(c.name)))
                return std::nullopt;
            c.text = t_.substr(start, p_ - start);
            children.push_back(std::move(c));
        }
        return SkipMisc() && p_ == t_.size() ? std::optional(children) : std::nullopt;
    }

private:
    bool At(std::string_view s) const { return t_.substr(p_, s.size()) == s; }
    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool NameChar(char c) {
        return !Space(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
    }
    void SkipSpace() {
        while (p_ < t_.size() && Space(t_[p_]))
            ++p_;
    }
    bool SkipPast(std::string_view end) {
        auto at = t_.find(end, p_);
        if (at == std::string_view::npos)
            return false;
        p_ = at + end.size();
        return true;
    }
    // Blanks, comments and processing instructions.
    bool SkipMisc() {
        for (;;) {
            SkipSpace();
            if (At("<!--")) {
                if (!SkipPast("-->"))
                    return false;
            } else if (At("<?")) {
                if (!SkipPast("?>"))
                    return false;
            } else {
                return true;
            }
        }
    }
    std::string Name() {
        std::size_t start = p_;
        while (p_ < t_.size() && NameChar(t_[p_]))
            ++p_;
        return std::string(t_.substr(start, p_ - start));
    }
    static std::string Unescape(std::string_view v) {
        static const std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (std::size_t i = 0; i < v.size();) {
            bool done = false;
            for (auto [e, c] : kEntities)
                if (v.substr(i, e.size()) == e) {
                    out += c;
                    i += e.size();
                    done = true;
                    break;
                }
            if (!done)
                out += v[i++];
        }
        return out;
    }
    // At "<": the tag's name and, when asked, its Caption; `empty` for "/>".
    bool StartTag(std::string& name, std::string* caption, bool& empty) {
        ++p_;
        name = Name();
        if (name.empty() || name[0] == '!')
            return false;
        for (;;) {
            SkipSpace();
            if (At("/>")) {
                p_ += 2;
                empty = true;
                return true;
            }
            if (At(">")) {
                ++p_;
                empty = false;
                return true;
            }
            std::string attribute = Name();
            SkipSpace();
            if (attribute.empty() || !At("="))
                return false;
            ++p_;
            SkipSpace();
            if (p_ >= t_.size() || (t_[p_] != '"' && t_[p_] != '\''))
                return false;
            char quote = t_[p_++];
            auto end = t_.find(quote, p_);
            if (end == std::string_view::npos)
                return false;
            if (caption && attribute == "Caption")
                *caption = Unescape(t_.substr(p_, end - p_));
            p_ = end + 1;
        }
    }
    bool EndTag(const std::string& name) {
        p_ += 2;
        if (Name() != name)
            return false;
        SkipSpace();
        if (!At(">"))
            return false;
        ++p_;
        return true;
    }
    // After a start tag: everything up to and including the matching end tag.
    bool Content(const std::string& name) {
        for (;;) {
            auto lt = t_.find('<', p_);
            if (lt == std::string_view::npos)
                return false;
            p_ = lt;
            if (At("</"))
                return EndTag(name);
            if (At("<!--") || At("<?")) {
                if (!SkipMisc())
                    return false;
                continue;
            }
            std::string inner;
            bool empty = false;
            if (!StartTag(inner, nullptr, empty) || (!empty && !Content(inner)))
                return false;
        }
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

std::u16string Text16(std::string_view text) {
    if (auto s = kf::support::Utf8ToUtf16(text))
        return *s;
    // Not UTF-8: byte for character, so that whatever the file holds reaches the caller.
    std::u16string out;
    for (unsigned char c : text)
        out += static_cast<char16_t>(c);
    return out;
}

} // namespace

std::u16string LayoutDescription(std::string_view text, LayoutPart part, std::u16string_view name) {
    auto children = Scanner(text).Children();
    if (!children)
        return Text16(text);
    const std::string_view kind = part == LayoutPart::Menus ? "Popup" : "ToolBar";
    const std::string_view root = part == LayoutPart::Menus ? "Menus" : "ToolBars";
    std::string wanted = kf::support::Utf16ToUtf8(name);
    std::string out = "<" + std::string(root) + ">";
    for (const auto& c : *children)
        if (c.name == kind && (wanted.empty() || c.caption == wanted))
            out += c.text;
    out += "</" + std::string(root) + ">";
    return Text16(out);
}

} // namespace kf::draftora
