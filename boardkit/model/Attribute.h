#pragma once

#include <map>
#include <string>

#include "platform/Variant.h"

// Typed attributes of a model object: an ordered map from a narrow key to a
// value. Keys are kind, owner and name joined by underscores; the kind tells
// how the value is used:
//   "bool_..."   the integer 1 (VT_INT); the key's presence is the flag
//   "int_..."    a 32-bit integer setting
//   "ptr_..."    a 32-bit index or handle (VT_UI4), or an object pointer
//                (VT_INT_PTR)
//   "lrfPtr_..." a layer-in-step pointer (VT_INT_PTR)
// Pointers are always stored with the pointer-width kind; they are never
// squeezed into a 32-bit integer.
class Attribute {
public:
    static Attribute* Create();
    virtual void Release();

    Attribute() = default;
    Attribute(const Attribute&) = default;
    Attribute& operator=(const Attribute&) = default;
    virtual ~Attribute() = default;

    // A new table holding copies of all entries.
    Attribute* Clone() const;

    // Inserts the key or replaces its value.
    void SetValue(std::string key, const _variant_t& value);

    // Removes the key; false when it was not there.
    bool RemoveValue(const std::string& key);

    // Copies the key's value into the caller's variant and returns true; an
    // absent key returns false and leaves the variant untouched.
    bool GetValue(std::string key, _variant_t& value) const;

    // "key=value" for every entry in key order, joined by ",", each value
    // shown as its 32-bit integer payload whatever its kind.
    std::string GetAttriDescribe() const;

private:
    std::map<std::string, _variant_t> m_values;
};
