#pragma once

#include <cstdint>
#include <string>

// A small copyable tagged value in the manner of an OLE Automation variant,
// holding only the kinds the model's attribute tables use. Pointers have a
// kind of their own that keeps all their bits; a 32-bit integer kind never
// holds a pointer.

using VARTYPE = std::uint16_t;

enum : VARTYPE {
    VT_EMPTY = 0,     // no value
    VT_I4 = 3,        // signed 32-bit integer
    VT_BSTR = 8,      // wide text
    VT_UI4 = 19,      // unsigned 32-bit integer
    VT_INT = 22,      // signed machine integer (32 bits)
    VT_INT_PTR = 37,  // pointer-width value: an object pointer
};

class ZrVariant {
public:
    ZrVariant() = default;

    static ZrVariant FromInt(std::int32_t v) { return ZrVariant(VT_INT, static_cast<std::uint32_t>(v)); }
    static ZrVariant FromI4(std::int32_t v) { return ZrVariant(VT_I4, static_cast<std::uint32_t>(v)); }
    static ZrVariant FromUI4(std::uint32_t v) { return ZrVariant(VT_UI4, v); }
    static ZrVariant FromString(const std::wstring& text) {
        ZrVariant v(VT_BSTR, 0);
        v.m_text = text;
        return v;
    }
    static ZrVariant FromPointer(const void* p) {
        return ZrVariant(VT_INT_PTR, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
    }

    VARTYPE GetType() const { return m_vt; }
    bool IsEmpty() const { return m_vt == VT_EMPTY; }
    void Clear() { *this = ZrVariant(); }

    // The low 32 bits of the payload, whatever the kind (0 when empty).
    std::int32_t GetInt32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_bits)); }
    std::uint32_t GetUInt32() const { return static_cast<std::uint32_t>(m_bits); }

    // The stored pointer; null unless the value is of the pointer kind, so a
    // 32-bit number is never taken for an address.
    void* GetPointer() const {
        return m_vt == VT_INT_PTR ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_bits)) : nullptr;
    }
    template <class T>
    T* GetPointerAs() const {
        return static_cast<T*>(GetPointer());
    }

    // The stored text; empty unless the value is of the text kind.
    const std::wstring& GetString() const { return m_text; }

    bool operator==(const ZrVariant& o) const { return m_vt == o.m_vt && m_bits == o.m_bits && m_text == o.m_text; }
    bool operator!=(const ZrVariant& o) const { return !(*this == o); }

private:
    ZrVariant(VARTYPE vt, std::uint64_t bits) : m_vt(vt), m_bits(bits) {}

    VARTYPE m_vt = VT_EMPTY;
    std::uint64_t m_bits = 0;
    std::wstring m_text;
};

// The name the model's interfaces use for their values.
using _variant_t = ZrVariant;
