// The plug-in module as the in-memory host loads it: by file name, through its one C entry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fakehost.h"
#include "kf/automation/hostcontract.h"
#include "kf/draftora/tool.h"
#include "kf/support/utf16.h"

namespace kf::model {
namespace {

using automation::kInvalidArg;
using automation::kOk;

TEST(PluginModule, MakesTheServiceOverTheHostItIsGiven) {
    void* module = dlopen(KF_MODEL_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto create = reinterpret_cast<automation::CreatePluginFunction>(
        dlsym(module, automation::kPluginEntryName));
    ASSERT_NE(create, nullptr) << dlerror();
    EXPECT_EQ(create(nullptr), nullptr);

    draftora::Tool tool;
    test::FakeHost host;
    host.plugout = tool.Plugout();
    {
        std::unique_ptr<automation::PluginEntry> plugin(create(&host));
        ASSERT_TRUE(plugin);
        EXPECT_EQ(plugin->SetSite(std::make_shared<int>(1)), kOk);
        EXPECT_EQ(plugin->Initialize(), kOk);
        EXPECT_EQ(plugin->GetContextMenu(u"Target"), kOk);
        EXPECT_EQ(host.menus.size(), 1u);

        // The service's own methods by name; letter case does not matter.
        const std::vector<std::u16string> none;
        EXPECT_EQ(plugin->CallMethod(u"getplugout", none), kOk);
        EXPECT_EQ(plugin->CallMethod(u"NoSuchMethod", none), kInvalidArg);
        EXPECT_EQ(plugin->CallMethod(u"OpenDiagram", none), kInvalidArg);
        const std::vector<std::u16string> kind{u"x1"};
        EXPECT_EQ(plugin->CallMethod(u"NewModel", kind), kInvalidArg);

        // The tool closing a saved model reaches the service through the module's sink.
        auto model = tool.CreateModel(u"");
        const auto file = std::filesystem::temp_directory_path() / "module.oom";
        tool.SaveModel(model, kf::support::Utf8ToUtf16(file.string()).value());
        tool.CloseModel(model);
        EXPECT_TRUE(host.Called("NotifyFileClosed"));

        EXPECT_EQ(plugin->Terminate(), kOk);
        EXPECT_TRUE(host.Called("GetMainWindowObject"));
    }
    dlclose(module);
}

} // namespace
} // namespace kf::model
