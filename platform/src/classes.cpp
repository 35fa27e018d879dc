/*
 * Holds the non-visual base of the component model: typed property values, the ownership tree, and
 * the lookups by name that a form description needs. A value records its kind when made, and the
 * readers here refuse the wrong kind with EReadError. An owner keeps its components in a list that
 * they join on construction and leave on destruction. Names lead to components among an owner's
 * list, to fields and events through TPublished, and to factories through one registry for the
 * process.
 */
#include "classes.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "messages.hpp"

// ---- stored values

TPropertyValue TPropertyValue::Integer(std::int64_t value) {
    TPropertyValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}

TPropertyValue TPropertyValue::Identifier(AnsiString name) {
    TPropertyValue v;
    v.kind_ = Kind::Identifier;
    v.text_ = std::move(name);
    return v;
}

TPropertyValue TPropertyValue::String(AnsiString text) {
    TPropertyValue v;
    v.kind_ = Kind::String;
    v.text_ = std::move(text);
    return v;
}

TPropertyValue TPropertyValue::Set(std::vector<AnsiString> members) {
    TPropertyValue v;
    v.kind_ = Kind::Set;
    v.set_ = std::move(members);
    return v;
}

void TPropertyValue::RaiseInvalid() { throw EReadError(messages::InvalidPropertyValue); }

int TPropertyValue::AsInteger() const {
    // The number is stored in 64 bits and must fit an int: 3000000000 raises where int has 32
    // bits, rather than wrapping to a negative value.
    if (kind_ != Kind::Integer || integer_ < std::numeric_limits<int>::min() ||
        integer_ > std::numeric_limits<int>::max())
        RaiseInvalid();
    return static_cast<int>(integer_);
}

const AnsiString& TPropertyValue::AsIdentifier() const {
    if (kind_ != Kind::Identifier) RaiseInvalid();
    return text_;
}

const AnsiString& TPropertyValue::AsString() const {
    if (kind_ != Kind::String) RaiseInvalid();
    return text_;
}

bool TPropertyValue::AsBoolean() const { return AsEnum<bool>({{"False", false}, {"True", true}}); }

const std::vector<AnsiString>& TPropertyValue::AsSet() const {
    if (kind_ != Kind::Set) RaiseInvalid();
    return set_;
}

// ---- ownership

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    // Joins the owner's list before derived constructors run. If one of them throws, this base's
    // destructor still runs and takes the entry out again.
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Goes first, while this object's list still exists for the owned components to erase
    // themselves from.
    DestroyComponents();
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
}

// Deletes the newest first and asks the list afresh each round, since each deletion changes it and
// would invalidate an iterator.
void TComponent::DestroyComponents() noexcept {
    // Each component leaves this list as it is destroyed.
    while (!components_.empty()) delete components_.back();
}

void TComponent::SetName(const AnsiString& name) {
    // Without this return, a component given its present name would find itself below and be
    // reported as a duplicate.
    if (name == name_) return;
    // Empty names are exempt, so one owner may hold several unnamed components.
    if (owner_ && !name.empty() && owner_->FindComponent(name))
        throw EReadError(Format(messages::DuplicateName, {name}));
    name_ = name;
}

TComponent* TComponent::FindComponent(const AnsiString& name) const noexcept {
    for (TComponent* component : components_)
        if (component->name_ == name) return component;
    return nullptr;
}

bool TComponent::ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader&) {
    // Where a non-visual component sat in the designer; nothing at run time.
    if (name != "Left" && name != "Top") return false;
    // The result is dropped, but the call still raises for a value that is not an integer.
    value.AsInteger();
    return true;
}

void TComponent::SetParentComponent(TComponent*) {}

// ---- published members

bool TPublished::BindField(const AnsiString& name, TComponent& component) const {
    for (const FieldEntry& field : fields_) {
        if (name != field.name) continue;
        // A known name with an unsuitable component is an error, while an unknown name merely
        // returns false.
        if (!field.assign(component)) throw EReadError(Format(messages::FieldTypeMismatch, {name}));
        return true;
    }
    return false;
}

std::vector<AnsiString> TPublished::FieldNames() const {
    std::vector<AnsiString> names;
    names.reserve(fields_.size());
    for (const FieldEntry& field : fields_) names.emplace_back(field.name);
    return names;
}

TNotifyEvent TPublished::FindMethod(const AnsiString& name) const {
    for (const MethodEntry& method : methods_)
        if (name == method.name) return method.event;
    return {};
}

TNotifyEvent TReader::ReadMethod(const TPropertyValue& value) const {
    const AnsiString& name = value.AsIdentifier();
    TNotifyEvent event = published_.FindMethod(name);
    // FindMethod answers an unknown name with an empty event; here that becomes an error.
    if (!event) throw EReadError(Format(messages::MethodNotFound, {name}));
    return event;
}

// ---- class registry

namespace {

struct RegisteredClass {
    AnsiString name;
    TComponentFactory factory;
};

// A handful of classes, looked up only while a description is read: a list
// searched in order serves as well as any map, at a fraction of the code.
std::vector<RegisteredClass>& Registry() {
    // Built on first use, so registration works even from static initialisers that run early.
    static std::vector<RegisteredClass> registry;
    return registry;
}

// The pointer holds until the next registration, which may reallocate the list.
RegisteredClass* Find(const AnsiString& name) noexcept {
    for (RegisteredClass& registered : Registry())
        if (registered.name == name) return &registered;
    return nullptr;
}

}  // namespace

void RegisterComponentClass(const AnsiString& name, TComponentFactory factory) {
    // Registering a name again replaces its factory, so each name has one entry.
    if (RegisteredClass* registered = Find(name))
        registered->factory = factory;
    else
        Registry().push_back({name, factory});
}

TComponentFactory FindComponentClass(const AnsiString& name) noexcept {
    const RegisteredClass* registered = Find(name);
    return registered ? registered->factory : nullptr;
}
