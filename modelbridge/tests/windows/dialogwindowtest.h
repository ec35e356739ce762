// What the Wine tests of the plug-in's dialog windows share: the module with the dialogs'
// resources loaded for each test, a dialog run with a step done on its window once it is up,
// and reading and clicking its controls.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "dialogrunner.h"
#include "kf/wintest/process.h"

namespace kf::model::ui {

class DialogWindowTest : public testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(kf::wintest::WinePath(KF_MODELBRIDGE_DLL).c_str(), nullptr,
                                 LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_TRUE(module_);
    }
    void TearDown() override {
        if (module_)
            FreeLibrary(module_);
    }

    enum class Then { Cancel, Nothing };

    // Runs the dialog `run` shows through a runner over the module; once the dialog is up,
    // `act` gets its window. With Then::Cancel the dialog is cancelled afterwards, even when a
    // failed assertion left `act` early; with Then::Nothing `act` ends it.
    DialogEnd RunAndAct(const std::function<DialogEnd(WindowsDialogRunner&)>& run,
                        std::function<void(HWND)> act, Then then = Then::Cancel) {
        act_ = std::move(act);
        cancelAfter_ = then == Then::Cancel;
        timer_ = SetTimer(nullptr, 0, 200, Act);
        WindowsDialogRunner runner(module_);
        return run(runner);
    }

    HMODULE module_ = nullptr;

private:
    static void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
        KillTimer(nullptr, timer_);
        HWND dialog = GetActiveWindow();
        if (dialog)
            act_(dialog);
        if (cancelAfter_)
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }

    static inline std::function<void(HWND)> act_;
    static inline bool cancelAfter_ = true;
    static inline UINT_PTR timer_ = 0;
};

inline std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

inline RECT RectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// A button's click as the dialog gets it.
inline void Click(HWND dialog, int button) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

} // namespace kf::model::ui
