// The model's side of a test code generation: the sources of one package's classes written
// into a folder, one file a class.
#include <array>
#include <cstdint>
#include <fstream>

#include "filepath.h"
#include "kf/automation/names.h"
#include "kf/model/selection/kinds.h"
#include "kf/model/testcodegen/testcodegen.h"
#include "kf/support/ansi.h"
#include "kf/support/files.h"

namespace kf::model::testcodegen {

namespace {

using automation::Call;
using automation::EqualsNoCase;
using automation::Get;
using automation::Value;

// Items of an automation collection by index, until `visit` says stop.
template <class Visit> void ForEach(const ObjectRef& collection, Visit&& visit) {
    const std::int32_t count = Get(collection, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i)
        if (visit(Get(collection, u"Item", {Value(i)}).AsObject()))
            return;
}

// A symbol's code: further symbols of one class carry " : 2", " : 3", ...; the first one
// " : 1", which is left out. False for the further ones.
bool ClassCode(std::u16string code, std::u16string& out) {
    const std::size_t tail = code.find(u" : ");
    if (tail != std::u16string::npos) {
        if (std::u16string_view(code).substr(tail) != u" : 1")
            return false;
        code.resize(tail);
    }
    out = std::move(code);
    return true;
}

bool IsDeviceName(std::u16string_view name) {
    const std::u16string_view stem = name.substr(0, name.find(u'.'));
    static constexpr std::array<std::u16string_view, 4> kPlain = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (const auto device : kPlain)
        if (EqualsNoCase(stem, device))
            return true;
    if (stem.size() == 4 && stem[3] >= u'1' && stem[3] <= u'9')
        return EqualsNoCase(stem.substr(0, 3), u"COM") || EqualsNoCase(stem.substr(0, 3), u"LPT");
    return false;
}

ObjectRef FindPackage(const ObjectRef& application, std::u16string_view modelFile,
                      std::u16string_view libraryPath) {
    ObjectRef model;
    ForEach(Get(application, u"Models").AsObject(), [&](const ObjectRef& m) {
        if (!EqualsNoCase(Get(m, u"FileName").AsString(), modelFile))
            return false;
        model = m;
        return true;
    });
    ObjectRef package;
    if (!model)
        return package;
    ForEach(Get(model, u"Packages").AsObject(), [&](const ObjectRef& p) {
        if (!EqualsNoCase(Call(p, u"GetExtendedAttribute", {Value(u"LibraryPath")}).AsString(),
                          libraryPath))
            return false;
        package = p;
        return true;
    });
    return package;
}

// Created or truncated; a file that cannot be written stays as it is, and the comparison
// finds it missing or different.
void WriteSource(std::u16string_view file, const std::string& bytes) {
    const auto path = FilePath(file);
    if (!path)
        return;
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

bool IsPlainFileName(std::u16string_view name) {
    if (name.empty() || name.find(u"..") != std::u16string_view::npos || IsDeviceName(name))
        return false;
    for (const char16_t c : name)
        if (c < 0x20 || std::u16string_view(u"\\/:<>\"|?*").find(c) != std::u16string_view::npos)
            return false;
    return true;
}

std::u16string FileInFolder(std::u16string_view folder, std::u16string_view name) {
    std::u16string file(folder);
    if (!file.empty() && file.back() != u'\\' && file.back() != u'/')
        file += u'\\';
    return file += name;
}

std::vector<std::u16string> GenerateSources(const ObjectRef& application,
                                            std::u16string_view modelFile,
                                            std::u16string_view libraryPath,
                                            std::u16string_view folder) {
    if (support::IsExistingFile(modelFile))
        Call(application, u"OpenModel", {Value(std::u16string(modelFile)), Value(std::int32_t(1))});
    std::vector<std::u16string> names;
    const ObjectRef package = FindPackage(application, modelFile, libraryPath);
    if (!package)
        return names;
    const ObjectRef diagram = Get(package, u"DefaultDiagram").AsObject();
    if (!diagram)
        return names;
    Call(diagram, u"OpenView");
    if (const auto path = FilePath(folder)) {
        std::error_code ignored; // a folder that cannot be made leaves every file missing
        std::filesystem::create_directories(*path, ignored);
    }
    ForEach(Get(diagram, u"Symbols").AsObject(), [&](const ObjectRef& symbol) {
        const ObjectRef object = Get(symbol, u"Object").AsObject();
        if (!Get(object, u"Generated").AsBool())
            return false;
        const std::u16string stereotype = Get(object, u"Stereotype").AsString();
        std::u16string code;
        if (stereotype.empty() || !ClassCode(Get(symbol, u"Code").AsString(), code))
            return false;
        std::u16string name = selection::EntryName(code, stereotype);
        const std::u16string source =
            Call(object, u"EvaluateTemplate", {Value(u"definition"), Value(object)}).AsString() +
            u"\r\n\r\n";
        // A code is the user's text: one that names a place outside the folder is written
        // nowhere, and the comparison reports it as different.
        if (IsPlainFileName(name))
            WriteSource(FileInFolder(folder, name), support::ToAnsi(source));
        names.push_back(std::move(name));
        return false;
    });
    return names;
}

} // namespace kf::model::testcodegen
