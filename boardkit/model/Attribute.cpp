/*
 * Keeps a model object's keyed variant values in an ordered map and manages the table's heap
 * lifetime from Create or Clone to Release.
 */
#include "boardkit/model/Attribute.h"

#include <utility>

Attribute* Attribute::Create() {
    return new Attribute();
}

void Attribute::Release() {
    delete this;
}

Attribute* Attribute::Clone() const {
    return new Attribute(*this);
}

void Attribute::SetValue(std::string key, const _variant_t& value) {
    m_values[std::move(key)] = value;
}

bool Attribute::RemoveValue(const std::string& key) { return m_values.erase(key) > 0; }

bool Attribute::GetValue(std::string key, _variant_t& value) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return false;
    value = it->second;
    return true;
}

// The map's order makes the text repeatable: int_b=2 and bool_a=1 give "bool_a=1,int_b=2"
// whichever was set first; an empty table gives an empty string.
std::string Attribute::GetAttriDescribe() const {
    std::string out;
    for (const auto& [key, value] : m_values) {
        if (!out.empty()) out += ',';
        out += key;
        out += '=';
        out += std::to_string(value.GetInt32());
    }
    return out;
}
