// draftora.dll's diagram views as a client of the tool meets them: the view object the shell
// callback gets answers the base object interface and has a frame holding the diagram
// window; the number it travels as finds it while its model is open, and nothing else does;
// a kind tool made current through the frame makes a class where the mouse is let go.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "kf/automation/dispatch.h"
#include "kf/automation/toolcontract.h"
#include "kf/wintest/process.h"

namespace {

using kf::automation::Call;
using kf::automation::Get;
using kf::automation::ObjectRef;
using kf::automation::Value;

// The shell callback: keeps the view object it is asked to show.
class Shell final : public kf::automation::AutoObject {
public:
    kf::automation::InvokeResult Invoke(std::u16string_view member, kf::automation::InvokeKind,
                                        std::span<const Value> args) override {
        if (member == u"OnViewOpen" && !args.empty())
            views.push_back(args[0].AsObject());
        return kf::automation::InvokeResult::Ok();
    }
    bool HasMember(std::u16string_view) override { return true; }
    std::vector<ObjectRef> views;
};

GUID Guid(std::u16string_view text) {
    GUID id{};
    const std::wstring w(text.begin(), text.end());
    IIDFromString(w.c_str(), &id);
    return id;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

using FindFn = HRESULT(__stdcall*)(ULONGLONG, IDispatch**);

TEST(DiagramViews, TheShellCallbackGetsAViewWithWindowsFoundByItsNumber) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Draftora\\10\\General\\CustomTools");
    HMODULE dll = LoadLibraryW(kf::wintest::Beside(L"draftora.dll").c_str());
    ASSERT_TRUE(dll);
    auto getClass = reinterpret_cast<HRESULT(__stdcall*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    auto find = reinterpret_cast<FindFn>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DraftoraFindViewObject")));
    ASSERT_TRUE(getClass && find);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClass(Guid(kf::automation::kPlugoutClsid), IID_IClassFactory,
                       reinterpret_cast<void**>(&factory)),
              S_OK);
    IDispatch* plugoutDispatch = nullptr;
    ASSERT_EQ(
        factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&plugoutDispatch)),
        S_OK);
    factory->Release();
    const ObjectRef plugout = kf::automation::FromDispatch(plugoutDispatch);
    plugoutDispatch->Release();

    const auto file = std::filesystem::temp_directory_path() / "kf-diagram-views.oom";
    std::ofstream(file) << "draftora-model 1\n"
                           "model Name=\"S\" Code=\"S\"\n"
                           "  language Name=\"Kestrelforge\"\n"
                           "  diagram Name=\"Top\"\n"
                           "  package id=1 Name=\"Orders\" Code=\"orders\"\n"
                           "    diagram Name=\"OrdersDiagram\"\n";
    const auto text = file.u16string();
    const ObjectRef app = Get(plugout, u"Application").AsObject();
    const ObjectRef model =
        Call(app, u"OpenModel", {Value(std::u16string(text.begin(), text.end()))}).AsObject();
    const ObjectRef package = Call(Get(model, u"Packages").AsObject(), u"Item", {0}).AsObject();
    const ObjectRef diagram = Get(package, u"DefaultDiagram").AsObject();

    auto shell = std::make_shared<Shell>();
    Call(plugout, u"Connect",
         {Value(ObjectRef(shell)), 1, 139, ObjectRef(), ObjectRef(), ObjectRef()});
    Call(diagram, u"OpenView");
    Call(diagram, u"OpenView");
    ASSERT_EQ(shell->views.size(), 2u);
    IDispatch* view = kf::automation::ToDispatch(shell->views[0]);
    IDispatch* again = kf::automation::ToDispatch(shell->views[1]);
    EXPECT_EQ(view, again); // one view object per diagram
    again->Release();

    // The base object interface, not the report's; a frame whose first child is the diagram.
    IUnknown* base = nullptr;
    EXPECT_EQ(view->QueryInterface(Guid(kf::automation::kToolBaseObjectIid),
                                   reinterpret_cast<void**>(&base)),
              S_OK);
    if (base)
        base->Release();
    IUnknown* report = nullptr;
    EXPECT_EQ(view->QueryInterface(Guid(kf::automation::kToolReportIid),
                                   reinterpret_cast<void**>(&report)),
              E_NOINTERFACE);
    IOleWindow* ole = nullptr;
    ASSERT_EQ(view->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
    HWND frame = nullptr;
    ASSERT_EQ(ole->GetWindow(&frame), S_OK);
    ole->Release();
    EXPECT_EQ(ClassOf(frame), L"DraftoraDiagramFrame");
    HWND window = GetWindow(frame, GW_CHILD);
    EXPECT_EQ(ClassOf(window), L"DraftoraDiagram");

    // Its number finds it; a number next to it is nothing.
    const auto number = static_cast<ULONGLONG>(reinterpret_cast<std::uintptr_t>(view));
    IDispatch* found = nullptr;
    EXPECT_EQ(find(number, &found), S_OK);
    EXPECT_EQ(found, view);
    if (found)
        found->Release();
    EXPECT_EQ(find(number + 8, &found), S_FALSE);
    EXPECT_EQ(found, nullptr);

    // The context menus the client trims, on request.
    const UINT popupRequest = RegisterWindowMessageW(L"KFToolViewPopup");
    for (const wchar_t* first : {L"&Edit", L"&New Diagram", L"Class Diagram"}) {
        HMENU menu = reinterpret_cast<HMENU>(
            SendMessageW(window, popupRequest, reinterpret_cast<WPARAM>(first), 0));
        ASSERT_TRUE(menu) << first;
        wchar_t caption[64] = {};
        GetMenuStringW(menu, 0, caption, 64, MF_BYPOSITION);
        EXPECT_STREQ(caption, first);
        EXPECT_GT(GetMenuItemCount(menu), 1);
        DestroyMenu(menu);
    }

    // The application kind tool made current through the frame: a class of that kind where
    // the mouse is let go, with its symbol; the arrow tool makes none.
    Call(Get(model, u"DefaultDiagram").AsObject(), u"OpenView"); // another diagram active
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageW(frame, WM_COMMAND, 31002, 0);
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    const ObjectRef classes = Get(package, u"Classes").AsObject();
    ASSERT_EQ(Get(classes, u"Count").AsInt(), 1);
    EXPECT_EQ(Get(Call(classes, u"Item", {0}).AsObject(), u"Stereotype").AsString(),
              u"application");
    EXPECT_EQ(Get(Get(diagram, u"Symbols").AsObject(), u"Count").AsInt(), 1);
    EXPECT_EQ(Get(app, u"ActiveDiagram").AsObject(), diagram);

    // Closed with its model, the view is found no more.
    const ObjectRef documents =
        Get(Get(app, u"ActiveWorkspace").AsObject(), u"Children").AsObject();
    Call(Call(documents, u"Item", {0}).AsObject(), u"Close");
    EXPECT_EQ(find(number, &found), S_FALSE);
    view->Release();
    Call(plugout, u"Disconnect");
    std::filesystem::remove(file);
}

} // namespace
