// A runtime with a proxy class and structure classes for marshalling tests, and small
// helpers to build script arrays and read them back.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kf/easysoap/soapparameter.h"
#include "kf/kfruntime/exportsource.h"
#include "kf/kfruntime/runtime.h"
#include "kf/soap/marshal.h"
#include "kf/soap/text.h"

namespace kf::soap::test {

// Declares the namespace prefixes xsd and tns, plus strings whose names begin with __tns__ and
// describe types as "qname(fields)@prefix". Point lists a field named type while its structure
// holds ws_type. NoFields lists gone while its structure holds other. Anon has no name before its
// parenthesis.
inline constexpr const char* kProxySource =
    "$KFExportHeader$n_mproxy.srx\r\n"
    "global type n_mproxy from nonvisualobject\r\n"
    "end type\r\n"
    "type variables\r\n"
    "string xsd = \"http://www.w3.org/2001/XMLSchema\"\r\n"
    "string tns = \"urn:types\"\r\n"
    "string kf__targetnamespace = \"urn:target\"\r\n"
    "string __tns__point = \"tns:Point(xsd:string label, xsd:string type, tns:Inner inner, "
    "xsd:string[] tags)@tns\"\r\n"
    "string __tns__inner = \"tns:Inner(xsd:string note)@tns\"\r\n"
    "string __tns__nofields = \"tns:NoFields(xsd:string gone)@tns\"\r\n"
    "string __tns__timed = \"tns:Timed(xsd:duration took, xsd:int count, xsd:string note)@tns\"\r\n"
    "string __tns__anon = \"(xsd:string note)@tns\"\r\n"
    "end variables\r\n";

// The schema's target namespace comes before the service's.
inline constexpr const char* kSchemaProxySource =
    "$KFExportHeader$n_sproxy.srx\r\n"
    "global type n_sproxy from nonvisualobject\r\n"
    "end type\r\n"
    "type variables\r\n"
    "string xsd = \"http://www.w3.org/2001/XMLSchema\"\r\n"
    "string kf__schematargetnamespace = \"urn:schema\"\r\n"
    "string kf__targetnamespace = \"urn:target\"\r\n"
    "end variables\r\n";

// Declares only the xsd prefix, with no target namespace and no type descriptions.
inline constexpr const char* kBareProxySource =
    "$KFExportHeader$n_bproxy.srx\r\n"
    "global type n_bproxy from nonvisualobject\r\n"
    "end type\r\n"
    "type variables\r\n"
    "string xsd = \"http://www.w3.org/2001/XMLSchema\"\r\n"
    "end variables\r\n";

// ws_type starts as "unchanged", so a test can tell whether marshalling wrote that field.
inline constexpr const char* kPointSource = "$KFExportHeader$tns__point.srs\r\n"
                                            "global type tns__point from structure\r\n"
                                            "string label\r\n"
                                            "string ws_type = \"unchanged\"\r\n"
                                            "tns__inner inner\r\n"
                                            "string tags[]\r\n"
                                            "end type\r\n";

inline constexpr const char* kInnerSource = "$KFExportHeader$tns__inner.srs\r\n"
                                            "global type tns__inner from structure\r\n"
                                            "string note\r\n"
                                            "end type\r\n";

inline constexpr const char* kNoFieldsSource = "$KFExportHeader$tns__nofields.srs\r\n"
                                               "global type tns__nofields from structure\r\n"
                                               "string other\r\n"
                                               "end type\r\n";

// Every field has a known initial value (2.5, 7, "initial"), so a field that decoding skips keeps
// a value a test can check. took is a double here but xsd:duration in the description.
inline constexpr const char* kTimedSource = "$KFExportHeader$tns__timed.srs\r\n"
                                            "global type tns__timed from structure\r\n"
                                            "double took = 2.5\r\n"
                                            "long count = 7\r\n"
                                            "string note = \"initial\"\r\n"
                                            "end type\r\n";

// A type without a name of its own (declared inside an element).
inline constexpr const char* kAnonSource = "$KFExportHeader$tns__anon.srs\r\n"
                                           "global type tns__anon from structure\r\n"
                                           "string note\r\n"
                                           "end type\r\n";

// Each test gets its own runtime holding all eight classes, and proxy_ is an n_mproxy object made
// from it.
class MarshalTest : public ::testing::Test {
protected:
    MarshalTest() {
        for (const char* source : {kProxySource, kSchemaProxySource, kBareProxySource, kInnerSource,
                                   kPointSource, kNoFieldsSource, kTimedSource, kAnonSource}) {
            rt_.AddClass(rt::ParseExportSource(source, "fixture"));
        }
        // The proxy is created only after every class is registered, because lookups need the
        // classes to exist.
        proxy_ = NewProxy(u"n_mproxy");
    }

    // Looks the class up in the Proxy group kind, while NewStructure uses the Structure kind.
    rt::ObjectHandle NewProxy(const char16_t* name) {
        return rt_.CreateProxyObject(
            rt_.LookupClass(rt_.LookupGroup(name, rt::GroupKind::Proxy), name));
    }

    rt::ObjectHandle NewStructure(const char16_t* name) {
        return rt_.CreateScriptObject(
            rt_.LookupClass(rt_.LookupGroup(name, rt::GroupKind::Structure), name));
    }

    // Items as texts; nullopt makes a null item.
    rt::ArrayHandle Strings(const std::vector<std::optional<std::u16string>>& items) {
        const rt::ArrayHandle a = rt_.NewUnboundedArray(rt::ValueType::String);
        // Script arrays start at index 1, and the index is passed by pointer.
        std::int32_t i = 1;
        for (const auto& item : items) {
            if (item)
                rt_.SetStringArrayItemText(a, &i, item->c_str());
            else
                rt_.SetArrayItemNull(a, &i);
            ++i;
        }
        return a;
    }

    // "null" for null items.
    std::vector<std::u16string> StringItems(rt::ArrayHandle a) {
        std::vector<std::u16string> items;
        const std::int32_t n = static_cast<std::int32_t>(rt_.GetArrayLength(a));
        for (std::int32_t i = 1; i <= n; ++i) {
            bool isNull = false;
            const rt::StringHandle s = rt_.GetStringArrayItem(a, &i, isNull);
            // A null item is read as the text "null".
            items.push_back(isNull ? u"null" : rt_.GetStringText(s));
        }
        return items;
    }

    // The slot holds the array handle. Set objects for arrays of structures.
    static ValueSlot ArraySlot(rt::ArrayHandle a, rt::ValueType type, bool objects = false) {
        ValueSlot slot;
        slot.isArray = true;
        slot.isObject = objects;
        slot.type = type;
        slot.data.handle = a;
        return slot;
    }

    // Reads a string field by name and returns "null" when the field is null.
    std::u16string Field(rt::ObjectHandle o, const char16_t* name) {
        bool isNull = false;
        const rt::FieldId f = rt_.GetFieldId(rt_.GetClass(o), name);
        const rt::StringHandle s = rt_.GetStringField(o, f, isNull);
        return isNull ? u"null" : rt_.GetStringText(s);
    }

    void SetField(rt::ObjectHandle o, const char16_t* name, const char16_t* text) {
        rt_.SetStringFieldText(o, rt_.GetFieldId(rt_.GetClass(o), name), text);
    }

    void Encode(easysoap::SOAPParameter& element, ValueSlot& slot, std::u16string type,
                ElementForm form = ElementForm::Single, std::u16string elementName = u"item",
                rt::ObjectHandle proxy = rt::kNoHandle) {
        // If proxy is kNoHandle, it falls back to proxy_, so a test can pass an n_sproxy or
        // n_bproxy object instead.
        MarshalContext c{element, &rt_, proxy ? proxy : proxy_, std::move(type),
                         slot,    form, std::move(elementName)};
        EncodeValue(c);
    }

    // Decoding always uses proxy_. No other proxy can be passed here.
    void Decode(easysoap::SOAPParameter& element, ValueSlot& slot, std::u16string type,
                ElementForm form = ElementForm::Single, std::u16string elementName = u"item") {
        MarshalContext c{
            element, &rt_, proxy_, std::move(type), slot, form, std::move(elementName)};
        DecodeValue(c);
    }

    // The exception's text, or "" when nothing was raised.
    template <class F> static std::string Failure(F&& f) {
        // Catches only std::exception, so any other thrown type passes through to the test.
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    // Declared before proxy_, so the runtime exists before the constructor body creates the proxy.
    rt::Runtime rt_;
    rt::ObjectHandle proxy_ = rt::kNoHandle;
};

} // namespace kf::soap::test
