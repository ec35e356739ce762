/*
 * Runs a parsed script by walking its statement and expression trees. Variables live in a stack of
 * scopes, each mapping a lowercased name to a Variable; Run starts with one outer scope, try
 * bodies and catch handlers push their own, and lookup searches innermost first. Reads and writes
 * go through Place, which pairs stored Value with its declared type and, for fields and array
 * items, keeps the owner alive. Script exceptions travel as C++ Thrown exceptions until a try
 * statement catches them or RunScript reports them as UncaughtException; script errors throw Error
 * through Fail.
 */
#include "kf/kfruntime/interpreter.h"

#include "kf/kfruntime/convert.h"
#include "kf/kfruntime/text.h"

namespace kf::rt {
namespace {

// Rebuilds source-like text for messages; calls print without their arguments, as in "o.f()".
std::string ExprText(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Literal:
        return Narrow(e.literal.text);
    case Expr::Kind::Variable:
        return Narrow(e.name);
    case Expr::Kind::Field:
        return ExprText(*e.base) + "." + Narrow(e.name);
    case Expr::Kind::Call:
        return ExprText(*e.base) + "." + Narrow(e.name) + "()";
    case Expr::Kind::Index: {
        std::string out = ExprText(*e.base) + "[";
        for (std::size_t i = 0; i < e.args.size(); ++i)
            out += (i ? ", " : "") + ExprText(*e.args[i]);
        return out + "]";
    }
    case Expr::Kind::Create:
        return "create " + Narrow(e.name);
    }
    return "?";
}

} // namespace

Interpreter::~Interpreter() {
    // Variables, and any objects they hold, are released before the other members are destroyed.
    scopes_.clear();
}

void Interpreter::Fail(int line, const std::string& message) const {
    throw Error(file_, line, message);
}

std::string Interpreter::Describe(const TypeSpec& t) const {
    std::string base = t.type == ValueType::Object ? Narrow(t.className) : TypeName(t.type);
    return t.isArray ? base + "[]" : base;
}

std::string Interpreter::DescribeValue(const Value& v) const {
    if (v.isArray)
        return "an array of " + TypeName(v.type);
    if (v.type == ValueType::Object) {
        const auto* o = std::get_if<ObjectRef>(&v.data);
        // A null flag, a payload that is not an object, and an empty reference all read as null.
        if (v.null || o == nullptr || !*o)
            return "a null object";
        return "an object of class " + Narrow((*o)->cls->name);
    }
    if (v.null)
        return "a null value";
    return "a " + TypeName(v.type) + " value";
}

void Interpreter::Run(const Script& script) {
    RunScript(script.file, [&] { Execute(script.statements); });
}

void Interpreter::Run(ScriptReader& reader) {
    RunScript(reader.file(), [&] {
        while (StmtPtr s = reader.Next())
            Execute(*s);
    });
}

// Each run starts with one fresh outer scope, so no variables carry over from an earlier run.
template <typename Body> void Interpreter::RunScript(const std::string& file, Body body) {
    file_ = file;
    scopes_.clear();
    scopes_.emplace_back();
    try {
        body();
    } catch (const Thrown& t) {
        std::string text;
        // The message comes from the exception's "text" field when the class has one and it holds
        // a non-null string; otherwise it stays empty.
        FieldId id = rt_.GetFieldId(t.exception->cls->handle, u"text");
        if (id != kNoField && id < t.exception->fields.size()) {
            const Value& v = t.exception->fields[id];
            if (const auto* s = std::get_if<std::u16string>(&v.data); s && !v.null)
                text = Narrow(*s);
        }
        std::string name = Narrow(t.exception->cls->name);
        // Scopes are cleared before the new exception is thrown, so held objects are released even
        // though the interpreter outlives the failed run.
        scopes_.clear();
        throw UncaughtException(file_, t.line, name, text);
    }
    scopes_.clear();
}

void Interpreter::Execute(const std::vector<StmtPtr>& statements) {
    for (const auto& s : statements)
        Execute(*s);
}

Interpreter::Variable* Interpreter::Find(const std::u16string& name) {
    // Names are case-insensitive; an inner declaration shadows an outer one of the same name.
    std::u16string key = Lower(name);
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
        if (auto it = scope->find(key); it != scope->end())
            return it->second.get();
    return nullptr;
}

// Object types must name a known class, and the class name is replaced by the lowercased form of
// the name the found class carries.
TypeSpec Interpreter::ResolveType(const std::u16string& typeName, TypeSpec type, int line) {
    if (type.type == ValueType::Object) {
        const ClassDef* cls = rt_.FindClass(type.className);
        if (cls == nullptr)
            Fail(line, "unknown type " + Narrow(typeName));
        type.className = Lower(cls->name);
    }
    return type;
}

void Interpreter::Execute(const Stmt& s) {
    // Restores the scope stack however a block is left.
    struct ScopeGuard {
        std::vector<std::map<std::u16string, std::unique_ptr<Variable>>>& scopes;
        explicit ScopeGuard(decltype(scopes) s) : scopes(s) { scopes.emplace_back(); }
        ~ScopeGuard() { scopes.pop_back(); }
    };
    switch (s.kind) {
    case Stmt::Kind::Declare:
        Declare(s);
        return;
    case Stmt::Kind::Assign: {
        // The right side is evaluated before the target is located, so its calls run first, and
        // the target is then found as a place for writing.
        Value v = Evaluate(*s.value);
        Place p = Locate(*s.target, true);
        Assign(p, std::move(v), s.line);
        return;
    }
    case Stmt::Kind::Evaluate:
        // The result is discarded, so subroutines, which fail as expressions, are allowed as
        // statements.
        Call(*s.value);
        return;
    case Stmt::Kind::Print: {
        std::string line;
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            // Items are joined by single spaces, and the line ends with a newline.
            if (i != 0)
                line += ' ';
            line += FormatValue(Evaluate(*s.items[i]));
        }
        out_ << line << '\n';
        return;
    }
    case Stmt::Kind::Destroy: {
        Value v = Evaluate(*s.target);
        if (v.type != ValueType::Object || v.isArray)
            Fail(s.line, ExprText(*s.target) + " is not an object");
        // A null reference is skipped; only a live object is destroyed.
        if (auto* o = std::get_if<ObjectRef>(&v.data); o && *o)
            (*o)->Destroy();
        // A call or create result has no storage to clear; any other target is set back to a null
        // object.
        if (s.target->kind != Expr::Kind::Call && s.target->kind != Expr::Kind::Create) {
            Place p = Locate(*s.target, false);
            *p.value = Value::Null(ValueType::Object);
        }
        return;
    }
    case Stmt::Kind::Try: {
        try {
            // The guard lives inside the try block, so the body's scope is already popped when a
            // catch handler starts.
            ScopeGuard guard(scopes_);
            Execute(s.body);
        } catch (const Thrown& t) {
            // Catch clauses are tried in order, and each clause's class is checked only when
            // reached; the first whose class the thrown object IsA runs with the exception bound
            // to its variable in a new scope.
            for (const auto& c : s.catches) {
                const ClassDef* cls = rt_.FindClass(c.className);
                if (cls == nullptr)
                    Fail(c.line, "unknown class " + Narrow(c.className));
                if (!cls->IsA(u"exception"))
                    Fail(c.line, Narrow(c.className) + " is not an exception class");
                if (!t.exception->cls->IsA(*cls))
                    continue;
                ScopeGuard guard(scopes_);
                auto var = std::make_unique<Variable>();
                var->type = TypeSpec::Class(Lower(cls->name));
                var->value = Value::Of(ValueType::Object, t.exception);
                scopes_.back()[Lower(c.variable)] = std::move(var);
                Execute(c.body);
                return;
            }
            // With no matching clause the same exception is thrown again; one thrown from a
            // handler body also leaves the statement.
            throw;
        }
        return;
    }
    }
}

void Interpreter::Declare(const Stmt& s) {
    for (const auto& d : s.declarators) {
        // The initializer is evaluated before the new variable exists, so a name used in it refers
        // to an outer variable.
        TypeSpec type = ResolveType(s.typeName, d.type, s.line);
        std::optional<Value> init;
        if (d.init)
            init = Evaluate(*d.init);
        std::u16string key = Lower(d.name);
        // Only the innermost scope is checked, so a block may redeclare an outer name.
        if (scopes_.back().count(key) != 0)
            Fail(s.line, Narrow(d.name) + " is already declared");
        auto var = std::make_unique<Variable>();
        var->type = type;
        var->value = DefaultValue(type);
        Variable* raw = var.get();
        scopes_.back()[key] = std::move(var);
        if (init) {
            // The initial value goes through Assign, so it follows the same conversion rules as an
            // assignment.
            Place p{&raw->value, raw->type, {}, d.name};
            Assign(p, std::move(*init), s.line);
        }
    }
}

void Interpreter::Assign(Place& p, Value v, int line) {
    std::optional<Value> stored;
    // Arrays and objects, on either side, must be accepted as they are; scalar values are
    // converted to the target type and fail if ConvertScalar cannot convert them.
    if (p.type.isArray || p.type.type == ValueType::Object || v.isArray) {
        if (rt_.Accepts(p.type, v))
            stored = std::move(v);
    } else {
        stored = ConvertScalar(v, p.type);
    }
    if (!stored)
        Fail(line, "cannot assign " + DescribeValue(v) + " to " + Narrow(p.what) + " (" +
                       Describe(p.type) + ")");
    // Store may still refuse the value, which gets its own message.
    if (rt_.Store(*p.value, p.type, std::move(*stored)) != Status::Ok)
        Fail(line, "cannot assign to " + Narrow(p.what));
}

Interpreter::Place Interpreter::Locate(const Expr& e, bool forWrite) {
    switch (e.kind) {
    case Expr::Kind::Variable: {
        Variable* var = Find(e.name);
        if (var == nullptr)
            Fail(e.line, "undeclared variable " + Narrow(e.name));
        return Place{&var->value, var->type, {}, e.name};
    }
    case Expr::Kind::Field: {
        ObjectRef o = ObjectFrom(*e.base);
        const auto& fields = o->cls->fields;
        // Field names match case-insensitively, and the index into the class's fields is also the
        // index into the object's values; the place keeps the object alive.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (EqualsNoCase(fields[i].name, e.name))
                return Place{&o->fields[i], fields[i].type, o, Widen(ExprText(e))};
        Fail(e.line, "class " + Narrow(o->cls->name) + " has no variable " + Narrow(e.name));
    }
    case Expr::Kind::Index: {
        // Every index expression is evaluated and converted to a 32-bit whole number before the
        // base is located.
        std::vector<std::int32_t> index;
        for (const auto& a : e.args) {
            Value v = Evaluate(*a);
            auto n = ConvertScalar(v, TypeSpec::Scalar(ValueType::Long));
            if (!n || n->null)
                Fail(e.line, "array index " + ExprText(*a) + " is not a whole number");
            index.push_back(std::get<std::int32_t>(n->data));
        }
        Place base = Locate(*e.base, forWrite);
        const auto* ref = std::get_if<ArrayRef>(&base.value->data);
        if (!base.value->isArray || base.value->null || ref == nullptr || !*ref)
            Fail(e.line, ExprText(*e.base) + " is not an array");
        ArrayRef a = *ref;
        // The index count must match the dimensions exactly: a two-dimensional array takes two
        // indexes.
        if (index.size() != a->Dimensions())
            Fail(e.line, ExprText(*e.base) + " has " + std::to_string(a->Dimensions()) +
                             " dimension(s), not " + std::to_string(index.size()) + " index(es)");
        auto offset = a->Offset(index.data(), forWrite);
        if (!offset) {
            std::string range;
            // Example: bounds 0 to 4 print "0 to 4", and an unbounded array of 3 items prints "1
            // to 3".
            if (a->bounded) {
                for (std::size_t i = 0; i < a->bounds.size(); ++i)
                    range += (i ? ", " : "") + std::to_string(a->bounds[i].lower) + " to " +
                             std::to_string(a->bounds[i].upper);
            } else {
                range = "1 to " + std::to_string(a->items.size());
            }
            Fail(e.line, "index out of bounds: " + ExprText(e) + " (bounds " + range + ")");
        }
        // The place keeps the array alive so the item stays valid while the place is used; the
        // item is typed as a non-array of the array's item type.
        return Place{&a->items[*offset], TypeSpec{a->itemType, a->itemClass, false, {}}, a,
                     Widen(ExprText(e))};
    }
    default:
        // Literals, calls and creations have no storage, so they can be neither read nor written
        // as places.
        Fail(e.line, ExprText(e) + " is not a variable");
    }
}

ObjectRef Interpreter::ObjectFrom(const Expr& e) {
    Value v = Evaluate(e);
    if (v.type != ValueType::Object || v.isArray)
        Fail(e.line, ExprText(e) + " is not an object");
    const auto* o = std::get_if<ObjectRef>(&v.data);
    // A destroyed object counts as null here, so fields and calls on it fail.
    if (v.null || o == nullptr || !*o || (*o)->destroyed)
        Fail(e.line, "null object reference: " + ExprText(e));
    return *o;
}

Value Interpreter::Evaluate(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Literal: {
        auto v = LiteralValue(e.literal);
        if (!v)
            Fail(e.line, "invalid value " + Narrow(e.literal.text));
        return *v;
    }
    case Expr::Kind::Create: {
        const ClassDef* cls = rt_.FindClass(e.name);
        if (cls == nullptr)
            Fail(e.line, "unknown class " + Narrow(e.name));
        std::string error;
        // A failed construction is reported with the runtime's own message.
        ObjectRef o = rt_.NewObject(*cls, false, &error);
        if (!o)
            Fail(e.line, error);
        return Value::Of(ValueType::Object, o);
    }
    case Expr::Kind::Call: {
        Value v = Call(e);
        // A subroutine call yields None and is rejected where a value is needed.
        if (v.type == ValueType::None)
            Fail(e.line, ExprText(e) + " returns no value");
        return v;
    }
    default:
        // Variables, fields and array items are read through Locate, and their stored Value is
        // returned by value.
        return *Locate(e, false).value;
    }
}

Value Interpreter::Call(const Expr& e) {
    ObjectRef o = ObjectFrom(*e.base);
    const ClassDef& cls = *o->cls;
    const std::string fname = Narrow(e.name) + " of class " + Narrow(cls.name);
    std::vector<MethodId> named;
    // Methods are matched by name case-insensitively and then by argument count only; the first
    // with the right count is chosen, and parameter types play no part.
    for (MethodId i = 0; i < cls.methods.size(); ++i)
        if (EqualsNoCase(cls.Function(cls.methods[i]).name, e.name))
            named.push_back(i);
    if (named.empty())
        Fail(e.line, "unknown function " + fname);
    MethodId id = kNoMethod;
    std::string counts;
    for (MethodId i : named) {
        std::size_t n = cls.Function(cls.methods[i]).params.size();
        if (n == e.args.size()) {
            id = i;
            break;
        }
        // Example: methods taking 1 and 3 arguments, called with 2, give "takes 1 or 3
        // argument(s), not 2".
        counts += (counts.empty() ? "" : " or ") + std::to_string(n);
    }
    if (id == kNoMethod)
        Fail(e.line, "function " + fname + " takes " + counts + " argument(s), not " +
                         std::to_string(e.args.size()));
    const FunctionDef& f = cls.Function(cls.methods[id]);

    Frame frame(rt_);
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        const ParamDef& p = f.params[i];
        const Expr& a = *e.args[i];
        const std::string which = "argument " + std::to_string(i + 1) + " of " + Narrow(f.name);
        if (p.byRef) {
            // Array items cannot be passed by reference; only variables and fields can.
            if (a.kind != Expr::Kind::Variable && a.kind != Expr::Kind::Field)
                Fail(e.line, which + " is passed by reference: give a variable or a field");
            Place place = Locate(a, true);
            // A non-array any parameter or an any variable fits anything; otherwise array-ness
            // must match, and the types must match unless the parameter is any.
            bool fits = (p.type.type == ValueType::Any && !p.type.isArray) ||
                        place.type.type == ValueType::Any ||
                        (place.type.isArray == p.type.isArray &&
                         (p.type.type == ValueType::Any || place.type.type == p.type.type));
            // Object references also need the variable's class to pass IsA for the parameter's
            // class.
            if (fits && place.type.type == ValueType::Object && p.type.type == ValueType::Object) {
                const ClassDef* placeClass = rt_.FindClass(place.type.className);
                fits = placeClass != nullptr && placeClass->IsA(p.type.className);
            }
            if (!fits)
                Fail(e.line, which + " must be a " + Describe(p.type) + " variable, not " +
                                 Describe(place.type) + " " + ExprText(a));
            // The frame keeps the place's owner alive, and the callee writes straight into the
            // caller's storage.
            frame.AddReference(place.value, place.type, place.keepAlive);
        } else {
            Value v = Evaluate(a);
            std::optional<Value> passed;
            if (p.type.isArray || p.type.type == ValueType::Object || v.isArray) {
                if (rt_.Accepts(p.type, v))
                    passed = std::move(v);
                // Array arguments are copied, so the callee's changes never reach the caller's
                // array.
                if (passed && passed->isArray && !passed->null)
                    passed->data = CopyArray(*std::get<ArrayRef>(passed->data));
            } else {
                passed = ConvertScalar(v, p.type);
            }
            if (!passed)
                Fail(e.line, which + " must be " + Describe(p.type) + ", not " + DescribeValue(v));
            frame.AddValue(p.type, std::move(*passed), p.readOnly);
        }
    }
    // The result slot is set after the arguments and reset to the default for the function's
    // result type.
    frame.SetResultType(f.result);
    Status status = rt_.Invoke(o, id, frame);
    if (status != Status::Ok)
        Fail(e.line, "cannot call " + fname);
    // An exception the callee raised is taken from the runtime and thrown here with the call's
    // line, so a try statement can catch it.
    if (ObjectRef thrown = rt_.TakePendingException())
        throw Thrown{thrown, e.line};
    return frame.Result();
}

} // namespace kf::rt
