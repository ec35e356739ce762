#include "kf/soap/callshape.h"

#include <mutex>
#include <unordered_map>

#include "kf/soap/text.h"

namespace kf::soap {
namespace {

// Proxies declare a bounded number of functions; should a process meet more texts than this,
// the table starts again rather than grow without end (shapes in use stay with their users).
constexpr std::size_t kMaxShapes = 4096;

std::mutex g_mutex;
std::unordered_map<std::u16string, std::shared_ptr<const CallShape>>& Shapes() {
    static std::unordered_map<std::u16string, std::shared_ptr<const CallShape>> shapes;
    return shapes;
}

std::shared_ptr<const CallShape> ReadShape(std::u16string_view alias) {
    const AliasParts parts = SplitAlias(alias);
    auto shape = std::make_shared<CallShape>();
    shape->method = ToUtf8(parts.method);
    shape->ns = ToUtf8(parts.ns);
    shape->hasAction = parts.action.has_value();
    if (parts.action)
        shape->action = ToUtf8(*parts.action);
    shape->elementName = ToUtf8(parts.elementName);
    shape->elementNs = ToUtf8(parts.elementNs);
    shape->signature = ReadSignature(parts.parameters);
    return shape;
}

} // namespace

std::shared_ptr<const CallShape> ShapeOfAlias(std::u16string_view alias) {
    std::u16string key(alias);
    {
        std::lock_guard lock(g_mutex);
        const auto it = Shapes().find(key);
        if (it != Shapes().end())
            return it->second;
    }
    std::shared_ptr<const CallShape> shape = ReadShape(alias);
    std::lock_guard lock(g_mutex);
    auto& shapes = Shapes();
    if (shapes.size() >= kMaxShapes)
        shapes.clear();
    return shapes.emplace(std::move(key), std::move(shape)).first->second;
}

} // namespace kf::soap
