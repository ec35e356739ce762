/*
 * Produces the menu or toolbar part of a layout description. LayoutDescription runs Scanner over
 * the text; Scanner is a small XML reader that keeps only the document element's direct children,
 * each with its name, unescaped Caption and raw source text. The Popup children (for menus) or
 * ToolBar children (for toolbars), optionally narrowed to one caption, are then wrapped in a Menus
 * or ToolBars root and returned as UTF-16. Text that does not scan is returned whole.
 * kDefaultLayout is a built-in description in the same shape.
 */
#include "kf/draftora/layout.h"

#include <optional>
#include <vector>

#include "kf/support/utf16.h"

namespace kf::draftora {

// Captions carry "&amp;" escapes, so once unescaped, the name filter must use "&File" rather than
// "File". A ToolBar may hold a nested Popup, which is passed on inside its toolbar's raw text.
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
  <Popup Caption="&amp;Edit">
    <Command Caption="&amp;Undo Ctrl+Z" StaticID="107:EditUndo" DynamicID="EditUndo" Enabled="1" Checked="0"/>
    <Separator/>
    <Command Caption="Cu&amp;t Ctrl+X" StaticID="109:EditCut" DynamicID="EditCut" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Copy Ctrl+C" StaticID="110:EditCopy" DynamicID="EditCopy" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Paste Ctrl+V" StaticID="111:EditPaste" DynamicID="EditPaste" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Delete Del" StaticID="115:EditDelete" DynamicID="EditDelete" Enabled="1" Checked="0"/>
    <Command Caption="Select &amp;All Ctrl+A" StaticID="114:EditSelectAll" DynamicID="EditSelectAll" Enabled="1" Checked="0"/>
  </Popup>
  <Popup Caption="&amp;View">
    <Command Caption="&amp;Used Pages F10" StaticID="2517:ViewUsedPages" DynamicID="ViewUsedPages" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Current Page Ctrl+F10" StaticID="2518:ViewCurrentPage" DynamicID="ViewCurrentPage" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Refresh F5" StaticID="2531:ViewRefresh" DynamicID="ViewRefresh" Enabled="1" Checked="0"/>
    <Command Caption="Grid" StaticID="2541:ViewGrid" DynamicID="ViewGrid" Enabled="1" Checked="0"/>
    <Command Caption="Rulers" StaticID="2542:ViewRulers" DynamicID="ViewRulers" Enabled="1" Checked="0"/>
    <Command Caption="Ports" StaticID="2543:ViewPorts" DynamicID="ViewPorts" Enabled="1" Checked="0"/>
    <Separator/>
    <Command Caption="&amp;Toolbars..." StaticID="2550:ViewToolbars" DynamicID="ViewToolbars" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Properties Alt+Enter" StaticID="118:ViewProperties" DynamicID="ViewProperties" Enabled="1" Checked="0"/>
  </Popup>
  <Popup Caption="&amp;Model">
    <Command Caption="&amp;Extended Attributes... Ctrl+E" StaticID="2203:ModelAttributes" DynamicID="ModelAttributes" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Classes..." StaticID="2204:ModelClasses" DynamicID="ModelClasses" Enabled="1" Checked="0"/>
  </Popup>
  <Popup Caption="&amp;Symbol">
    <Command Caption="&amp;Format... Ctrl+T" StaticID="2300:SymbolFormat" DynamicID="SymbolFormat" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Align" StaticID="2301:SymbolAlign" DynamicID="SymbolAlign" Enabled="1" Checked="0"/>
  </Popup>
  <Popup Caption="L&amp;anguage">
    <Command Caption="&amp;Edit Current Language" StaticID="3000:LanguageEdit" DynamicID="LanguageEdit" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Generate Code... Ctrl+G" StaticID="3007:LanguageGenerate" DynamicID="LanguageGenerate" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Reverse Engineer" StaticID="3008:LanguageReverse" DynamicID="LanguageReverse" Enabled="1" Checked="0"/>
  </Popup>
  <Popup Caption="&amp;Report">
    <Command Caption="&amp;Print Report Ctrl+W" StaticID="2400:ReportPrint" DynamicID="ReportPrint" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Move Up Ctrl+Up" StaticID="2336:ReportUp" DynamicID="ReportUp" Enabled="1" Checked="0"/>
  </Popup>
  <Popup Caption="&amp;Database">
    <Command Caption="&amp;Generate Database... Ctrl+G" StaticID="30066:DatabaseGenerate" DynamicID="DatabaseGenerate" Enabled="1" Checked="0"/>
    <Command Caption="&amp;Reverse Database... Ctrl+R" StaticID="30068:DatabaseReverse" DynamicID="DatabaseReverse" Enabled="1" Checked="0"/>
  </Popup>
  <ToolBar Caption="Standard">
    <Command Caption="New" StaticID="50:StandardNew" DynamicID="StandardNew" Enabled="1" Checked="0"/>
    <Command Caption="Open" StaticID="51:StandardOpen" DynamicID="StandardOpen" Enabled="1" Checked="0"/>
    <Separator/>
    <Command Caption="Print" StaticID="105:StandardPrint" DynamicID="StandardPrint" Enabled="1" Checked="0"/>
    <Command Caption="Copy" StaticID="110:StandardCopy" DynamicID="StandardCopy" Enabled="1" Checked="0"/>
  </ToolBar>
  <ToolBar Caption="Diagram">
    <Command Caption="Attributes" StaticID="2203:DiagramAttributes" DynamicID="DiagramAttributes" Enabled="1" Checked="0"/>
    <Command Caption="Check Model" StaticID="2601:DiagramCheck" DynamicID="DiagramCheck" Enabled="1" Checked="0"/>
    <Popup Caption="Zoom">
      <Command Caption="100%" StaticID="2529:Zoom100" DynamicID="Zoom100" Enabled="1" Checked="0"/>
      <Command Caption="Fit to Page" StaticID="2530:ZoomFit" DynamicID="ZoomFit" Enabled="1" Checked="0"/>
    </Popup>
  </ToolBar>
  <ToolBar Caption="Report">
    <Command Caption="Preview" StaticID="104:ReportPreview" DynamicID="ReportPreview" Enabled="1" Checked="0"/>
    <Command Caption="Section" StaticID="45001:ReportSection" DynamicID="ReportSection" Enabled="1" Checked="0"/>
  </ToolBar>
  <ToolBar Caption="Palette">
    <Command Caption="Pointer" StaticID="2700:PalettePointer" DynamicID="PalettePointer" Enabled="1" Checked="0"/>
    <Command Caption="Class" StaticID="3052:PaletteClass" DynamicID="PaletteClass" Enabled="1" Checked="0"/>
    <Command Caption="Table" StaticID="3240:PaletteTable" DynamicID="PaletteTable" Enabled="1" Checked="0"/>
    <Command Caption="View" StaticID="3500:PaletteView" DynamicID="PaletteView" Enabled="1" Checked="0"/>
  </ToolBar>
  <ToolBar Caption="Kestrelforge">
    <Command Caption="application" StaticID="31002:KindApplication" DynamicID="KindApplication" Enabled="1" Checked="0"/>
    <Command Caption="window" StaticID="31003:KindWindow" DynamicID="KindWindow" Enabled="1" Checked="0"/>
    <Command Caption="userObject" StaticID="31004:KindUserObject" DynamicID="KindUserObject" Enabled="1" Checked="0"/>
    <Command Caption="function" StaticID="31005:KindFunction" DynamicID="KindFunction" Enabled="1" Checked="0"/>
    <Command Caption="structure" StaticID="31000:KindStructure" DynamicID="KindStructure" Enabled="1" Checked="0"/>
    <Command Caption="proxyObject" StaticID="31001:KindProxyObject" DynamicID="KindProxyObject" Enabled="1" Checked="0"/>
  </ToolBar>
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
    // Scanner only keeps a view into the text, so the text must outlive both the scanner and the
    // `text` views of the children it returns.
    explicit Scanner(std::string_view text) : t_(text) {}

    struct Child {
        std::string name;
        std::string caption;
        // The child's whole source, from its "<" through its end tag or "/>", copied into the
        // output verbatim with its indentation.
        std::string_view text;
    };

    // Only blanks, comments and processing instructions may stand before and after the document
    // element. A document type stops the scan because its tag name starts with '!'. A self-closing
    // root gives an empty list, and anything left after the root gives nothing.
    std::optional<std::vector<Child>> Children() {
        if (!SkipMisc() || !At("<"))
            return std::nullopt;
        std::string root;
        bool empty = false;
        if (!StartTag(root, nullptr, empty))
            return std::nullopt;
        std::vector<Child> children;
        if (!empty && !Elements(root, false, &children))
            return std::nullopt;
        return SkipMisc() && p_ == t_.size() ? std::optional(children) : std::nullopt;
    }

private:
    // Compares at the current position; near the end substr yields a shorter piece, so the match
    // simply fails.
    bool At(std::string_view s) const { return t_.substr(p_, s.size()) == s; }
    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // A name runs until whitespace or a markup character; every other byte, '!' and '?' included,
    // counts as part of a name.
    static bool NameChar(char c) {
        return !Space(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
    }
    void SkipSpace() {
        while (p_ < t_.size() && Space(t_[p_]))
            ++p_;
    }
    // Moves past the next occurrence of `end`; when there is none it returns false and the
    // position stays where it was.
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
    // Only the five predefined entities are replaced; numeric character references and any other
    // '&' sequence are copied as written.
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
        // Called with the position at "<". An empty name, as in "< a>", fails, and so does a name
        // starting with '!', as in "<!DOCTYPE" or "<![CDATA[".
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
            // An attribute needs a name, "=" and a quoted value, or the tag fails. A value may
            // contain '>' because the scan runs to the matching quote. Only Caption is kept, and
            // when it repeats the last one wins.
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
        // Called at "</". The closing name must equal the opening one exactly, and only whitespace
        // may stand before the ">".
        p_ += 2;
        if (Name() != name)
            return false;
        SkipSpace();
        if (!At(">"))
            return false;
        ++p_;
        return true;
    }
    // After the start tag of `name`: its content up to and including its end tag, each child
    // element in `children` when asked. Text beside the elements is passed over where `text`
    // allows it, and stops the walk elsewhere. Each level of elements is a call: nesting past
    // any menu's stops the walk before the stack runs out.
    static constexpr int kMaxDepth = 256;
    // At the top level `text` is false, so any text between the root's children stops the scan;
    // inside a child, text is skipped. `depth` counts the levels below the root's children, and
    // the scan fails once it passes 256.
    bool Elements(const std::string& name, bool text, std::vector<Child>* children, int depth = 0) {
        if (depth > kMaxDepth)
            return false;
        for (;;) {
            if (!SkipMisc())
                return false;
            // Skipping jumps to the next '<' and goes round the loop again, so a comment or an end
            // tag after the text is still recognised; the skipped text itself is not checked.
            if (text && !At("<")) {
                auto lt = t_.find('<', p_);
                if (lt == std::string_view::npos)
                    return false;
                p_ = lt;
                continue; // the "<" may open a comment
            }
            if (At("</"))
                return EndTag(name);
            if (!At("<"))
                return false;
            // `start` marks the child's "<", so `c.text` spans from its start tag through its end
            // tag.
            std::size_t start = p_;
            Child c;
            bool empty = false;
            // Deeper elements are only checked for shape, and their captions are not collected
            // (nullptr). Only direct children of the root are ever filtered by caption.
            if (!StartTag(c.name, children ? &c.caption : nullptr, empty) ||
                (!empty && !Elements(c.name, true, nullptr, depth + 1)))
                return false;
            if (children) {
                c.text = t_.substr(start, p_ - start);
                children->push_back(std::move(c));
            }
        }
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

// Layout files are read as UTF-8, and valid input converts in the usual way.
std::u16string Text16(std::string_view text) {
    if (auto s = kf::support::Utf8ToUtf16(text))
        return *s;
    // Not UTF-8: byte for character, so that whatever the file holds reaches the caller.
    std::u16string out;
    // Each byte becomes the code unit of the same value, as in Latin-1: the byte 233 becomes
    // U+00E9.
    for (unsigned char c : text)
        out += static_cast<char16_t>(c);
    return out;
}

} // namespace

std::u16string LayoutDescription(std::string_view text, LayoutPart part, std::u16string_view name) {
    // When the text does not scan, it is returned whole, with neither the part nor the name
    // applied.
    auto children = Scanner(text).Children();
    if (!children)
        return Text16(text);
    // Any other top-level element, such as a Separator or Command directly under the root, is left
    // out.
    const std::string_view kind = part == LayoutPart::Menus ? "Popup" : "ToolBar";
    const std::string_view root = part == LayoutPart::Menus ? "Menus" : "ToolBars";
    // An empty name keeps every element of the kind. Otherwise the name is compared exactly, case
    // included, with the unescaped caption: with the built-in layout, "&File" selects the File
    // popup, while "File" selects nothing and yields "<Menus></Menus>".
    std::string wanted = kf::support::Utf16ToUtf8(name);
    std::string out = "<" + std::string(root) + ">";
    for (const auto& c : *children)
        if (c.name == kind && (wanted.empty() || c.caption == wanted))
            out += c.text;
    out += "</" + std::string(root) + ">";
    return Text16(out);
}

} // namespace kf::draftora
