#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vistrel {

class TPersistent;

enum class TPropertyType { Boolean, Text, Integer };

// One published property of a persistent object: what the settings store enumerates to read and
// write an object. A property without getter or setter is not stored.
struct TPublishedProperty {
    std::string Name;
    TPropertyType Type = TPropertyType::Text;
    // Part of the file format: a Boolean equal to it is not written and a missing one reads as it.
    // Text properties have no declared default; the empty text is not written.
    bool BooleanDefault = false;
    // Likewise for a whole number, written in decimal digits; anything else in its element is an
    // error that ends the reading, as for a Boolean.
    int IntegerDefault = 0;
    std::function<bool(const TPersistent&)> GetBoolean;
    std::function<void(TPersistent&, bool)> SetBoolean;
    std::function<std::string(const TPersistent&)> GetText;
    std::function<void(TPersistent&, std::string)> SetText;
    std::function<int(const TPersistent&)> GetInteger;
    std::function<void(TPersistent&, int)> SetInteger;

    bool CanReadAndWrite() const {
        switch (Type) {
        case TPropertyType::Boolean:
            return GetBoolean && SetBoolean;
        case TPropertyType::Integer:
            return GetInteger && SetInteger;
        case TPropertyType::Text:
            break;
        }
        return GetText && SetText;
    }
};

// An object whose published properties, in declaration order, can be stored in a file named after
// its class.
class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual std::string ClassName() const = 0;
    virtual const std::vector<TPublishedProperty>& PublishedProperties() const = 0;
};

// Table rows built from an object's own getter and setter; a null setter makes the property
// read-only.
template <class TObject>
TPublishedProperty BooleanProperty(std::string name, bool declaredDefault, bool (TObject::*getter)() const,
                                   void (TObject::*setter)(bool)) {
    TPublishedProperty property;
    property.Name = std::move(name);
    property.Type = TPropertyType::Boolean;
    property.BooleanDefault = declaredDefault;
    if (getter != nullptr) {
        property.GetBoolean = [getter](const TPersistent& object) {
            return (static_cast<const TObject&>(object).*getter)();
        };
    }
    if (setter != nullptr) {
        property.SetBoolean = [setter](TPersistent& object, bool value) {
            (static_cast<TObject&>(object).*setter)(value);
        };
    }
    return property;
}

template <class TObject>
TPublishedProperty IntegerProperty(std::string name, int declaredDefault, int (TObject::*getter)() const,
                                   void (TObject::*setter)(int)) {
    TPublishedProperty property;
    property.Name = std::move(name);
    property.Type = TPropertyType::Integer;
    property.IntegerDefault = declaredDefault;
    if (getter != nullptr) {
        property.GetInteger = [getter](const TPersistent& object) {
            return (static_cast<const TObject&>(object).*getter)();
        };
    }
    if (setter != nullptr) {
        property.SetInteger = [setter](TPersistent& object, int value) {
            (static_cast<TObject&>(object).*setter)(value);
        };
    }
    return property;
}

template <class TObject, class Getter>
TPublishedProperty TextProperty(std::string name, Getter getter, void (TObject::*setter)(std::string)) {
    TPublishedProperty property;
    property.Name = std::move(name);
    property.Type = TPropertyType::Text;
    if (getter != nullptr) {
        property.GetText = [getter](const TPersistent& object) {
            return std::string((static_cast<const TObject&>(object).*getter)());
        };
    }
    if (setter != nullptr) {
        property.SetText = [setter](TPersistent& object, std::string value) {
            (static_cast<TObject&>(object).*setter)(std::move(value));
        };
    }
    return property;
}

} // namespace vistrel
