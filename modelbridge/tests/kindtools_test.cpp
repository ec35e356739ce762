// The kind tools and the double click in an editor's diagram, over a recording stand-in of the
// editor's actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kf/model/ui/kindtools.h"
#include "kf/model/ui/viewrouting.h"
#include "kf/support/utf16.h"

namespace kf::model::ui {
namespace {

using automation::kFalse;
using automation::kOk;

// The actions are recorded in call order. warn is what CheckSecondApplication returns; true means
// the user was warned, and nothing is drawn.
class RecordingActions final : public KindToolActions {
public:
    std::vector<std::string> done;
    bool warn = false;

    bool CheckSecondApplication() override {
        done.push_back("check");
        return warn;
    }
    void PostFollowUp() override { done.push_back("post"); }
    Status ApplyKindDefaults(std::u16string_view kind) override {
        done.push_back("defaults " + kf::support::Utf16ToUtf8(kind));
        return kOk;
    }
    Status OpenPainter() override {
        done.push_back("painter");
        return kOk;
    }
};

// No case treats this tool number as a kind tool; it acts as the pointer.
constexpr std::int32_t kPointer = 2700;

struct Step {
    std::uint32_t message; // 0: the posted follow-up arrives
    std::int32_t tool;
};

TEST(KindTools, DrawingWithAKindToolGivesItsDefaults) {
    // Both numbers act as kind tools once KindToolNumbers is given no custom tools.
    const std::int32_t application = 31002, window = 31003;
    const struct {
        const char* what;
        bool warn;
        std::vector<Step> steps;
        std::vector<std::string> done;
    } cases[] = {
        {"an application, checked first",
         false,
         {{kWmLButtonDown, application}, {kWmLButtonUp, application}, {0, application}},
         {"check", "post", "defaults application"}},
        {"a second application the user was warned about",
         true,
         {{kWmLButtonDown, application}, {kWmLButtonUp, application}, {0, application}},
         {"check", "post"}},
        {"a window, nothing to check",
         false,
         {{kWmLButtonDown, window}, {kWmLButtonUp, window}, {0, window}},
         {"post", "defaults window"}},
        {"one drawing, one follow-up",
         false,
         {{kWmLButtonDown, window},
          {kWmLButtonUp, window},
          {kWmLButtonUp, window},
          {0, window},
          {0, window}},
         {"post", "defaults window"}},
        {"the pointer draws nothing",
         false,
         {{kWmLButtonDown, kPointer}, {kWmLButtonUp, kPointer}, {0, kPointer}},
         {}},
        // The tool changed after the press: the press decides what is drawn.
        {"a release after the tool changed",
         false,
         {{kWmLButtonDown, kPointer}, {kWmLButtonUp, window}, {0, window}},
         {}},
        {"a double click opens the class", false, {{kWmLButtonDblClk, kPointer}}, {"painter"}},
        {"a double click with a kind tool draws", false, {{kWmLButtonDblClk, window}}, {}},
        {"the right button is the tool's", false, {{kWmRButtonDown, window}, {0, window}}, {}},
    };
    // Each case gets a fresh sequence and actions. A step with message 0 delivers the posted
    // follow-up; every other step is a mouse message with the current tool.
    for (const auto& c : cases) {
        KindToolSequence sequence;
        sequence.SetKindTools(KindToolNumbers({}));
        RecordingActions actions;
        actions.warn = c.warn;
        for (const Step& step : c.steps) {
            if (step.message == 0)
                sequence.FollowUp(actions);
            else
                sequence.Mouse(step.message, step.tool, actions);
        }
        EXPECT_EQ(actions.done, c.done) << c.what;
    }
}

TEST(KindTools, TheCustomToolsNumbersNameTheKinds) {
    // The custom "Window" tool at 40000 draws the window kind (its defaults are named in lower
    // case). The application tool is numbered 0.
    const CustomToolValue values[] = {{u"Window", 40000, {}}, {u"application", 0, {}}};
    KindToolSequence sequence;
    sequence.SetKindTools(KindToolNumbers(values));
    RecordingActions actions;
    sequence.Mouse(kWmLButtonDown, 40000, actions);
    sequence.Mouse(kWmLButtonUp, 40000, actions);
    // FollowUp returns kOk when it applied defaults and kFalse when no drawing was pending.
    EXPECT_EQ(sequence.FollowUp(actions), kOk);
    // The application tool numbered 0 stands for no command: nothing is drawn with it.
    sequence.Mouse(kWmLButtonDown, 0, actions);
    sequence.Mouse(kWmLButtonUp, 0, actions);
    EXPECT_EQ(sequence.FollowUp(actions), kFalse);
    // Its former number is no kind tool any more.
    sequence.Mouse(kWmLButtonDown, 31003, actions);
    sequence.Mouse(kWmLButtonUp, 31003, actions);
    EXPECT_EQ(actions.done, (std::vector<std::string>{"post", "defaults window"}));
}

} // namespace
} // namespace kf::model::ui
