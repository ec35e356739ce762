// Control and resource numbers the dialog models and the dialog resources share, so that the
// Windows dialogs and the tests drive one model by the same ids.
#pragma once

#include <cstdint>

namespace kf::model::ui {

// Dialog resources.
inline constexpr std::int32_t kOptionsDialog = 10304;
inline constexpr std::int32_t kAttributesDialog = 10305;
inline constexpr std::int32_t kTestCodeGenDialog = 10306;
inline constexpr std::int32_t kGenerationDialog = 10302;
inline constexpr std::int32_t kReverseDialog = 10301;
inline constexpr std::int32_t kNewModelDialog = 10300;
inline constexpr std::int32_t kRenameDialog = 10303;

// Buttons every dialog has (the system's numbers for OK, Cancel and Help).
inline constexpr std::int32_t kOkButton = 1;
inline constexpr std::int32_t kCancelButton = 2;
inline constexpr std::int32_t kHelpButton = 9;

// The property list and its editors laid over the value cell.
inline constexpr std::int32_t kBrowseButton = 20003;
inline constexpr std::int32_t kValueEdit = 20007;
inline constexpr std::int32_t kVersionLine = 20011;
inline constexpr std::int32_t kPropertyList = 20012;
inline constexpr std::int32_t kValueChoice = 20013;

// Test Code Generation: the exported-source folder, the generated folder, the log file.
inline constexpr std::int32_t kOrigSrcFolderEdit = 20018;
inline constexpr std::int32_t kGenSrcFolderEdit = 20019;
inline constexpr std::int32_t kLogPathEdit = 20020;
// The generation dialog (its "..." button is kBrowseButton, hidden in both modes).
inline constexpr std::int32_t kSelectionTree = 20005;
inline constexpr std::int32_t kTargetPathEdit = 20006;
inline constexpr std::int32_t kCheckModelBox = 20010;
inline constexpr std::int32_t kBackupBox = 20014;
inline constexpr std::int32_t kModeList = 20015;
inline constexpr std::int32_t kTargetLabel = 20016;
inline constexpr std::int32_t kMainPackageList = 20017;

// The reverse dialog (its "..." is kBrowseButton, its mode list kModeList).
inline constexpr std::int32_t kModelFileEdit = 20002;
inline constexpr std::int32_t kReverseTree = 20004;

// The New Model dialog (its "..." is kBrowseButton, its file name kModelFileEdit); the Rename
// dialog's name is kValueEdit.
inline constexpr std::int32_t kModelNameEdit = 20000;
inline constexpr std::int32_t kPackageNameEdit = 20001;
inline constexpr std::int32_t kModelFileNameEdit = kModelFileEdit;
inline constexpr std::int32_t kAppNameEdit = 20008;
inline constexpr std::int32_t kMessageLine = 20009;

// Messages the dialogs show.
inline constexpr std::int32_t kWrongExtensionText = 40600;
inline constexpr std::int32_t kUnexpectedErrorText = 40602;

} // namespace kf::model::ui
