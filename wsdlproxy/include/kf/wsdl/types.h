// XML Schema types as the extension can carry them: a row of its type table, a simple type
// derived from a row, a structure of fields, or an array.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kf/wsdl/documents.h"
#include "kf/wsdl/problems.h"

namespace kf::wsdl {

struct TypeModel;

struct FieldModel {
    std::u16string name; // the element name on the wire
    std::u16string ns;   // its namespace (empty when unqualified)
    const TypeModel* type = nullptr;
    const XmlElementNode* where = nullptr;
};

struct TypeModel {
    enum class Kind { Row, Derived, Structure, Array } kind = Kind::Row;
    // Row: the row's type; Derived: the declared type; Structure: the type's name (an
    // anonymous type: its namespace and the element it is named after).
    QName name;
    bool anonymous = false;
    std::string script;              // Row, Derived: the script type
    QName base;                      // Derived: the row its chain ends in
    std::vector<FieldModel> fields;  // Structure
    const TypeModel* item = nullptr; // Array
    bool encoded = false;            // Array: the SOAP-encoded form
    QName itemElement;               // Array, literal form: the items' element
    const XmlElementNode* where = nullptr;
};

// A construct the extension cannot carry; the operations needing it are left out.
struct Unsupported {
    std::string file;
    int line = 0;
    std::string construct;
};

class TypeMapper {
public:
    TypeMapper(const DocumentSet& set, Problems& problems);

    // Each throws Unsupported.
    const TypeModel& MapTypeName(const QName& type, const XmlElementNode& where);
    // A global element's declaration; nothing when none is declared.
    const XmlElementNode* FindElement(const QName& name) const;
    // The type of an element declaration (named, inline, or none).
    const TypeModel& MapElementType(const XmlElementNode& element);
    // Whether an element declared inside a type is qualified.
    bool IsQualified(const XmlElementNode& element) const;
    const std::u16string& TargetNamespaceOf(const XmlElementNode& node) const;
    // The children of an element whose type is a sequence of elements (a document-style
    // wrapper), without mapping them; throws Unsupported for other content.
    std::vector<const XmlElementNode*> WrapperChildren(const XmlElementNode& element);
    // The declaration an element reference stands for (the element itself if none).
    const XmlElementNode& Referenced(const XmlElementNode& element);

    const std::u16string& XsdNamespace() const { return xsdNs_; }
    const DocumentSet& Documents() const { return set_; }

private:
    const TypeModel& MapComplex(const XmlElementNode& complexType, const QName& name,
                                bool anonymous);
    const TypeModel& MapSimple(const XmlElementNode& simpleType, const QName& name, bool anonymous);
    std::unique_ptr<TypeModel> MapEncodedArray(const XmlElementNode& restriction,
                                               const QName& name);
    void CheckFields(TypeModel& model, const XmlElementNode& where);
    const TypeModel& Builtin(const QName& type, const XmlElementNode& where);
    void Collect(const XmlElementNode& content, std::vector<const XmlElementNode*>& elements,
                 bool inRepeat);
    [[noreturn]] void Refuse(const XmlElementNode& where, const std::string& construct) const;
    const TypeModel& Keep(const void* key, std::unique_ptr<TypeModel> model);
    const TypeModel* StringModel();

    const DocumentSet& set_;
    Problems& problems_;
    std::u16string xsdNs_;
    std::map<QName, const XmlElementNode*> elements_, complexTypes_, simpleTypes_, groups_;
    std::map<const XmlElementNode*, const Schema*> schemaOf_;
    std::map<QName, std::unique_ptr<TypeModel>> builtins_;
    std::map<const void*, std::unique_ptr<TypeModel>> mapped_;
    std::map<const void*, Unsupported> refused_;
    std::vector<const XmlElementNode*> inProgress_;
    std::vector<QName> substitutionHeads_;
};

} // namespace kf::wsdl
