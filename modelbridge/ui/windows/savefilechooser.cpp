#include "savefilechooser.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstdint>

namespace kf::model::ui {

bool WindowsSaveFileChooser::Choose(const SaveFileRequest& request, std::u16string& chosen) {
    const std::u16string filter = DialogFilter(request.filter);
    const std::u16string extension(DialogDefaultExtension(request.defaultExtension));
    // The initial name is cut to the buffer, which the dialog fills with the chosen name.
    wchar_t name[kFileNameBuffer] = {};
    const std::u16string_view initial = DialogInitialName(request.initialName);
    std::copy(initial.begin(), initial.end(), name);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.owner));
    dialog.lpstrFilter = reinterpret_cast<const wchar_t*>(filter.c_str());
    dialog.lpstrFile = name;
    dialog.nMaxFile = static_cast<DWORD>(kFileNameBuffer);
    dialog.lpstrDefExt =
        extension.empty() ? nullptr : reinterpret_cast<const wchar_t*>(extension.c_str());
    // The dialog must not move the IDE's current folder to where the user browsed: relative
    // target and model paths would then name other files (a later write went astray so).
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog))
        return false;
    chosen.assign(reinterpret_cast<const char16_t*>(name));
    return true;
}

} // namespace kf::model::ui
