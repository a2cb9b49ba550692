#pragma once

#include <QString>

// Material codes of a stack-up layer and of a material library entry, as
// they stand in `StackUpTemplate::material_type` (decimal text).
enum MaterialType : int {
    kMaterialPp = 0,      // prepreg
    kMaterialCopper = 1,  // copper foil
    kMaterialCore = 2,    // core with copper on both sides
    kMaterialNoCore = 3,  // core without copper (light board)
};

// One stack-up layer or one material library entry. Every field is text:
// numbers stay decimal text (thicknesses in millimetres) and are converted,
// locale-independently, where they are computed with. A library entry has an
// empty `layer_name`.
struct StackUpTemplate {
    QString layer_name;           // "L1", or "L2/L3" for a core
    QString material;             // the type's display name
    QString material_name;        // the material's model name
    QString material_type;        // the MaterialType code
    QString top_conductor_thick;  // upper copper, mm
    QString bot_conductor_thick;  // lower copper, mm
    QString dielectric_thick;     // mm
    QString dielectric_constant;  // relative permittivity
    QString material_properties;  // free text

    bool operator==(const StackUpTemplate& other) const
    {
        return layer_name == other.layer_name && material == other.material &&
               material_name == other.material_name && material_type == other.material_type &&
               top_conductor_thick == other.top_conductor_thick &&
               bot_conductor_thick == other.bot_conductor_thick && dielectric_thick == other.dielectric_thick &&
               dielectric_constant == other.dielectric_constant &&
               material_properties == other.material_properties;
    }
    bool operator!=(const StackUpTemplate& other) const { return !(*this == other); }
};
