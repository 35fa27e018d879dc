// Applies a parsed form description to a root component and its children.
#include <algorithm>
#include <cctype>

#include "classes.hpp"
#include "form_text.hpp"
#include "messages.hpp"

namespace {

// An empty property means the error concerns the component as a whole, and the separator is then
// left out.
[[noreturn]] void RaiseReadError(const AnsiString& component, const AnsiString& property, const AnsiString& cause) {
    const AnsiString separator = property.empty() ? "" : messages::ReadErrorSeparator;
    throw EReadError(Format(messages::ReadError, {component, separator, property, cause}));
}

// Ignores case. The casts are needed because tolower is undefined for negative char values.
bool SameClassName(const AnsiString& a, const AnsiString& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Builds the components of a parsed tree under one root. Properties and Children must run before
// CheckFieldsBound, which relies on the names they gather in bound_, and Loaded comes last so that
// components are told once the tree is complete.
class FormApplier {
public:
    FormApplier(TComponent& root, const TPublished& published)
        : root_(root), published_(published), reader_(published) {}

    void Properties(TComponent& component, const FormObject& object) {
        for (const FormProperty& property : object.properties) {
            try {
                // False means that neither the component's class nor its bases took the name.
                if (!Read(component, property)) throw EReadError(Format(messages::UnknownProperty, {property.name}));
            } catch (const EOutOfMemory&) {
                throw;  // no more to say, and no memory to say it with
            } catch (const Exception& failure) {
                RaiseReadError(object.name, property.name, failure.Message());
            }
        }
    }

    void Children(TComponent& parent, const FormObject& object) {
        for (const FormObject& child : object.children) {
            TComponent& component = Create(child);
            try {
                // The parent is linked before the child's properties are read, so setters called
                // from there already find it.
                component.SetParentComponent(&parent);
                if (published_.BindField(child.name, component)) bound_.push_back(child.name);
            } catch (const EOutOfMemory&) {
                throw;
            } catch (const Exception& failure) {
                RaiseReadError(child.name, "", failure.Message());
            }
            // Outside the try above, so an error from deeper down, which already names its
            // component, is not wrapped again with this one's name.
            Properties(component, child);
            Children(component, child);
        }
    }

    // Every published field must have been filled by a child of that name.
    void CheckFieldsBound() const {
        for (const AnsiString& field : published_.FieldNames())
            if (std::find(bound_.begin(), bound_.end(), field) == bound_.end())
                RaiseReadError(root_.Name(), "", Format(messages::FieldNotFound, {field}));
    }

    void Loaded(TComponent& component) {
        // Owned components come first, so the root's own Loaded runs last. Create makes the root
        // the owner of nested children too, so they turn up in the root's loop and not under their
        // visual parents.
        for (int i = 0; i < component.ComponentCount(); ++i) Loaded(*component.Components(i));
        LoadedOne(component);
    }

private:
    bool Read(TComponent& component, const FormProperty& property) {
        return component.ReadProperty(property.name, property.value, reader_);
    }
    static void LoadedOne(TComponent& component) { component.Loaded(); }

    TComponent& Create(const FormObject& child) {
        const TComponentFactory factory = FindComponentClass(child.className);
        if (!factory) RaiseReadError(child.name, "", Format(messages::ClassNotFound, {child.className}));
        // Checked before the factory runs, so a duplicate leaves no extra component behind. A
        // child of the same name under another parent counts too, because the root owns them all.
        if (root_.FindComponent(child.name))
            RaiseReadError(child.name, "", Format(messages::DuplicateName, {child.name}));
        TComponent* component = factory(&root_);  // owned by the root from here on
        component->SetName(child.name);
        return *component;
    }

    TComponent& root_;
    const TPublished& published_;
    TReader reader_;
    std::vector<AnsiString> bound_;  // the fields filled so far
};

void TReader::ReadRoot(TComponent& root, const AnsiString& className, std::string_view text,
                       const TPublished& published) {
    // Parsing finishes before anything is changed, so a syntax error leaves the root as it was.
    const FormObject tree = ParseFormText(text);
    if (!SameClassName(tree.className, className))
        RaiseReadError(tree.name, "", Format(messages::RootClassMismatch, {className}));
    root.SetName(tree.name);
    FormApplier applier(root, published);
    applier.Properties(root, tree);
    applier.Children(root, tree);
    applier.CheckFieldsBound();
    applier.Loaded(root);
}
