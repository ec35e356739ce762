#include "kf/model/commandmap.h"

#include <cstdint>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "kf/model/toolxml.h"

namespace kf::model {
namespace {

namespace xml = xercesc;

std::u16string_view Attribute(const xml::DOMElement& element, std::u16string_view name) {
    return ToolXmlAttribute(element, name);
}

// The decimal number at the start of the text before the first ":"; none without a ":" gives
// 0; false when it does not fit a command number.
bool CommandNumber(std::u16string_view staticId, std::uint16_t& number) {
    number = 0;
    const std::size_t colon = staticId.find(u':');
    if (colon == std::u16string_view::npos)
        return true;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < colon && staticId[i] >= u'0' && staticId[i] <= u'9'; ++i) {
        value = value * 10 + std::uint32_t(staticId[i] - u'0');
        if (value > 0xFFFF)
            return false;
    }
    number = static_cast<std::uint16_t>(value);
    return true;
}

struct Found {
    std::uint16_t number;
    std::u16string dynamicId;
    std::uint8_t flags;
};

// Every Command below `root` in document order; iterative, so deep nesting costs no stack.
void Collect(const xml::DOMNode* root, std::vector<Found>& found) {
    const xml::DOMNode* node = root;
    while (node) {
        if (node->getNodeType() == xml::DOMNode::ELEMENT_NODE &&
            std::u16string_view(node->getNodeName()) == u"Command") {
            const auto& element = static_cast<const xml::DOMElement&>(*node);
            std::uint16_t number = 0;
            if (CommandNumber(Attribute(element, u"StaticID"), number)) {
                std::uint8_t flags = kCommandKnown;
                if (Attribute(element, u"Enabled") == u"1")
                    flags |= kCommandEnabled;
                if (Attribute(element, u"Checked") == u"1")
                    flags |= kCommandChecked;
                found.push_back({number, std::u16string(Attribute(element, u"DynamicID")), flags});
            }
        }
        if (const xml::DOMNode* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        while (node != root && !node->getNextSibling())
            node = node->getParentNode();
        node = node == root ? nullptr : node->getNextSibling();
    }
}

// The commands of the text, or false when it does not parse.
bool Parse(std::u16string_view text, std::vector<Found>& found) {
    return ParseToolXml(text, [&](const xml::DOMElement& root) { Collect(&root, found); });
}

} // namespace

bool RefreshCommandMap(CommandMap& map, std::u16string_view xml) {
    std::vector<Found> found;
    if (!Parse(xml, found))
        return false;
    for (auto& command : found) {
        auto [entry, added] = map.try_emplace(command.number);
        if (added)
            entry->second.dynamicId = std::move(command.dynamicId);
        entry->second.flags = command.flags;
    }
    return true;
}

} // namespace kf::model
