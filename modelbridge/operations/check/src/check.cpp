/*
 * Walks the selected part of a model through automation calls, applies rules chosen by each
 * generated class's stereotype, and collects findings that are then written to the "Default"
 * result list. CheckModel opens the list, CheckScope decides whether the whole model, whole
 * packages or single classes are walked, and one Run gathers the findings. The Run keeps each
 * finding once, keyed by its display text, together with its link, and remembers the order in
 * which findings were first found. The list is begun before the walk and ended after it on every
 * path, including when an automation call throws.
 */
#include "kf/model/check/check.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kf/model/location.h"
#include "kf/model/resources.h"
#include "kf/support/namerule.h"

namespace kf::model::check {
namespace {

using automation::Call;
using automation::Get;
using automation::ObjectRef;
using automation::PluginHost;
using automation::Value;
using selection::SelectionTree;

// Commands a finding's link sends back: centre the package symbol on the top-level diagram,
// open the class's properties, centre the class symbol.
constexpr std::int32_t kTopLevelCommand = 30004;
constexpr std::int32_t kNameCommand = 30006;
constexpr std::int32_t kClassCommand = 30007;

constexpr std::u16string_view kTitle = u"Check Model";

// Messages of the rules.
enum Message : std::int32_t {
    kInvalidName = 40500,
    kSecondApplication = 40501,
    kAppName = 40502,
    kFunctionShape = 40503,
    kFunctionName = 40504,
    kStructureShape = 40505,
    kNotGenerable = 40506,
    kTopLevelSymbol = 40507,
    kEmptyScript = 40508,
    kFixBeforeGenerating = 40105,
};

// A null collection counts as empty, so a missing Packages or Symbols object makes the loops run
// zero times.
std::int32_t CountOf(const ObjectRef& collection) {
    return collection ? Get(collection, u"Count").AsInt() : 0;
}

ObjectRef ItemOf(const ObjectRef& collection, std::int32_t index) {
    return Call(collection, u"Item", {Value(index)}).AsObject();
}

// The kinds whose objects carry their own script, which must not be empty.
bool CarriesScript(std::u16string_view stereotype) {
    return stereotype == u"menu" || stereotype == u"gridSheet" || stereotype == u"query" ||
           stereotype == u"pipeline" || stereotype == u"project";
}

// One run: the findings by display text, in the order they were first found. Two symbols
// breaking the same rule under the same display text are one finding.
class Run {
public:
    explicit Run(PluginHost& host) : host_(host) {}

    void Model(const ObjectRef& model) {
        const ObjectRef packages = Get(model, u"Packages").AsObject();
        const ObjectRef diagram = Get(model, u"DefaultDiagram").AsObject();
        const ObjectRef symbols = Get(diagram, u"Symbols").AsObject();
        const std::int32_t count = CountOf(symbols);
        // Only the first top-level symbol whose object has a stereotype is recorded; the break
        // keeps this rule to one finding per model.
        for (std::int32_t i = 0; i < count; ++i) {
            const ObjectRef symbol = ItemOf(symbols, i);
            if (!Get(Get(symbol, u"Object").AsObject(), u"Stereotype").AsString().empty()) {
                Record(symbol, Text(kTopLevelSymbol), kTopLevelCommand);
                break;
            }
        }
        const std::int32_t packageCount = CountOf(packages);
        for (std::int32_t i = 0; i < packageCount; ++i)
            Package(ItemOf(packages, i));
    }

    void Package(const ObjectRef& package) {
        const ObjectRef diagram = Get(package, u"DefaultDiagram").AsObject();
        const ObjectRef symbols = Get(diagram, u"Symbols").AsObject();
        const std::int32_t count = CountOf(symbols);
        // The flag is per package, so each package may hold one application class; later ones are
        // recorded and get no further checks.
        bool sawApplication = false;
        for (std::int32_t i = 0; i < count; ++i) {
            const ObjectRef symbol = ItemOf(symbols, i);
            const ObjectRef object = Get(symbol, u"Object").AsObject();
            if (!object)
                continue; // an unreachable object skips the class
            std::u16string stereotype = Get(object, u"Stereotype").AsString();
            if (stereotype == u"application") {
                if (sawApplication) {
                    Record(symbol, Text(kSecondApplication), kClassCommand);
                    continue;
                }
                sawApplication = true;
            }
            Class(symbol, object, std::move(stereotype));
        }
    }

    // Entry point for a single checked class; a symbol without an object is skipped silently, as
    // in the package walk.
    void Class(const ObjectRef& symbol) {
        const ObjectRef object = Get(symbol, u"Object").AsObject();
        if (object)
            Class(symbol, object, Get(object, u"Stereotype").AsString());
    }

    std::size_t Count() const { return order_.size(); }

    void Report(automation::HostResultList& list) const {
        const std::string count = std::to_string(Count());
        // The count holds only digits, so widening each char is exact: 3 findings give "3
        // Error(s)".
        list.SetSummary(kTitle, std::u16string(count.begin(), count.end()) + u" Error(s)");
        for (const auto& display : order_)
            list.AddItem(*display, links_.find(*display)->second);
        list.Show();
    }

private:
    // `stereotype` was read before the symbol's Generated, as the package walk needs it for
    // every symbol; a class that is not generated is not checked.
    void Class(const ObjectRef& symbol, const ObjectRef& object, std::u16string stereotype) {
        if (!Get(object, u"Generated").AsBool())
            return;
        const std::u16string code = Get(object, u"Code").AsString();
        // Classes without a stereotype are exempt from the name rule; an illegal name ends this
        // class's checks, so no other rule reports it too.
        if (!stereotype.empty() && !support::IsLegalName(code)) {
            Record(symbol, Text(kInvalidName), kNameCommand);
            return;
        }
        if (stereotype == u"application") {
            const ObjectRef attributes = Get(object, u"Attributes").AsObject();
            const std::int32_t count = CountOf(attributes);
            // The appname attribute must hold the code in quotation marks exactly: code Orders
            // expects "Orders" with its quotes. A class without an appname attribute passes.
            const std::u16string quoted = u"\"" + code + u"\"";
            for (std::int32_t i = 0; i < count; ++i) {
                const ObjectRef attribute = ItemOf(attributes, i);
                if (Get(attribute, u"Name").AsString() == u"appname" &&
                    Get(attribute, u"InitialValue").AsString() != quoted) {
                    Record(symbol, Text(kAppName), kClassCommand);
                    break;
                }
            }
        } else if (stereotype == u"function") {
            const ObjectRef operations = Get(object, u"Operations").AsObject();
            const ObjectRef attributes = Get(object, u"Attributes").AsObject();
            // Shape comes first; the operation's name is compared with the code only when the
            // shape is right, so the two findings never come together.
            if (CountOf(operations) != 1 || CountOf(attributes) != 0)
                Record(symbol, Text(kFunctionShape), kClassCommand);
            else if (Get(ItemOf(operations, 0), u"Name").AsString() != code)
                Record(symbol, Text(kFunctionName), kClassCommand);
        } else if (stereotype == u"structure") {
            if (CountOf(Get(object, u"Operations").AsObject()) > 0)
                Record(symbol, Text(kStructureShape), kClassCommand);
        } else if (CarriesScript(stereotype)) {
            // An empty Header is reported as an empty script; only a grid sheet with a non-empty
            // header goes on to the source check.
            if (Get(object, u"Header").AsString().empty())
                Record(symbol, Text(kEmptyScript), kClassCommand);
            else if (stereotype == u"gridSheet")
                GridSheet(symbol, object);
        } else if (stereotype == u"binary" || stereotype == u"control") {
            // Every generated class of these kinds is reported; any other stereotype, the empty
            // one included, gets no kind rule.
            Record(symbol, Text(kNotGenerable), kClassCommand);
        }
    }

    // The grid sheet's source definition must compile in the IDE; its error text is the
    // finding (also an empty one: the IDE refused without saying why).
    void GridSheet(const ObjectRef& symbol, const ObjectRef& object) {
        const std::u16string source =
            Call(object, u"EvaluateTemplate", {Value(u"definition"), Value(object)}).AsString();
        // An empty evaluated definition is not reported.
        if (source.empty())
            return;
        std::u16string error;
        if (automation::Failed(host_.CheckGridSheetSource(source, error)))
            Record(symbol, error, kClassCommand);
    }

    void Record(const ObjectRef& symbol, std::u16string_view message, std::int32_t command) {
        const std::u16string name = Get(symbol, u"Name").AsString();
        // A location L and a symbol named Orders give "L.Orders: " followed by the message; this
        // text is both the key and what the list shows.
        std::u16string display = Get(symbol, u"ObjectLocation").AsString();
        display += u'.';
        display += name;
        display += u": ";
        display += message;
        // A duplicate returns before any further automation call, so the first symbol's link is
        // the one kept.
        if (links_.count(display))
            return;
        const ObjectRef package = Call(symbol, u"GetPackage").AsObject();
        const std::u16string packageName = Get(package, u"Name").AsString();
        const std::u16string modelFile =
            Get(Get(package, u"Model").AsObject(), u"FileName").AsString();
        auto [at, added] = links_.emplace(
            std::move(display), PluginLinkLocation(command, modelFile, packageName, name));
        // The key's address stays valid, because std::map nodes do not move when later entries are
        // inserted.
        order_.push_back(&at->first);
    }

    PluginHost& host_;
    std::map<std::u16string, std::u16string, std::less<>> links_;
    std::vector<const std::u16string*> order_; // keys of links_, first found first
};

void CheckScope(Run& run, const ObjectRef& model, const SelectionTree& tree) {
    // An empty tree checks nothing, so CheckModel reports success.
    if (tree.Empty())
        return;
    // Only a checked root runs the top-level symbol rule; otherwise a checked package is walked
    // whole, and inside unchecked packages only checked classes are.
    if (tree.IsChecked(SelectionTree::kRoot)) {
        run.Model(model);
        return;
    }
    for (const auto package : tree.Children(SelectionTree::kRoot)) {
        if (tree.IsChecked(package)) {
            run.Package(tree.At(package).object);
            continue;
        }
        for (const auto item : tree.Children(package))
            if (tree.IsChecked(item))
                run.Class(tree.At(item).object);
    }
}

} // namespace

bool CheckModel(PluginHost& host, const ObjectRef& model, const SelectionTree& tree,
                bool checkOnly) {
    std::unique_ptr<automation::HostResultList> list;
    if (automation::Failed(host.GetResultList(u"Default", u"", list)) || !list)
        return true;
    const std::u16string modelFile = Get(model, u"FileName").AsString();
    // The list is begun before the walk so that the catch below can always end it.
    list->Begin(kTitle, modelFile);
    Run run(host);
    try {
        CheckScope(run, model, tree);
        if (run.Count() > 0)
            run.Report(*list);
    } catch (...) {
        list->End();
        throw;
    }
    list->End();
    // The message comes after the list is ended, only in generation mode; its answer is ignored.
    if (!checkOnly && run.Count() > 0) {
        std::int32_t answer = 0;
        host.ShowMessage(Text(kFixBeforeGenerating), 0, answer);
    }
    // The result depends only on the findings, never on the message's answer.
    return run.Count() == 0;
}

} // namespace kf::model::check
