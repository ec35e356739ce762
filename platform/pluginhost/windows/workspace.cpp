// The workspace, its targets, their libraries and entries, and the enumerators that hand
// them out one per Next; all over the host core, which records every call.
#include <memory>
#include <string>
#include <vector>

#include "KFGenericPlugin.h"
#include "host.h"
#include "kf/automation/comobject.h"

namespace kf::pluginhost {
using kf::automation::ComObject;
using kf::automation::PutObject;
using kf::automation::PutText;
using kf::automation::Text;

namespace {

// Wraps one Entry copied from the host core and reports its name and type text; it holds no link
// back to the library it came from.
class EntryObject final : public ComObject<IKFPEntry> {
public:
    explicit EntryObject(Entry entry) : entry_(std::move(entry)) {}
    STDMETHODIMP GetName(BSTR* name) override { return PutText(name, entry_.name); }
    STDMETHODIMP GetTypeText(BSTR* type) override { return PutText(type, entry_.type); }

private:
    // Answers only IID_IKFPEntry and gives null for any other id; every Cast in this file follows
    // the same pattern for its own interface.
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPEntry ? static_cast<IKFPEntry*>(this) : nullptr;
    }
    Entry entry_;
};

// Hands out one object per Next over a list of items; S_FALSE and a null object at the end.
template <class Interface, const IID& Iid, class ItemInterface, class ItemObject, class Item>
class ItemEnumerator final : public ComObject<Interface> {
public:
    // The items are moved in when the enumerator is built, so later changes in the host core do
    // not show up in an enumerator already handed out.
    explicit ItemEnumerator(std::vector<Item> items) : items_(std::move(items)) {}
    // Each call advances one position; after the last item it writes null and returns S_FALSE
    // rather than an error, so callers loop until S_FALSE.
    STDMETHODIMP Next(ItemInterface** item) override {
        if (!item)
            return E_POINTER;
        auto next = items_.Next();
        *item = next ? new ItemObject(std::move(*next)) : nullptr;
        return next ? S_OK : S_FALSE;
    }
    // Sends the position back to the start of the same stored list; the host core is not asked
    // again.
    STDMETHODIMP Reset() override {
        items_.Reset();
        return S_OK;
    }

private:
    void* Cast(REFIID iid) override { return iid == Iid ? static_cast<Interface*>(this) : nullptr; }
    Enumerator<Item> items_;
};

using EnumEntries =
    ItemEnumerator<IKFPEnumEntries, IID_IKFPEnumEntries, IKFPEntry, EntryObject, Entry>;

class LibraryObject final : public ComObject<IKFPLibrary> {
public:
    explicit LibraryObject(std::filesystem::path path) : path_(std::move(path)) {}
    STDMETHODIMP GetPath(BSTR* path) override { return PutText(path, PathText(path_)); }
    // The output is cleared first, so every failure leaves the caller with null. The host core is
    // asked for this library's entries on each call: no list at all is E_FAIL, while an empty list
    // still yields an enumerator.
    STDMETHODIMP GetEntries(IUnknown** entries) override {
        if (!entries)
            return E_POINTER;
        *entries = nullptr;
        auto list = Services().GetEntries(path_);
        if (!list)
            return E_FAIL;
        return PutObject(entries, static_cast<IKFPEnumEntries*>(new EnumEntries(std::move(*list))));
    }

private:
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPLibrary ? static_cast<IKFPLibrary*>(this) : nullptr;
    }
    std::filesystem::path path_;
};

using EnumLibraries = ItemEnumerator<IKFPEnumLibraries, IID_IKFPEnumLibraries, IKFPLibrary,
                                     LibraryObject, std::filesystem::path>;

// A target stays open in the host core for the life of the process, so the pointer stays
// good while plug-in objects hold it.
class TargetObject final : public ComObject<IKFPTarget> {
public:
    // Keeps a reference to the Target the host core owns, so every call below acts on that same
    // object.
    explicit TargetObject(Target* target) : t_(*target) {}

    STDMETHODIMP GetFileName(BSTR* name) override {
        return PutText(name, Services().GetFileName(t_));
    }
    // Each call takes a fresh list of library paths from the host core, so two enumerators can
    // differ if libraries were added between them.
    STDMETHODIMP GetLibraries(IUnknown** libraries) override {
        if (!libraries)
            return E_POINTER;
        return PutObject(libraries, static_cast<IKFPEnumLibraries*>(
                                        new EnumLibraries(Services().GetLibraries(t_))));
    }
    // Any nonzero create counts as true.
    STDMETHODIMP AddLibrary(BSTR path, LONG create) override {
        return Services().AddLibrary(t_, Text(path), create != 0) ? S_OK : E_FAIL;
    }
    // A missing library gives S_FALSE with null output, kept apart from E_FAIL so callers can tell
    // "not there" from a failed call.
    STDMETHODIMP FindLibrary(BSTR path, IUnknown** found) override {
        if (!found)
            return E_POINTER;
        *found = nullptr;
        auto library = Services().FindLibrary(t_, Text(path));
        if (!library)
            return S_FALSE;
        return PutObject(found, static_cast<IKFPLibrary*>(new LibraryObject(*library)));
    }
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override {
        if (!value)
            return E_POINTER;
        return PutText(value, Services().GetProperty(t_, Text(name)));
    }
    STDMETHODIMP SetProperty(BSTR name, BSTR value) override {
        return Services().SetProperty(t_, Text(name), Text(value)) ? S_OK : E_FAIL;
    }
    STDMETHODIMP GetAttribute(BSTR key, BSTR target, BSTR* value) override {
        if (!value)
            return E_POINTER;
        return PutText(value, Services().GetAttribute(t_, Text(key), Text(target)));
    }
    STDMETHODIMP SetAttribute(BSTR key, BSTR target, BSTR value) override {
        return Services().SetAttribute(t_, Text(key), Text(target), Text(value)) ? S_OK : E_FAIL;
    }
    STDMETHODIMP SetLibrarySearchPath(BSTR paths) override {
        return Services().SetLibrarySearchPath(t_, Text(paths)) ? S_OK : E_FAIL;
    }
    // The flag is passed through unchanged and nothing comes back from the core, so this always
    // returns S_OK.
    STDMETHODIMP Rebuild(LONG flag) override {
        Services().Rebuild(t_, flag);
        return S_OK;
    }

private:
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPTarget ? static_cast<IKFPTarget*>(this) : nullptr;
    }
    Target& t_;
};

class WorkspaceObject final : public ComObject<IKFPWorkspace> {
public:
    // OpenTarget and AttachTarget differ only in the attach flag given to the host core.
    STDMETHODIMP OpenTarget(BSTR path, IUnknown** target) override {
        return Open(path, target, false);
    }
    STDMETHODIMP AttachTarget(BSTR path, IUnknown** target) override {
        return Open(path, target, true);
    }
    // Returns S_OK whatever the core answers; result is optional, and the core's value is written
    // only when the caller gave somewhere to put it.
    STDMETHODIMP ExecuteCommand(LONG command, LONG number, BSTR location, LONG* result) override {
        LONG r = Services().ExecuteCommand(command, number, Text(location));
        if (result)
            *result = r;
        return S_OK;
    }

private:
    // The output is cleared before the core is asked, so a null Target from the core leaves
    // *target null and returns E_FAIL.
    HRESULT Open(BSTR path, IUnknown** target, bool attach) {
        if (!target)
            return E_POINTER;
        *target = nullptr;
        Target* t = Services().OpenTarget(Text(path), attach);
        if (!t)
            return E_FAIL;
        return PutObject(target, static_cast<IKFPTarget*>(new TargetObject(t)));
    }
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPWorkspace ? static_cast<IKFPWorkspace*>(this) : nullptr;
    }
};

} // namespace

// The cast picks IKFPWorkspace as the path by which the new object is handed out as IUnknown.
IUnknown* NewWorkspace() {
    return static_cast<IKFPWorkspace*>(new WorkspaceObject());
}

} // namespace kf::pluginhost
