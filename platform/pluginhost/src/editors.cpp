// The IDE's editors: a document opened by the user or named by the modelling tool's request to
// show one of its views gets one editor per file; the view object travels as a number, which
// becomes an object only when the tool handed it out and it still lives.
#include <cstdio>

#include "kf/automation/names.h"
#include "kf/pluginhost/services.h"
#include "kf/support/utf16.h"

namespace kf::pluginhost {

using kf::automation::FoldCase;

namespace {

constexpr std::u16string_view kViewOpenStart = u"kfp://?action=open&path=";
constexpr std::u16string_view kEntryKey = u"&entry=";
constexpr std::u16string_view kDispatchKey = u"&dispatch=";

} // namespace

std::optional<ViewOpenLocation> ParseViewOpenLocation(std::u16string_view location) {
    if (location.size() < kViewOpenStart.size() ||
        FoldCase(location.substr(0, kViewOpenStart.size())) != FoldCase(kViewOpenStart))
        return std::nullopt;
    // The number comes last and the entry before it; the path may hold anything.
    const std::size_t dispatch = location.rfind(kDispatchKey);
    if (dispatch == std::u16string_view::npos || dispatch < kViewOpenStart.size())
        return std::nullopt;
    const std::size_t entry = location.substr(0, dispatch).rfind(kEntryKey);
    if (entry == std::u16string_view::npos || entry < kViewOpenStart.size())
        return std::nullopt;
    const std::u16string_view digits = location.substr(dispatch + kDispatchKey.size());
    if (digits.empty() || digits.size() > 20)
        return std::nullopt;
    std::uint64_t number = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const std::uint64_t next = number * 10 + static_cast<std::uint64_t>(c - u'0');
        if (next / 10 != number) // beyond 64 bits
            return std::nullopt;
        number = next;
    }
    ViewOpenLocation out;
    out.path = location.substr(kViewOpenStart.size(), entry - kViewOpenStart.size());
    out.entry = location.substr(entry + kEntryKey.size(), dispatch - entry - kEntryKey.size());
    out.dispatch = number;
    return out;
}

const HostServices::Editor* HostServices::FindEditor(std::u16string_view file) const {
    for (const auto& e : editors_)
        if (FoldCase(e.file) == FoldCase(file))
            return &e;
    return nullptr;
}

HostServices::Editor* HostServices::EditorFor(std::u16string_view file) {
    // A view the tool asks to show while an editor closes (its model's last calls), or once
    // the IDE closed its documents to stop its plug-ins, opens nothing: a new editor would be
    // made inside the close, or for a plug-in that is stopping.
    if (closing_ > 0 || documentsClosed_) {
        transcript_.Add("host",
                        "OpenEditor " + QuoteText(file) + " -> none (" +
                            (closing_ > 0 ? "an editor is closing" : "the IDE is stopping") + ")");
        return nullptr;
    }
    for (auto& e : editors_)
        if (FoldCase(e.file) == FoldCase(file)) {
            transcript_.Add("host", "OpenEditor " + QuoteText(file) + " -> found");
            ActivateEditor(e.id);
            return &e;
        }
    const std::int32_t id = ++lastEditorId_;
    if (editorFrame && !editorFrame->Open(id, std::u16string(file))) {
        transcript_.Add("host", "OpenEditor " + QuoteText(file) + " -> none");
        return nullptr;
    }
    transcript_.Add("host", "OpenEditor " + QuoteText(file) + " -> opened");
    editors_.push_back(Editor{id, std::u16string(file), {}, 0});
    ActivateEditor(id);
    return &editors_.back();
}

void HostServices::ActivateEditor(std::int32_t id) {
    if (id == activeEditor_)
        return;
    activeEditor_ = id;
    if (editorFrame)
        editorFrame->Activate(id);
}

void HostServices::CloseEditor(std::size_t index) {
    const Editor e = editors_[index];
    editors_.erase(editors_.begin() + static_cast<std::ptrdiff_t>(index));
    if (e.id == activeEditor_)
        activeEditor_ = 0;
    transcript_.Add("host", "CloseEditor " + QuoteText(e.file) + " " + QuoteText(e.entry));
    ++closing_;
    if (editorFrame)
        editorFrame->Close(e.id);
    --closing_;
}

void HostServices::OpenLocation(std::u16string_view location) {
    transcript_.Add("host", "OpenLocation " + QuoteText(location));
    const auto view = ParseViewOpenLocation(location);
    if (!view)
        return;
    // Any other number would be a pointer to whatever lies there: it opens nothing.
    if (!isViewObject || !isViewObject(view->dispatch)) {
        transcript_.Add("host", "OpenLocation: " + std::to_string(view->dispatch) +
                                    " is no view object of the tool; nothing opened");
        return;
    }
    Editor* editor = EditorFor(view->path);
    if (!editor)
        return;
    editor->entry = view->entry;
    editor->view = view->dispatch;
    std::string line = "ShowObject " + QuoteText(editor->file) + " " + QuoteText(editor->entry);
    if (editorFrame) {
        const std::int32_t id = editor->id; // the editor may close while it shows the object
        char hr[16];
        std::snprintf(hr, sizeof hr, "0x%08X",
                      static_cast<unsigned>(editorFrame->ShowObject(id, view->dispatch)));
        line += std::string(" -> ") + hr;
    }
    transcript_.Add("host", line);
}

void HostServices::NotifyFileClosed(std::u16string_view file) {
    transcript_.Add("host", "NotifyFileClosed " + QuoteText(file));
    for (std::size_t i = editors_.size(); i-- > 0;)
        if (FoldCase(editors_[i].file) == FoldCase(file))
            CloseEditor(i);
    // As in an MDI frame, the last document opened of those left becomes the active one.
    if (!activeEditor_ && !editors_.empty() && closing_ == 0)
        ActivateEditor(editors_.back().id);
}

void HostServices::CloseEditors() {
    while (!editors_.empty())
        CloseEditor(editors_.size() - 1);
    documentsClosed_ = true;
}

bool HostServices::OpenDocument(std::u16string_view file) {
    transcript_.Add("host", "OpenDocument " + QuoteText(file));
    if (!EditorFor(file))
        return false;
    const kf::automation::ObjectRef plugout = toolPlugout ? toolPlugout() : nullptr;
    if (!plugout) {
        transcript_.Add("host", "OpenDocument: the modelling tool cannot be had");
        return true;
    }
    try {
        using kf::automation::Call;
        using kf::automation::Get;
        using kf::automation::Value;
        const auto application = Get(plugout, u"Application").AsObject();
        const auto model =
            Call(application, u"OpenModel", {Value(std::u16string(file))}).AsObject();
        Call(Get(model, u"DefaultDiagram").AsObject(), u"OpenView");
    } catch (const kf::automation::AutomationError& e) {
        transcript_.Add("host", "OpenDocument: " + QuoteText(e.Description()));
    }
    return true;
}

} // namespace kf::pluginhost
