// Model-side operations a user meets while drawing: a new model with one package and its
// application class, the default members of a class drawn with a kind tool, the warning about
// a second application class, and renaming an object with the members that repeat its name.
// Each drives the tool by automation; a failing member raises kf::automation::AutomationError
// to the caller, which shows its text. A member the object does not know gives an empty
// result, and whatever depends on it is skipped without a word.
#pragma once

#include <string>
#include <string_view>

#include "kf/automation/automation.h"
#include "kf/automation/hostcontract.h"

namespace kf::model::editing {

using automation::ObjectRef;

// The four names of the New Model dialog, trimmed.
struct NewModelNames {
    std::u16string application;
    std::u16string package;
    std::u16string model;
    std::u16string file;
};

// Builds the model in order, each step on the previous step's object: the model (named, its
// code derived), its default diagram turned into the package, the application class with its
// appname attribute, the symbols of package and class, then the model saved under the file
// name and the package's diagram opened. A missing object ends the build. Returns the model
// (null when none was made).
ObjectRef BuildNewModel(const ObjectRef& application, const NewModelNames& names);

// Whether the tool's active diagram already shows an application class; when it does, message
// 40401 is shown. The view asks before a class is drawn with the application tool, so the
// class being drawn is not counted.
bool WarnSecondApplication(automation::PluginHost& host, const ObjectRef& application);

// Adds the members a class of that kind (stereotype) starts with, in table order, reading the
// class Code first: application its appname attribute, window eleven attributes, function one
// operation named by the code. Other kinds get nothing.
void AddDefaultMembers(const ObjectRef& cls, std::u16string_view kind);

// The class just drawn: the object of the last symbol of the active diagram; null without one.
ObjectRef LastDrawnClass(const ObjectRef& application);

// The first object of the tool's active selection; null when the selection is empty.
ObjectRef FirstSelected(const ObjectRef& application);

// Gives the object the new name and the code derived from it; for a class, its appname
// (application) or the operation named by its old code (function) follows. Nothing changes
// when the new name is the old one exactly, or empty. Returns whether something changed.
bool Rename(const ObjectRef& object, std::u16string_view newName);

} // namespace kf::model::editing
