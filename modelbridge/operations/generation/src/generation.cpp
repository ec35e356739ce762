#include "kf/model/generation/generation.h"

#include <utility>
#include <vector>

#include "kf/automation/names.h"
#include "kf/model/check/check.h"
#include "kf/model/filenames.h"
#include "kf/model/generation/newtarget.h"
#include "kf/model/resources.h"
#include "kf/model/selection/descriptions.h"
#include "kf/model/selection/kinds.h"
#include "kf/support/utf16.h"

namespace kf::model::generation {

namespace {

using automation::Call;
using automation::Failed;
using automation::Get;
using automation::ObjectRef;
using automation::Status;
using automation::Succeeded;
using selection::GenerationChoices;
using selection::OkOutcome;
using selection::SelectionTree;

// Where a replaced file waits until the run no longer needs it back.
constexpr std::u16string_view kAsideSuffix = u".kf-replaced";

std::u16string ExtendedAttribute(const ObjectRef& object, std::u16string_view name) {
    return Call(object, u"GetExtendedAttribute", {std::u16string(name)}).AsString();
}

// The folder of a path, up to and including its last separator ("\" as the IDE writes
// paths, "/" where the file system uses it); empty without one.
std::u16string_view Folder(std::u16string_view path) {
    return path.substr(0, path.size() - FileNamePart(path).size());
}

// A package's library file: its LibraryPath, else the target's folder, its code and ".kfl".
std::u16string LibraryFile(const ObjectRef& package, std::u16string_view targetPath) {
    std::u16string library = ExtendedAttribute(package, u"LibraryPath");
    if (!library.empty())
        return library;
    library = Folder(targetPath);
    library += Get(package, u"Code").AsString();
    library += u".kfl";
    return library;
}

struct ApplicationClass {
    std::u16string name;        // its code
    std::u16string libraryPath; // its package's library
};

// The first class of stereotype "application" in the main package; empty without one.
ApplicationClass FindApplicationClass(const ObjectRef& mainPackage,
                                      std::u16string_view targetPath) {
    if (!mainPackage)
        return {};
    const ObjectRef classes = Call(mainPackage, u"GetCollection", {u"Classes"}).AsObject();
    const std::int32_t count = Get(classes, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i) {
        const ObjectRef cls = Get(classes, u"Item", {i}).AsObject();
        if (Get(cls, u"Stereotype").AsString() == u"application")
            return {Get(cls, u"Code").AsString(), LibraryFile(mainPackage, targetPath)};
    }
    return {};
}

std::vector<std::u16string_view> SplitList(std::u16string_view list) {
    std::vector<std::u16string_view> out;
    std::size_t pos = 0;
    while (pos <= list.size()) {
        const std::size_t end = std::min(list.find(u';', pos), list.size());
        out.push_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Whether the target's library list names a library of that file name (in any folder).
bool IsListed(std::u16string_view libraryList, std::u16string_view library) {
    const std::u16string_view name = FileNamePart(library);
    for (auto entry : SplitList(libraryList))
        if (automation::EqualsNoCase(FileNamePart(entry), name))
            return true;
    return false;
}

void AppendOnce(std::u16string& list, std::u16string_view path) {
    for (auto entry : SplitList(list))
        if (entry == path)
            return;
    if (!list.empty())
        list += u';';
    list += path;
}

class Run {
public:
    Run(automation::PluginHost& host, const GenerationChoices& choices, FileSystem& files)
        : host_(host), choices_(choices), tree_(*choices.tree), files_(files),
          target_(choices.targetPath) {}

    // A run that ends before the new target exists gives back what it put aside.
    ~Run() { RestoreAside(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    OkOutcome Execute();

private:
    void Show(std::u16string_view text) {
        std::int32_t answer = 0;
        host_.ShowMessage(text, 0, answer);
    }
    void Show(std::int32_t id, std::u16string_view argument = {}) {
        std::u16string text(Text(id));
        if (auto at = text.find(u"%s"); at != std::u16string::npos)
            text.replace(at, 2, argument);
        Show(text);
    }
    // The first failing service call decides how the run closes.
    void Record(Status status) {
        if (Failed(status) && Succeeded(failure_))
            failure_ = status;
    }

    bool SourceControlAllows();
    bool FileNamesValid();
    bool BackUpLibraries();
    bool PutAside(std::u16string_view path);
    void RestoreAside();
    void DropAside();

    automation::PluginHost& host_;
    const GenerationChoices& choices_;
    const SelectionTree& tree_;
    FileSystem& files_;
    const std::u16string target_;
    // Packages of the tree that are checked or partially selected.
    std::vector<SelectionTree::ItemId> selected_;
    // Files that this run replaces, moved aside: (original, aside).
    std::vector<std::pair<std::u16string, std::u16string>> aside_;
    Status failure_ = automation::kOk;
};

bool Run::SourceControlAllows() {
    for (auto package : selected_) {
        const std::u16string library = ExtendedAttribute(tree_.At(package).object, u"LibraryPath");
        const std::u16string folder(Folder(library));
        for (auto item : tree_.Children(package)) {
            if (!tree_.IsChecked(item))
                continue;
            const auto* kind = selection::KindOfImage(tree_.At(item).image);
            std::u16string entry = tree_.At(item).text;
            if (kind)
                entry += kind->extension;
            std::int32_t status = 0;
            host_.GetSourceControlStatus(library, folder + entry, entry, status);
            if (status == 1) {
                Show(40106);
                return false;
            }
        }
    }
    return true;
}

bool Run::FileNamesValid() {
    const std::u16string targetPath = ExtendedAttribute(choices_.model, u"TargetPath");
    if (!targetPath.empty() && !HasExtension(targetPath, u".kft")) {
        Show(40107, targetPath);
        return false;
    }
    for (auto package : selected_) {
        const std::u16string library = ExtendedAttribute(tree_.At(package).object, u"LibraryPath");
        if (!library.empty() && !HasExtension(library, u".kfl")) {
            Show(40108, library);
            return false;
        }
    }
    return true;
}

// Each selected library with a file of its own is copied to ".kf_": moved there and copied
// back. A step that fails puts the library back under its own name and ends the run.
bool Run::BackUpLibraries() {
    for (auto package : selected_) {
        const std::u16string library = ExtendedAttribute(tree_.At(package).object, u"LibraryPath");
        if (library.empty() || !files_.Exists(library))
            continue;
        const std::u16string backup = ReplaceExtension(library, u".kf_");
        std::u16string error;
        if (files_.Exists(backup))
            error = files_.Delete(backup);
        if (error.empty()) {
            error = files_.Move(library, backup);
            if (error.empty()) {
                error = files_.Copy(backup, library);
                if (!error.empty()) {
                    // The library is only under the backup's name now.
                    if (files_.Exists(library))
                        files_.Delete(library);
                    if (auto back = files_.Move(backup, library); !back.empty())
                        error += u"\r\n" + back;
                }
            }
        }
        if (!error.empty()) {
            Show(error);
            return false;
        }
    }
    return true;
}

// A file the mode replaces waits beside itself until the run is past the point where it
// may have to give it back.
bool Run::PutAside(std::u16string_view path) {
    if (!files_.Exists(path))
        return true;
    for (const auto& a : aside_)
        if (automation::EqualsNoCase(a.first, path))
            return true;
    std::u16string aside = std::u16string(path) + std::u16string(kAsideSuffix);
    std::u16string error;
    if (files_.Exists(aside))
        error = files_.Delete(aside);
    if (error.empty())
        error = files_.Move(path, aside);
    if (!error.empty()) {
        RestoreAside();
        Show(error);
        return false;
    }
    aside_.emplace_back(path, std::move(aside));
    return true;
}

void Run::RestoreAside() {
    for (const auto& [original, aside] : aside_) {
        if (files_.Exists(original))
            files_.Delete(original);
        files_.Move(aside, original);
    }
    aside_.clear();
}

void Run::DropAside() {
    for (const auto& a : aside_)
        files_.Delete(a.second);
    aside_.clear();
}

OkOutcome Run::Execute() {
    for (auto package : tree_.Children(SelectionTree::kRoot))
        if (tree_.IsSelected(package))
            selected_.push_back(package);

    if (!SourceControlAllows())
        return OkOutcome::StayOpen;
    if (choices_.checkModel && !check::CheckModel(host_, choices_.model, tree_, false))
        return OkOutcome::StayOpen;
    if (!FileNamesValid())
        return OkOutcome::StayOpen;

    // What can stop the run without touching a file is asked before any file changes.
    {
        std::unique_ptr<automation::HostWorkspace> workspace;
        if (Failed(host_.GetWorkspace(workspace)) || !workspace)
            return OkOutcome::Cancel;
    }
    if (!tree_.AnyCheckedBelowRoot())
        return OkOutcome::Ok;
    const bool replaceTarget = choices_.mode == selection::kModeReplaceTarget;
    const bool replaceLibraries = choices_.mode == selection::kModeReplaceLibraries;
    const bool newTarget = replaceTarget || !files_.Exists(target_);
    ApplicationClass application;
    if (newTarget) {
        application = FindApplicationClass(choices_.mainPackage, target_);
        if (choices_.backup && application.name.empty()) {
            Show(40104);
            return OkOutcome::StayOpen;
        }
    }

    if (choices_.backup && !BackUpLibraries())
        return OkOutcome::StayOpen;

    if (replaceTarget && !PutAside(target_))
        return OkOutcome::StayOpen;
    if (replaceTarget || replaceLibraries) {
        for (auto package : selected_) {
            const std::u16string library =
                ExtendedAttribute(tree_.At(package).object, u"LibraryPath");
            if (!library.empty() && !PutAside(library))
                return OkOutcome::StayOpen;
        }
    }

    const std::u16string modelFile = Get(choices_.model, u"Filename").AsString();
    std::u16string searchList;  // full paths
    std::u16string libraryList; // the target's "liblist"

    const bool created = !files_.Exists(target_);
    if (created) {
        const std::u16string error =
            CreateTarget(host_, files_, target_, application.libraryPath, application.name);
        if (!error.empty()) {
            RestoreAside();
            Show(40109);
            return OkOutcome::StayOpen;
        }
        Record(host_.GetLibraryListEntry(application.libraryPath, target_, libraryList));
        searchList = application.libraryPath;
        DropAside();
    } else {
        DropAside();
        application = FindApplicationClass(choices_.mainPackage, target_);
    }

    std::unique_ptr<automation::HostWorkspace> workspace;
    std::unique_ptr<automation::HostTarget> target;
    if (Failed(host_.GetWorkspace(workspace)) || !workspace ||
        Failed(workspace->AttachTarget(target_, target)) || !target)
        return OkOutcome::Cancel;
    if (!created) {
        Record(target->GetProperty(u"liblist", libraryList));
        searchList = application.libraryPath;
    }

    const ObjectRef packages = Get(choices_.model, u"Packages").AsObject();
    const std::int32_t count = Get(packages, u"Count").AsInt();
    for (std::int32_t i = 0; i < count; ++i) {
        const ObjectRef package = Get(packages, u"Item", {i}).AsObject();
        const std::u16string library = LibraryFile(package, target_);
        if (IsListed(libraryList, library)) {
            if (!files_.Exists(library)) {
                if (library != application.libraryPath) {
                    Record(target->AddLibrary(library, true));
                } else if (auto error = CreateApplicationLibrary(host_, files_, target_, library,
                                                                 application.name);
                           !error.empty()) {
                    Show(error);
                    Record(automation::kFail);
                }
            }
        } else {
            Record(target->AddLibrary(library, !files_.Exists(library)));
            std::u16string entry;
            Record(host_.GetLibraryListEntry(library, target_, entry));
            if (!libraryList.empty())
                libraryList += u';';
            libraryList += entry;
        }
        AppendOnce(searchList, library);
    }

    std::u16string targetFile;
    Record(target->GetFileName(targetFile));
    Record(target->SetAttribute(u"oompath", targetFile, modelFile));
    const std::u16string description = selection::GenerationDescription(tree_, targetFile);
    const Status searchPath = target->SetLibrarySearchPath(searchList);
    if (!Call(choices_.model, u"KestrelforgeGenerate", {description}).AsBool())
        Show(40101);
    Record(target->SetProperty(u"liblist", libraryList));
    const Status result = Failed(failure_) ? failure_ : searchPath;
    return Succeeded(result) ? OkOutcome::Ok : OkOutcome::Cancel;
}

} // namespace

selection::OkOutcome RunGeneration(automation::PluginHost& host,
                                   const selection::GenerationChoices& choices) {
    return RunGeneration(host, choices, RealFileSystem());
}

selection::OkOutcome RunGeneration(automation::PluginHost& host,
                                   const selection::GenerationChoices& choices, FileSystem& files) {
    if (!choices.tree || choices.tree->Empty())
        return OkOutcome::Ok;
    // A failing automation call ends the run with its own text.
    try {
        Run run(host, choices, files);
        return run.Execute();
    } catch (const automation::AutomationError& e) {
        std::int32_t answer = 0;
        host.ShowMessage(e.Description(), 0, answer);
    } catch (const std::exception&) {
        std::int32_t answer = 0;
        host.ShowMessage(Text(automation::kUnexpectedErrorId), 0, answer);
    }
    return OkOutcome::Cancel;
}

} // namespace kf::model::generation
