/*
 * Keeps an in-process model of a modelling application as a tree of nodes: plug-out, application,
 * adapters and workspace, built in the constructor, plus models opened from files or created,
 * their workspace documents, a selection and an active model and diagram. A fixture file named by
 * KF_DRAFTORA_FIXTURE sets switches and replays steps (open, select, ext, status, report, close)
 * on that tree, and RefreshFixture replays it whenever its text changes. Calls out to the plug-in
 * go through objects stored as fields on the adapters and the plug-out (CallSink, ShowView,
 * ShowStatus); each outcome is journaled while the fixture's journal switch is set. View objects
 * handed to the shell are kept in handedOut_ under a number and dropped lazily once their model is
 * no longer open.
 */
#include "kf/draftora/tool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "kf/automation/names.h"
#include "kf/draftora/modelfile.h"
#include "kf/support/files.h"
#include "kf/support/utf16.h"

namespace kf::draftora {

std::string ReadTextFile(const std::filesystem::path& file) {
    return kf::support::ReadFile(file);
}

// The nodes are made before the fixture is read because its steps push into application_ and
// workspace. A fixture failure is stored and journaled instead of thrown, so the tool still
// constructs, and any steps applied before the failing one stay applied.
Tool::Tool() {
    plugout_ = NewNode(*this, Kind::Plugout);
    application_ = NewNode(*this, Kind::Application);
    clientAdapter = NewNode(*this, Kind::ClientAdapter);
    eventSinkAdapter = NewNode(*this, Kind::EventSinkAdapter);
    layoutAdapter = NewNode(*this, Kind::LayoutManagerAdapter);
    workspace = NewNode(*this, Kind::Workspace);
    // An unset or empty variable means no fixture is loaded.
    if (auto f = EnvVar("KF_DRAFTORA_FIXTURE"); !f.empty()) {
        try {
            LoadFixture(f);
        } catch (const std::exception& e) {
            fixtureError_ = e.what();
            journal_.Note(std::string("fixture error: ") + e.what());
        }
    }
}

Tool::~Tool() {
    // Sinks may hold objects of the tool; break the cycles before the nodes go.
    plugout_->SetField(u"ShellCallBack", Value());
    // Cleared together with the sinks, so no handed-out view object outlives the callbacks that
    // received it.
    handedOut_.clear();
    eventSinkAdapter->SetField(u"WorkspaceEventSink", Value());
    layoutAdapter->SetField(u"LayoutManager", Value());
    application_->models.clear();
    application_->selection.clear();
    workspace->documents.clear();
}

// fixtureFile_ and fixtureText_ are set before parsing, so a file that fails to parse is not
// retried by RefreshFixture until its text changes. The switches are copied in before any step
// runs so that the journal switch already holds for callbacks the steps make. If a step throws,
// the new switches stay in place but fixture_.steps is left empty.
void Tool::LoadFixture(const std::filesystem::path& file) {
    fixtureFile_ = file;
    std::string text = ReadTextFile(file);
    fixtureText_ = text;
    Fixture fx = ParseFixture(text, file.string());
    fixtureError_.clear();
    fixture_ = Fixture{};
    fixture_.version = fx.version;
    fixture_.menuFile = fx.menuFile;
    fixture_.journal = fx.journal;
    fixture_.refresh = fx.refresh;
    fixture_.generate = fx.generate;
    fixture_.reverse = fx.reverse;
    fixture_.failures = fx.failures;
    fixture_.unknowns = fx.unknowns;
    for (const auto& step : fx.steps)
        ApplyStep(step, file.string());
    fixture_.steps = std::move(fx.steps);
}

// Steps are moved out first, so fixture_.steps ends up empty; every other switch, menuFile
// included, is replaced. Errors name the file as "fixture".
void Tool::ApplyFixture(Fixture fixture) {
    auto steps = std::move(fixture.steps);
    fixture_ = std::move(fixture);
    for (const auto& step : steps)
        ApplyStep(step, "fixture");
}

// Nothing happens when no file was loaded or the refresh switch is off. An unreadable file keeps
// the current state, and errors are recorded, never thrown.
void Tool::RefreshFixture() {
    if (fixtureFile_.empty() || !fixture_.refresh)
        return;
    // By content: scenarios rewrite the file faster than file times change.
    std::string text;
    try {
        text = ReadTextFile(fixtureFile_);
    } catch (const std::exception&) {
        return;
    }
    if (text == fixtureText_)
        return;
    // Steps run again on the existing state: models are not closed first, and OpenModel finds
    // those already open, so repeated open lines are harmless.
    try {
        LoadFixture(fixtureFile_);
    } catch (const std::exception& e) {
        fixtureError_ = e.what();
        journal_.Note(std::string("fixture error: ") + e.what());
    }
}

void Tool::ApplyStep(const Fixture::Step& step, const std::string& file) {
    auto fail = [&](const std::string& m) { throw FileError(file, step.line, m); };
    const auto& a = step.args;
    // Status needs no model: its only argument is the text for the status bar.
    if (step.verb == "status") {
        ShowStatus(a[0]);
        return;
    }
    if (step.verb == "report") {
        // Shown once, when the report is first made: the file is read again on every change.
        NodeRef model;
        try {
            model = OpenModel(a[0]);
        } catch (const std::exception& e) {
            // Rethrown through fail so the reading error gains the fixture's file and line.
            fail(e.what());
        }
        // Report creates the report on first use, so a second report step for the same model makes
        // no further shell call.
        if (!model->report)
            ShowView(Report(model));
        return;
    }
    if (step.verb == "close") {
        // The user closes the model: once, and a model that is not open stays closed (the
        // fixture is read again whenever it changes).
        if (auto open = FindModel(a[0]))
            CloseModel(open);
        return;
    }
    // Every remaining verb opens its model first; a verb with no branch below does nothing more
    // than that.
    NodeRef model;
    try {
        model = OpenModel(a[0]);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    // Packages match by Code ignoring case, so "orders" finds a package coded "ORDERS". fail
    // throws, so the null return is not reached.
    auto package = [&](const std::u16string& code) -> NodeRef {
        for (const auto& p : model->packages)
            if (kf::automation::EqualsNoCase(p->Field(u"Code").AsString(), code))
                return p;
        fail("no package " + kf::support::Utf16ToUtf8(code));
        return nullptr;
    };
    if (step.verb == "open") {
        return;
    } else if (step.verb == "active-model") {
        activeModel_ = model;
    } else if (step.verb == "active-diagram") {
        activeModel_ = model;
        // With a package argument the package's diagram becomes active, otherwise the model's
        // default diagram.
        activeDiagram_ = a.size() > 1 ? package(a[1])->diagram : model->diagram;
    } else if (step.verb == "select") {
        auto p = package(a[1]);
        auto& sel = application_->selection;
        sel.clear();
        if (a.size() == 2)
            sel.push_back(p);
        for (std::size_t i = 2; i < a.size(); ++i) {
            NodeRef found;
            // No break: when two classes share a code ignoring case, the last one is selected.
            for (const auto& c : p->classes)
                if (kf::automation::EqualsNoCase(c->Field(u"Code").AsString(), a[i]))
                    found = c;
            if (!found)
                fail("no class " + kf::support::Utf16ToUtf8(a[i]));
            sel.push_back(found);
        }
    } else if (step.verb == "ext") {
        // Four arguments (model, package, key, value) set the attribute on the package; otherwise
        // a[1] and a[2] go on the model.
        if (a.size() == 4)
            package(a[1])->SetExt(a[2], a[3]);
        else
            model->SetExt(a[1], a[2]);
    }
}

// Compares the file name exactly as it was given to OpenModel, ignoring case only: "A.OOM" finds
// "a.oom", but the same file reached by another path text does not.
NodeRef Tool::FindModel(std::u16string_view file) const {
    for (const auto& m : application_->models)
        if (kf::automation::EqualsNoCase(m->fileName, file))
            return m;
    return nullptr;
}

// An open model is returned without being read again and without a sink call. Read or parse errors
// propagate before any list changes. A new model keeps the name as given, gets a workspace
// document, becomes active, and only then is OnOpenModel sent, whose failure CallSink swallows.
NodeRef Tool::OpenModel(std::u16string_view file) {
    if (auto m = FindModel(file))
        return m;
    auto path = PathFrom(file);
    auto model = ReadModel(*this, ReadTextFile(path), path.string());
    model->fileName = file;
    application_->models.push_back(model);
    auto doc = NewNode(*this, Kind::Document);
    doc->target = model;
    workspace->documents.push_back(doc);
    activeModel_ = model;
    CallSink(u"WorkspaceEventSink", u"OnOpenModel", {Value(ObjectRef(model))});
    return model;
}

NodeRef Tool::CreateModel(std::u16string_view options) {
    auto model = NewNode(*this, Kind::Model);
    // untitled_ is never lowered, so the second model made in a tool is ObjectOrientedModel_2 even
    // after the first was closed.
    auto n = std::to_string(++untitled_);
    std::u16string number(n.begin(), n.end());
    model->SetField(u"Name", Value(u"ObjectOrientedModel_" + number));
    model->SetField(u"Code", Value(u"OBJECTORIENTEDMODEL_" + number));
    // Options: |Key=Value|Key=Value
    std::u16string language = u"Analysis";
    std::size_t pos = 0;
    while (pos < options.size()) {
        auto bar = options.find(u'|', pos);
        auto item =
            options.substr(pos, bar == std::u16string_view::npos ? options.npos : bar - pos);
        // Without a further bar, pos jumps to the end and the loop stops after this item.
        pos = bar == std::u16string_view::npos ? options.size() : bar + 1;
        auto eq = item.find(u'=');
        if (eq != std::u16string_view::npos &&
            kf::automation::EqualsNoCase(item.substr(0, eq), u"Language"))
            language = item.substr(eq + 1);
    }
    model->language = NewNode(*this, Kind::ObjectLanguage);
    model->language->parent = model;
    model->language->SetField(u"Name", Value(language));
    model->diagram = NewNode(*this, Kind::Diagram);
    model->diagram->parent = model;
    model->diagram->SetField(u"Name", Value(u"ClassDiagram_1"));
    // Unlike OpenModel, no OnOpenModel callback is sent and the file name stays empty until a
    // save.
    application_->models.push_back(model);
    auto doc = NewNode(*this, Kind::Document);
    doc->target = model;
    workspace->documents.push_back(doc);
    activeModel_ = model;
    return model;
}

void Tool::SaveModel(const NodeRef& model, std::u16string_view file) {
    // An empty file argument saves under the current name; with both empty the save throws.
    std::u16string name(file.empty() ? std::u16string_view(model->fileName) : file);
    if (name.empty())
        throw std::runtime_error("The model has no file name");
    auto path = PathFrom(name);
    // Permissions, not a trial write: a process that may write anyway (root) still refuses.
    std::error_code code;
    // The error_code overload keeps a missing file from throwing; a missing or non-regular path
    // skips the check and is left to WriteFile.
    const auto status = std::filesystem::status(path, code);
    constexpr auto writable = std::filesystem::perms::owner_write |
                              std::filesystem::perms::group_write |
                              std::filesystem::perms::others_write;
    if (!code && std::filesystem::is_regular_file(status) &&
        (status.permissions() & writable) == std::filesystem::perms::none)
        throw std::runtime_error(kf::support::Utf16ToUtf8(name) + ": the file is read-only");
    kf::support::WriteFile(path, WriteModel(*model));
    // Renamed only after a successful write, so a failed save keeps the old name.
    model->fileName = name;
}

// Prunes every list that can point at the model: models, documents by their weak target, selected
// objects by their model, and the active model and diagram. handedOut_ is pruned later by
// DropClosedViews. The sink is told even for a model that was not in the list.
void Tool::CloseModel(const NodeRef& model) {
    auto self = model; // callers may hold the only other reference in a list
    auto& models = application_->models;
    models.erase(std::remove(models.begin(), models.end(), model), models.end());
    auto& docs = workspace->documents;
    docs.erase(std::remove_if(docs.begin(), docs.end(),
                              [&](const NodeRef& d) { return d->target.lock() == model; }),
               docs.end());
    auto& sel = application_->selection;
    sel.erase(std::remove_if(sel.begin(), sel.end(),
                             [&](const NodeRef& o) { return o->Model() == model; }),
              sel.end());
    if (activeModel_.lock() == model)
        activeModel_.reset();
    if (auto d = activeDiagram_.lock(); d && d->Model() == model)
        activeDiagram_.reset();
    CallSink(u"WorkspaceEventSink", u"OnCloseModel", {Value(ObjectRef(model))});
}

// The menu file is read again on every call, so edits to it apply without a reload, and a missing
// file throws.
std::u16string Tool::Layout(LayoutPart part, std::u16string_view name) const {
    if (fixture_.menuFile.empty())
        return LayoutDescription(kDefaultLayout, part, name);
    return LayoutDescription(ReadTextFile(PathFrom(fixture_.menuFile)), part, name);
}

NodeRef Tool::ActiveModel() const {
    if (auto m = activeModel_.lock())
        return m;
    // Falls back to the most recently added model when none is marked active or the marked one is
    // gone.
    return application_->models.empty() ? nullptr : application_->models.back();
}

NodeRef Tool::ActiveDiagram() const {
    return activeDiagram_.lock();
}

// A null diagram clears the active diagram but leaves the active model unchanged.
void Tool::SetActiveDiagram(const NodeRef& diagram) {
    activeDiagram_ = diagram;
    if (auto m = diagram ? diagram->Model() : nullptr)
        activeModel_ = m;
}

void Tool::CallSink(std::u16string_view sinkProperty, std::u16string_view member,
                    std::initializer_list<Value> args) {
    // Only the LayoutManager property lives on the layout adapter; every other sink name is read
    // from the event-sink adapter.
    NodeRef adapter = kf::automation::EqualsNoCase(sinkProperty, u"LayoutManager")
                          ? layoutAdapter
                          : eventSinkAdapter;
    ObjectRef sink = adapter->Field(sinkProperty).AsObject();
    // With no sink set, nothing is called and nothing is journaled.
    if (!sink)
        return;
    std::span<const Value> a(args.begin(), args.size());
    InvokeResult r;
    try {
        r = sink->Invoke(member, InvokeKind::Call, a);
    } catch (const std::exception& e) {
        // An exception becomes a failed result, so a faulty callback never reaches the caller;
        // text that fails to convert leaves the message empty.
        r = InvokeResult::Fail(kf::support::Utf8ToUtf16(e.what()).value_or(u""));
    }
    if (fixture_.journal)
        journal_.Record(u"callback " + std::u16string(sinkProperty), member, InvokeKind::Call, a,
                        r);
}

ObjectRef Tool::View(ViewKind kind) {
    // One view per kind, made on first request and then reused. names is indexed by the kind, so
    // the enum values must run 0 to 2 in the order Browser, Output, ResultList.
    ObjectRef& view = views_[static_cast<std::size_t>(kind)];
    if (!view) {
        static constexpr std::u16string_view names[] = {u"Browser", u"Output", u"ResultList"};
        auto node = NewNode(*this, Kind::View);
        node->SetField(u"Name", Value(std::u16string(names[static_cast<std::size_t>(kind)])));
        view = viewMaker ? viewMaker(kind, node) : ObjectRef(node);
    }
    return view;
}

NodeRef Tool::Report(const NodeRef& model) {
    // A model named ObjectOrientedModel_1 gets a report named "ObjectOrientedModel_1 Report".
    if (!model->report) {
        model->report = NewNode(*this, Kind::Report);
        model->report->parent = model;
        model->report->SetField(u"Name", Value(model->Field(u"Name").AsString() + u" Report"));
    }
    return model->report;
}

void Tool::DropClosedViews() {
    const auto& open = application_->models;
    std::erase_if(handedOut_, [&](const HandedOut& h) {
        const NodeRef node = h.node.lock();
        const NodeRef model = node ? node->Model() : nullptr;
        // Drops entries whose node has expired, has no model, or whose model has left the open
        // list, so a closed model's numbers stop resolving.
        return !model || std::find(open.begin(), open.end(), model) == open.end();
    });
}

Tool::HandedOut& Tool::ViewObjectOf(const NodeRef& node) {
    DropClosedViews();
    for (auto& h : handedOut_)
        if (h.node.lock() == node)
            return h;
    HandedOut h;
    h.node = node;
    if (viewObjectMaker)
        h.view = viewObjectMaker(node);
    const ObjectRef view = h.view ? h.view : ObjectRef(node);
    // Without a viewNumber hook, the number is the view object's address.
    h.number = viewNumber ? viewNumber(view) : reinterpret_cast<std::uintptr_t>(view.get());
    handedOut_.push_back(std::move(h));
    // The reference points into handedOut_ and is invalidated by the next push_back or
    // DropClosedViews.
    return handedOut_.back();
}

ObjectRef Tool::FindViewObject(std::uint64_t number) {
    DropClosedViews();
    for (const auto& h : handedOut_)
        if (h.number == number)
            return h.view ? h.view : ObjectRef(h.node.lock());
    return nullptr;
}

void Tool::ShowView(const NodeRef& node) {
    ObjectRef callback = plugout_->Field(u"ShellCallBack").AsObject();
    // Returning before ViewObjectOf means no view object is made or numbered while nothing is
    // connected.
    if (!callback || !node)
        return;
    const HandedOut& h = ViewObjectOf(node);
    const Value args[] = {Value(h.view ? h.view : ObjectRef(node))};
    // Copied before the callback runs, since a re-entrant call to ViewObjectOf or FindViewObject
    // can reallocate or erase the entry h refers to.
    const std::uint64_t number = h.number;
    InvokeResult r;
    try {
        r = callback->Invoke(u"OnViewOpen", InvokeKind::Call, args);
    } catch (const std::exception& e) {
        r = InvokeResult::Fail(kf::support::Utf8ToUtf16(e.what()).value_or(u""));
    }
    // Journaled as the diagram or report it shows, whatever object carries it.
    const Value shown[] = {Value(ObjectRef(node))};
    if (fixture_.journal)
        journal_.Record(u"callback ShellCallBack", u"OnViewOpen", InvokeKind::Call, shown, r,
                        "dispatch " + std::to_string(number));
}

void Tool::ShowStatus(std::u16string_view text) {
    ObjectRef bar = plugout_->Field(u"StatusBar").AsObject();
    if (!bar)
        return;
    // Pane 0 receives the text, with true as the third argument; the journal shows this as call(0,
    // "Ready", true).
    const Value args[] = {Value(std::int32_t{0}), Value(std::u16string(text)), Value(true)};
    InvokeResult r;
    try {
        r = bar->Invoke(u"SetPaneText", InvokeKind::Call, args);
    } catch (const std::exception& e) {
        r = InvokeResult::Fail(kf::support::Utf8ToUtf16(e.what()).value_or(u""));
    }
    if (fixture_.journal)
        journal_.Record(u"callback ShellStatusBar", u"SetPaneText", InvokeKind::Call, args, r);
}

} // namespace kf::draftora
