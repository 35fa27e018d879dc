// Classes unit: components and their ownership, published members, the
// registry of component classes, and reading a form description.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "sysutils.hpp"

using TNotifyEvent = std::function<void(class TObject* Sender)>;

class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
};
class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
};
// The text of a form description is malformed; the message gives the line.
class EParserError : public Exception {
public:
    using Exception::Exception;
};

class TPersistent : public TObject {};

// One stored value of a form description.
class TPropertyValue {
public:
    enum class Kind { Integer, Identifier, String, Set };

    static TPropertyValue Integer(std::int64_t value);
    static TPropertyValue Identifier(AnsiString name);
    static TPropertyValue String(AnsiString text);
    static TPropertyValue Set(std::vector<AnsiString> members);

    Kind kind() const noexcept { return kind_; }

    // Each raises EReadError when the value is not of the asked kind.
    int AsInteger() const;  // also checks that it fits an int
    const AnsiString& AsIdentifier() const;
    const AnsiString& AsString() const;
    bool AsBoolean() const;  // the identifiers True and False
    const std::vector<AnsiString>& AsSet() const;

    // The value of an identifier from a table of names, e.g. {{"alClient", alClient}}.
    template <class E>
    E AsEnum(std::initializer_list<std::pair<const char*, E>> names) const {
        return Find(AsIdentifier(), names);
    }

    // The bits of a set, each member's bit numbered by its value in the table.
    template <class E>
    unsigned AsFlags(std::initializer_list<std::pair<const char*, E>> names) const {
        unsigned flags = 0;
        for (const AnsiString& member : AsSet()) flags |= 1u << static_cast<unsigned>(Find(member, names));
        return flags;
    }

private:
    template <class E>
    static E Find(const AnsiString& name, std::initializer_list<std::pair<const char*, E>> names) {
        for (const auto& [candidate, value] : names)
            if (name == candidate) return value;
        RaiseInvalid();
    }
    [[noreturn]] static void RaiseInvalid();

    Kind kind_ = Kind::Integer;
    std::int64_t integer_ = 0;
    AnsiString text_;
    std::vector<AnsiString> set_;
};

class TReader;

// A component may own others: it destroys them, newest first, when it is
// destroyed itself, and a component leaves its owner when destroyed alone.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;

    TComponent* Owner() const noexcept { return owner_; }
    const AnsiString& Name() const noexcept { return name_; }
    void SetName(const AnsiString& name);

    int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }
    TComponent* FindComponent(const AnsiString& name) const noexcept;

protected:
    friend class TReader;
    friend class FormApplier;

    // Applies one stored property; false where this class has none of that
    // name, so that a subclass can fall back to its base.
    virtual bool ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader);
    // Where the description nests this component inside another.
    virtual void SetParentComponent(TComponent* parent);
    // Called on every component read once the whole description is applied.
    virtual void Loaded() {}

    void DestroyComponents() noexcept;

private:
    TComponent* owner_;
    AnsiString name_;
    std::vector<TComponent*> components_;  // owned
};

// The members a form publishes to its form description, bound to one form:
//   TPublished().Field("Memo1", Memo1).Method("Timer1Timer", this, &TForm1::Timer1Timer)
class TPublished {
public:
    template <class C>
    TPublished& Field(const char* name, C*& field) {
        fields_.push_back({name, [&field](TComponent& component) {
                               C* typed = dynamic_cast<C*>(&component);
                               if (typed) field = typed;
                               return typed != nullptr;
                           }});
        return *this;
    }

    template <class F>
    TPublished& Method(const char* name, F* form, void (F::*method)(TObject*)) {
        methods_.push_back({name, [form, method](TObject* sender) { (form->*method)(sender); }});
        return *this;
    }

    // Stores `component` in the field of that name, if there is one; a field
    // of another type is an EReadError. True if there was such a field.
    bool BindField(const AnsiString& name, TComponent& component) const;
    std::vector<AnsiString> FieldNames() const;
    // The method of that name as an event; empty if there is none.
    TNotifyEvent FindMethod(const AnsiString& name) const;

private:
    struct FieldEntry {
        const char* name;
        std::function<bool(TComponent&)> assign;
    };
    struct MethodEntry {
        const char* name;
        TNotifyEvent event;
    };
    std::vector<FieldEntry> fields_;
    std::vector<MethodEntry> methods_;
};

// What a component's ReadProperty may ask of the reader applying it.
class TReader {
public:
    explicit TReader(const TPublished& published) : published_(published) {}
    // The published method that an event property names; EReadError if none.
    TNotifyEvent ReadMethod(const TPropertyValue& value) const;

    // Applies a form description to `root`, whose class must be `className`:
    // its own properties, then each child in stored order, created with `root`
    // as owner, bound to its published field and given its properties. A
    // published field that no child fills is an EReadError: the class's code
    // relies on each of its fields.
    static void ReadRoot(TComponent& root, const AnsiString& className, std::string_view text,
                         const TPublished& published);

private:
    const TPublished& published_;
};

using TComponentFactory = TComponent* (*)(TComponent* Owner);

void RegisterComponentClass(const AnsiString& name, TComponentFactory factory);
TComponentFactory FindComponentClass(const AnsiString& name) noexcept;

template <class C>
void RegisterComponentClass(const char* name) {
    // The new component belongs to its owner from the moment it exists.
    RegisterComponentClass(name, [](TComponent* owner) -> TComponent* { return new C(owner); });
}

// Text as a list of lines; the memo's Lines is one.
class TStrings : public TPersistent {
public:
    virtual AnsiString Text() const = 0;
    virtual void SetText(const AnsiString& text) = 0;
};
