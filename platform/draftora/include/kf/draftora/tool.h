// One running modelling tool: its plug-out, application, open models, journal and fixture.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "kf/draftora/fixture.h"
#include "kf/draftora/journal.h"
#include "kf/draftora/layout.h"
#include "kf/draftora/node.h"

namespace kf::draftora {

inline constexpr std::u16string_view kDefaultVersion = u"10.1.0.1056";
// The application's RegistryHome: its key under the current user's registry, with the
// trailing backslash the tool gives it, so callers append subkeys directly.
inline constexpr std::u16string_view kRegistryHome = u"SOFTWARE\\Draftora\\10\\";

class Tool {
public:
    // Reads the fixture that KF_DRAFTORA_FIXTURE names, when set.
    Tool();
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    NodeRef Plugout() const { return plugout_; }
    NodeRef Application() const { return application_; }
    Journal& journal() { return journal_; }
    const Fixture& fixture() const { return fixture_; }
    // The last fixture error (file and line), empty when the fixture loaded.
    const std::string& FixtureError() const { return fixtureError_; }

    // Replaces the fault switches and applies the file's one-shot settings.
    void LoadFixture(const std::filesystem::path& file);
    void ApplyFixture(Fixture fixture);
    // Re-reads the fixture file when it changed on disk (scenarios edit it while running).
    void RefreshFixture();

    // Models: opened at most once (file names compare ignoring case).
    NodeRef FindModel(std::u16string_view file) const;
    NodeRef OpenModel(std::u16string_view file); // throws FileError or std::runtime_error
    NodeRef CreateModel(std::u16string_view options);
    void SaveModel(const NodeRef& model, std::u16string_view file);
    void CloseModel(const NodeRef& model);

    // The layout adapter's menus or toolbars (see layout.h) from the fixture's menu file, or
    // the built-in description; throws std::runtime_error when the file does not read.
    std::u16string Layout(LayoutPart part, std::u16string_view name) const;

    NodeRef ActiveModel() const;
    NodeRef ActiveDiagram() const;
    void SetActiveDiagram(const NodeRef& diagram);

    // The client's sinks, called back by name as a late-binding tool does; failures and
    // unknown names are journaled and otherwise ignored.
    void CallSink(std::u16string_view sinkProperty, std::u16string_view member,
                  std::initializer_list<Value> args);
    NodeRef eventSinkAdapter, layoutAdapter, clientAdapter, workspace;

    // The application's dockable views, made on first use and kept: plain objects in memory;
    // the Windows edge gives them windows through `viewMaker`, which wraps the view's node.
    enum class ViewKind { Browser, Output, ResultList };
    ObjectRef View(ViewKind kind);
    std::function<ObjectRef(ViewKind kind, const NodeRef& view)> viewMaker;
    // Writes the text through the status bar callback the plug-out's Connect was given (the
    // `status` fixture line); nothing without one.
    void ShowStatus(std::u16string_view text);

    // The tool asks its client to show one of its views (a diagram's OpenView, a model's
    // report): while the plug-out is connected, the shell callback's OnViewOpen gets the
    // view object, one per diagram or report while it lives. Journaled with the number the
    // object travels as, in decimal.
    void ShowView(const NodeRef& node);
    // The model's report object, made on first use.
    NodeRef Report(const NodeRef& model);
    // The view object of a diagram or report: the node itself in memory; the Windows edge
    // gives it windows.
    std::function<ObjectRef(const NodeRef& node)> viewObjectMaker;
    // The number a view object travels as, the pointer its receiver is given: its address in
    // memory, its dispatch interface's over COM.
    std::function<std::uint64_t(const ObjectRef& view)> viewNumber;
    // A view object this tool handed out whose diagram or report is still open, by its
    // number; null for any other number.
    ObjectRef FindViewObject(std::uint64_t number);
    int serial = 0; // numbers the default names of new objects
    // Set by a member for the journal line of the call it serves (appended in parentheses).
    std::string callNote;

private:
    void ApplyStep(const Fixture::Step& step, const std::string& file);

    Journal journal_;
    Fixture fixture_;
    std::string fixtureError_;
    std::filesystem::path fixtureFile_;
    std::string fixtureText_;
    NodeRef plugout_;
    NodeRef application_;
    std::weak_ptr<Node> activeModel_;
    std::weak_ptr<Node> activeDiagram_;
    int untitled_ = 0;
    std::array<ObjectRef, 3> views_;
    struct HandedOut {
        std::weak_ptr<Node> node;
        ObjectRef view; // the object made for the node; null when the node is its own view
        std::uint64_t number = 0;
    };
    std::vector<HandedOut> handedOut_;
    // Forgets the view objects of nodes no longer in an open model.
    void DropClosedViews();
    HandedOut& ViewObjectOf(const NodeRef& node);
};

// Text file helpers shared with the Windows edge and the host.
std::string ReadTextFile(const std::filesystem::path& file); // throws std::runtime_error
std::filesystem::path PathFrom(std::u16string_view text);
// An environment variable of the process (empty when unset).
std::string EnvVar(const char* name);

} // namespace kf::draftora
