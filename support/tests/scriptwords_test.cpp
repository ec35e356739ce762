/*
 * Checks which words the predicates for reserved class, member and field names accept; matching is
 * case-sensitive, as "Type" is allowed as a field name while "type" is reserved.
 */
#include "kf/support/scriptwords.h"

#include <gtest/gtest.h>

namespace {

using namespace kf::support;

TEST(ScriptWords, GroupsAreMatchedAlike) {
    for (const char* word : {"alias", "_debug", "ulong", "unsignedinteger", "windowobject",
                             "accessibility", "function_object", "close", "update"})
        EXPECT_TRUE(IsReservedClassName(word)) << word;
    // A word that is not on the lists, whatever it looks like, is not reserved.
    for (const char* word : {"account", "integerx", "Window"})
        EXPECT_FALSE(IsReservedClassName(word)) << word;
    // Built-in types and system classes may be member names.
    for (const char* word : {"string", "window", "int"})
        EXPECT_FALSE(IsReservedMemberName(word));
}

TEST(ScriptWords, FieldNamesAvoidReservedWordsAndTypeNames) {
    for (const char* word : {"type", "select", "finally", "prior", "any", "longlong", "void",
                             "resultsets", "_debug", "string"})
        EXPECT_TRUE(IsReservedFieldName(word)) << word;
    // "Type" differs from the reserved "type" only in case and is allowed.
    for (const char* word : {"label", "window", "Type"})
        EXPECT_FALSE(IsReservedFieldName(word)) << word;
}

} // namespace
