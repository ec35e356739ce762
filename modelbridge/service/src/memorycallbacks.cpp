/*
 * Makes in-process callback objects for the host, one per callback kind, that answer late-bound
 * calls by member name. Every object shares one Link with the MemoryCallbacks that made it. Attach
 * sets the Link's service pointer, and the destructor clears it, so an object the host still holds
 * after its maker is gone answers kUnexpected instead of calling into the Service. Invoke accepts
 * only the members its kind declares. It routes SetPaneText, OnCloseModel and OnViewOpen to the
 * Service, and FromStatus turns each resulting Status into an InvokeResult carrying the failure
 * text.
 */
#include "kf/model/memorycallbacks.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "kf/automation/names.h"

namespace kf::model {
namespace {

using automation::InvokeKind;
using automation::InvokeResult;
using automation::Value;

// The text a late-binding caller gets for a failed result, as the system words it.
std::u16string StatusText(Status status) {
    // Three codes get fixed texts, and any other code is printed in hex with eight digits. For
    // example, 0x1234 gives "Error 0x00001234", which is 16 characters plus the terminator and
    // fits the 24-character buffer.
    switch (status) {
    case automation::kNotImpl:
        return u"Not implemented";
    case automation::kFail:
        return u"Unspecified error";
    case automation::kUnexpected:
        return u"Catastrophic failure";
    default: {
        char text[24];
        std::snprintf(text, sizeof text, "Error 0x%08X", static_cast<unsigned>(status));
        // The formatted text is plain ASCII, so each char widens directly to one char16_t.
        return std::u16string(text, text + std::char_traits<char>::length(text));
    }
    }
}

// Any succeeded code, not just kOk, gives Ok. A failure keeps its text, so a declared member with
// no behaviour fails with "Not implemented".
InvokeResult FromStatus(Status status) {
    if (automation::Succeeded(status))
        return InvokeResult::Ok();
    return InvokeResult::Fail(StatusText(status));
}

// One callback object: the members its class declares; the workspace event sink's
// OnCloseModel, the shell callback's OnViewOpen and the status bar's SetPaneText do something.
class CallbackObject final : public automation::AutoObject {
public:
    // The views point at the string literals that Create passes, which live for the whole program.
    CallbackObject(std::shared_ptr<MemoryCallbacks::Link> link,
                   std::initializer_list<std::u16string_view> members)
        : link_(std::move(link)), members_(members) {}

    // The comparison ignores case, so "setpanetext" matches "SetPaneText". The search is linear
    // over a handful of names.
    bool HasMember(std::u16string_view member) override {
        for (const auto m : members_)
            if (automation::EqualsNoCase(m, member))
                return true;
        return false;
    }

    InvokeResult Invoke(std::u16string_view member, InvokeKind kind,
                        std::span<const Value> args) override {
        // An undeclared member or a property put is unknown to the caller. A declared member
        // invoked any other way reaches one of the branches below.
        if (!HasMember(member) || kind == InvokeKind::Put)
            return InvokeResult::Unknown();
        // SetPaneText(index, text, update): only the text is used.
        if (automation::EqualsNoCase(member, u"SetPaneText")) {
            if (!link_->service)
                return FromStatus(automation::kUnexpected);
            // With fewer than two arguments the status bar gets an empty text.
            const std::u16string text = args.size() > 1 ? args[1].AsString() : std::u16string();
            return FromStatus(link_->service->SetStatusText(text));
        }
        if (automation::EqualsNoCase(member, u"OnCloseModel")) {
            if (!link_->service)
                return FromStatus(automation::kUnexpected);
            // With no argument a null reference is sent, which the Service's OnCloseModel turns
            // into kFail.
            return FromStatus(
                link_->service->OnCloseModel(args.empty() ? ObjectRef() : args[0].AsObject()));
        }
        if (automation::EqualsNoCase(member, u"OnViewOpen")) {
            if (!link_->service)
                return FromStatus(automation::kUnexpected);
            const ObjectRef view = args.empty() ? ObjectRef() : args[0].AsObject();
            // In one process the object's address is its pointer, as the interface pointer
            // is over COM; the host turns it back into the object it handed out.
            return FromStatus(
                link_->service->OnViewOpen(view, ViewObjectInterfaceByMembers(view),
                                           reinterpret_cast<std::uintptr_t>(view.get())));
        }
        // Declared members without behaviour, such as OnOpenModel, RefreshLayout or InsertPane,
        // end here.
        return FromStatus(automation::kNotImpl);
    }

private:
    // This Link is shared with MemoryCallbacks and with every object it made, so the Link stays
    // alive for as long as any of them does.
    std::shared_ptr<MemoryCallbacks::Link> link_;
    std::vector<std::u16string_view> members_;
};

} // namespace

// The Link exists from the start so that Create can share it. Its service stays null until Attach
// is called.
MemoryCallbacks::MemoryCallbacks() : link_(std::make_shared<Link>()) {}

MemoryCallbacks::~MemoryCallbacks() {
    // Callback objects still held elsewhere see a null service from now on and answer kUnexpected.
    link_->service = nullptr;
}

void MemoryCallbacks::Attach(Service* service) {
    link_->service = service;
}

// Each kind gets its own member set. A value outside the four cases returns kInvalidArg and leaves
// object untouched.
Status MemoryCallbacks::Create(Callback kind, ObjectRef& object) {
    switch (kind) {
    case Callback::WorkspaceEventSink:
        object = std::make_shared<CallbackObject>(
            link_, std::initializer_list<std::u16string_view>{u"OnOpenModel", u"OnCloseModel"});
        return automation::kOk;
    case Callback::LayoutManager:
        object = std::make_shared<CallbackObject>(
            link_,
            std::initializer_list<std::u16string_view>{u"RefreshLayout", u"RefreshCommandState"});
        return automation::kOk;
    case Callback::ShellCallBack:
        object = std::make_shared<CallbackObject>(
            link_, std::initializer_list<std::u16string_view>{u"OnViewOpen"});
        return automation::kOk;
    case Callback::ShellStatusBar:
        object = std::make_shared<CallbackObject>(
            link_, std::initializer_list<std::u16string_view>{u"InsertPane", u"DeletePane",
                                                              u"GetPaneCount", u"SetPaneText",
                                                              u"SetPaneStyle"});
        return automation::kOk;
    }
    return automation::kInvalidArg;
}

} // namespace kf::model
