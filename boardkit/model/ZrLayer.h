#pragma once

#include <cstdint>
#include <string>

#include "boardkit/model/ZrObject.h"

// Kind of a layer.
enum LayerType : std::int32_t {
    LAYER_SIGNAL = 0,
    LAYER_SOLDER_MASK = 1,
    LAYER_SILK_SCREEN = 2,
    LAYER_DRILL = 3,
    LAYER_ROUTING = 4,
    LAYER_ROUT = 5,
    LAYER_SOLDER_PASTE = 6,
    LAYER_MIXED = 7,
    LAYER_MASK = 8,
    LAYER_OTHER = 9,
    LAYER_OTHER2 = 10,
};

// Whether a layer belongs to the physical stack.
enum LayerAttr : std::int32_t {
    LAYER_ATTR_BOARD = 0,
    LAYER_ATTR_MISC = 1,
};

// Index into the process-wide table of standard layer names.
enum EnumStandardLayer : std::int32_t {
    STD_TOP_LAYER = 0,
    STD_INNER_PREFIX = 1,
    STD_INNER_PREFIX_N = 2,
    STD_BOT_LAYER = 3,
    STD_TOP_SOLDER = 4,
    STD_BOT_SOLDER = 5,
    STD_TOP_SILK = 6,
    STD_BOT_SILK = 7,
    STD_TOP_PASTE = 8,
    STD_BOT_PASTE = 9,
    STD_GPT = 10,
    STD_GPB = 11,
    STD_OUTLINE = 12,
    STD_MECHANICAL = 13,
    STD_DRL = 14,
    STD_SLOT = 15,
    STD_MILL = 16,
    STD_SQDRL = 17,
    STD_DRL_DRAW = 18,
    STD_LAYER_COUNT = 19,
};

// One layer of a job: what is known of an imported or derived layer as a
// whole (names, colour, kind, polarity, drill span). Its features live in one
// layer in step per step. Layers are not copied: a copy would share the list
// link and the attribute table.
class ZrLayer : public ZrObject {
public:
    static ZrLayer* Create();

    ZrLayer(const ZrLayer&) = delete;
    ZrLayer& operator=(const ZrLayer&) = delete;

    // A null name sets the empty name.
    const wchar_t* GetName() const { return m_name.c_str(); }
    void SetName(const wchar_t* name) { m_name = name ? name : L""; }
    const wchar_t* GetOldName() const { return m_oldName.c_str(); }
    void SetOldName(const wchar_t* name) { m_oldName = name ? name : L""; }

    // 0x00BBGGRR.
    std::uint32_t GetColor() const { return m_color; }
    void SetColor(std::uint32_t color) { m_color = color; }

    LayerType GetLayerType() const { return m_type; }
    // Stores the type and derives the attribute: masks and the two other
    // kinds are misc, every other kind is board.
    void SetLayerType(LayerType type);
    LayerAttr GetLayerAttr() const { return m_attr; }
    void SetLayerAttr(LayerAttr attr) { m_attr = attr; }

    bool IsNegtive() const { return m_bNegative; }
    void SetNegtive(bool negative) { m_bNegative = negative; }

    // Drill span over the board signal layers, 1-based; 0 or less: no span.
    std::int32_t GetStartPos() const { return m_nStartPos; }
    void SetStartPos(std::int32_t pos) { m_nStartPos = pos; }
    std::int32_t GetEndPos() const { return m_nEndPos; }
    void SetEndPos(std::int32_t pos) { m_nEndPos = pos; }

    bool isAppendFile() const { return m_bAppendFile; }
    void setIsAppendFile(bool append) { m_bAppendFile = append; }

    // The standard name of the index; empty outside 0 to 18.
    static std::wstring GetLayerStandard(EnumStandardLayer index);
    // Replaces the standard name of the index; an index outside 0 to 18 is
    // ignored. The table is shared by every job of the process.
    static void SetLayerStandard(EnumStandardLayer index, std::wstring name);

protected:
    ZrLayer() = default;

private:
    bool m_bAppendFile = false;
    std::wstring m_name;
    std::wstring m_oldName;
    std::uint32_t m_color = 0xFFFFFF;
    LayerType m_type = LAYER_OTHER;
    LayerAttr m_attr = LAYER_ATTR_MISC;
    bool m_bNegative = false;
    std::int32_t m_nStartPos = -1;
    std::int32_t m_nEndPos = -1;
};
