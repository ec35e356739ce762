/*
 * Applies a parsed registry script to a RegistryEditor, either creating its keys and values or
 * removing them, walking each root's key tree depth first. Register writes a key before its values
 * and subkeys. Unregister clears subkeys and values before the key itself, so a parent is reached
 * only after its children. The first negative result stops the walk and is returned, leaving
 * earlier changes in place.
 */
#include "kf/model/registrar.h"

namespace kf::model {
namespace {

std::u16string Join(const std::u16string& parent, const std::u16string& name) {
    // An empty parent means a key directly under the root; e.g. parent "A" and name "B" give
    // "A\B".
    return parent.empty() ? name : parent + u'\\' + name;
}

ResultCode Register(RegistryRoot root, const std::u16string& parent, const ScriptKey& key,
                    RegistryEditor& registry) {
    const std::u16string path = Join(parent, key.name);
    ResultCode rc = kOk;
    // A ForceRemove key's existing subtree is deleted before it is recreated, so afterwards it
    // holds only what the script lists.
    if (key.mode == KeyMode::ForceRemove && (rc = registry.DeleteTree(root, path)) < 0)
        return rc;
    if ((rc = registry.CreateKey(root, path)) < 0)
        return rc;
    if (key.defaultValue && (rc = registry.SetValue(root, path, u"", *key.defaultValue)) < 0)
        return rc;
    for (const auto& [name, value] : key.values)
        if ((rc = registry.SetValue(root, path, name, value)) < 0)
            return rc;
    for (const ScriptKey& sub : key.subkeys)
        if ((rc = Register(root, path, sub, registry)) < 0)
            return rc;
    return kOk;
}

ResultCode Unregister(RegistryRoot root, const std::u16string& parent, const ScriptKey& key,
                      RegistryEditor& registry) {
    const std::u16string path = Join(parent, key.name);
    // A ForceRemove key is deleted whole, without visiting its subkeys.
    if (key.mode == KeyMode::ForceRemove)
        return registry.DeleteTree(root, path);
    // A key that is already absent counts as removed, and its subkeys are not visited.
    if (!registry.KeyExists(root, path))
        return kOk;
    ResultCode rc = kOk;
    for (const ScriptKey& sub : key.subkeys)
        if ((rc = Unregister(root, path, sub, registry)) < 0)
            return rc;
    // A NoRemove key keeps its values and itself, but its subkeys were still processed above.
    if (key.mode == KeyMode::NoRemove)
        return kOk;
    for (const auto& entry : key.values)
        if ((rc = registry.DeleteValue(root, path, entry.first)) < 0)
            return rc;
    if (key.defaultValue && (rc = registry.DeleteValue(root, path, u"")) < 0)
        return rc;
    // This runs last, after the subkeys and the script's values have been removed.
    return registry.DeleteKeyIfEmpty(root, path);
}

} // namespace

ResultCode RunScript(const Script& script, RegistrarMode mode, RegistryEditor& registry) {
    for (const ScriptRoot& root : script.roots) {
        for (const ScriptKey& key : root.keys) {
            ResultCode rc = mode == RegistrarMode::Register
                                ? Register(root.root, u"", key, registry)
                                : Unregister(root.root, u"", key, registry);
            if (rc < 0)
                return rc;
        }
    }
    return kOk;
}

} // namespace kf::model
